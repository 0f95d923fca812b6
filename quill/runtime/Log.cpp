#include "quill/runtime/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Process-wide values: set before the first request and cleared after the last, but a request
// still running on another thread (one the program did not wait for) may read them meanwhile, so
// every access inside the library is atomic.
QUILL_LogHook g_memberHook = {nullptr, 0};
QUILL_LogHook g_clientHook = {nullptr, 0};

void Store(QUILL_LogHook* hook, QUILL_LogCallback callback, uint32_t flags) {
    // The flags first: a reader that sees the new callback sees its flags too.
    std::atomic_ref<uint32_t>(hook->flags).store(flags, std::memory_order_relaxed);
    std::atomic_ref<QUILL_LogCallback>(hook->callback).store(callback, std::memory_order_release);
}

void LogTo(QUILL_LogHook* hook, int level, const char* format, va_list args) {
    const QUILL_LogHook current = QUILL_LogHook_Read(hook);
    if (!current.callback) return;
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    current.callback(level, current.flags, text);
}

}  // namespace

QUILL_LogHook QUILL_LogHook_Read(QUILL_LogHook* hook) {
    QUILL_LogHook current;
    current.callback = std::atomic_ref<QUILL_LogCallback>(hook->callback).load(std::memory_order_acquire);
    current.flags = std::atomic_ref<uint32_t>(hook->flags).load(std::memory_order_relaxed);
    return current;
}

QUILL_LogHook* QUILL_Log_GetHook() { return &g_memberHook; }

void QUILL_Log_SetHook(QUILL_LogCallback callback, uint32_t flags) { Store(&g_memberHook, callback, flags); }

QUILL_LogHook* QUILL_ClientLog_GetHook() { return &g_clientHook; }

void QUILL_ClientLog_SetHook(QUILL_LogCallback callback, uint32_t flags) { Store(&g_clientHook, callback, flags); }

void QUILL_Log(int level, const char* format, ...) {
    if (!QUILL_LogHook_Read(&g_memberHook).callback) return;
    va_list args;
    va_start(args, format);
    LogTo(&g_memberHook, level, format, args);
    va_end(args);
}

void QUILL_ClientLog(int level, const char* format, ...) {
    if (!QUILL_LogHook_Read(&g_clientHook).callback) return;
    va_list args;
    va_start(args, format);
    LogTo(&g_clientHook, level, format, args);
    va_end(args);
}

void QUILL_Log_Text(QUILL_LogHook* hook, int level, const char* text) {
    if (!hook) return;
    const QUILL_LogHook current = QUILL_LogHook_Read(hook);
    if (current.callback) current.callback(level, current.flags, text);
}
