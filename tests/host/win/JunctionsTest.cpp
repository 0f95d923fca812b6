// Junctions of the simulated disk: reported as reparse points, walked through for their content,
// and removed as links, never with what they lead to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PendingDeletions.h"
#include "host/win/files.h"
#include "host/win/find.h"
#include "host/win/handles.h"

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

}  // namespace
