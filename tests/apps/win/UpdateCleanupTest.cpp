// The clean-up of what updates left, at a later start of the program: only a folder directly
// inside <Temp>\Corvane that the program made (protected and the administrators' own), never the
// one the program runs from, emptied with a junction in it removed as itself; anything else stays,
// and nothing is left for the next restart.
#include "apps/win/UpdateCleanup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PendingDeletions.h"
#include "host/win/security.h"
#include "host/win/wide.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/ProtectedFolder.h"
#include "tests/support/Junctions.h"

namespace {

constexpr const char* kTemp = "C:\\Users\\tester\\AppData\\Local\\Temp";

std::string CleanupCorvane(const char* name) { return std::string(kTemp) + "\\Corvane\\" + name; }

// A folder as the prepare step leaves it: made protected, with the update's files.
void CleanupLeftUpdate(const std::string& folder) {
    const Sxi::String path = Sxi::String::FromUtf8(folder.c_str());
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(Sxi::Path::Directory(path)));
    ASSERT_FALSE(Sxi::ProtectedFolder::Make(path).IsNull());
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(Sxi::String::FromUtf8((folder + "\\res\\lcid\\1033").c_str())));
    for (const char* file : {"\\Setup.exe", "\\res\\lcid\\1033\\Strings.sus"})
        ASSERT_TRUE(Sxi::File::WriteAll(Sxi::String::FromUtf8((folder + file).c_str()), Sxi::ByteArray("x", 1)));
}

std::vector<std::string> CleanupRemoved(const char* programFolder) {
    std::vector<std::string> names;
    for (const Sxi::String& folder : RemoveLeftUpdateFolders(Sxi::String::FromUtf8(programFolder), kTemp))
        names.push_back(hostwin::ToUtf8(std::u16string_view(folder.Units(), static_cast<size_t>(folder.Length()))));
    return names;
}

TEST(WinUpdateCleanup, OnlyFoldersTheProgramMadeGoAndNeverTheOneItRunsFrom) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Users\\tester\\Documents\\thesis.doc", "precious");
    CleanupLeftUpdate(CleanupCorvane("Setup.01"));
    CleanupLeftUpdate(CleanupCorvane("Setup.02"));
    CleanupLeftUpdate(CleanupCorvane("Running"));
    machine->disk().CreateJunction(CleanupCorvane("Setup.01") + "\\res\\Linked", "C:\\Users\\tester\\Documents");
    machine->disk().WriteFile(CleanupCorvane("Mine\\notes.txt"), "the user's");
    machine->disk().WriteFile(CleanupCorvane("Setup-2.0.0.7.zip"), "an earlier build's archive");
    {
        hostwin::ScopedUnelevatedCaller other;
        ASSERT_EQ(testsupport::MakeJunction(hostwin::FromUtf8(CleanupCorvane("Setup.03")), u"C:\\Users\\tester\\Documents"), 0u);
    }

    // Without the elevated token nothing is tried.
    machine->user.isElevated = false;
    EXPECT_EQ(CleanupRemoved(CleanupCorvane("Running").c_str()), std::vector<std::string>{});
    machine->user.isElevated = true;

    EXPECT_EQ(CleanupRemoved(CleanupCorvane("running").c_str()),
              (std::vector<std::string>{CleanupCorvane("Setup.01"), CleanupCorvane("Setup.02")}));
    EXPECT_FALSE(machine->disk().Exists(CleanupCorvane("Setup.01")));
    for (const char* kept : {"Running\\Setup.exe", "Mine\\notes.txt", "Setup-2.0.0.7.zip", "Setup.03"})
        EXPECT_TRUE(machine->disk().Exists(CleanupCorvane(kept))) << kept;
    EXPECT_EQ(machine->disk().ReadFile("C:\\Users\\tester\\Documents\\thesis.doc"), "precious");
    EXPECT_TRUE(machine->State<sim::PendingDeletions>().List().empty()) << "nothing left for the restart";

    // Started from elsewhere, a later start takes the last one too.
    EXPECT_EQ(CleanupRemoved("C:\\Program Files\\Corvane\\Corvane Connect Setup"),
              std::vector<std::string>{CleanupCorvane("Running")});
}

// A <Temp>\Corvane that is a junction is not entered, whatever it leads to.
TEST(WinUpdateCleanup, AJunctionInPlaceOfTheUpdateFolderIsLeftAlone) {
    sim::ScopedMachine machine;
    CleanupLeftUpdate("C:\\ProgramData\\Vault\\Setup.01");
    {
        hostwin::ScopedUnelevatedCaller other;
        ASSERT_EQ(testsupport::MakeJunction(hostwin::FromUtf8(std::string(kTemp) + "\\Corvane"), u"C:\\ProgramData\\Vault"),
                  0u);
    }
    EXPECT_EQ(CleanupRemoved("C:\\Program Files\\Corvane\\Corvane Connect Setup"), std::vector<std::string>{});
    EXPECT_TRUE(machine->disk().Exists("C:\\ProgramData\\Vault\\Setup.01\\Setup.exe"));
}

}  // namespace
