#pragma once
// Small Windows executable images for the simulated disk: a 32-bit image whose only section holds
// its resources (a version resource, string tables, markup...), so that the stand-ins read file
// versions and module resources the way the system does (from the image's resource tree, not from
// the file's name or a side table).
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace sim {

struct FileVersionNumbers {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
};

// The bytes of the version resource block (VS_VERSIONINFO): fixed file information with the
// file and product version, and a US-English string table with `strings` (FileVersion is added
// unless given).
std::string MakeVersionResource(const FileVersionNumbers& version, const std::map<std::string, std::string>& strings = {});

// The bytes of an executable image carrying `resource` as its version resource
// (language 0x0409). An empty resource gives an image without any resource section.
std::string MakeExecutableImage(const std::string& resource, bool pe32Plus = false);

// A type or name of a resource: a number, or a name (stored in upper case, as resource compilers do).
using ResourceId = std::variant<uint16_t, std::string>;

// One typed resource of an image.
struct ImageResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0x0409;
    std::string bytes;
};

// The bytes of an executable image holding these resources in a well-formed resource tree (named
// entries before numbered ones, each sorted). No resources: an image without a resource section.
std::string MakeExecutableImage(const std::vector<ImageResourceEntry>& resources, bool pe32Plus = false);

// The bytes of one string-table block (resource type 6, name n holds the strings 16(n-1) to
// 16n-1): up to 16 entries, each a 16-bit length and that many UTF-16 units; missing ones are empty.
std::string MakeStringTableBlock(const std::vector<std::u16string>& strings);

}  // namespace sim
