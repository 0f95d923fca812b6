// The Mac program's update signing key: the build's own, or in a development build the one a
// property list of root's names.
#include "setup/engine/UpdateSigningKey.h"

#include <optional>
#include <string>

#include "host/mac/posix.h"
#include "sxi/core/FileSignature.h"
#include "sxi/core/String.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/OwnershipRules.h"
#include "sxi/mac/system/PropertyList.h"

namespace {

// A list of a few keys; anything larger is no such list.
constexpr off_t kMaxDebugPlistBytes = 64 * 1024;

// The bytes of a plain file that root owns and no one else may write. Everything is checked on the
// descriptor the bytes are read through: the path could be swapped between a check by name and the
// open. A link as the last component is not followed.
std::optional<std::string> ReadRootOnlyFile(const char* path) {
    const int fd = posix::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    const bool rootOnly = posix::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Sxi::MacOsX::IsRootOnly(info) &&
                          info.st_size <= kMaxDebugPlistBytes;
    std::string bytes;
    if (rootOnly) {
        char buffer[4096];
        for (ssize_t got; (got = posix::read(fd, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<size_t>(got));
            if (bytes.size() > static_cast<size_t>(kMaxDebugPlistBytes)) break;
        }
    }
    posix::close(fd);
    if (!rootOnly || bytes.size() > static_cast<size_t>(kMaxDebugPlistBytes)) return std::nullopt;
    return bytes;
}

}  // namespace

bool IsDevelopmentBuild() { return SXI_DEVELOPMENT_BUILD != 0; }

Sxi::ByteArray PlatformUpdateSigningPublicKey() {
    const Sxi::ByteArray built = ConfiguredUpdateSigningPublicKey();
    if (!built.IsNull() || !IsDevelopmentBuild()) return built;
    const std::optional<std::string> bytes = ReadRootOnlyFile(kMachineDebugPlist);
    if (!bytes) return {};
    const Sxi::MacOsX::CFHolder data = Sxi::MacOsX::CFHolder::Adopt(
        CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes->data()), static_cast<CFIndex>(bytes->size())));
    if (data.IsNull()) return {};
    CFStringRef error = nullptr;
    const Sxi::MacOsX::CFHolder list = Sxi::MacOsX::CFHolder::Adopt(
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data.As<CFDataRef>(), kCFPropertyListImmutable, &error));
    if (error) CFRelease(error);
    if (error || list.IsNull() || CFGetTypeID(list.Get()) != CFDictionaryGetTypeID()) return {};
    const Sxi::String pem = Sxi::MacOsX::PropertyListFile::Make(Sxi::String(kMachineDebugPlist), list.As<CFDictionaryRef>())
                                .GetString(Sxi::String(kUpdateSigningKeyValue), Sxi::String());
    return pem.IsEmpty() ? Sxi::ByteArray() : Sxi::Crypto::PublicKeyFromPemText(pem);
}
