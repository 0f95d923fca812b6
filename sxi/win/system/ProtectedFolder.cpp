// The Windows half of Sxi::ProtectedFolder: a folder owned by the administrators with a protected
// access list for them and the system, held by a handle that does not share deletion.
#include "sxi/core/ProtectedFolderPlatform.h"

#include <string_view>
#include <vector>

#include "host/win/files.h"
#include "host/win/handles.h"
#include "host/win/memory.h"
#include "host/win/security.h"
#include "sxi/core/Path.h"

namespace Sxi {

namespace {

// Owned by the administrators, full access for the system and them only, passed on to everything
// inside, and nothing taken from the folder above (the user's own).
constexpr char16_t kFolderDescriptor[] = u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

bool IsAdministratorsOrSystem(std::u16string_view account) { return account == u"BA" || account == u"SY"; }

// Whether descriptor text ("O:...D:...") gives a folder to the administrators alone: owned by them
// or the system (nobody else may change its list), and a protected list (nothing inherited from
// the user's folders) whose entries only allow, and only them and the system.
bool IsAdministratorsOnlyText(std::u16string_view text) {
    if (text.substr(0, 2) != u"O:") return false;
    text.remove_prefix(2);
    const size_t list = text.find(u"D:");
    if (list == std::u16string_view::npos || !IsAdministratorsOrSystem(text.substr(0, list))) return false;
    text.remove_prefix(list + 2);
    const std::u16string_view flags = text.substr(0, text.find(u'('));
    if (flags.find(u'P') == std::u16string_view::npos) return false;
    text.remove_prefix(flags.size());
    while (!text.empty()) {
        // "(type;flags;rights;object;inherited object;account)"
        const size_t close = text.find(u')');
        if (text.front() != u'(' || close == std::u16string_view::npos) return false;
        const std::u16string_view entry = text.substr(1, close - 1);
        const size_t lastField = entry.rfind(u';');
        if (entry.substr(0, entry.find(u';')) != u"A" || lastField == std::u16string_view::npos ||
            !IsAdministratorsOrSystem(entry.substr(lastField + 1)))
            return false;
        text.remove_prefix(close + 1);
    }
    return true;
}

// Whether the open folder is reached by its path without a junction on the way.
bool IsReachedByPath(HANDLE folder, const String& path) {
    std::vector<WCHAR> buffer(MAX_PATH);
    DWORD length = GetFinalPathNameByHandleW(folder, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetFinalPathNameByHandleW(folder, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    if (length == 0 || length >= buffer.size()) return false;
    String final(buffer.data(), static_cast<int32_t>(length));
    if (final.StartsWith(String("\\\\?\\"))) final = final.Mid(4);
    return String::CompareIgnoreCase(final, Path::RemoveTrailingSeparator(Path::FullPath(path))) == 0;
}

// Whether the open folder is owned and guarded as the folder made.
bool IsGuardedAsMade(HANDLE folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    LPWSTR text = nullptr;
    const bool converted = ConvertSecurityDescriptorToStringSecurityDescriptorW(
                               descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                               &text, nullptr) != FALSE;
    const bool guarded = converted && IsAdministratorsOnlyText(text);
    if (text) LocalFree(text);
    LocalFree(descriptor);
    return guarded;
}

}  // namespace

namespace ProtectedFolderPlatform {

ProtectedFolder::Outcome MakeAndOpen(const String& path, Handle* handle) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kFolderDescriptor, SDDL_REVISION_1, &descriptor, nullptr))
        return ProtectedFolder::Outcome::NotMade;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const bool made = CreateDirectoryW(path.Units(), &security) != FALSE;
    LocalFree(descriptor);
    if (!made) return ProtectedFolder::Outcome::NotMade;
    // Without delete sharing: from here on neither the folder nor any folder above it can be
    // renamed or removed.
    HANDLE folder = CreateFileW(path.Units(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return ProtectedFolder::Outcome::NotOpened;
    *handle = reinterpret_cast<Handle>(folder);
    return ProtectedFolder::Outcome::Held;
}

bool IsTheFolderMade(Handle handle, const String& path) {
    HANDLE folder = reinterpret_cast<HANDLE>(handle);
    return IsReachedByPath(folder, path) && IsGuardedAsMade(folder);
}

void Close(Handle handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace ProtectedFolderPlatform

}  // namespace Sxi
