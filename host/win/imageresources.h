#pragma once
// Modules loaded for their resources only (LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE or
// LOAD_LIBRARY_AS_IMAGE_RESOURCE): the image file is read from the simulated disk and its resource
// tree kept while the module is loaded; none of its code is ever run or bound (GetProcAddress and
// GetModuleFileNameW refuse such a handle). Internal to host/win: the resource functions read the
// images through ImageResourceModule.
#include <memory>
#include <string>
#include <vector>

#include "host/win/peimage.h"
#include "host/win/types.h"

namespace hostwin {

// The bytes of a module's image and its resources in tree order.
struct ModuleImage {
    std::string bytes;
    std::vector<ImageResource> resources;
};

// Handles of resource-only modules carry these low bits, as the system's do (never a real base).
constexpr uintptr_t kDataFileModuleBit = 1;
constexpr uintptr_t kImageResourceModuleBit = 2;
inline bool IsResourceOnlyModule(HMODULE module) {
    return (reinterpret_cast<uintptr_t>(module) & (kDataFileModuleBit | kImageResourceModuleBit)) != 0;
}

// The image of a loaded resource-only module; null (last error ERROR_INVALID_HANDLE) otherwise.
std::shared_ptr<const ModuleImage> ImageResourceModule(HMODULE module);

// Loads a file as a resource-only module (`imageResource`: the LOAD_LIBRARY_AS_IMAGE_RESOURCE handle
// bit); a second load of the same path adds a reference to the same module.
HMODULE LoadResourceOnlyModule(LPCWSTR path, bool imageResource);
// Drops one reference; the last one unloads the image. FALSE (ERROR_MOD_NOT_FOUND) for a handle
// that is not loaded.
BOOL FreeResourceOnlyModule(HMODULE module);

}  // namespace hostwin
