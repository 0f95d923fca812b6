/*
 * Tests the simulated shell's folder lookup and file operations on a scoped machine whose release,
 * user and disk each test sets first. Folder and Shell wrap the two calls so that each check
 * compares one string or one code. Failure switches on the machine make the next call fail with a
 * chosen error, and later calls behave normally again.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/files.h"
#include "host/win/shellfileop.h"
#include "host/win/shellfolders.h"

namespace {

// Returns the path, or "<failed>" when the call fails, so a check never reads the buffer's seed
// text. The HRESULT is written out only when a result pointer is given.
std::u16string Folder(int csidl, HRESULT* result = nullptr) {
    WCHAR path[MAX_PATH] = u"unchanged";
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    if (result) *result = hr;
    return SUCCEEDED(hr) ? std::u16string(path) : u"<failed>";
}

TEST(WinShellFolders, FoldersFollowTheReleaseAndTheProgramsWidth) {
    sim::ScopedMachine machine;
    machine->user.name = "anna";
    EXPECT_EQ(Folder(CSIDL_DESKTOPDIRECTORY), u"C:\\Users\\anna\\Desktop");
    EXPECT_EQ(Folder(CSIDL_PERSONAL), u"C:\\Users\\anna\\Documents");
    EXPECT_EQ(Folder(CSIDL_LOCAL_APPDATA), u"C:\\Users\\anna\\AppData\\Local");
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA), u"C:\\ProgramData");
    EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), u"C:\\Program Files (x86)") << "a 32-bit program on 64-bit Windows";
    EXPECT_EQ(Folder(CSIDL_PROGRAM_FILESX86), u"C:\\Program Files (x86)");
    EXPECT_EQ(Folder(CSIDL_SYSTEM), u"C:\\Windows\\system32");

    // A second scoped machine is made while the first is still alive. The checks below expect
    // calls to answer from this newer one, an older 32-bit release with other folder names.
    sim::ScopedMachine xp;
    xp->os.major = 5;
    xp->os.minor = 1;
    xp->os.is64Bit = false;
    xp->user.name = "bob";
    EXPECT_EQ(Folder(CSIDL_DESKTOPDIRECTORY), u"C:\\Documents and Settings\\bob\\Desktop");
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA), u"C:\\Documents and Settings\\All Users\\Application Data");
    EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), u"C:\\Program Files");
    EXPECT_EQ(Folder(CSIDL_PROGRAM_FILESX86), u"C:\\Program Files");
    EXPECT_EQ(Folder(CSIDL_SYSTEM), u"C:\\WINDOWS\\system32");
}

TEST(WinShellFolders, MissingFoldersAreMadeOnlyWhenAsked) {
    sim::ScopedMachine machine;
    machine->SetFolder("commonPictures", "C:\\Shared\\Pictures");
    HRESULT hr = S_OK;
    // The folder is configured but not on disk, so without a flag the lookup fails with file not
    // found. DONT_VERIFY returns the path without making it, and CREATE makes the directory, as
    // the attribute checks show.
    EXPECT_EQ(Folder(CSIDL_COMMON_PICTURES, &hr), u"<failed>");
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Folder(CSIDL_COMMON_PICTURES | CSIDL_FLAG_DONT_VERIFY), u"C:\\Shared\\Pictures");
    EXPECT_EQ(GetFileAttributesW(u"C:\\Shared\\Pictures"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Folder(CSIDL_COMMON_PICTURES | CSIDL_FLAG_CREATE), u"C:\\Shared\\Pictures");
    EXPECT_EQ(GetFileAttributesW(u"C:\\Shared\\Pictures"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Folder(0x7F, &hr), u"<failed>");
    EXPECT_EQ(hr, E_INVALIDARG);
    // The switch makes only the next call fail, and the Win32 error comes back as its HRESULT.
    machine->failures().Fail("SHGetFolderPathW", ERROR_ACCESS_DENIED, 1);
    Folder(CSIDL_DESKTOPDIRECTORY, &hr);
    EXPECT_EQ(hr, E_ACCESSDENIED);
}

int Shell(UINT operation, const std::u16string& from, const std::u16string& to = {}) {
    // Each list ends with an empty name: the text, its NUL and one more NUL.
    std::u16string fromList = from + u'\0' + u'\0';
    std::u16string toList = to + u'\0' + u'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = operation;
    op.pFrom = fromList.c_str();
    // A delete has no destination, so pTo stays null rather than pointing at an empty list.
    op.pTo = to.empty() ? nullptr : toList.c_str();
    // No confirmation, progress or error dialog may appear, so each call returns straight away
    // with its code.
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    return SHFileOperationW(&op);
}

TEST(WinShellFileOperation, CopiesMovesAndDeletesWholeTrees) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    disk.WriteFile("C:\\src\\a.txt", "a");
    disk.WriteFile("C:\\src\\sub\\b.txt", "b");
    // The source tree keeps this read-only file until the delete at the end removes it along with
    // the rest.
    disk.SetAttributes(disk.Resolve("C:\\src\\sub\\b.txt").host, FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(Shell(FO_COPY, u"C:\\src", u"C:\\copy"), 0);
    EXPECT_EQ(disk.ReadFile("C:\\copy\\sub\\b.txt"), "b");
    EXPECT_EQ(Shell(FO_COPY, u"C:\\src\\a.txt", u"C:\\copy"), 0) << "into an existing folder";
    EXPECT_EQ(disk.ReadFile("C:\\copy\\a.txt"), "a");
    // The destination does not exist, so it is taken as the new file's name.
    EXPECT_EQ(Shell(FO_COPY, u"C:\\src\\a.txt", u"C:\\new\\deeper\\renamed.txt"), 0) << "folders are made";
    EXPECT_EQ(disk.ReadFile("C:\\new\\deeper\\renamed.txt"), "a");
    EXPECT_EQ(Shell(FO_COPY, u"C:\\src\\*.txt", u"C:\\texts"), 0);
    EXPECT_EQ(disk.ReadFile("C:\\texts\\a.txt"), "a");

    machine->disk().MapDrive('D', "d");
    EXPECT_EQ(Shell(FO_MOVE, u"C:\\copy", u"D:\\moved"), 0) << "a folder moves to another drive";
    EXPECT_EQ(disk.ReadFile("D:\\moved\\sub\\b.txt"), "b");
    EXPECT_FALSE(disk.Exists("C:\\copy"));
    // Moving a folder into its own subtree is refused with the shell's DE_DESTSUBTREE code rather
    // than a Win32 error.
    EXPECT_EQ(Shell(FO_MOVE, u"D:\\moved", u"D:\\moved\\inside"), DE_DESTSUBTREE);
    EXPECT_EQ(Shell(FO_RENAME, u"D:\\moved", u"D:\\renamed"), 0);
    EXPECT_TRUE(disk.Exists("D:\\renamed\\a.txt"));

    EXPECT_EQ(Shell(FO_DELETE, u"C:\\src"), 0) << "read-only files go without a question";
    EXPECT_FALSE(disk.Exists("C:\\src"));
    EXPECT_EQ(Shell(FO_DELETE, u"C:\\src"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Shell(FO_COPY, u"C:\\missing.txt", u"C:\\x.txt"), ERROR_FILE_NOT_FOUND);
}

TEST(WinShellFileOperation, OpenFilesAndSwitchesStopIt) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\busy\\log.txt", "x");
    // The handle shares only reading, so deleting its folder hits a sharing violation until the
    // handle is closed.
    HANDLE open = CreateFileW(u"C:\\busy\\log.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(Shell(FO_DELETE, u"C:\\busy"), ERROR_SHARING_VIOLATION);
    CloseHandle(open);
    machine->failures().Fail("SHFileOperationW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(Shell(FO_DELETE, u"C:\\busy"), ERROR_ACCESS_DENIED);
    // The switch fired once, so this second delete succeeds.
    EXPECT_EQ(Shell(FO_DELETE, u"C:\\busy"), 0);
}

}  // namespace
