// The clean-up of what updates left, at a later start of the program: only a folder directly
// inside <Temp>\Corvane that the program made (protected, the administrators' own, holding the
// proof left in it when it was made), never the one the program runs from, emptied with a junction
// in it removed as itself; anything else stays, and nothing is left for the next restart.
#include "apps/win/UpdateCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PendingDeletions.h"
#include "host/sim/Processes.h"
#include "host/win/files.h"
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

// What a folder holds, each entry relative ("res\\lcid\\"), folders ending in '\\'.
std::vector<std::string> CleanupListing(sim::Machine& machine, const std::string& folder) {
    std::vector<std::string> names;
    const std::filesystem::path root = machine.disk().Resolve(folder).host;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        std::string name = entry->path().lexically_relative(root).string();
        std::replace(name.begin(), name.end(), '/', '\\');
        names.push_back(name + (entry->is_directory() ? "\\" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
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
    machine->disk().CreateFolder("C:\\Program Files\\Corvane\\Corvane Connect Setup");
    EXPECT_EQ(CleanupRemoved("C:\\Program Files\\Corvane\\Corvane Connect Setup"),
              std::vector<std::string>{CleanupCorvane("Running")});
}

// What another program of the user puts beside the folder a relaunched update runs from: another
// elevated program's protected folder moved in from the temporary folder (the user may move what
// lies in a folder of its own), and twins of the running update's folder named with a trailing dot
// or space (made by "\\?\" paths; every other path drops the dot or space and so reaches the
// running update's folder). None of them is the program's to remove, and the running update keeps
// every file.
TEST(WinUpdateCleanup, FoldersTheProgramDidNotMakeAreLeftAlone) {
    sim::ScopedMachine machine;
    CleanupLeftUpdate(CleanupCorvane("Setup.01"));
    machine->State<sim::Processes>().Start(CleanupCorvane("Setup.01\\Setup.exe"));
    const std::vector<std::string> running = CleanupListing(*machine, CleanupCorvane("Setup.01"));
    // Owned by the administrators and guarded as the update's folder is.
    const std::string installer = std::string(kTemp) + "\\Installer";
    const std::filesystem::path host = machine->disk().WriteFile(installer + "\\precious.txt", "precious").parent_path();
    machine->disk().SetAdministratorsOnly(host);
    machine->disk().SetAdministratorsOwner(host);
    {
        hostwin::ScopedUnelevatedCaller other;
        ASSERT_TRUE(MoveFileW(hostwin::FromUtf8(installer).c_str(), hostwin::FromUtf8(CleanupCorvane("Installer")).c_str()));
        for (const char* twin : {"Setup.01.", "Setup.01 "})
            ASSERT_TRUE(CreateDirectoryW(hostwin::FromUtf8("\\\\?\\" + CleanupCorvane(twin)).c_str(), nullptr)) << twin;
    }

    EXPECT_EQ(CleanupRemoved(CleanupCorvane("Setup.01").c_str()), std::vector<std::string>{});
    EXPECT_EQ(machine->disk().ReadFile(CleanupCorvane("Installer\\precious.txt")), "precious");
    EXPECT_EQ(CleanupListing(*machine, CleanupCorvane("Setup.01")), running) << "the running update keeps every file";
    EXPECT_EQ(running.size(), 6u) << "Setup.exe, its proof and res\\lcid\\1033\\Strings.sus";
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
