// The Mac program's update signing key: the build's own, or in a development build the one a
// property list of root's names.
#include "setup/engine/UpdateSigningKey.h"

#include <optional>
#include <string>

#include "host/mac/posix.h"
#include "sxi/core/FileSignature.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/OwnershipRules.h"
#include "sxi/mac/system/PropertyList.h"

namespace {

// A list of a few keys; anything larger is no such list.
constexpr off_t kMaxDebugPlistBytes = 64 * 1024;

void Refused(const char* path, const char* why) {
    Sxi::Trace(0, "Update signing key: '%1' refused: %2", Sxi::String::FromUtf8(path), Sxi::String::FromUtf8(why));
}

// The bytes of a plain file that root owns and no one else may write, with no other name, reached
// through no link. Everything is checked on the descriptors the folder and the bytes are read
// through: the path could be swapped between a check by name and the open. The folders on the way
// need not be root's (the program makes its data folder itself); a link among them, or a second
// name of the file, could lend the list another list of root's.
std::optional<std::string> ReadRootOnlyFile(const char* path) {
    const std::string text = path;
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string refusedFolder;
    const int folder = Sxi::MacOsX::OpenFolderChecked(
        text.substr(0, slash + 1), [](const std::string&, const struct stat&) { return true; }, &refusedFolder);
    if (folder < 0) {
        if (!refusedFolder.empty()) Refused(path, ("a link on the way: " + refusedFolder).c_str());
        return std::nullopt;
    }
    const int fd = posix::openat(folder, text.c_str() + slash + 1, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    posix::close(folder);
    if (fd < 0) {
        if (error == ELOOP) Refused(path, "a link");
        return std::nullopt;
    }
    struct stat info {};
    const char* why = nullptr;
    if (posix::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        why = "no plain file";
    else if (!Sxi::MacOsX::IsRootOnly(info))
        why = "not root's, or others may write it";
    else if (info.st_nlink != 1)
        why = "it has more than one name";
    else if (info.st_size > kMaxDebugPlistBytes)
        why = "too large";
    std::string bytes;
    if (!why) {
        char buffer[4096];
        for (ssize_t got; (got = posix::read(fd, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<size_t>(got));
            if (bytes.size() > static_cast<size_t>(kMaxDebugPlistBytes)) break;
        }
        if (bytes.size() > static_cast<size_t>(kMaxDebugPlistBytes)) why = "too large";
    }
    posix::close(fd);
    if (why) {
        Refused(path, why);
        return std::nullopt;
    }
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
