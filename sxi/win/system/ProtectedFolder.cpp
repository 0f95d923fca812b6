// The Windows half of Sxi::ProtectedFolder and Sxi::HeldFolder: a folder owned by the
// administrators with a protected access list for them and the system, held by a handle that does
// not share deletion and that never opens a junction's target.
#include "sxi/core/ProtectedFolderPlatform.h"

#include <string_view>
#include <vector>

#include "host/win/files.h"
#include "host/win/find.h"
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

// Whether the open object is a folder and no junction.
bool IsPlainFolder(HANDLE folder) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(folder, &information)) return false;
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether the open file or folder is reached by its path as written, without a junction on the
// way: its final path names the same names. Compared with the path as written, not with its full
// form, which drops trailing dots and spaces as every use of the path does (a folder listed as
// "NAME." is reached as "NAME", another folder).
bool HasFinalPath(HANDLE object, const String& path) {
    std::vector<WCHAR> buffer(MAX_PATH);
    DWORD length = GetFinalPathNameByHandleW(object, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetFinalPathNameByHandleW(object, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    if (length == 0 || length >= buffer.size()) return false;
    String final(buffer.data(), static_cast<int32_t>(length));
    if (final.StartsWith(String("\\\\?\\"))) final = final.Mid(4);
    return String::CompareIgnoreCase(final, Path::RemoveTrailingSeparator(path)) == 0;
}

// Whether the open file or folder belongs to the administrators or the system.
bool IsOwnedByAdministrators(HANDLE object) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    LPWSTR text = nullptr;
    const bool converted = ConvertSecurityDescriptorToStringSecurityDescriptorW(
                               descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION, &text, nullptr) != FALSE;
    const bool owned = converted && std::u16string_view(text).substr(0, 2) == u"O:" &&
                       IsAdministratorsOrSystem(std::u16string_view(text).substr(2));
    if (text) LocalFree(text);
    LocalFree(descriptor);
    return owned;
}

bool IdentityOfHandle(HANDLE object, FolderIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(object, &information)) return false;
    identity->volume = information.dwVolumeSerialNumber;
    identity->file = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    identity->known = true;
    return true;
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

bool IsDotName(const WCHAR* name) { return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)); }

// Empties a folder inside a held one by its paths: inside, only the administrators may change
// anything, so no name below can be swapped meanwhile.
bool EmptyByPaths(const String& folder, int32_t level) {
    if (level >= ProtectedFolderPlatform::kMostEmptiedLevels) return false;
    struct Entry {
        String path;
        DWORD attributes;
    };
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(Path::Combine(folder, String("*")).Units(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        if (!IsDotName(found.cFileName))
            entries.push_back({Path::Combine(folder, String(found.cFileName)), found.dwFileAttributes});
    } while (FindNextFileW(find, &found));
    FindClose(find);
    bool emptied = true;
    for (const Entry& entry : entries) {
        const bool folderEntry = entry.attributes & FILE_ATTRIBUTE_DIRECTORY;
        // A junction goes as itself: RemoveDirectoryW never enters it.
        const bool walked = folderEntry && !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        const bool removed = folderEntry ? (!walked || EmptyByPaths(entry.path, level + 1)) &&
                                               RemoveDirectoryW(entry.path.Units())
                                         : DeleteFileW(entry.path.Units()) != FALSE;
        emptied = emptied && removed;
    }
    return emptied;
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
    return Open(path, handle) ? ProtectedFolder::Outcome::Held : ProtectedFolder::Outcome::NotOpened;
}

bool Open(const String& path, Handle* handle) {
    // Without delete sharing: from here on neither the folder nor any folder above it can be
    // renamed or removed. A junction at the path is opened as itself, and so refused.
    HANDLE folder = CreateFileW(path.Units(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    *handle = reinterpret_cast<Handle>(folder);
    return true;
}

bool IsReachedByPath(Handle handle, const String& path) {
    HANDLE folder = reinterpret_cast<HANDLE>(handle);
    return IsPlainFolder(folder) && HasFinalPath(folder, path);
}

bool IsTheFolderMade(Handle handle, const String& path) {
    return IsReachedByPath(handle, path) && IsGuardedAsMade(reinterpret_cast<HANDLE>(handle));
}

bool Empty(Handle, const String& path) { return EmptyByPaths(path, 0); }

bool RemoveEmpty(const String& path) { return RemoveDirectoryW(path.Units()) != FALSE; }

bool IdentityOf(Handle handle, FolderIdentity* identity) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(handle), identity);
}

bool IdentityAt(const String& path, FolderIdentity* identity) {
    HANDLE folder = CreateFileW(path.Units(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool read = GetFileInformationByHandle(folder, &information) &&
                      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IdentityOfHandle(folder, identity);
    CloseHandle(folder);
    return read;
}

// Inside the held folder only this program may add or change anything, and the folder cannot move
// meanwhile: a path below it is as good as its handle.
bool WriteProof(Handle, const String& path, const String& name, const ByteArray& content) {
    HANDLE file = CreateFileW(Path::Combine(path, name).Units(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(content.Size());
    const bool whole = WriteFile(file, content.Data(), size, &written, nullptr) && written == size;
    CloseHandle(file);
    return whole;
}

ByteArray ReadProof(Handle, const String& path, const String& name, int32_t most) {
    // Opened as itself and shared for reading only: nobody changes it while it is checked and read.
    HANDLE file = CreateFileW(Path::Combine(path, name).Units(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ByteArray();
    BY_HANDLE_FILE_INFORMATION information{};
    ByteArray content;
    if (GetFileInformationByHandle(file, &information) &&
        !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        information.nNumberOfLinks == 1 && information.nFileSizeHigh == 0 &&
        information.nFileSizeLow <= static_cast<DWORD>(most) && IsOwnedByAdministrators(file)) {
        ByteArray buffer(static_cast<int32_t>(information.nFileSizeLow) + 1);
        DWORD read = 0;
        if (ReadFile(file, buffer.MutableData(), static_cast<DWORD>(buffer.Size()), &read, nullptr) &&
            read == information.nFileSizeLow)
            content = buffer.Mid(0, static_cast<int32_t>(read));
    }
    CloseHandle(file);
    return content;
}

HeldFolder::Outcome KeepFilled(Handle folder, const String& path, const String& name, Handle* keeper) {
    const String keeperPath = Path::Combine(path, name);
    // Shared with nobody, so that nobody else can remove it or move it away; removed once closed.
    HANDLE file = CreateFileW(keeperPath.Units(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HeldFolder::Outcome::NotOpened;
    // Made by its path: a folder turned into a junction just before would have led it elsewhere,
    // and it goes again at once.
    if (!IsReachedByPath(folder, path) || !HasFinalPath(file, keeperPath)) {
        CloseHandle(file);
        return HeldFolder::Outcome::Linked;
    }
    *keeper = reinterpret_cast<Handle>(file);
    return HeldFolder::Outcome::Held;
}

void Close(Handle handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace ProtectedFolderPlatform

}  // namespace Sxi
