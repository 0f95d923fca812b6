// Junctions of the simulated disk: made by any program of the user, reported as reparse points,
// walked through for their content with access decided on what they lead to, and removed as links,
// never with what they lead to (except by the shell's recursive delete, as the oldest system does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PendingDeletions.h"
#include "host/sim/Processes.h"
#include "host/win/files.h"
#include "host/win/files.reparse.h"
#include "host/win/find.h"
#include "host/win/handles.h"
#include "host/win/security.h"
#include "host/win/shellfileop.h"
#include "host/win/wide.h"
#include "tests/support/Junctions.h"

namespace {

TEST(WinJunctions, AJunctionIsAReparsePointThatLeadsToItsFolder) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Users\\tester\\Documents\\letter.txt", "dear");
    machine->disk().CreateJunction("C:\\Temp\\Corvane\\Setup.1\\link", "C:\\Users\\tester\\Documents");

    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\Corvane\\Setup.1\\link"),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\Corvane\\Setup.1\\LINK\\letter.txt"), FILE_ATTRIBUTE_ARCHIVE)
        << "the files behind it are the target's";
    EXPECT_EQ(GetFileAttributesW(u"C:\\Users\\tester\\Documents"), FILE_ATTRIBUTE_DIRECTORY) << "the target is no link";

    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(u"C:\\Temp\\Corvane\\Setup.1\\*", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    bool sawLink = false;
    do {
        if (std::u16string(found.cFileName) == u"link") {
            sawLink = true;
            EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
            EXPECT_EQ(found.dwReserved0, IO_REPARSE_TAG_MOUNT_POINT);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    EXPECT_TRUE(sawLink);
}

TEST(WinJunctions, RemovingAJunctionNowOrAtRebootKeepsWhatItLeadsTo) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Keep\\a.txt", "a");
    machine->disk().CreateJunction("C:\\Temp\\now", "C:\\Keep");
    machine->disk().CreateJunction("C:\\Temp\\later", "C:\\Keep");

    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Temp\\now")) << "a junction to a folder with content goes as a link";
    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\now"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(MoveFileExW(u"C:\\Temp\\later", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    machine->Reboot();
    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\later"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(machine->disk().ReadFile("C:\\Keep\\a.txt"), "a");
}

// An administrators-only folder with a precious file, as an elevated administrator makes it.
void JunctionVault(sim::Machine& machine, const char* folder) {
    machine.disk().WriteFile(std::string(folder) + "\\precious.txt", "precious");
    machine.disk().SetAdministratorsOnly(machine.disk().Resolve(folder).host);
    machine.disk().SetAdministratorsOwner(machine.disk().Resolve(folder).host);
}

DWORD JunctionAttributesOfHandle(const char16_t* path, DWORD flags) {
    HANDLE handle = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL read = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    return read ? information.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// Any program of the user turns an empty folder it may change into a junction, to any folder;
// a symbolic link needs a privilege only an elevated administrator holds.
TEST(WinJunctions, AnUnelevatedProgramMakesAJunctionOfAnEmptyFolderOfItsOwn) {
    sim::ScopedMachine machine;
    JunctionVault(*machine, "C:\\Vault");
    machine->disk().WriteFile("C:\\Temp\\full\\a.txt", "a");
    machine->disk().WriteFile("C:\\Temp\\file.txt", "f");
    hostwin::ScopedUnelevatedCaller other;
    EXPECT_EQ(testsupport::MakeJunction(u"C:\\Temp\\link", u"C:\\Vault"), 0u);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\link"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(JunctionAttributesOfHandle(u"C:\\Temp\\link", FILE_FLAG_OPEN_REPARSE_POINT),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)
        << "opened as itself";
    EXPECT_EQ(JunctionAttributesOfHandle(u"C:\\Temp\\link", 0), FILE_ATTRIBUTE_DIRECTORY) << "followed: the vault";

    EXPECT_EQ(testsupport::MakeJunction(u"C:\\Temp\\full", u"C:\\Vault"), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(testsupport::MakeJunction(u"C:\\Temp\\file.txt", u"C:\\Vault"), ERROR_DIRECTORY);
    EXPECT_EQ(testsupport::MakeJunction(u"C:\\Vault\\inside", u"C:\\Temp"), ERROR_ACCESS_DENIED)
        << "nothing may be made in the vault";
    EXPECT_EQ(testsupport::MakeJunction(u"C:\\Temp\\nowhere", u"C:\\Missing"), ERROR_PATH_NOT_FOUND);

    // A handle without write access, a symbolic link's tag, a buffer that lies about its names.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp\\empty", nullptr));
    HANDLE reading = CreateFileW(u"C:\\Temp\\empty", FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    HANDLE writing = CreateFileW(u"C:\\Temp\\empty", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(writing, INVALID_HANDLE_VALUE);
    REPARSE_DATA_BUFFER buffer{};
    buffer.ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    buffer.ReparseDataLength = 200;  // past the buffer
    DWORD returned = 0;
    auto control = [&](HANDLE handle) {
        return DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &buffer, sizeof buffer, nullptr, 0, &returned, nullptr)
                   ? 0u
                   : GetLastError();
    };
    EXPECT_EQ(control(reading), ERROR_ACCESS_DENIED);
    EXPECT_EQ(control(writing), ERROR_INVALID_REPARSE_DATA);
    buffer.ReparseTag = IO_REPARSE_TAG_SYMLINK;
    EXPECT_EQ(control(writing), ERROR_PRIVILEGE_NOT_HELD);
    machine->failures().Fail("DeviceIoControl", ERROR_GEN_FAILURE, 1);
    EXPECT_EQ(testsupport::MakeJunction(u"C:\\Temp\\empty", u"C:\\Vault"), ERROR_GEN_FAILURE);
    CloseHandle(reading);
    CloseHandle(writing);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\empty"), FILE_ATTRIBUTE_DIRECTORY) << "still a plain folder";
}

// What a junction leads to is guarded as itself: a path through a junction into an
// administrators-only folder gives another program no more than the folder's own path does.
TEST(WinJunctions, AccessIsDecidedOnTheFolderAPathReaches) {
    sim::ScopedMachine machine;
    JunctionVault(*machine, "C:\\Vault");
    machine->disk().CreateFolder("C:\\Temp");
    {
        hostwin::ScopedUnelevatedCaller other;
        ASSERT_EQ(testsupport::MakeJunction(u"C:\\Temp\\link", u"C:\\Vault"), 0u);
        HANDLE planted = CreateFileW(u"C:\\Temp\\link\\planted.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(planted, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(DeleteFileW(u"C:\\Temp\\link\\precious.txt"));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(CreateDirectoryW(u"C:\\Temp\\link\\sub", nullptr));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(RemoveDirectoryW(u"C:\\Temp\\link")) << "the link itself is the user's";
    }
    EXPECT_EQ(machine->disk().ReadFile("C:\\Vault\\precious.txt"), "precious");
    // An elevated program goes where the junction leads: what it makes there is the vault's.
    machine->disk().CreateJunction("C:\\Temp\\link", "C:\\Vault");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Temp\\link\\made", nullptr));
    hostwin::ScopedUnelevatedCaller other;
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Vault\\made"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// A folder held through a junction is its target: the target stays where it is, the junction can go.
TEST(WinJunctions, AFolderOpenedThroughAJunctionHoldsWhatItLeadsTo) {
    sim::ScopedMachine machine;
    machine->disk().CreateFolder("C:\\Data\\Inner");
    machine->disk().CreateJunction("C:\\Temp\\link", "C:\\Data");
    HANDLE held = CreateFileW(u"C:\\Temp\\link\\Inner", READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileW(u"C:\\Data", u"C:\\Moved"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Temp\\link"));
    CloseHandle(held);
    EXPECT_TRUE(MoveFileW(u"C:\\Data", u"C:\\Moved"));
}

// The shell's delete of a folder walks into a junction in it, as the oldest supported system's
// does, and deletes what it leads to; RemoveDirectoryW never does.
TEST(WinJunctions, TheShellsDeleteWalksIntoAJunction) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Keep\\a.txt", "a");
    machine->disk().CreateJunction("C:\\Temp\\tree\\link", "C:\\Keep");
    WCHAR from[MAX_PATH] = u"C:\\Temp\\tree";
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from;
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    EXPECT_EQ(SHFileOperationW(&op), 0);
    EXPECT_FALSE(machine->disk().Exists("C:\\Temp\\tree"));
    EXPECT_FALSE(machine->disk().Exists("C:\\Keep\\a.txt")) << "emptied through the junction";
    EXPECT_TRUE(machine->disk().Exists("C:\\Keep"));
}

// A deletion marked for the restart is resolved then, through the junctions that exist at that
// moment, whatever the path led to when it was marked.
TEST(WinJunctions, ADeletionAtTheRestartFollowsTheJunctionsOfThatMoment) {
    sim::ScopedMachine machine;
    JunctionVault(*machine, "C:\\Vault");
    machine->disk().WriteFile("C:\\Vault\\update.zip", "the vault's own");
    machine->disk().WriteFile("C:\\Temp\\Corvane\\update.zip", "download");
    ASSERT_TRUE(MoveFileExW(u"C:\\Temp\\Corvane\\update.zip", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    {
        hostwin::ScopedUnelevatedCaller other;
        ASSERT_TRUE(MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"));
        ASSERT_EQ(testsupport::MakeJunction(u"C:\\Temp\\Corvane", u"C:\\Vault"), 0u);
    }
    machine->Reboot();
    EXPECT_FALSE(machine->disk().Exists("C:\\Vault\\update.zip")) << "deleted through the junction";
    EXPECT_TRUE(machine->disk().Exists("C:\\Temp\\Away\\update.zip"));
}

// A running program's image is an open file that may be renamed but neither written nor deleted,
// and it keeps its folder and every folder above where they are until the program ends.
TEST(WinJunctions, ARunningProgramsImageKeepsItsFoldersInPlace) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Temp\\Corvane\\Update\\Setup.exe", "program");
    const uint32_t process = machine->State<sim::Processes>().Start("C:\\Temp\\Corvane\\Update\\Setup.exe");
    hostwin::ScopedUnelevatedCaller other;
    EXPECT_EQ(CreateFileW(u"C:\\Temp\\Corvane\\Update\\Setup.exe", GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileW(u"C:\\Temp\\Corvane\\Update\\Setup.exe"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(MoveFileW(u"C:\\Temp\\Corvane\\Update\\Setup.exe", u"C:\\Temp\\Corvane\\Update\\Old.exe"));
    const std::u16string kept[] = {u"C:\\Temp\\Corvane\\Update", u"C:\\Temp\\Corvane", u"C:\\Temp"};
    // Back under the name the process table knows it by (the stand-in follows the image by its path).
    EXPECT_TRUE(MoveFileW(u"C:\\Temp\\Corvane\\Update\\Old.exe", u"C:\\Temp\\Corvane\\Update\\Setup.exe"));
    for (const std::u16string& folder : kept) {
        EXPECT_FALSE(MoveFileW(folder.c_str(), (folder + u".away").c_str())) << hostwin::ToUtf8(folder);
        EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
    }
    machine->State<sim::Processes>().End(process, 0);
    EXPECT_TRUE(MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"));
}

}  // namespace
