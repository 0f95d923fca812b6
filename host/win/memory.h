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

// Global memory: the blocks that the clipboard takes over. A moveable block is reached through its
// handle and GlobalLock (which counts locks); a fixed block's handle is its address.
// Failure switch: "GlobalAlloc" (ERROR_NOT_ENOUGH_MEMORY on the platform).
using HGLOBAL = void*;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr DWORD ERROR_NOT_LOCKED = 158;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address (null with ERROR_INVALID_HANDLE for a handle that is not a live block).
LPVOID GlobalLock(HGLOBAL memory);
// TRUE while locks remain; FALSE with ERROR_SUCCESS when the last lock went, FALSE with
// ERROR_NOT_LOCKED when there was none.
BOOL GlobalUnlock(HGLOBAL memory);
// The size asked for at allocation; 0 with ERROR_INVALID_HANDLE for an unknown handle.
SIZE_T GlobalSize(HGLOBAL memory);
// Null on success; the handle itself (ERROR_INVALID_HANDLE) for one that is not a live block.
HGLOBAL GlobalFree(HGLOBAL memory);
