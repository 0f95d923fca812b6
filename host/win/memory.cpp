#include "host/win/memory.h"

#include <cstdlib>
#include <cstring>

#include "host/win/inject.h"

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    if (hostwin::Injected("LocalAlloc")) return nullptr;
    void* memory = std::malloc(bytes ? bytes : 1);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & LMEM_ZEROINIT) std::memset(memory, 0, bytes);
    return memory;
}

HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}
