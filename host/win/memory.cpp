#include "host/win/memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "host/win/inject.h"

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    if (hostwin::Injected("LocalAlloc")) return nullptr;
    // A zero-byte request still allocates one byte so that a non-null pointer comes back;
    // zero-initializing clears only the bytes asked for.
    void* memory = std::malloc(bytes ? bytes : 1);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & LMEM_ZEROINIT) std::memset(memory, 0, bytes);
    return memory;
}

HLOCAL LocalFree(HLOCAL memory) {
    // free on null does nothing, and the result is always null.
    std::free(memory);
    return nullptr;
}

namespace {

struct GlobalBlock {
    void* data = nullptr;
    SIZE_T size = 0;
    // Counted only for moveable blocks; a fixed block stays at 0.
    int locks = 0;
    bool moveable = false;
};

// Every live global block by its handle. Blocks are process memory (not the machine's), as on the
// platform, and live until freed.
struct GlobalBlocks {
    std::mutex mutex;
    std::map<void*, GlobalBlock> blocks;
};

GlobalBlocks& Globals() {
    static GlobalBlocks* globals = new GlobalBlocks;  // never destroyed: blocks may be freed late
    return *globals;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (hostwin::Injected("GlobalAlloc")) return nullptr;
    void* data = std::malloc(bytes ? bytes : 1);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT) std::memset(data, 0, bytes);
    bool moveable = (flags & GMEM_MOVEABLE) != 0;
    // A moveable block's handle is a token of its own, never its address.
    void* handle = moveable ? static_cast<void*>(new char) : data;
    std::lock_guard lock(Globals().mutex);
    // Records the requested size, so GlobalSize of a zero-byte block is 0 even though one byte was
    // allocated.
    Globals().blocks[handle] = GlobalBlock{data, bytes, 0, moveable};
    return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
    std::lock_guard lock(Globals().mutex);
    auto it = Globals().blocks.find(memory);
    if (it == Globals().blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Locking a fixed block is not counted, so a later GlobalUnlock on it reports
    // ERROR_NOT_LOCKED.
    if (it->second.moveable) ++it->second.locks;
    return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    std::lock_guard lock(Globals().mutex);
    auto it = Globals().blocks.find(memory);
    if (it == Globals().blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (it->second.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // With two locks, the first unlock leaves 1 and returns TRUE. The second leaves 0 and returns
    // FALSE with ERROR_SUCCESS, so the caller can tell it apart from a failure.
    if (--it->second.locks > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    std::lock_guard lock(Globals().mutex);
    auto it = Globals().blocks.find(memory);
    if (it == Globals().blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    // Null is accepted and returns null without setting an error.
    if (!memory) return nullptr;
    GlobalBlock block;
    {
        std::lock_guard lock(Globals().mutex);
        auto it = Globals().blocks.find(memory);
        if (it == Globals().blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return memory;
        }
        // The entry is copied and erased under the lock, and the memory is freed after the lock is
        // released.
        block = it->second;
        Globals().blocks.erase(it);
    }
    std::free(block.data);
    if (block.moveable) delete static_cast<char*>(memory);
    return nullptr;
}
