#include "host/sim/Disk.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"

namespace {

namespace fs = std::filesystem;

TEST(SimDisk, DriveLettersMapIntoTheRootAndPathsNormaliseAsOnWindows) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    struct Case {
        const char* path;
        const char* machinePath;
    } cases[] = {
        {"C:\\Users\\tester\\file.txt", "C:\\Users\\tester\\file.txt"},
        {"c:/Users//tester\\.\\x\\..\\file.txt", "C:\\Users\\tester\\file.txt"},
        {"C:\\dir.\\name. .", "C:\\dir\\name"},  // trailing dots and spaces are not part of names
        {"C:\\..\\..\\a", "C:\\a"},              // ".." stops at the root
        {"\\\\?\\C:\\long", "C:\\long"},
        {"//?/C:/dir./x", "C:\\dir\\x"},  // a device path, normalised
        // After "\\?\" names are taken as written, and a machine path naming one is written so.
        {"\\\\?\\C:\\dir.\\name. ", "\\\\?\\C:\\dir.\\name. "},
        {"C:", "C:\\"},
    };
    for (const Case& c : cases) {
        sim::ResolvedPath resolved = disk.Resolve(c.path);
        ASSERT_TRUE(resolved) << c.path;
        EXPECT_EQ(resolved.machine, c.machinePath) << c.path;
        EXPECT_EQ(disk.MachinePath(resolved.host), c.machinePath) << c.path;
    }
}

TEST(SimDisk, RelativePathsUseTheCurrentFolder) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    EXPECT_EQ(disk.Resolve("sub\\f.txt", "C:\\Work").machine, "C:\\Work\\sub\\f.txt");
    EXPECT_EQ(disk.Resolve("\\f.txt", "C:\\Work").machine, "C:\\f.txt");
    EXPECT_EQ(disk.Resolve("C:f.txt", "C:\\Work").machine, "C:\\Work\\f.txt");
    machine->disk().MapDrive('D', "drive-d");
    EXPECT_EQ(disk.Resolve("D:f.txt", "C:\\Work").machine, "D:\\f.txt");
    EXPECT_EQ(disk.Resolve("f.txt").problem, sim::PathProblem::InvalidName) << "no current folder";
}

TEST(SimDisk, RefusedPaths) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    EXPECT_EQ(disk.Resolve("C:\\a<b").problem, sim::PathProblem::InvalidName);
    EXPECT_EQ(disk.Resolve("C:\\a\\b?").problem, sim::PathProblem::InvalidName);
    EXPECT_EQ(disk.Resolve("C:\\a:b").problem, sim::PathProblem::InvalidName);
    EXPECT_EQ(disk.Resolve("").problem, sim::PathProblem::InvalidName);
    EXPECT_EQ(disk.Resolve("Q:\\x").problem, sim::PathProblem::NoSuchDrive);
    EXPECT_EQ(disk.Resolve("\\\\server\\share\\x").problem, sim::PathProblem::Unsupported);
    EXPECT_EQ(disk.Resolve("\\\\.\\COM1").problem, sim::PathProblem::Unsupported);
    // A literal path is never folded nor split at '/', and names its drive.
    for (const char* literal : {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a/b", "\\\\?\\C:\\a\\\\b",
                                "\\\\?\\a\\b", "\\\\?\\C:a"})
        EXPECT_EQ(disk.Resolve(literal, "C:\\Work").problem, sim::PathProblem::InvalidName) << literal;
}

// Windows drops a name's trailing dots and spaces from every path but a literal one, so a folder
// made as "\\?\C:\a\Name." is another folder than "C:\a\Name", which every other path reaches.
TEST(SimDisk, ANameWithTrailingDotsIsReachedOnlyLiterally) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    const fs::path plain = disk.WriteFile("C:\\a\\Name\\f", "plain");
    const fs::path dotted = disk.WriteFile("\\\\?\\C:\\a\\Name.\\f", "dotted");
    EXPECT_NE(plain, dotted);
    EXPECT_EQ(disk.ReadFile("C:\\a\\Name.\\f"), "plain");
    EXPECT_EQ(disk.ReadFile("C:\\a\\Name \\f"), "plain");
    EXPECT_EQ(disk.ReadFile("\\\\?\\C:\\a\\name.\\F"), "dotted") << "without regard to case";
    EXPECT_EQ(disk.MachinePath(dotted.parent_path()), "\\\\?\\C:\\a\\Name.");
    EXPECT_EQ(disk.Resolve(disk.MachinePath(dotted.parent_path())).host, dotted.parent_path());
    // A literal current folder takes relative paths to it.
    EXPECT_EQ(disk.Resolve("f", "\\\\?\\C:\\a\\Name.").host, dotted);
}

// A folder opens for reading on the host and fails only at the read, which the C++ streams turned
// into an exception that ended the process: it is no file to read, as a missing one.
TEST(SimDisk, AFolderIsNoFileToRead) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    disk.WriteFile("C:\\Data\\empty.txt", "");
    EXPECT_EQ(disk.ReadFile("C:\\Data"), std::nullopt);
    EXPECT_EQ(disk.ReadFile("C:\\Data\\missing.txt"), std::nullopt);
    EXPECT_EQ(disk.ReadFile("C:\\Data\\empty.txt"), "") << "an empty file is a file";
}

TEST(SimDisk, ExistingNamesMatchWithoutRegardToCase) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    fs::path host = disk.WriteFile("C:\\Program Files\\Corvane\\Readme.TXT", "hello");
    sim::ResolvedPath resolved = disk.Resolve("c:\\PROGRAM FILES\\corvane\\readme.txt");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved.host, host);
    EXPECT_EQ(disk.ReadFile("C:\\program files\\CORVANE\\README.txt"), "hello");
    // A name that does not exist keeps its spelling below the last existing folder.
    EXPECT_EQ(disk.Resolve("C:\\program files\\New\\Name").host, host.parent_path().parent_path() / "New" / "Name");
}

TEST(SimDisk, MetadataFollowsMovesAndGoesWithDeletes) {
    sim::ScopedMachine machine;
    sim::Disk& disk = machine->disk();
    fs::path folder = disk.CreateFolder("C:\\a");
    fs::path file = disk.WriteFile("C:\\a\\f", "x");
    disk.SetAttributes(file, 0x3);
    disk.SetCreationTime(folder, 42);
    disk.Moved(folder, folder.parent_path() / "b");
    EXPECT_EQ(disk.Meta(folder.parent_path() / "b" / "f").attributes, 0x3u);
    EXPECT_EQ(disk.Meta(folder.parent_path() / "b").creationTime, 42u);
    EXPECT_FALSE(disk.Meta(file).attributes);
    disk.Forget(folder.parent_path() / "b");
    EXPECT_FALSE(disk.Meta(folder.parent_path() / "b" / "f").attributes);
}

}  // namespace
