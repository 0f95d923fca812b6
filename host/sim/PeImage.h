#pragma once
// Small Windows executable images for the simulated disk: a 32-bit image whose only section holds
// a version resource, so that the version-information stand-in reads file versions the way the
// system does (from the resource, not from the file's name or a side table).
#include <cstdint>
#include <map>
#include <string>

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

}  // namespace sim
