#pragma once
// Sxi::StringBuilder: the mutable companion of Sxi::String, a growable buffer of UTF-16 units
// that code points and Strings are inserted into, appended to or removed from, and that finally
// yields one String. Edits never split a surrogate pair.
//
// Copies share one buffer (no copy on write): an edit through one copy is seen through all.
// The buffer is not guarded: a builder and its copies belong to one thread at a time.
#include <atomic>
#include <cstdint>

#include "sxi/core/String.h"

namespace Sxi {

class StringBuilder {
public:
    StringBuilder() noexcept = default;
    // Room for at least `capacity` units (nothing is allocated for capacity <= 0).
    explicit StringBuilder(int32_t capacity);
    // The units of `text` (a null builder for the empty String).
    explicit StringBuilder(const String& text);
    StringBuilder(const StringBuilder& other) noexcept;
    StringBuilder& operator=(const StringBuilder& other) noexcept;
    ~StringBuilder();

    int32_t Length() const { return block_ ? block_->length : 0; }
    int32_t Capacity() const { return block_ ? block_->capacity : 0; }
    bool IsEmpty() const { return Length() == 0; }
    // The unit at an index in 0..Length()-1 (not checked).
    char16_t At(int32_t index) const { return block_->buffer[index]; }
    // At a high surrogate the code point of its pair, at a low surrogate 0, otherwise the unit.
    uint32_t CodePointAt(int32_t index) const;

    // Grows the buffer to hold at least n units: to the largest of n, twice the capacity and 32.
    void Reserve(int32_t n);
    // Inserts at a unit index, clamped to 0..Length() and moved past the second half of a pair.
    void Insert(const String& text, int32_t index);
    void Insert(uint32_t codePoint, int32_t index);  // an invalid code point inserts nothing
    void Append(const String& text) { Insert(text, Length()); }
    void Append(uint32_t codePoint) { Insert(codePoint, Length()); }
    void Prepend(uint32_t codePoint) { Insert(codePoint, 0); }
    // Removes `count` units from `index` (-1 or too many: to the end), never half a pair.
    void Remove(int32_t index, int32_t count = -1);
    // Length 0; the capacity stays.
    void Clear();

    // The used units as a well-formed String (a lone surrogate becomes U+FFFD).
    String ToString() const;

private:
    struct Block {
        int32_t capacity = 0;
        int32_t length = 0;
        char16_t* buffer = nullptr;
        std::atomic<int32_t> refs{1};
    };
    void InsertUnits(const char16_t* units, int32_t count, int32_t index);
    static void Release(Block* block);

    Block* block_ = nullptr;
};

}  // namespace Sxi
