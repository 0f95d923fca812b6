#pragma once
// Reading a whole file into one block of memory.
#include <cstdint>

#include "host/win/types.h"

// The largest file read whole; a longer one fails with ERROR_FILE_TOO_LARGE.
constexpr DWORD kMaxWholeFileBytes = 0x7FFFFFFF;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

// The file's bytes in a new block of the C runtime's heap (free it with FreeWholeFile) and their
// count; an empty file succeeds with no block and 0. The file may change size while it is read:
// what it holds up to the end is returned. False with the system's error (ERROR_OUTOFMEMORY when
// the block cannot grow, ERROR_FILE_TOO_LARGE beyond `limit` bytes), returning nothing.
bool ReadWholeFile(const WCHAR* path, uint8_t** bytes, DWORD* size, DWORD limit = kMaxWholeFileBytes);
void FreeWholeFile(uint8_t* bytes);
