#pragma once
// C streams of the Mac stand-in: fopen and fdopen give the C library's own FILE, made with
// fopencookie over a descriptor of the simulated machine (host/mac/posix_io.h), so the usual
// buffering applies and every byte goes through the machine's read and write.
//
// Kept from the platform: the modes "r", "w", "a" with "+", "b" (ignored), "x" (O_EXCL) and "e"
// (O_CLOEXEC); files are made with 0666 under the umask; a write the machine refuses (the "write"
// switch, ENOSPC) makes fwrite short or fflush answer EOF with errno set, and fclose after it too
// (the bytes are lost: the C library here drops what the platform's would retry); a failing read
// (the "read" switch) sets the stream's error; fileno gives the machine descriptor.
// A stream whose machine has gone fails every call with EBADF.
//
// Failure switch "fflush": the call answers EOF with the armed errno (its calls are counted, so
// tests see when a stream was flushed).
#include "host/mac/types.h"

#include <cstdio>
#include <sys/types.h>

namespace posix {

FILE* fopen(const char* path, const char* mode);
FILE* fdopen(int fd, const char* mode);
int fclose(FILE* stream);
size_t fread(void* buffer, size_t size, size_t count, FILE* stream);
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream);
int fflush(FILE* stream);
int setvbuf(FILE* stream, char* buffer, int mode, size_t size);
int fseek(FILE* stream, long offset, int whence);
long ftell(FILE* stream);
int fseeko(FILE* stream, off_t offset, int whence);
off_t ftello(FILE* stream);
int fgetpos(FILE* stream, fpos_t* position);
int fsetpos(FILE* stream, const fpos_t* position);
int feof(FILE* stream);
int ferror(FILE* stream);
void clearerr(FILE* stream);
int fileno(FILE* stream);

}  // namespace posix
