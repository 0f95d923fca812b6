/*
 * A growable byte buffer whose Block (capacity, length, heap buffer, reference count) is shared by
 * every copy of a builder, so writes through one copy are seen by all and the last Release frees
 * the buffer and the Block. Reserve grows the buffer by allocating a new, larger one and copying
 * the used bytes over. InsertBytes reserves room, then opens a gap with memmove and copies the new
 * bytes in. Remove closes a gap the same way, and Clear only resets the length. Allocations use
 * nothrow new, and when one fails the builder is left as it was.
 */
#include "sxi/core/ByteBuilder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace Sxi {

// An empty ByteArray gives a null pointer and size 0, which InsertBytes ignores, so no Block is
// created.
ByteBuilder::ByteBuilder(const ByteArray& bytes) { InsertBytes(bytes.Data(), bytes.Size(), 0); }

ByteBuilder::ByteBuilder(int32_t capacity) {
    if (capacity > 0) Reserve(capacity);
}

ByteBuilder::ByteBuilder(const ByteBuilder& other) noexcept : block_(other.block_) {
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

ByteBuilder& ByteBuilder::operator=(const ByteBuilder& other) noexcept {
    if (block_ != other.block_) {
        // The count is raised before the old block is released; the inequality check above keeps
        // self-assignment from releasing a block that is still in use.
        if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
        Release(block_);
        block_ = other.block_;
    }
    return *this;
}

ByteBuilder::~ByteBuilder() { Release(block_); }

void ByteBuilder::Release(Block* block) {
    // Only the call that takes the count from 1 to 0 frees the memory; acq_rel orders the other
    // owners' earlier writes before the delete.
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete[] block->buffer;
        delete block;
    }
}

void ByteBuilder::Reserve(int32_t n) {
    if (!block_) {
        // A Block can exist with a null buffer and capacity 0 when the first buffer allocation
        // below fails.
        block_ = new (std::nothrow) Block;
        if (!block_) return;
    }
    if (block_->capacity >= n) return;
    // For example, capacity 0 and n 10 give 64; capacity 64 and n 65 give 128; capacity 100 and n
    // 500 give 500. The result is held in 64 bits and capped at INT32_MAX.
    int64_t grown = std::max<int64_t>({n, 2 * int64_t{block_->capacity}, 64});
    int32_t capacity = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
    auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]();
    if (!buffer) return;  // the builder keeps its old buffer
    if (block_->length > 0) std::memcpy(buffer, block_->buffer, static_cast<size_t>(block_->length));
    delete[] block_->buffer;
    block_->buffer = buffer;
    block_->capacity = capacity;
}

void ByteBuilder::InsertBytes(const void* data, int32_t n, int32_t offset) {
    if (!data || n <= 0) return;
    int32_t length = Length();
    // For example, a length of INT32_MAX - 1 with n 2 is refused before length + n can overflow.
    if (n > INT32_MAX - length) return;  // no buffer can hold the result
    offset = std::clamp(offset, 0, length);
    auto bytes = static_cast<const uint8_t*>(data);
    std::less<const uint8_t*> before;
    // std::less gives a total order even for unrelated pointers, which the built-in < does not
    // guarantee.
    if (block_ && !before(bytes, block_->buffer) && before(bytes, block_->buffer + block_->capacity)) {
        // Bytes of this very buffer, which growing would free: insert a copy of them.
        std::vector<uint8_t> copy(bytes, bytes + n);
        InsertBytes(copy.data(), n, offset);
        return;
    }
    Reserve(length + n);
    // Reserve reports no failure, so the capacity is checked instead.
    if (Capacity() < length + n) return;  // out of memory: nothing inserted
    uint8_t* buffer = block_->buffer;
    // The tail moves right by n; memmove handles the overlap.
    if (offset < length) std::memmove(buffer + offset + n, buffer + offset, static_cast<size_t>(length - offset));
    std::memcpy(buffer + offset, data, static_cast<size_t>(n));
    block_->length = length + n;
}

void ByteBuilder::Remove(int32_t start, int32_t count) {
    int32_t length = Length();
    if (length == 0) return;
    if (start < 0) start = 0;
    // For example, length 10, start 7 and count 5 become count 3.
    if (count < 0 || count > length - start) count = length - start;
    if (start == 0 && count == length) {
        Clear();
        return;
    }
    // A start at or past the end leaves count at 0 or below.
    if (start >= length || count <= 0) return;
    std::memmove(block_->buffer + start, block_->buffer + start + count, static_cast<size_t>(length - start - count));
    block_->length = length - count;
}

void ByteBuilder::Clear() {
    if (block_) block_->length = 0;
}

}  // namespace Sxi
