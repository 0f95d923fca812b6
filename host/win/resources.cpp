/*
 * Serves module resources from each module's executable, read from the simulated disk on its first
 * lookup and kept per machine; resource-only modules come from ImageResourceModule instead.
 * ImageOf parses the bytes into a resource list, and FindResourceExW filters that list by type and
 * name, then picks a language in the order LanguageOrder gives. An HRSRC is the address of an
 * entry in a kept image's list, and LoadResource turns its offset into an address inside that
 * image's bytes.
 */
#include "host/win/resources.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/filepaths.h"
#include "host/win/imageresources.h"
#include "host/win/inject.h"
#include "host/win/library.h"
#include "host/win/nls.h"
#include "host/win/peimage.h"

namespace {

using LoadedImage = hostwin::ModuleImage;

// The images of the modules whose resources were asked for, per machine.
struct LoadedImages {
    // Held across the whole disk read in ImageOf, so concurrent first lookups of one module do not
    // read it twice.
    std::mutex mutex;
    // Keyed after a null module is mapped to the program's own; a failed read is not stored, so
    // the next lookup tries the disk again.
    std::map<HMODULE, std::shared_ptr<const LoadedImage>> images;
};

// Reads the module's image from the simulated disk; nothing with the last error set.
std::shared_ptr<const LoadedImage> ImageOf(HMODULE module) {
    // Checked before the null mapping and the cache, so these modules never touch the disk.
    if (hostwin::IsResourceOnlyModule(module)) return hostwin::ImageResourceModule(module);
    if (!module) module = GetModuleHandleW(nullptr);
    LoadedImages& loaded = sim::Machine::Current().State<LoadedImages>();
    std::lock_guard lock(loaded.mutex);
    auto it = loaded.images.find(module);
    if (it != loaded.images.end()) return it->second;
    WCHAR path[MAX_PATH];
    std::shared_ptr<const LoadedImage> image;
    if (GetModuleFileNameW(module, path, MAX_PATH) != 0) {
        if (auto resolved = hostwin::ResolveWide(path)) {
            std::ifstream in(resolved->host, std::ios::binary);
            if (in) {
                auto made = std::make_shared<LoadedImage>();
                made->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                DWORD error = ERROR_SUCCESS;
                if (auto resources = hostwin::ImageResources(made->bytes, error)) {
                    made->resources = std::move(*resources);
                    image = made;
                }
            }
        }
    }
    if (!image) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    loaded.images[module] = image;
    return image;
}

// A nonzero primary language (low 10 bits) allows only the exact language; otherwise the
// sublanguage picks the default: 0x0800 gives sub 2 and the system's, 0x0400 or 0 the user's, then
// neutral 0, then US English.
std::vector<WORD> LanguageOrder(WORD language) {
    std::vector<WORD> order{language};
    if ((language & 0x3FF) != 0) return order;
    WORD sub = static_cast<WORD>(language >> 10);
    order.push_back(sub == 2 ? GetSystemDefaultUILanguage() : GetUserDefaultUILanguage());
    order.push_back(0);
    order.push_back(0x0409);
    return order;
}

const hostwin::ImageResource* ResourcesEntry(HRSRC resource) { return reinterpret_cast<const hostwin::ImageResource*>(resource); }

}  // namespace

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    if (hostwin::Injected("FindResourceExW")) return nullptr;
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<const LoadedImage> image = ImageOf(module);
    if (!image) return nullptr;
    hostwin::ResourceKey wantedType = hostwin::KeyOf(type), wantedName = hostwin::KeyOf(name);
    std::vector<const hostwin::ImageResource*> candidates;
    bool typeFound = false;
    // typeFound tells a missing type from a missing name when no candidate matches both.
    for (const auto& resource : image->resources) {
        if (!(resource.type == wantedType)) continue;
        typeFound = true;
        if (resource.name == wantedName) candidates.push_back(&resource);
    }
    if (candidates.empty()) {
        SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    for (WORD wanted : LanguageOrder(language))
        for (const auto* resource : candidates)
            if (resource->language == wanted) return reinterpret_cast<HRSRC>(const_cast<hostwin::ImageResource*>(resource));
    // A neutral request with no language of the order present takes the name's first entry in
    // image order.
    if ((language & 0x3FF) == 0) return reinterpret_cast<HRSRC>(const_cast<hostwin::ImageResource*>(candidates.front()));
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// Name comes before type here, the reverse of FindResourceExW.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return FindResourceExW(module, type, name, 0); }

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    if (hostwin::Injected("LoadResource")) return nullptr;
    // The entry's offset is applied to this module's bytes, so the handle must come from a lookup
    // in the same module.
    std::shared_ptr<const LoadedImage> image = resource ? ImageOf(module) : nullptr;
    if (!image) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The address stays valid while the image is kept, and nothing here removes an image from the
    // map.
    return const_cast<char*>(image->bytes.data() + ResourcesEntry(resource)->offset);
}

LPVOID LockResource(HGLOBAL data) {
    if (hostwin::Injected("LockResource")) return nullptr;
    return data;
}

// The module is ignored: the entry alone holds the size.
DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(ResourcesEntry(resource)->size);
}

// Nothing is released; the data belongs to the kept image.
BOOL FreeResource(HGLOBAL) { return FALSE; }
