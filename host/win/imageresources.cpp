/*
 * Keeps a per-machine registry of modules loaded only for their resources, keyed by handle. A
 * handle is a growing base ORed with the load mode's bit. A load of a path and mode already
 * registered only adds a reference. FreeResourceOnlyModule drops one reference and erases the
 * module at zero. ImageResourceModule returns a shared image, so a reader keeps it even if the
 * module is freed meanwhile.
 */
#include "host/win/imageresources.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/filepaths.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

namespace hostwin {
namespace {

// Resource-only modules get handles from their own range, one per load of a new path, never reused
// on a machine, so that a stale handle finds nothing.
constexpr uintptr_t kFirstResourceModule = 0x60000000;
// Each new module moves the base by 0x10000, leaving the low bits for the mode bit: the first
// handle is 0x60000001 as a data file or 0x60000002 as an image resource.
constexpr uintptr_t kResourceModuleStride = 0x00010000;

struct ResourceModule {
    // Loads that resolve to the same host path share a module, whatever spelling the caller used.
    std::string key;  // the resolved host path
    int references = 0;
    std::shared_ptr<const ModuleImage> image;
};

struct ResourceModules {
    std::mutex mutex;
    uintptr_t nextBase = kFirstResourceModule;
    std::map<uintptr_t, ResourceModule> byHandle;
};

}  // namespace

HMODULE LoadResourceOnlyModule(LPCWSTR path, bool imageResource) {
    auto resolved = ResolveWide(path);
    if (!resolved) return nullptr;
    std::ifstream in(resolved->host, std::ios::binary);
    // A file that cannot be opened and a directory both fail as ERROR_MOD_NOT_FOUND.
    if (!in || std::filesystem::is_directory(resolved->host)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string key = resolved->host.string();
    ResourceModules& modules = sim::Machine::Current().State<ResourceModules>();
    uintptr_t bit = imageResource ? kImageResourceModuleBit : kDataFileModuleBit;
    {
        std::lock_guard lock(modules.mutex);
        // The mode bit must match, so one path loaded in both modes gives two separate modules.
        for (auto& [handle, module] : modules.byHandle)
            if (module.key == key && (handle & bit)) {
                ++module.references;
                return reinterpret_cast<HMODULE>(handle);
            }
    }
    auto image = std::make_shared<ModuleImage>();
    image->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    DWORD error = ERROR_SUCCESS;
    // A valid image with no resources is kept with an empty list; any other parse error refuses
    // the load.
    if (auto resources = ImageResources(image->bytes, error)) {
        image->resources = std::move(*resources);
    } else if (error != ERROR_RESOURCE_DATA_NOT_FOUND) {
        SetLastError(error);  // not an image at all
        return nullptr;
    }
    std::lock_guard lock(modules.mutex);
    // nextBase only grows, so a freed handle is never handed out again and a stale one finds
    // nothing.
    uintptr_t handle = modules.nextBase | bit;
    modules.nextBase += kResourceModuleStride;
    modules.byHandle[handle] = ResourceModule{key, 1, std::move(image)};
    return reinterpret_cast<HMODULE>(handle);
}

BOOL FreeResourceOnlyModule(HMODULE module) {
    ResourceModules& modules = sim::Machine::Current().State<ResourceModules>();
    std::lock_guard lock(modules.mutex);
    auto it = modules.byHandle.find(reinterpret_cast<uintptr_t>(module));
    if (it == modules.byHandle.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // Erasing drops only the registry's reference to the image.
    if (--it->second.references == 0) modules.byHandle.erase(it);
    return TRUE;
}

std::shared_ptr<const ModuleImage> ImageResourceModule(HMODULE module) {
    ResourceModules& modules = sim::Machine::Current().State<ResourceModules>();
    std::lock_guard lock(modules.mutex);
    auto it = modules.byHandle.find(reinterpret_cast<uintptr_t>(module));
    if (it == modules.byHandle.end()) {
        // This reports ERROR_INVALID_HANDLE, unlike the ERROR_MOD_NOT_FOUND that
        // FreeResourceOnlyModule reports for the same case.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.image;
}

}  // namespace hostwin
