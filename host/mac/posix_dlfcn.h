#pragma once
// The dynamic loader of the Mac stand-in, over the simulated machine's library table
// (host/sim/MacLibraries.h).
// Kept from the platform: dlopen answers a handle or NULL (dlerror then tells why); every dlopen
// is matched by a dlclose, and the library stays loaded until the last one; dlsym answers NULL for
// a missing symbol; dlclose answers 0, or non-zero when the loader could not unload; dlerror
// answers the last error of the calling thread once, then NULL.
// Not kept: the search paths (paths match exactly), RTLD_DEFAULT and RTLD_NEXT, the mode (taken and
// ignored).
#include "host/mac/types.h"

namespace posix {

inline constexpr int RTLD_LAZY = 0x1;
inline constexpr int RTLD_NOW = 0x2;
inline constexpr int RTLD_LOCAL = 0x4;
inline constexpr int RTLD_GLOBAL = 0x8;

void* dlopen(const char* path, int mode);
void* dlsym(void* handle, const char* symbol);
int dlclose(void* handle);
char* dlerror();

}  // namespace posix
