/*
 * Reads the version resource of an image and builds a Version from its fixed block. It asks for
 * the resource size, fetches the whole block, and queries the root "\\" value. That value must be
 * at least a VS_FIXEDFILEINFO long and carry the fixed-info signature, or the result is a default
 * Version. The two 32-bit file-version words then split into four 16-bit numbers.
 */
#include "sxi/core/Version.h"

#include <string>

#include "host/win/versioninfo.h"
#include "sxi/core/FileSystem.h"

namespace Sxi {

Version Version::FileVersion(const String& path) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.Units(), &handle);
    if (size == 0) return {};
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(path.Units(), handle, size, block.data())) return {};
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\", &value, &length) || length == 0 || length < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (fixed->dwSignature != 0xFEEF04BDu) return {};
    // Each word holds two numbers, high half first; e.g. dwFileVersionMS 0x00020005 gives major 2
    // and minor 5.
    return Version(fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                   fixed->dwFileVersionLS & 0xFFFF);
}

// Looks up the running program's image by the path FileSystem::ExecutablePath reports.
Version Version::OfExecutable() { return FileVersion(FileSystem::ExecutablePath()); }

}  // namespace Sxi
