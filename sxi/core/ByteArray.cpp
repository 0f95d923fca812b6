/*
 * Implements ByteArray as a handle to one malloc'd block: a header with an atomic reference count,
 * a read-only flag and a length, then the bytes, then slack. Copies share the block, so a write
 * through MutableData is seen by every handle to it, while Copy, Appended, Mid, Reversed and the
 * decoders always allocate a new block. A null block is the empty ByteArray and any allocation
 * failure yields it. Hexadecimal and Base64 conversions to and from String are included.
 */
#include "sxi/core/ByteArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "sxi/core/String.h"

namespace Sxi {

namespace {
// Allocated after the data though nothing reads it, as the block layout has always had.
constexpr size_t kSlack = 3;
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

// --- The block ---------------------------------------------------------------------------------

ByteArray ByteArray::Allocate(int32_t size) {
    ByteArray result;
    // A size of zero or less gives the empty array; the bytes start uninitialised and each caller
    // fills them.
    if (size <= 0) return result;
    void* memory = std::malloc(sizeof(Block) + static_cast<size_t>(size) + kSlack);
    if (!memory) return result;  // exhausted memory gives the empty ByteArray
    result.block_ = new (memory) Block{{1}, {0}, size};
    return result;
}

void ByteArray::Release(Block* block) {
    // The handle that takes the count from 1 to 0 destroys and frees the block; acq_rel makes the
    // other holders' writes visible before the free. A null block is ignored.
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        std::free(block);
    }
}

ByteArray::ByteArray(const ByteArray& other) noexcept : block_(other.block_) {
    // The source already holds a reference, so a relaxed increment is enough.
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

ByteArray& ByteArray::operator=(const ByteArray& other) noexcept {
    // Same block, including both empty: the count is left alone. Otherwise the new reference is
    // taken before the old one is released.
    if (block_ != other.block_) {
        if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
        Release(block_);
        block_ = other.block_;
    }
    return *this;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept {
    // Steals the block and leaves the source empty; self-move does nothing.
    if (this != &other) {
        Release(block_);
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

ByteArray::~ByteArray() { Release(block_); }

ByteArray::ByteArray(int32_t size) : ByteArray(Allocate(size)) {
    // Zero-filled; on allocation failure the array is empty and the memset is skipped.
    if (block_) std::memset(BytesOf(block_), 0, static_cast<size_t>(size));
}

ByteArray::ByteArray(const void* data, int32_t size) {
    // Null data or a size of zero or less gives the empty array.
    if (!data || size <= 0) return;
    *this = Allocate(size);
    if (block_) std::memcpy(BytesOf(block_), data, static_cast<size_t>(size));
}

// --- Access ------------------------------------------------------------------------------------

uint8_t* ByteArray::MutableData() {
    // Null for the empty array or a read-only block, so every in-place writer must check for null.
    if (!block_ || block_->readOnly.load(std::memory_order_acquire)) return nullptr;
    return BytesOf(block_);
}

void ByteArray::SetReadOnly() {
    // The flag is on the shared block, so every handle to it becomes read-only, and no code here
    // clears it.
    if (block_) block_->readOnly.store(1, std::memory_order_release);
}

bool ByteArray::IsReadOnly() const { return !block_ || block_->readOnly.load(std::memory_order_acquire); }

bool ByteArray::Equals(const ByteArray& other) const {
    if (block_ == other.block_) return true;
    // Two empty arrays compare equal through the shared null block; an empty array never equals a
    // non-empty one.
    if (!block_ || !other.block_ || block_->length != other.block_->length) return false;
    return std::memcmp(BytesOf(block_), BytesOf(other.block_), static_cast<size_t>(block_->length)) == 0;
}

bool ByteArray::AllBytesEqual(uint8_t value) const {
    const uint8_t* bytes = Data();
    // True for the empty array, since all_of holds on an empty range.
    return std::all_of(bytes, bytes + Size(), [value](uint8_t b) { return b == value; });
}

// --- New arrays from this one ------------------------------------------------------------------

ByteArray ByteArray::Copy() const { return ByteArray(Data(), Size()); }

ByteArray ByteArray::Appended(const void* data, int32_t size) const {
    // With no block this is just the new bytes; a size of zero or less copies; null data or a
    // combined length above INT32_MAX gives empty.
    if (!block_) return ByteArray(data, size);
    if (size <= 0) return Copy();
    if (!data || size > INT32_MAX - Size()) return ByteArray();
    ByteArray result = Allocate(Size() + size);
    if (result.block_) {
        std::memcpy(BytesOf(result.block_), Data(), static_cast<size_t>(Size()));
        std::memcpy(BytesOf(result.block_) + Size(), data, static_cast<size_t>(size));
    }
    return result;
}

ByteArray ByteArray::Mid(int32_t start, int32_t count) const {
    if (start < 0) start = 0;
    if (!block_ || start >= Size()) return ByteArray();
    // With Size 10, Mid(7, 5) gives 3 bytes and Mid(-2, 3) the first 3; a start at or past the end
    // gives empty.
    if (count < 0 || count > Size() - start) count = Size() - start;
    return ByteArray(Data() + start, count);
}

ByteArray ByteArray::Reversed() const {
    ByteArray result = Allocate(Size());
    if (result.block_) std::reverse_copy(Data(), Data() + Size(), BytesOf(result.block_));
    return result;
}

// --- Hexadecimal -------------------------------------------------------------------------------

String ByteArray::ToHex() const { return ToHex(0); }

String ByteArray::ToHex(uint32_t separator) const {
    int32_t n = Size();
    // Separator 0 means none; an invalid code point gives empty. Four bytes with a one-unit
    // separator need 8 + 3 = 11 units, and a separator beyond the BMP takes two units.
    if (n == 0 || (separator != 0 && !Unicode::IsValidCodePoint(separator))) return String();
    char16_t separatorText[2];
    int separatorUnits = Unicode::ToUtf16(separator, separatorText);  // 0 for no separator
    int64_t total = 2 * static_cast<int64_t>(n) + static_cast<int64_t>(n - 1) * separatorUnits;
    if (total > INT32_MAX) return String();
    char16_t* out;
    String result = String::Allocate(static_cast<int32_t>(total), out);
    const uint8_t* bytes = Data();
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0)
            for (int k = 0; k < separatorUnits; ++k) *out++ = separatorText[k];
        Unicode::ByteToHex(bytes[i], out[0], out[1]);
        out += 2;
    }
    return result;
}

ByteArray ByteArray::FromHex(const String& text) {
    if (text.IsEmpty() || !text.IsHexDigits()) return ByteArray();
    int32_t digits = text.Length();
    // An odd last digit becomes a byte of its own: "ABC" gives 0xAB and 0x0C. Empty or non-hex
    // text gives empty.
    ByteArray result((digits + 1) / 2);
    uint8_t* bytes = result.MutableData();
    if (!bytes) return ByteArray();
    const char16_t* units = text.Units();
    for (int32_t i = 0; i + 1 < digits; i += 2)
        bytes[i / 2] = static_cast<uint8_t>(Unicode::HexPairValue(units[i], units[i + 1]));
    if (digits % 2 == 1) bytes[digits / 2] = static_cast<uint8_t>(Unicode::HexDigitValue(units[digits - 1]));
    return result;
}

// --- Base64 ------------------------------------------------------------------------------------

String ByteArray::ToBase64(uint32_t lineMode) const {
    int64_t n = Size();
    if (n == 0) return String();
    int64_t unbroken = 4 * ((n + 2) / 3);
    // Mode 0 writes one line, mode 1 writes 64-unit lines, any other mode 76; lines are joined by
    // CRLF. For 100 bytes in mode 1: 136 units, 3 lines, 140 in all.
    int64_t lineLength = lineMode == 1 ? 64 : 76;
    int64_t lines = lineMode == 0 ? 1 : (unbroken + lineLength - 1) / lineLength;
    int64_t total = unbroken + 2 * (lines - 1);
    if (total > INT32_MAX) return String();
    char16_t* out;
    String result = String::Allocate(static_cast<int32_t>(total), out);
    const uint8_t* bytes = Data();
    int64_t column = 0;
    auto put = [&](uint32_t sextet) {
        // The break comes before a unit once the line is full, so the text never ends in CRLF.
        if (lineMode != 0 && column == lineLength) {
            *out++ = u'\r';
            *out++ = u'\n';
            column = 0;
        }
        *out++ = static_cast<char16_t>(kBase64Alphabet[sextet & 0x3F]);
        ++column;
    };
    int64_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
        put(group);
    }
    // One leftover byte gives two units and "=="; two give three units and "=".
    if (n - i == 1) {
        uint32_t group = uint32_t{bytes[i]} << 16;
        put(group >> 18);
        put(group >> 12);
        *out++ = u'=';
        *out++ = u'=';
    } else if (n - i == 2) {
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
        *out++ = u'=';
    }
    return result;
}

ByteArray ByteArray::FromBase64(const String& text, bool lenient) {
    if (text.IsEmpty()) return ByteArray();
    auto value = [](uint32_t u) -> int {
        if (u >= 'A' && u <= 'Z') return static_cast<int>(u - 'A');
        if (u >= 'a' && u <= 'z') return static_cast<int>(u - 'a' + 26);
        if (u >= '0' && u <= '9') return static_cast<int>(u - '0' + 52);
        if (u == '+') return 62;
        if (u == '/') return 63;
        return -1;
    };
    // Three bytes at most for every four units, so the text's length always suffices.
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(text.Length()));
    uint32_t bits = 0;
    int count = 0;
    auto flush = [&]() {
        // k values give the top floor(6k / 8) bytes of their 6k bits.
        int totalBits = 6 * count;
        for (int b = 0; b < totalBits / 8; ++b)
            out.push_back(static_cast<uint8_t>(bits >> (totalBits - 8 * (b + 1))));
        bits = 0;
        count = 0;
    };
    const char16_t* units = text.Units();
    for (int32_t i = 0, n = text.Length(); i < n; ++i) {
        int v = value(units[i]);
        if (v < 0) {
            // Strict mode skips CR, LF and "=" wherever they appear and gives empty for any other
            // unit outside the alphabet; lenient mode skips every such unit.
            if (lenient || units[i] == u'\r' || units[i] == u'\n' || units[i] == u'=') continue;
            return ByteArray();
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        // Four values make 24 bits, which fit in `bits` before each flush.
        if (++count == 4) flush();
    }
    // The last partial group is decoded the same way, with or without "=" padding.
    flush();
    return ByteArray(out.data(), static_cast<int32_t>(out.size()));
}

}  // namespace Sxi
