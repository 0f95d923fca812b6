#pragma once
// The sinks the runtime provides: a growable buffer whose capacity doubles, a fixed caller buffer,
// a counting sink, and the memory reader used as an input stream.
#include <cstddef>
#include <cstdint>

struct QUILL_Buffer {
    char* data;       // heap, NUL-terminated whenever non-null
    size_t capacity;  // before the first allocation: only the hint for it
    size_t length;    // without the NUL
};

void QUILL_Buffer_Init(QUILL_Buffer* buffer, size_t capacityHint);
// The growable sink (context = the buffer). Fails, leaving the buffer as it was, when memory runs out.
int QUILL_Buffer_Append(size_t* written, void* buffer, const char* bytes, size_t count);
void QUILL_Buffer_Free(QUILL_Buffer* buffer);

struct QUILL_FixedBuffer {
    char* data;
    size_t capacity;
    size_t length;
};
// Copies while there is room; succeeds only when everything fitted (written reports the requested count).
int QUILL_FixedSink(size_t* written, void* fixed, const char* bytes, size_t count);
// Only reports the count.
int QUILL_CountSink(size_t* written, void* ignored, const char* bytes, size_t count);

// A read function: (read count out, stream, destination, count) -> nonzero on success.
typedef int (*QUILL_ReadFunction)(size_t* read, void* stream, char* destination, size_t count);

struct QUILL_MemoryReader {
    const char* data;
    size_t length;
    size_t position;
};
// Copies up to count bytes from the position; reports the copied count (0 at the end); never fails.
int QUILL_MemoryReader_Read(size_t* read, void* reader, char* destination, size_t count);
