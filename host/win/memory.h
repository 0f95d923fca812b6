#pragma once
// Local memory: the buffers the system allocates for a caller (FormatMessageW and others) and
// that the caller frees with LocalFree.
#include "host/win/types.h"

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Null on success; the block itself on failure.
HLOCAL LocalFree(HLOCAL memory);
