// Deletions scheduled for the next start of the computer, performed by Machine::Reboot.
#include "host/sim/PendingDeletions.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"

namespace {

using Paths = std::vector<std::string>;

// Five requests, one of them repeated and one for a path that never existed, lead to two
// deletions. Reboot returns the paths it removed in request order. It skips the missing path, the
// second a.zip and the folder that still holds kept.txt. It then empties the list.
TEST(SimPendingDeletions, RebootRemovesFilesAndEmptyFoldersOnceAndKeepsTheRest) {
    sim::ScopedMachine machine;
    auto& disk = machine->disk();
    disk.WriteFile("C:\\Temp\\a.zip", "archive");
    disk.WriteFile("C:\\Temp\\full\\kept.txt", "x");
    disk.CreateFolder("C:\\Temp\\empty");
    disk.WriteFile("C:\\Temp\\other.txt", "not scheduled");

    auto& pending = machine->State<sim::PendingDeletions>();
    for (const char* path : {"C:\\Temp\\a.zip", "C:\\Temp\\full", "C:\\Temp\\empty", "C:\\Temp\\never-there",
                             "C:\\Temp\\a.zip"})
        pending.Add(path);
    EXPECT_EQ(pending.List().size(), 5u) << "every request is kept, a repeated one too";
    EXPECT_TRUE(disk.Exists("C:\\Temp\\a.zip")) << "nothing happens before the restart";

    EXPECT_EQ(machine->Reboot(), (Paths{"C:\\Temp\\a.zip", "C:\\Temp\\empty"}));
    EXPECT_FALSE(disk.Exists("C:\\Temp\\a.zip"));
    EXPECT_FALSE(disk.Exists("C:\\Temp\\empty"));
    EXPECT_TRUE(disk.Exists("C:\\Temp\\full\\kept.txt")) << "a folder with content stays";
    EXPECT_TRUE(disk.Exists("C:\\Temp\\other.txt"));
    EXPECT_TRUE(pending.List().empty());

    // A file written again under a scheduled name after the restart survives the next restart.
    disk.WriteFile("C:\\Temp\\a.zip", "new");
    EXPECT_TRUE(machine->Reboot().empty()) << "the list was used up";
    EXPECT_TRUE(disk.Exists("C:\\Temp\\a.zip"));
}

}  // namespace
