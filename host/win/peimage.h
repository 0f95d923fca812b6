#pragma once
// The resources of an executable image's bytes, as the loader finds them: the resource tree of the
// image's resource directory (type, then name, then language). Internal to host/win; callers use
// FindResourceExW (host/win/resources.h) or the version functions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/win/types.h"

namespace hostwin {

// A type or name of the tree: a 16-bit number or a text (kept in upper case, as names are
// compared without regard to case).
struct ResourceKey {
    std::optional<uint16_t> id;
    std::u16string name;
    bool operator==(const ResourceKey& other) const = default;
};

struct ImageResource {
    ResourceKey type;
    ResourceKey name;
    uint16_t language = 0;
    size_t offset = 0;  // of the data in the image bytes
    size_t size = 0;
};

// Every resource of the image in tree order; nothing with `error` set (ERROR_BAD_EXE_FORMAT for
// bytes that are not an image, ERROR_RESOURCE_DATA_NOT_FOUND for an image without resources or
// with a broken tree).
std::optional<std::vector<ImageResource>> ImageResources(const std::string& image, DWORD& error);

// A caller's type or name argument: MAKEINTRESOURCEW(n) or a text ("#12" stands for 12).
ResourceKey KeyOf(LPCWSTR typeOrName);

}  // namespace hostwin
