/*
 * Checks the simulated file API against Windows behaviour, each test on a fresh
 * sim::ScopedMachine. It covers open dispositions and their errors, reads, writes and seeks,
 * attributes, share modes, folder security and ownership, final paths, trailing-dot names, held
 * folders, file times, copy and move, delayed deletion, path queries, temporary names and forced
 * failures. Open, ReadAll and Write wrap CreateFileW, ReadFile and WriteFile, so a test states
 * only paths, access and expected results. Ticks joins a FILETIME's halves for comparison. Calls
 * made inside a hostwin::ScopedUnelevatedCaller scope act as another, unelevated program, and
 * machine fields and failure switches affect the calls after them.
 */
#include "host/win/files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PendingDeletions.h"
#include "host/win/find.h"
#include "host/win/handles.h"
#include "host/win/memory.h"
#include "host/win/security.h"
#include "host/win/time.h"

namespace {

namespace fs = std::filesystem;

// Shares for reading by default and passes no security attributes or template, so only path,
// access, disposition, share and flags vary.
HANDLE Open(const char16_t* path, DWORD access, DWORD disposition, DWORD share = FILE_SHARE_READ,
            DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

// Reads the whole file, or gives <cannot open> when the open fails. The result is cut to the bytes
// actually read.
std::string ReadAll(const char16_t* path) {
    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes.substr(0, read);
}

// Replaces or creates the file with CREATE_ALWAYS, and is true only if every byte was written.
// flags carries the attributes, which matters when replacing a hidden file.
bool Write(const char16_t* path, const std::string& bytes, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    HANDLE file = Open(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ, flags);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Joins the two 32-bit halves into one count of 100-nanosecond ticks.
uint64_t Ticks(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

TEST(WinFiles, CreationDispositionsAndTheirErrors) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\data\\old.txt", "old");
    struct Case {
        const char16_t* path;
        DWORD disposition;
        DWORD error;  // last error after the call
        bool opens;
    } cases[] = {
        {u"C:\\data\\old.txt", CREATE_NEW, ERROR_FILE_EXISTS, false},
        {u"C:\\data\\missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {u"C:\\nowhere\\missing.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND, false},
        {u"C:\\nowhere\\new.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {u"Q:\\new.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
        {u"C:\\data\\bad|name.txt", CREATE_ALWAYS, ERROR_INVALID_NAME, false},
        {u"C:\\data\\old.txt", OPEN_ALWAYS, ERROR_ALREADY_EXISTS, true},
        {u"C:\\data\\fresh.txt", OPEN_ALWAYS, ERROR_SUCCESS, true},
        {u"C:\\data\\OLD.TXT", OPEN_EXISTING, ERROR_SUCCESS, true},
        {u"C:\\data", OPEN_EXISTING, ERROR_ACCESS_DENIED, false},  // a folder without backup semantics
    };
    for (const Case& c : cases) {
        // Starting from 12345 shows that each call sets its own last error, including
        // ERROR_SUCCESS for a fresh OPEN_ALWAYS.
        SetLastError(12345);
        HANDLE file = Open(c.path, GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << std::string(c.path, c.path + 20);
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.path, c.path + 20);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    // Replacing an existing file truncates it and says that it existed.
    HANDLE file = Open(u"C:\\data\\old.txt", GENERIC_WRITE, CREATE_ALWAYS);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(file);
    EXPECT_EQ(ReadAll(u"C:\\data\\old.txt"), "");
}

TEST(WinFiles, ReadWriteSeekAndSize) {
    sim::ScopedMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\data", nullptr));
    HANDLE file = Open(u"C:\\data\\f.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);
    // high starts at 7 so the check shows the call writes 0 when the size is below 4 GiB.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    // From the end of a 10-byte file, -2 puts the pointer at 8.
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
    // Moving 20 back from 8 would reach -12, so the call fails and the pointer stays at 8, as the
    // read of "89" shows.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    char buffer[8] = {};
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "89") << "a read at the end gives what is left";
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(done, 0u) << "reading at the end of the file succeeds with no bytes";
    // Setting the end at offset 3 cuts the file to "012".
    SetFilePointer(file, 3, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 3);
    CloseHandle(file);

    HANDLE reader = Open(u"C:\\data\\f.bin", GENERIC_READ, OPEN_EXISTING);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A handle opened for reading only cannot flush.
    EXPECT_FALSE(FlushFileBuffers(reader));
    CloseHandle(reader);
    // After CloseHandle the value no longer names a handle, so the read fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ReadFile(reader, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WinFiles, HiddenAndReadOnlyFilesBehaveAsOnWindows) {
    sim::ScopedMachine machine;
    CreateDirectoryW(u"C:\\data", nullptr);
    ASSERT_TRUE(Write(u"C:\\data\\h.txt", "secret", FILE_ATTRIBUTE_HIDDEN));
    // A newly written file also gets the archive attribute.
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\h.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // Replacing a hidden file must name the attribute again.
    EXPECT_FALSE(Write(u"C:\\data\\h.txt", "x"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Write(u"C:\\data\\h.txt", "new", FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(ReadAll(u"C:\\data\\h.txt"), "new");
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\h.txt") & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);

    ASSERT_TRUE(SetFileAttributesW(u"C:\\data\\h.txt", FILE_ATTRIBUTE_READONLY));
    // SetFileAttributesW replaces the whole set, so hidden and archive are gone.
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\h.txt"), FILE_ATTRIBUTE_READONLY);
    // Read-only refuses an open for writing and a delete, both with ERROR_ACCESS_DENIED.
    EXPECT_EQ(Open(u"C:\\data\\h.txt", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(u"C:\\data\\h.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadAll(u"C:\\data\\h.txt"), "new") << "reading a read-only file is fine";
    ASSERT_TRUE(SetFileAttributesW(u"C:\\data\\h.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\h.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(u"C:\\data\\h.txt"));
}

TEST(WinFiles, AttributesOfFoldersRootsAndMissingPaths) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\data\\f.txt", "x");
    EXPECT_EQ(GetFileAttributesW(u"C:\\data"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\"), FILE_ATTRIBUTE_DIRECTORY);
    // The drive root also reports hidden and system.
    EXPECT_EQ(GetFileAttributesW(u"C:\\"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\f.txt"), FILE_ATTRIBUTE_ARCHIVE);
    // A trailing backslash after a file name is an invalid name, though after a folder name it is
    // accepted.
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\f.txt\\"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND, a missing folder
    // ERROR_PATH_NOT_FOUND, and a server path ERROR_BAD_NETPATH.
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u"C:\\none\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u"\\\\server\\share\\f.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_BAD_NETPATH);
}

TEST(WinFiles, ShareModesAreEnforced) {
    sim::ScopedMachine machine;
    CreateDirectoryW(u"C:\\data", nullptr);
    HANDLE writer = Open(u"C:\\data\\log.txt", GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // The first handle shares only reading, so a second writer is refused.
    EXPECT_EQ(Open(u"C:\\data\\log.txt", GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Open(u"C:\\data\\log.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ), INVALID_HANDLE_VALUE)
        << "a reader must let the writer go on writing";
    HANDLE reader = Open(u"C:\\data\\log.txt", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(u"C:\\data\\log.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // The folder cannot be removed while a file inside it is open.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\data"));
    CloseHandle(reader);
    CloseHandle(writer);
    EXPECT_TRUE(DeleteFileW(u"C:\\data\\log.txt"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\data"));
}

// A folder made with the administrators-only descriptor takes changes, to itself and to what is in
// it at any depth, only from an elevated administrator (the program); another program of the same
// user without elevation is refused everything but reading, and the renaming of the folder itself,
// which the user's own folder above it allows.
TEST(WinFiles, AnAdministratorsOnlyFolderTakesChangesOnlyFromAnElevatedAdministrator) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Temp\\outside.txt", "outside");
    // The output starts at a marker value, so the test can see that a failed conversion leaves it
    // untouched.
    PSECURITY_DESCRIPTOR descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(0xdeadbeef);
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;OICI;FA;;;BU)", SDDL_REVISION_1, &descriptor,
                                                                      nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "an entry for the users is not kept";
    EXPECT_EQ(descriptor, reinterpret_cast<PSECURITY_DESCRIPTOR>(0xdeadbeef)) << "untouched on failure";
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)",
                                                                     SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp\\Guarded", &security));
    // The folder keeps its security after the descriptor is freed, as the checks below show.
    LocalFree(descriptor);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp\\Guarded\\sub", nullptr)) << "the program itself may";
    ASSERT_TRUE(Write(u"C:\\Temp\\Guarded\\sub\\program.exe", "program"));

    {
        // Until the closing brace, calls act as another program of the same user without
        // elevation.
        hostwin::ScopedUnelevatedCaller other;
        // Every attempt runs in order while the array is built. Each one is expected to be
        // refused, so later attempts meet an unchanged folder.
        const struct {
            const char* what;
            bool done;
        } attempts[] = {
            {"a new file", Write(u"C:\\Temp\\Guarded\\version.dll", "planted")},
            {"a new file below", Write(u"C:\\Temp\\Guarded\\sub\\version.dll", "planted")},
            {"a new folder", CreateDirectoryW(u"C:\\Temp\\Guarded\\Setup.exe.local", nullptr) != FALSE},
            {"a changed file", Write(u"C:\\Temp\\Guarded\\sub\\program.exe", "changed")},
            {"a deleted file", DeleteFileW(u"C:\\Temp\\Guarded\\sub\\program.exe") != FALSE},
            {"a file moved in", MoveFileW(u"C:\\Temp\\outside.txt", u"C:\\Temp\\Guarded\\outside.txt") != FALSE},
            {"a file copied in", CopyFileW(u"C:\\Temp\\outside.txt", u"C:\\Temp\\Guarded\\copy.txt", TRUE) != FALSE},
            {"a renamed file", MoveFileW(u"C:\\Temp\\Guarded\\sub\\program.exe", u"C:\\Temp\\Guarded\\sub\\x") != FALSE},
            {"a removed folder", RemoveDirectoryW(u"C:\\Temp\\Guarded\\sub") != FALSE},
            {"changed attributes", SetFileAttributesW(u"C:\\Temp\\Guarded\\sub\\program.exe", FILE_ATTRIBUTE_HIDDEN) != FALSE},
        };
        for (const auto& attempt : attempts) EXPECT_FALSE(attempt.done) << attempt.what;
        // Only the last attempt's error is checked: the refused attribute change.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(ReadAll(u"C:\\Temp\\Guarded\\sub\\program.exe"), "program") << "reading stays open";
        EXPECT_TRUE(MoveFileW(u"C:\\Temp\\Guarded", u"C:\\Temp\\Moved")) << "the user's folder above allows it";
        EXPECT_FALSE(Write(u"C:\\Temp\\Moved\\version.dll", "planted")) << "the protection moves along";
        // The folder is moved back so the elevated calls after the scope find it at its old path.
        EXPECT_TRUE(MoveFileW(u"C:\\Temp\\Moved", u"C:\\Temp\\Guarded"));
    }
    // Outside the scope the calls are the elevated program's again.
    EXPECT_TRUE(Write(u"C:\\Temp\\Guarded\\sub\\program.exe", "changed")) << "the program itself still may";
    EXPECT_TRUE(DeleteFileW(u"C:\\Temp\\Guarded\\sub\\program.exe"));
}

// The descriptor of an open file or folder as text, or "<error N>".
std::string SecurityText(HANDLE handle) {
    // GetSecurityInfo allocates the descriptor; both it and the text are freed with LocalFree.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, nullptr, nullptr, &descriptor);
    // A failure comes back as text, e.g. <error 5> for ERROR_ACCESS_DENIED.
    if (error != ERROR_SUCCESS) return "<error " + std::to_string(error) + ">";
    LPWSTR text = nullptr;
    EXPECT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr));
    LocalFree(descriptor);
    std::string narrow;
    // Keeps the low byte of each UTF-16 unit; a null text gives an empty string.
    for (const WCHAR* c = text; c && *c; ++c) narrow.push_back(static_cast<char>(*c));
    LocalFree(text);
    return narrow;
}

std::string SecurityTextOf(const char16_t* path) {
    // READ_CONTROL is the right GetSecurityInfo needs, and backup semantics are what let a folder
    // open at all, as the folder case in the disposition table shows.
    HANDLE folder =
        Open(path, READ_CONTROL, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_BACKUP_SEMANTICS);
    if (folder == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string text = SecurityText(folder);
    CloseHandle(folder);
    return text;
}

// Makes a folder whose security comes from SDDL text. A failed conversion is reported by
// EXPECT_TRUE, but the folder is still created, with a null descriptor.
BOOL MakeFolder(const char16_t* path, const char16_t* descriptorText) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptorText, SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const BOOL made = CreateDirectoryW(path, &security);
    LocalFree(descriptor);
    return made;
}

// What a folder's descriptor says of it, read back from an open handle: who owns it (whoever made
// it: the administrators for an elevated administrator, else the user, who may not name the
// administrators) and whether its list is its own protected one, passed on from such a folder, or
// the user's.
TEST(WinFiles, AFoldersOwnerAndAccessListAreReadBackFromItsHandle) {
    sim::ScopedMachine machine;
    const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1001";
    // ID marks entries passed down from a parent and AI marks the list as taking them.
    // protectedList, marked P, takes nothing from above.
    const std::string inherited = "D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)";
    const std::string protectedList = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    machine->disk().CreateFolder("C:\\Temp");
    ASSERT_TRUE(MakeFolder(u"C:\\Temp\\Guarded", u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp\\Guarded\\sub", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp\\Plain", nullptr));
    {
        hostwin::ScopedUnelevatedCaller other;
        // The unelevated caller may not name the administrators as owner, so creation fails with
        // ERROR_INVALID_OWNER and nothing is made.
        EXPECT_FALSE(MakeFolder(u"C:\\Temp\\Claimed", u"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_OWNER);
        // Without an owner part the same list is accepted, and the owner becomes the user.
        ASSERT_TRUE(MakeFolder(u"C:\\Temp\\Lookalike", u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"));
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp\\Mine", nullptr));
    }
    // Folders made by the elevated program are owned by BA, those made by the other caller by the
    // user. Plain and Mine inherit from C:\Temp an extra full-access entry for the user, which
    // Guarded's protected list keeps out of sub.
    const std::pair<const char16_t*, std::string> folders[] = {
        {u"C:\\Temp\\Guarded", "O:BA" + protectedList},
        {u"C:\\Temp\\Guarded\\sub", "O:BA" + inherited},
        {u"C:\\Temp\\Plain", "O:BA" + inherited + "(A;OICIID;FA;;;" + user + ")"},
        {u"C:\\Temp\\Lookalike", "O:" + user + protectedList},
        {u"C:\\Temp\\Mine", "O:" + user + inherited + "(A;OICIID;FA;;;" + user + ")"},
    };
    for (const auto& [path, expected] : folders) EXPECT_EQ(SecurityTextOf(path), expected);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\Claimed"), INVALID_FILE_ATTRIBUTES) << "nothing made";
    // FILE_READ_ATTRIBUTES alone lacks READ_CONTROL, so the descriptor cannot be read.
    HANDLE attributesOnly = Open(u"C:\\Temp\\Plain", FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_SHARE_READ,
                                 FILE_FLAG_BACKUP_SEMANTICS);
    EXPECT_EQ(SecurityText(attributesOnly), "<error 5>") << "reading a descriptor needs READ_CONTROL";
    CloseHandle(attributesOnly);
}

// The final path of a handle names what it reached: through a junction, the junction's target.
TEST(WinFiles, TheFinalPathOfAHandleNamesWhatItReached) {
    sim::ScopedMachine machine;
    machine->disk().CreateFolder("C:\\Users\\anna\\Elsewhere");
    machine->disk().CreateJunction("C:\\Users\\anna\\Link", "C:\\Users\\anna\\Elsewhere");
    auto finalPath = [](const char16_t* path) {
        HANDLE folder = Open(path, READ_CONTROL, OPEN_EXISTING, FILE_SHARE_READ, FILE_FLAG_BACKUP_SEMANTICS);
        WCHAR buffer[MAX_PATH];
        const DWORD length =
            GetFinalPathNameByHandleW(folder, buffer, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // With room for 4 characters the call returns the length plus the NUL; a fitting buffer
        // gives the length without it.
        EXPECT_EQ(GetFinalPathNameByHandleW(folder, buffer, 4, 0), length + 1) << "too small: the length needed";
        CloseHandle(folder);
        return std::u16string(buffer, length);
    };
    // The result uses the disk's own capitals, not those of the path asked for.
    EXPECT_EQ(finalPath(u"c:\\users\\ANNA\\elsewhere"), u"\\\\?\\C:\\Users\\anna\\Elsewhere")
        << "as the disk spells it";
    EXPECT_EQ(finalPath(u"C:\\Users\\anna\\Link"), u"\\\\?\\C:\\Users\\anna\\Elsewhere");
}

// A name with a trailing dot or space is made and reached only by a literal path ("\\?\..."): it is
// listed as it is, but every other path drops the dot and reaches the folder without it.
TEST(WinFiles, ANameWithATrailingDotIsReachedOnlyByALiteralPath) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Temp\\Update\\Setup.exe", "the update's");
    // The literal prefix keeps the trailing dot and space, so these two are distinct from Update.
    ASSERT_TRUE(CreateDirectoryW(u"\\\\?\\C:\\Temp\\Update.", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\\\?\\C:\\Temp\\Update ", nullptr));
    EXPECT_FALSE(CreateDirectoryW(u"C:\\Temp\\Update.", nullptr)) << "that is the folder without the dot";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    std::vector<std::u16string> listed;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(u"C:\\Temp\\*", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        listed.emplace_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // All three folders are listed under their own names, after . and ..
    EXPECT_EQ(listed, (std::vector<std::u16string>{u".", u"..", u"Update", u"Update ", u"Update."}));
    EXPECT_NE(FindFirstFileW(u"\\\\?\\C:\\Temp\\Update.", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(found.cFileName), u"Update.");

    auto finalPath = [](const char16_t* path) {
        HANDLE folder = Open(path, READ_CONTROL, OPEN_EXISTING, FILE_SHARE_READ, FILE_FLAG_BACKUP_SEMANTICS);
        WCHAR buffer[MAX_PATH];
        // Flags 0 ask for the normalized form with the DOS volume name, the same as the first
        // lambda's explicit flags.
        const DWORD length = GetFinalPathNameByHandleW(folder, buffer, MAX_PATH, 0);
        CloseHandle(folder);
        return std::u16string(buffer, length);
    };
    // Without the prefix the dot and the space are dropped, so both paths reach Update.
    EXPECT_EQ(finalPath(u"C:\\Temp\\Update."), u"\\\\?\\C:\\Temp\\Update");
    EXPECT_EQ(finalPath(u"C:\\Temp\\Update "), u"\\\\?\\C:\\Temp\\Update");
    EXPECT_EQ(finalPath(u"\\\\?\\C:\\Temp\\Update."), u"\\\\?\\C:\\Temp\\Update.");
    // Setup.exe lives in Update, so the plain path finds it and the literal path into the empty
    // Update. folder does not.
    EXPECT_NE(GetFileAttributesW(u"C:\\Temp\\Update.\\Setup.exe"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(u"\\\\?\\C:\\Temp\\Update.\\Setup.exe"), INVALID_FILE_ATTRIBUTES);
    // Removing the literal folder leaves Update and its file in place.
    EXPECT_TRUE(RemoveDirectoryW(u"\\\\?\\C:\\Temp\\Update."));
    EXPECT_TRUE(machine->disk().Exists("C:\\Temp\\Update\\Setup.exe"));
}

// A folder held open without delete sharing can be renamed or removed by nobody, and neither can a
// folder above it, until it is closed.
TEST(WinFiles, AHeldFolderAndTheFoldersAboveItStayWhereTheyAre) {
    sim::ScopedMachine machine;
    machine->disk().CreateFolder("C:\\Temp\\Corvane\\Update");
    HANDLE held = Open(u"C:\\Temp\\Corvane\\Update", READ_CONTROL, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The same three refusals must hold for the elevated program and for the other caller. The
    // optional builds the unelevated scope only on the second pass, and that scope ends with the
    // iteration.
    for (bool elevated : {true, false}) {
        std::optional<hostwin::ScopedUnelevatedCaller> other;
        if (!elevated) other.emplace();
        EXPECT_FALSE(MoveFileW(u"C:\\Temp\\Corvane\\Update", u"C:\\Temp\\Corvane\\Away"));
        // Renaming the parent is refused too, since it would move the held folder.
        EXPECT_FALSE(MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"));
        EXPECT_FALSE(RemoveDirectoryW(u"C:\\Temp\\Corvane\\Update"));
    }
    CloseHandle(held);
    EXPECT_TRUE(MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"));
}

TEST(WinFiles, FileTimesComeFromTheSimulatedClock) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    const uint64_t start = 129803418000000000ULL;  // 2012-05-01 10:30 UTC
    machine->clock().SetUtcFileTime(start);
    CreateDirectoryW(u"C:\\data", nullptr);
    ASSERT_TRUE(Write(u"C:\\data\\t.txt", "one"));
    // Advance takes milliseconds: 3600 * 1000 is one hour, which is 3600 * 10^7 ticks of 100 ns in
    // the expected write time.
    machine->clock().Advance(3600 * 1000);
    HANDLE file = Open(u"C:\\data\\t.txt", GENERIC_WRITE, OPEN_EXISTING);
    DWORD done = 0;
    WriteFile(file, "two", 3, &done, nullptr);
    FILETIME created{}, accessed{}, written{};
    ASSERT_TRUE(GetFileTime(file, &created, &accessed, &written));
    CloseHandle(file);
    // Creation keeps the first write's time; only the last-write time moves on with the later
    // write.
    EXPECT_EQ(Ticks(created), start);
    EXPECT_EQ(Ticks(written), start + 3600ULL * 10000000);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(u"C:\\data\\t.txt", GetFileExInfoStandard, &data));
    EXPECT_EQ(Ticks(data.ftCreationTime), start);
    EXPECT_EQ(Ticks(data.ftLastWriteTime), start + 3600ULL * 10000000);
    // OPEN_EXISTING does not truncate, and "two" overwrites "one" from offset 0, leaving three
    // bytes.
    EXPECT_EQ(data.nFileSizeLow, 3u);
}

TEST(WinFiles, FoldersAreMadeAndRemovedOneLevelAtATime) {
    sim::ScopedMachine machine;
    // Creating a folder does not make missing parents.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(CreateDirectoryW(u"C:\\a", nullptr));
    EXPECT_TRUE(CreateDirectoryW(u"C:\\a\\b", nullptr));
    // Names match without regard to case, so C:\A\B is the folder that already exists.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\A\\B", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\a"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    machine->disk().WriteFile("C:\\a\\file", "x");
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\a\\file"));
    // A file cannot be removed as a folder (ERROR_DIRECTORY), and a folder cannot be deleted as a
    // file (ERROR_ACCESS_DENIED).
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileW(u"C:\\a\\b"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\a\\b"));
    // The simulated C: drive is a folder named C under the machine's root on the host file system.
    EXPECT_TRUE(fs::exists(machine->root() / "C" / "a" / "file")) << "everything stays inside the machine's root";
}

TEST(WinFiles, CopyAndMoveKeepWhatTheSystemKeeps) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(129803418000000000ULL);
    // Drive D is mapped so that moves between drives can be tried.
    machine->disk().MapDrive('D', "d");
    CreateDirectoryW(u"C:\\data", nullptr);
    ASSERT_TRUE(Write(u"C:\\data\\a.txt", "alpha", FILE_ATTRIBUTE_HIDDEN));
    // One minute passes, so the copy's creation time is 60000 * 10000 ticks after the original's.
    machine->clock().Advance(60000);
    EXPECT_TRUE(CopyFileW(u"C:\\data\\a.txt", u"C:\\data\\b.txt", TRUE));
    // With fail-if-exists TRUE, a second copy to b.txt fails with ERROR_FILE_EXISTS.
    EXPECT_FALSE(CopyFileW(u"C:\\data\\a.txt", u"C:\\data\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_FALSE(CopyFileW(u"C:\\data\\none.txt", u"C:\\data\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    WIN32_FILE_ATTRIBUTE_DATA a{}, b{};
    GetFileAttributesExW(u"C:\\data\\a.txt", GetFileExInfoStandard, &a);
    GetFileAttributesExW(u"C:\\data\\b.txt", GetFileExInfoStandard, &b);
    EXPECT_EQ(Ticks(b.ftLastWriteTime), Ticks(a.ftLastWriteTime)) << "a copy keeps the last-write time";
    EXPECT_EQ(Ticks(b.ftCreationTime), Ticks(a.ftCreationTime) + 60000ULL * 10000) << "and is created now";
    EXPECT_TRUE(b.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);

    // Without MOVEFILE_REPLACE_EXISTING, an existing target stops the move.
    EXPECT_FALSE(MoveFileExW(u"C:\\data\\b.txt", u"C:\\data\\a.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // a.txt's hidden attribute is cleared before it is replaced.
    SetFileAttributesW(u"C:\\data\\a.txt", FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(MoveFileExW(u"C:\\data\\b.txt", u"C:\\data\\a.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(GetFileAttributesW(u"C:\\data\\a.txt") & FILE_ATTRIBUTE_HIDDEN) << "attributes move with the file";
    // MoveFileExW with flags 0 refuses to cross drives, while MoveFileW moves the file there,
    // content included.
    EXPECT_FALSE(MoveFileExW(u"C:\\data\\a.txt", u"D:\\a.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(MoveFileW(u"C:\\data\\a.txt", u"D:\\a.txt"));
    EXPECT_EQ(ReadAll(u"D:\\a.txt"), "alpha");
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\a.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(MoveFileW(u"C:\\data", u"C:\\moved"));
    EXPECT_EQ(GetFileAttributesW(u"C:\\moved"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST(WinFiles, ADelayedMoveWithoutTargetSchedulesADeletionForTheNextStart) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Temp\\update.zip", "zip");
    // With a null target and the delay flag the file is only listed for deletion, and the list
    // keeps the order of the requests.
    EXPECT_TRUE(MoveFileExW(u"C:\\Temp\\update.zip", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_TRUE(MoveFileExW(u"C:\\Temp\\later.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) << "need not exist yet";
    EXPECT_EQ(machine->State<sim::PendingDeletions>().List(),
              (std::vector<std::string>{"C:\\Temp\\update.zip", "C:\\Temp\\later.txt"}));
    EXPECT_EQ(ReadAll(u"C:\\Temp\\update.zip"), "zip") << "the file stays until the restart";

    // A delayed rename, and a delay with copying, are not offered.
    EXPECT_FALSE(MoveFileExW(u"C:\\Temp\\update.zip", u"C:\\Temp\\x.zip", MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(MoveFileExW(u"C:\\Temp\\update.zip", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(MoveFileExW(u"C:\\Temp\\update.zip", nullptr, 0)) << "without the delay a target is needed";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The request changes the machine's settings: administrators only, elevated from Vista on.
    machine->user.isElevated = false;
    EXPECT_FALSE(MoveFileExW(u"C:\\Temp\\update.zip", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    machine->os.major = 5;
    EXPECT_TRUE(MoveFileExW(u"C:\\Temp\\update.zip", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) << "XP has no elevation";
    machine->user.isAdministrator = false;
    EXPECT_FALSE(MoveFileExW(u"C:\\Temp\\update.zip", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The failure is armed before isAdministrator is set true again, so the next call is refused
    // with the forced error, not ERROR_ACCESS_DENIED.
    machine->failures().Fail("MoveFileExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    machine->user.isAdministrator = true;
    EXPECT_FALSE(MoveFileExW(u"C:\\Temp\\update.zip", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

    // Reboot deletes the listed file and returns its path. update.zip appears once, though it was
    // requested twice; later.txt, which never existed, is not returned.
    EXPECT_EQ(machine->Reboot(), std::vector<std::string>{"C:\\Temp\\update.zip"});
    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\update.zip"), INVALID_FILE_ATTRIBUTES);
}

TEST(WinFiles, PathQueriesAndTheCurrentFolder) {
    sim::ScopedMachine machine;
    WCHAR buffer[MAX_PATH];
    LPWSTR name = nullptr;
    machine->SetCurrentDirectory("C:\\work");
    CreateDirectoryW(u"C:\\work", nullptr);
    // sub\.. cancels out, giving C:\work\f.txt, 13 characters without the NUL; name points at its
    // last part.
    EXPECT_EQ(GetFullPathNameW(u"sub\\..\\f.txt", MAX_PATH, buffer, &name), 13u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\work\\f.txt");
    EXPECT_EQ(std::u16string(name), u"f.txt");
    // Five characters are too few, so the size with its NUL comes back: C:\work\f.txt's 13
    // characters plus 1.
    EXPECT_EQ(GetFullPathNameW(u"f.txt", 5, buffer, nullptr), 14u) << "too small: the size needed";

    // 35 characters including the trailing backslash; the 10-character call below gets 36, the
    // same length plus the NUL.
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 35u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\tester\\AppData\\Local\\Temp\\");
    EXPECT_EQ(GetFileAttributesW(buffer), FILE_ATTRIBUTE_DIRECTORY) << "the machine's standard folders exist";
    EXPECT_EQ(GetTempPathW(10, buffer), 36u);
    // TMP set on the machine decides the temp path, with a backslash added.
    machine->Setenv("TMP", "D:\\T");
    GetTempPathW(MAX_PATH, buffer);
    EXPECT_EQ(std::u16string(buffer), u"D:\\T\\");

    // A relative path resolves against the current folder, C:\work.
    ASSERT_TRUE(Write(u"here.txt", "relative"));
    EXPECT_EQ(machine->disk().ReadFile("C:\\work\\here.txt"), "relative");
    // 16 is the length of C:\work\here.txt without the NUL.
    EXPECT_EQ(GetLongPathNameW(u"C:\\work\\here.txt", buffer, MAX_PATH), 16u);
    EXPECT_EQ(GetLongPathNameW(u"C:\\work\\gone.txt", buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // A file cannot become the current folder.
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\work\\here.txt"));
    EXPECT_TRUE(SetCurrentDirectoryW(u"C:\\Users"));
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 8u);
    char narrow[MAX_PATH];
    ASSERT_NE(_getcwd(narrow, MAX_PATH), nullptr);
    EXPECT_STREQ(narrow, "C:\\Users");
    // Four bytes cannot hold C:\Users and its NUL, so _getcwd returns null.
    EXPECT_EQ(_getcwd(narrow, 4), nullptr);
}

TEST(WinFiles, TemporaryFileNames) {
    sim::ScopedMachine machine;
    CreateDirectoryW(u"C:\\tmp", nullptr);
    WCHAR name[MAX_PATH];
    // With a nonzero number only the name is built: the prefix's first three characters, the
    // number in hex, and .tmp. The number itself is returned.
    EXPECT_EQ(GetTempFileNameW(u"C:\\tmp", u"corvane", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::u16string(name), u"C:\\tmp\\cor1A2B.tmp");
    EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "a given number makes no file";
    // With 0 a number is chosen and an empty file made, so the next call must choose a different
    // name.
    UINT first = GetTempFileNameW(u"C:\\tmp", u"upd", 0, name);
    ASSERT_NE(first, 0u);
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "without one a new empty file is made";
    std::u16string firstName = name;
    EXPECT_NE(GetTempFileNameW(u"C:\\tmp", u"upd", 0, name), 0u);
    EXPECT_NE(std::u16string(name), firstName);
}

TEST(WinFiles, FailureSwitches) {
    sim::ScopedMachine machine;
    CreateDirectoryW(u"C:\\data", nullptr);
    machine->failures().Fail("CreateFileW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(Open(u"C:\\data\\x", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE file = Open(u"C:\\data\\x", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    machine->failures().Fail("WriteFile", ERROR_DISK_FULL);
    DWORD done = 99;
    EXPECT_FALSE(WriteFile(file, "abc", 3, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    // The forced failure sets done to 0, though it started at 99.
    EXPECT_EQ(done, 0u);
    CloseHandle(file);
    machine->failures().Fail("GetFileAttributesW", ERROR_NOT_READY);
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

TEST(WinFiles, DeleteOnCloseAndFolderHandles) {
    sim::ScopedMachine machine;
    CreateDirectoryW(u"C:\\data", nullptr);
    // With share mode 0 and delete-on-close, the file exists while the handle is open and is gone
    // once it closes.
    HANDLE temp = Open(u"C:\\data\\t", GENERIC_WRITE, CREATE_NEW, 0, FILE_FLAG_DELETE_ON_CLOSE);
    EXPECT_NE(GetFileAttributesW(u"C:\\data\\t"), INVALID_FILE_ATTRIBUTES);
    CloseHandle(temp);
    EXPECT_EQ(GetFileAttributesW(u"C:\\data\\t"), INVALID_FILE_ATTRIBUTES);
    // Backup semantics open the folder; its times can be read, but reading data from it fails.
    HANDLE folder = Open(u"C:\\data", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    FILETIME written{};
    EXPECT_TRUE(GetFileTime(folder, nullptr, nullptr, &written));
    char byte;
    DWORD done;
    EXPECT_FALSE(ReadFile(folder, &byte, 1, &done, nullptr));
    CloseHandle(folder);
}

}  // namespace
