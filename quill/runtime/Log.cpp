#include "quill/runtime/Log.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Plain process-wide values: set before the first request and cleared after the last.
QUILL_LogHook g_memberHook = {nullptr, 0};
QUILL_LogHook g_clientHook = {nullptr, 0};

void LogTo(QUILL_LogHook* hook, int level, const char* format, va_list args) {
    QUILL_LogCallback callback = hook->callback;
    if (!callback) return;
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    callback(level, hook->flags, text);
}

}  // namespace

QUILL_LogHook* QUILL_Log_GetHook() { return &g_memberHook; }

void QUILL_Log_SetHook(QUILL_LogCallback callback, uint32_t flags) {
    g_memberHook.callback = callback;
    g_memberHook.flags = flags;
}

QUILL_LogHook* QUILL_ClientLog_GetHook() { return &g_clientHook; }

void QUILL_ClientLog_SetHook(QUILL_LogCallback callback, uint32_t flags) {
    g_clientHook.callback = callback;
    g_clientHook.flags = flags;
}

void QUILL_Log(int level, const char* format, ...) {
    if (!g_memberHook.callback) return;
    va_list args;
    va_start(args, format);
    LogTo(&g_memberHook, level, format, args);
    va_end(args);
}

void QUILL_ClientLog(int level, const char* format, ...) {
    if (!g_clientHook.callback) return;
    va_list args;
    va_start(args, format);
    LogTo(&g_clientHook, level, format, args);
    va_end(args);
}

void QUILL_Log_Text(QUILL_LogHook* hook, int level, const char* text) {
    if (hook && hook->callback) hook->callback(level, hook->flags, text);
}
