#pragma once
// The runtime's two process-wide log hooks: one for the member-tree side (value codecs, validation,
// reply reader) and one for the client side (request, transport). An absent callback means silence;
// a message is only formatted when a callback is set. A hook may be set or cleared while requests
// run on other threads: the library reads a hook's record only through QUILL_LogHook_Read.
#include <cstdint>

// Levels: 0 error, 1 warning, 2 information, 3 verbose.
typedef void (*QUILL_LogCallback)(int level, uint32_t flags, const char* text);

struct QUILL_LogHook {
    QUILL_LogCallback callback;
    uint32_t flags;  // handed back to the callback unchanged
};

// The record of a hook as it stands, read atomically (safe while another thread sets the hook).
QUILL_LogHook QUILL_LogHook_Read(QUILL_LogHook* hook);

QUILL_LogHook* QUILL_Log_GetHook();
void QUILL_Log_SetHook(QUILL_LogCallback callback, uint32_t flags);
QUILL_LogHook* QUILL_ClientLog_GetHook();
void QUILL_ClientLog_SetHook(QUILL_LogCallback callback, uint32_t flags);

// Formats into a 512-byte buffer (cut there) and hands the text to the member or client hook.
void QUILL_Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void QUILL_ClientLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Hands a ready text to a hook as it is (no formatting, no length limit).
void QUILL_Log_Text(QUILL_LogHook* hook, int level, const char* text);
