#pragma once
// Sxi::ByteArray: raw bytes in one shared, reference-counted block, passed by value. Unlike a
// String, the bytes can be written in place through MutableData, and every copy sharing the block
// sees the writes, until the block is frozen with SetReadOnly. The null block is the empty
// ByteArray. Also the two text forms of raw bytes: upper-case hexadecimal and Base64.
#include <atomic>
#include <cstdint>

namespace Sxi {

class String;

class ByteArray {
public:
    ByteArray() noexcept = default;
    ByteArray(const ByteArray& other) noexcept;
    ByteArray(ByteArray&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    ByteArray& operator=(const ByteArray& other) noexcept;
    ByteArray& operator=(ByteArray&& other) noexcept;
    ~ByteArray();

    // `size` zero bytes (empty for size <= 0).
    explicit ByteArray(int32_t size);
    // A copy of `size` bytes (empty for a null pointer or size <= 0).
    ByteArray(const void* data, int32_t size);

    bool IsNull() const { return block_ == nullptr; }
    int32_t Size() const { return block_ ? block_->length : 0; }
    // Read pointer, or null when empty.
    const uint8_t* Data() const { return block_ ? BytesOf(block_) : nullptr; }
    // Write pointer, or null when empty or read-only. Writes are seen by every copy.
    uint8_t* MutableData();
    // Freezes the block for every copy; cannot be undone.
    void SetReadOnly();
    // True when frozen, and for the empty ByteArray.
    bool IsReadOnly() const;
    // The byte at an index in 0..Size()-1 (not checked).
    uint8_t At(int32_t index) const { return BytesOf(block_)[index]; }
    uint8_t operator[](int32_t index) const { return At(index); }

    bool Equals(const ByteArray& other) const;
    friend bool operator==(const ByteArray& a, const ByteArray& b) { return a.Equals(b); }
    friend bool operator!=(const ByteArray& a, const ByteArray& b) { return !a.Equals(b); }
    // True when empty or when every byte is `value`.
    bool AllBytesEqual(uint8_t value) const;

    // A new, unshared block with the same bytes.
    ByteArray Copy() const;
    // This ByteArray's bytes followed by `size` more; empty on a null pointer with size > 0 or
    // a total beyond a 32-bit count.
    ByteArray Appended(const void* data, int32_t size) const;
    // `count` bytes from `start`; a negative start counts as 0, a negative or too large count
    // means up to the end; empty when start is at or beyond the end.
    ByteArray Mid(int32_t start, int32_t count) const;
    ByteArray Reversed() const;

    // Upper-case hexadecimal, two digits per byte; with a separator (a valid code point, or 0 for
    // none) between consecutive bytes. An invalid separator gives the empty String.
    String ToHex() const;
    String ToHex(uint32_t separator) const;
    // Bytes of hexadecimal text; empty when any unit is not a hex digit. An odd last digit forms
    // the last byte on its own ("ABC" gives AB 0C).
    static ByteArray FromHex(const String& text);
    // Base64 (RFC 4648 alphabet and padding). lineMode 0: one line; 1: lines of 64 characters;
    // anything else: lines of 76 characters; lines are separated by CR LF.
    String ToBase64(uint32_t lineMode = 0) const;
    // Bytes of Base64 text. Strict: CR, LF and '=' are skipped, any other foreign unit makes the
    // result empty. Lenient: every foreign unit is skipped.
    static ByteArray FromBase64(const String& text, bool lenient);

private:
    struct Block {
        std::atomic<int32_t> refs;
        std::atomic<uint8_t> readOnly;
        int32_t length;
    };
    static const uint8_t* BytesOf(const Block* block) { return reinterpret_cast<const uint8_t*>(block + 1); }
    static uint8_t* BytesOf(Block* block) { return reinterpret_cast<uint8_t*>(block + 1); }
    // A new block of `size` uninitialised bytes (empty for size <= 0 or exhausted memory).
    static ByteArray Allocate(int32_t size);
    static void Release(Block* block);

    Block* block_ = nullptr;
};

}  // namespace Sxi
