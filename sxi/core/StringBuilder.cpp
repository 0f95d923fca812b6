/*
 * Implements a growable UTF-16 buffer that copies share through one heap Block holding capacity,
 * length, the unit array and an atomic reference count; the last Release frees both the array and
 * the Block. Every insertion goes through InsertUnits, which clamps the index, steps past a low
 * surrogate and calls Reserve before shifting units. Remove trims its range at both ends so a pair
 * is never cut. ToString copies the used units into a new String and repairs lone surrogates.
 */
#include "sxi/core/StringBuilder.h"

#include <algorithm>
#include <cstring>

namespace Sxi {

StringBuilder::StringBuilder(int32_t capacity) {
    // A capacity of zero or less leaves block_ null, so Length and Capacity read 0 without any
    // allocation.
    if (capacity > 0) Reserve(capacity);
}

StringBuilder::StringBuilder(const String& text) { Append(text); }

StringBuilder::StringBuilder(const StringBuilder& other) noexcept : block_(other.block_) {
    // The copy holds the same Block, so the count must rise before either object can release it.
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

StringBuilder& StringBuilder::operator=(const StringBuilder& other) noexcept {
    if (block_ != other.block_) {
        // The incoming Block is retained before the old one is released; equal blocks skip both
        // steps, so self-assignment changes no count.
        if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
        Release(block_);
        block_ = other.block_;
    }
    return *this;
}

StringBuilder::~StringBuilder() { Release(block_); }

void StringBuilder::Release(Block* block) {
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder;
    // acq_rel makes earlier writes through other copies visible before the delete.
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete[] block->buffer;
        delete block;
    }
}

uint32_t StringBuilder::CodePointAt(int32_t index) const {
    uint32_t unit = At(index);
    // A low surrogate is the second half of a pair read at its first half, so it reports 0 rather
    // than a code point.
    if (Unicode::IsLowSurrogate(unit)) return 0;
    if (Unicode::IsHighSurrogate(unit) && index + 1 < Length() && Unicode::IsLowSurrogate(At(index + 1)))
        return Unicode::CombineSurrogates(unit, At(index + 1));
    return unit;
}

void StringBuilder::Reserve(int32_t n) {
    if (!block_) block_ = new Block;
    if (block_->capacity >= n) return;
    // Growth at least doubles, with 32 as a floor: capacity 40 and n 41 give max(41, 80, 32) = 80.
    int64_t grown = std::max<int64_t>({n, 2 * int64_t{block_->capacity}, 32});
    int32_t capacity = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
    // The trailing () zero-fills the new array, so units past length read as 0.
    auto* buffer = new char16_t[static_cast<size_t>(capacity)]();
    if (block_->length > 0)
        std::memcpy(buffer, block_->buffer, static_cast<size_t>(block_->length) * sizeof(char16_t));
    delete[] block_->buffer;
    block_->buffer = buffer;
    block_->capacity = capacity;
}

void StringBuilder::InsertUnits(const char16_t* units, int32_t count, int32_t index) {
    if (count <= 0) return;
    int32_t length = Length();
    // length + count would overflow int32_t, so the insertion is dropped.
    if (count > INT32_MAX - length) return;  // no buffer can hold the result
    if (index <= 0) {
        index = 0;
    } else if (index >= length) {
        index = length;
    } else if (Unicode::IsLowSurrogate(At(index))) {
        // An index on a low surrogate would land inside a pair; with units [H, L] and index 1 the
        // text goes in at 2.
        ++index;  // never between the halves of a pair
    }
    Reserve(length + count);
    // The pointer is read only after Reserve, because Reserve may replace the buffer.
    char16_t* buffer = block_->buffer;
    // Opens a gap: with length 5, index 3 and count 2, units 3..4 move to 5..6 and the new units
    // fill 3..4.
    std::memmove(buffer + index + count, buffer + index, static_cast<size_t>(length - index) * sizeof(char16_t));
    std::memcpy(buffer + index, units, static_cast<size_t>(count) * sizeof(char16_t));
    block_->length = length + count;
}

void StringBuilder::Insert(const String& text, int32_t index) { InsertUnits(text.Units(), text.Length(), index); }

void StringBuilder::Insert(uint32_t codePoint, int32_t index) {
    char16_t units[2];
    int count = Unicode::ToUtf16(codePoint, units);
    InsertUnits(units, count, index);
}

void StringBuilder::Remove(int32_t index, int32_t count) {
    int32_t length = Length();
    if (length == 0) return;
    if (index < 0) index = 0;
    // A negative count, or one that runs past the end, becomes the rest of the buffer; an index
    // past the end makes it negative, and that call then returns without change.
    if (count < 0 || count > length - index) count = length - index;
    if (index == 0 && count == length) {
        Clear();
        return;
    }
    if (index >= length || count <= 0) return;
    // A range that starts on a low surrogate gives up its first unit: on [a, H, L, b], Remove(2,
    // 2) removes only b, and Remove(2, 1) removes nothing.
    if (Unicode::IsLowSurrogate(At(index))) {
        if (count < 2 || index + 1 >= length) return;
        ++index;
        --count;
    }
    // A range that ends on a high surrogate gives up its last unit, so on [a, H, L, b] Remove(1,
    // 1) removes nothing while Remove(1, 2) removes the whole pair.
    if (Unicode::IsHighSurrogate(At(index + count - 1))) {
        if (count == 1) return;
        --count;
    }
    char16_t* buffer = block_->buffer;
    std::memmove(buffer + index, buffer + index + count,
                 static_cast<size_t>(length - index - count) * sizeof(char16_t));
    block_->length = length - count;
}

void StringBuilder::Clear() {
    if (!block_) return;
    block_->length = 0;
    // The whole capacity is zeroed, not just the used units, so later growth copies no stale data.
    std::fill(block_->buffer, block_->buffer + block_->capacity, u'\0');
}

String StringBuilder::ToString() const {
    int32_t length = Length();
    char16_t* units;
    String result = String::Allocate(length, units);
    // When Allocate gives no unit pointer, the result is returned as it is and nothing is copied.
    if (!units) return result;
    std::memcpy(units, block_->buffer, static_cast<size_t>(length) * sizeof(char16_t));
    // The buffer can hold lone surrogates, from Reserve-only edits or from removals at a pair's
    // edge, so they are repaired here in the copy and the builder stays unchanged.
    Unicode::SanitizeUtf16(units, length);
    return result;
}

}  // namespace Sxi
