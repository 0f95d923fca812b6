/*
 * Checks the FileSystem helpers and the Wow64 redirection guard against a simulated machine whose
 * clock, disk, user, OS version and failures each test sets. Results are converted to UTF-8 before
 * comparing. Tests cover file times and attributes, listings, shell copies and moves, creating
 * chains of folders, deletion at restart, and well-known folders on new and old systems. They also
 * cover the program's own paths, resolving shortcuts through COM, and the redirection guard. Facts
 * that System caches must be reset after changing the simulated OS, both within a test and in the
 * fixture's teardown.
 */
#include "sxi/win/system/Wow64FsRedirection.h"
#include "sxi/core/FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/com.h"
#include "host/win/files.h"
#include "host/win/shelllink.h"
#include "host/win/wow64.h"
#include "sxi/core/System.h"
#include "sxi/core/TimeZone.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace {

using Sxi::DateTime;
using Sxi::FileSystem;
using Sxi::String;
using testsupport::Utf8;
namespace ListFlag = Sxi::ListFlag;

// Converts each listed path to UTF-8 so a whole listing compares against a Names vector.
std::vector<std::string> Texts(const Sxi::Array<String>& items) {
    std::vector<std::string> out;
    for (const String& item : items) out.push_back(Utf8(item));
    return out;
}
using Names = std::vector<std::string>;

class SxiFileSystem : public ::testing::Test {
protected:
    // Tests change the simulated OS version and bitness, so cached system facts are cleared before
    // the next test.
    void TearDown() override { Sxi::System::ResetCachedFacts(); }
    sim::ScopedMachine machine;
};

TEST_F(SxiFileSystem, AttributesAndTimes) {
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(129803418150420000ULL);  // 2012-05-01 10:30:15.042
    HANDLE file = CreateFileW(u"C:\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
    // The manual clock advances 60000 ms, so the write lands exactly one minute after creation, as
    // the two expected times show.
    machine->clock().Advance(60000);
    file = CreateFileW(u"C:\\f.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(Utf8(FileSystem::CreationTime(String("C:\\f.txt")).ToString(0x20, Sxi::TimeZone::Utc())),
              "2012-05-01T10:30:15.042");
    EXPECT_EQ(Utf8(FileSystem::LastWriteTime(String("C:\\f.txt")).ToString(0x20, Sxi::TimeZone::Utc())),
              "2012-05-01T10:31:15.042");
    EXPECT_TRUE(FileSystem::CreationTime(String("C:\\missing")).IsInvalid());
    EXPECT_TRUE(FileSystem::LastWriteTime(String("C:\\Windows")).IsInvalid()) << "folders have no file times here";

    // GetAttributes reports only the read-only and hidden bits. After setting 3, the system also
    // shows the archive bit, which is kept but not reported.
    EXPECT_EQ(FileSystem::GetAttributes(String("C:\\f.txt")), 0u);
    EXPECT_TRUE(FileSystem::SetAttributes(String("C:\\f.txt"), 3));
    EXPECT_EQ(FileSystem::GetAttributes(String("C:\\f.txt")), 3u);
    EXPECT_EQ(GetFileAttributesW(u"C:\\f.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE)
        << "other attributes are kept";
    EXPECT_TRUE(FileSystem::SetAttributes(String("C:\\f.txt"), 0));
    EXPECT_EQ(FileSystem::GetAttributes(String("C:\\f.txt")), 0u);
    // A folder gives kNoSuchFile just like a missing path, and setting attributes on a folder
    // fails.
    EXPECT_EQ(FileSystem::GetAttributes(String("C:\\Windows")), FileSystem::kNoSuchFile);
    EXPECT_EQ(FileSystem::GetAttributes(String("C:\\missing")), FileSystem::kNoSuchFile);
    EXPECT_FALSE(FileSystem::SetAttributes(String("C:\\Windows"), 1));
    EXPECT_FALSE(FileSystem::SetAttributes(String(), 1));
    EXPECT_TRUE(FileSystem::IsDirectory(String("C:\\Windows")));
    EXPECT_FALSE(FileSystem::IsDirectory(String("C:\\f.txt")));
}

TEST_F(SxiFileSystem, Listing) {
    for (const char* path : {"C:\\links\\a.lnk", "C:\\links\\b.txt", "C:\\links\\sub\\c.lnk", "C:\\links\\sub\\deep\\d.lnk",
                             "C:\\links\\other\\e.txt"})
        machine->disk().WriteFile(path, "x");
    String folder("C:\\links");
    // The recursive file listing filters by pattern and lists the folder's own files before each
    // subfolder's contents.
    EXPECT_EQ(Texts(FileSystem::ListDirectory(folder, String("*.lnk"), ListFlag::Files | ListFlag::Recursive)),
              (Names{"C:\\links\\a.lnk", "C:\\links\\sub\\c.lnk", "C:\\links\\sub\\deep\\d.lnk"}))
        << "own files first, then each subfolder's, never the folder names";
    EXPECT_EQ(Texts(FileSystem::ListDirectory(folder, String(), ListFlag::Folders)),
              (Names{"C:\\links\\other", "C:\\links\\sub"}));
    EXPECT_EQ(Texts(FileSystem::ListDirectory(folder, String(), ListFlag::Files | ListFlag::Folders)),
              (Names{"C:\\links\\a.lnk", "C:\\links\\b.txt", "C:\\links\\other", "C:\\links\\sub"}));
    // The pattern does not filter folders: with Recursive, all three folder levels appear.
    EXPECT_EQ(Texts(FileSystem::ListDirectory(folder, String("*.lnk"), ListFlag::Folders | ListFlag::Recursive)),
              (Names{"C:\\links\\other", "C:\\links\\sub", "C:\\links\\sub\\deep"}));
    EXPECT_TRUE(FileSystem::ListDirectory(String("C:\\missing"), String(), 7).IsEmpty());
}

TEST_F(SxiFileSystem, ShellOperations) {
    machine->disk().WriteFile("C:\\src\\a.txt", "a");
    machine->disk().WriteFile("C:\\src\\sub\\b.txt", "b");
    // The shell is set to fail once. The missing-source check comes first and never calls the
    // shell, so the second copy takes that failure and the third succeeds.
    machine->failures().Fail("SHFileOperationW", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(FileSystem::CopyFile(String("C:\\missing.txt"), String("C:\\x.txt")));
    EXPECT_EQ(machine->failures().Calls("SHFileOperationW"), 0) << "a missing source never reaches the shell";
    EXPECT_FALSE(FileSystem::CopyFile(String("C:\\src\\a.txt"), String("C:\\x.txt"))) << "the shell failed";
    EXPECT_TRUE(FileSystem::CopyFile(String("C:\\src\\a.txt"), String("C:\\x.txt")));
    EXPECT_EQ(machine->disk().ReadFile("C:\\x.txt"), "a");
    EXPECT_TRUE(FileSystem::MoveFile(String("C:\\x.txt"), String("C:\\y.txt")));
    EXPECT_FALSE(machine->disk().Exists("C:\\x.txt"));
    EXPECT_TRUE(FileSystem::DeleteFile(String("C:\\y.txt")));
    EXPECT_FALSE(FileSystem::DeleteFile(String("C:\\src"))) << "a folder is not a file";
    EXPECT_FALSE(FileSystem::DeleteDirectory(String("C:\\src\\a.txt"))) << "a file is not a folder";
    EXPECT_FALSE(FileSystem::CopyFile(String("C:\\src\\a.txt"), String())) << "no target";
    EXPECT_TRUE(FileSystem::CopyDirectory(String("C:\\src"), String("C:\\copy")));
    EXPECT_EQ(machine->disk().ReadFile("C:\\copy\\sub\\b.txt"), "b");
    EXPECT_TRUE(FileSystem::MoveDirectory(String("C:\\copy"), String("C:\\moved")));
    EXPECT_TRUE(FileSystem::DeleteDirectory(String("C:\\moved")));
    EXPECT_FALSE(machine->disk().Exists("C:\\moved"));
    // The path is 3 + 200 + 1 + 60 + 2 = 266 characters long.
    std::string deep = "C:\\" + std::string(200, 'd') + "\\" + std::string(60, 'e');
    machine->disk().WriteFile(deep + "\\f", "x");
    EXPECT_FALSE(FileSystem::CopyFile(String((deep + "\\f").c_str()), String("C:\\z"))) << "too long for the buffer";
}

// Creating a chain succeeds when the folders already exist or the path ends in a backslash. It
// fails for a missing drive, an empty or relative path, or a file in the way.
TEST_F(SxiFileSystem, ChainsOfFolders) {
    EXPECT_TRUE(FileSystem::CreateDirectoryPath(String("C:\\a\\b\\c")));
    EXPECT_TRUE(FileSystem::IsDirectory(String("C:\\a\\b\\c")));
    EXPECT_TRUE(FileSystem::CreateDirectoryPath(String("C:\\a\\b")));
    EXPECT_TRUE(FileSystem::CreateDirectoryPath(String("C:\\a\\x\\")));
    EXPECT_FALSE(FileSystem::CreateDirectoryPath(String("Q:\\a\\b"))) << "no such drive";
    EXPECT_FALSE(FileSystem::CreateDirectoryPath(String()));
    EXPECT_FALSE(FileSystem::CreateDirectoryPath(String("relative")));
    machine->disk().WriteFile("C:\\file", "x");
    EXPECT_FALSE(FileSystem::CreateDirectoryPath(String("C:\\file\\sub")));
    machine->failures().Fail("CreateDirectoryW", ERROR_ACCESS_DENIED, 1, 1);
    // The first level made before the refusal is kept, not rolled back.
    EXPECT_FALSE(FileSystem::CreateDirectoryPath(String("C:\\p\\q\\r"))) << "the second level is refused";
    EXPECT_TRUE(FileSystem::IsDirectory(String("C:\\p")));
    EXPECT_FALSE(FileSystem::IsDirectory(String("C:\\p\\q")));
}

TEST_F(SxiFileSystem, DeleteAtRestart) {
    machine->disk().WriteFile("C:\\Temp\\a.zip", "zip");
    // The file stays on disk until the simulated reboot, which deletes only the request that
    // succeeded.
    EXPECT_TRUE(FileSystem::DeleteAtRestart(String("C:\\Temp\\a.zip")));
    EXPECT_FALSE(FileSystem::DeleteAtRestart(String()));
    EXPECT_TRUE(machine->disk().Exists("C:\\Temp\\a.zip"));
    machine->user.isElevated = false;
    EXPECT_FALSE(FileSystem::DeleteAtRestart(String("C:\\Temp\\b.zip"))) << "the request needs administrator rights";
    EXPECT_EQ(machine->Reboot(), Names{"C:\\Temp\\a.zip"});
}

TEST_F(SxiFileSystem, WellKnownFolders) {
    machine->user.name = "anna";
    EXPECT_EQ(Utf8(FileSystem::DesktopFolder()), "C:\\Users\\anna\\Desktop");
    EXPECT_EQ(Utf8(FileSystem::LocalAppDataFolder()), "C:\\Users\\anna\\AppData\\Local");
    EXPECT_EQ(Utf8(FileSystem::LogsFolder()), "C:\\Users\\anna\\AppData\\Local\\Logs");
    EXPECT_EQ(Utf8(FileSystem::LocalCacheFolder()), "C:\\Users\\anna\\AppData\\Local\\Cache");
    EXPECT_EQ(Utf8(FileSystem::CommonCacheFolder()), "C:\\ProgramData\\Cache");
    // On a 64-bit system, ProgramFilesFolder gives the x86 folder, and the 64-bit one is asked for
    // separately.
    EXPECT_EQ(Utf8(FileSystem::ProgramFilesFolder()), "C:\\Program Files (x86)");
    EXPECT_EQ(Utf8(FileSystem::ProgramFilesX86Folder()), "C:\\Program Files (x86)");
    EXPECT_EQ(Utf8(FileSystem::ProgramFiles64Folder()), "C:\\Program Files");
    EXPECT_EQ(Utf8(FileSystem::UserProfileFolder()), "C:\\Users\\anna");
    EXPECT_EQ(Utf8(FileSystem::DownloadsFolder()), "C:\\Users\\anna\\Downloads");
    EXPECT_EQ(Utf8(FileSystem::TempFolder()), "C:\\Users\\anna\\AppData\\Local\\Temp");
    EXPECT_EQ(Utf8(FileSystem::CommonPicturesFolder()), "C:\\Users\\Public\\Pictures");
    // CommonPicturesFolder creates the folder if it is missing.
    EXPECT_TRUE(FileSystem::IsDirectory(FileSystem::CommonPicturesFolder())) << "made when missing";

    // Windows XP, 32-bit: no ProgramFiles(x86) nor ProgramW6432.
    machine->os.major = 5;
    machine->os.minor = 1;
    machine->os.is64Bit = false;
    // On the older 32-bit system, the x86 folder is the plain Program Files, there is no 64-bit
    // folder, and profiles sit under the older root.
    EXPECT_EQ(Utf8(FileSystem::ProgramFilesX86Folder()), "C:\\Program Files");
    EXPECT_EQ(Utf8(FileSystem::ProgramFiles64Folder()), "");
    EXPECT_EQ(Utf8(FileSystem::DesktopFolder()), "C:\\Documents and Settings\\anna\\Desktop");

    machine->Setenv("USERPROFILE", std::nullopt);
    // With USERPROFILE unset, the result is empty rather than the unexpanded variable text.
    EXPECT_EQ(Utf8(FileSystem::UserProfileFolder()), "") << "an unexpanded variable";
    EXPECT_EQ(Utf8(FileSystem::DownloadsFolder()), "");
    machine->failures().Fail("SHGetFolderPathW", ERROR_ACCESS_DENIED);
    EXPECT_EQ(Utf8(FileSystem::LocalAppDataFolder()), "");
    // LogsFolder builds on LocalAppDataFolder and gives empty text when that folder query fails.
    EXPECT_EQ(Utf8(FileSystem::LogsFolder()), "") << "never a bare relative \"Logs\"";
}

TEST_F(SxiFileSystem, ProgramPathsAndTheCurrentFolder) {
    // ExecutableFolder is ExecutablePath with its last component removed.
    machine->State<sim::Processes>().SetOwnPath("C:\\Program Files (x86)\\Corvane\\Setup.exe");
    EXPECT_EQ(Utf8(FileSystem::ExecutablePath()), "C:\\Program Files (x86)\\Corvane\\Setup.exe");
    EXPECT_EQ(Utf8(FileSystem::ExecutableFolder()), "C:\\Program Files (x86)\\Corvane");
    machine->SetCurrentDirectory("C:\\Users\\tester\\Desktop");
    EXPECT_EQ(Utf8(FileSystem::CurrentDirectory()), "C:\\Users\\tester\\Desktop");
    machine->SetCurrentDirectory("C:\\Users\\J\u00f6rg");
    EXPECT_EQ(Utf8(FileSystem::CurrentDirectory()), "C:\\Users\\J\uFFFDrg") << "the narrow form keeps seven bits";
    // Unknown variables are left in the text unexpanded.
    EXPECT_EQ(Utf8(FileSystem::ExpandEnvironment(String("%SystemRoot%\\%NOPE%"))), "C:\\Windows\\%NOPE%");
    EXPECT_EQ(Utf8(FileSystem::LongPathName(String("C:\\Windows"))), "C:\\Windows");
    EXPECT_EQ(Utf8(FileSystem::LongPathName(String("C:\\gone\\x"))), "C:\\gone\\x") << "unchanged when not found";
}

TEST_F(SxiFileSystem, Shortcuts) {
    machine->disk().WriteFile("C:\\Program Files\\Corvane\\Setup.exe", "MZ");
    // The shortcut is written through COM directly, so ResolveShortcut is tested against a real
    // shell link file.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    link->SetPath(u"C:\\Program Files\\Corvane\\Setup.exe");
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    ASSERT_EQ(file->Save(u"C:\\Users\\tester\\Desktop\\Setup.lnk", TRUE), S_OK);
    file->Release();
    link->Release();
    CoUninitialize();

    EXPECT_EQ(Utf8(FileSystem::ResolveShortcut(String("C:\\Users\\tester\\Desktop\\Setup.lnk"))),
              "C:\\Program Files\\Corvane\\Setup.exe");
    // ResolveShortcut balances its own COM initialization on success and on each failure, leaving
    // the count at zero.
    EXPECT_EQ(hostwin::ComInitCount(), 0);
    // A missing link or a file that is not a link resolves to empty text.
    EXPECT_EQ(Utf8(FileSystem::ResolveShortcut(String("C:\\Users\\tester\\Desktop\\none.lnk"))), "");
    machine->disk().WriteFile("C:\\bad.lnk", "garbage");
    EXPECT_EQ(Utf8(FileSystem::ResolveShortcut(String("C:\\bad.lnk"))), "");
    EXPECT_EQ(hostwin::ComInitCount(), 0);
}

TEST_F(SxiFileSystem, Wow64RedirectionGuard) {
    {
        // The guard turns redirection off while it lives and restores it when it goes out of
        // scope.
        Sxi::Wow64FsRedirectionGuard guard;
        EXPECT_TRUE(guard.IsSwitchedOff());
        EXPECT_TRUE(hostwin::Wow64RedirectionDisabled());
    }
    EXPECT_FALSE(hostwin::Wow64RedirectionDisabled());
    machine->os.is64Bit = false;
    // The cached 64-bit fact must be cleared, or the guard would still see Wow64.
    Sxi::System::ResetCachedFacts();
    {
        Sxi::Wow64FsRedirectionGuard guard;
        EXPECT_FALSE(guard.IsSwitchedOff()) << "nothing to switch without Wow64";
    }
    machine->os.is64Bit = true;
    Sxi::System::ResetCachedFacts();
    // Without the exported function, the guard leaves redirection on and reports that it did not
    // switch it off.
    machine->libraries.RemoveExport("kernel32.dll", "Wow64DisableWow64FsRedirection");
    Sxi::Wow64FsRedirectionGuard guard;
    EXPECT_FALSE(guard.IsSwitchedOff()) << "a system without the function";
}

}  // namespace
