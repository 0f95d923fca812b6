/*
 * Provides the callbacks used for output and input. Append writes into a heap buffer that grows,
 * FixedSink fills memory owned by the caller, CountSink only measures, and MemoryReader_Read hands
 * out bytes from memory. Init allocates nothing; the first Append allocates.
 */
#include "quill/runtime/Buffer.h"

#include <cstdlib>
#include <cstring>

void QUILL_Buffer_Init(QUILL_Buffer* buffer, size_t capacityHint) {
    buffer->data = nullptr;
    buffer->capacity = capacityHint;
    buffer->length = 0;
}

int QUILL_Buffer_Append(size_t* written, void* context, const char* bytes, size_t count) {
    auto* buffer = static_cast<QUILL_Buffer*>(context);
    // Caps length + count + 1 below SIZE_MAX / 2, so neither the needed size nor the doubled
    // capacity can overflow.
    if (count > SIZE_MAX / 2 - buffer->length - 1) return 0;
    size_t needed = buffer->length + count + 1;
    // Using >= keeps room for the NUL. For example, with capacity 8 and length 5, appending 2
    // needs 8, so the capacity doubles to 16. A failed realloc leaves the old block in place.
    if (!buffer->data || needed >= buffer->capacity) {
        // The first allocation uses the hint; a hint of 0 falls back to the needed size.
        size_t capacity = buffer->data ? buffer->capacity * 2 : buffer->capacity;
        if (capacity < needed) capacity = needed;
        auto* data = static_cast<char*>(realloc(buffer->data, capacity));
        if (!data) return 0;
        buffer->data = data;
        buffer->capacity = capacity;
    }
    if (count) memcpy(buffer->data + buffer->length, bytes, count);
    buffer->length += count;
    buffer->data[buffer->length] = '\0';
    if (written) *written = count;
    return 1;
}

void QUILL_Buffer_Free(QUILL_Buffer* buffer) {
    free(buffer->data);
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}

int QUILL_FixedSink(size_t* written, void* context, const char* bytes, size_t count) {
    auto* fixed = static_cast<QUILL_FixedBuffer*>(context);
    // No NUL is added. For example, with capacity 10 and length 8, a count of 5 copies 2 bytes,
    // sets length to 10 and returns 0.
    size_t room = fixed->capacity - fixed->length;
    size_t copied = count < room ? count : room;
    if (copied) memcpy(fixed->data + fixed->length, bytes, copied);
    fixed->length += copied;
    if (written) *written = count;
    return copied == count;
}

int QUILL_CountSink(size_t* written, void*, const char*, size_t count) {
    if (written) *written = count;
    return 1;
}

int QUILL_MemoryReader_Read(size_t* read, void* context, char* destination, size_t count) {
    auto* reader = static_cast<QUILL_MemoryReader*>(context);
    // At the end, left is 0, so it copies nothing and still succeeds; a count of 0 marks the end.
    size_t left = reader->length - reader->position;
    size_t copied = count < left ? count : left;
    if (copied) memcpy(destination, reader->data + reader->position, copied);
    reader->position += copied;
    if (read) *read = copied;
    return 1;
}
