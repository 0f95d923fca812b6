#pragma once
// Sxi::ByteBuilder: a growable byte buffer for assembling data piece by piece, then taking it as a
// ByteArray. Copies share one buffer (no copy on write); a builder and its copies belong to one
// thread at a time.
#include <atomic>
#include <cstdint>

#include "sxi/core/ByteArray.h"

namespace Sxi {

class ByteBuilder {
public:
    ByteBuilder() noexcept = default;
    // A copy of the bytes (a null builder for an empty ByteArray).
    explicit ByteBuilder(const ByteArray& bytes);
    // Room for at least `capacity` bytes (a null builder for capacity <= 0).
    explicit ByteBuilder(int32_t capacity);
    ByteBuilder(const ByteBuilder& other) noexcept;
    ByteBuilder& operator=(const ByteBuilder& other) noexcept;
    ~ByteBuilder();

    int32_t Length() const { return block_ ? block_->length : 0; }
    int32_t Capacity() const { return block_ ? block_->capacity : 0; }
    bool IsEmpty() const { return Length() == 0; }
    // The buffer, or null while the length is 0.
    const uint8_t* Data() const { return Length() > 0 ? block_->buffer : nullptr; }
    uint8_t* Data() { return Length() > 0 ? block_->buffer : nullptr; }
    // The byte at an index in 0..Length()-1 (not checked).
    uint8_t At(int32_t index) const { return block_->buffer[index]; }

    // Grows the buffer to hold at least n bytes: to the largest of n, twice the capacity and 64.
    void Reserve(int32_t n);
    void Insert(const ByteArray& bytes, int32_t offset) { InsertBytes(bytes.Data(), bytes.Size(), offset); }
    void Insert(uint8_t byte, int32_t offset) { InsertBytes(&byte, 1, offset); }
    // Inserts n bytes at an offset clamped to 0..Length() (at or past the end: appends).
    void InsertBytes(const void* data, int32_t n, int32_t offset);
    // Removes `count` bytes from `start` (negative or too many: up to the end).
    void Remove(int32_t start, int32_t count);
    // Length 0; the capacity and the buffer stay.
    void Clear();

    ByteArray ToByteArray() const { return ByteArray(Data(), Length()); }

private:
    struct Block {
        int32_t capacity = 0;
        int32_t length = 0;
        uint8_t* buffer = nullptr;
        std::atomic<int32_t> refs{1};
    };
    static void Release(Block* block);

    Block* block_ = nullptr;
};

}  // namespace Sxi
