// Paths, standard folders and the program's version on a simulated Mac.
#include "sxi/core/Path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/mac/posix.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Version.h"
#include "sxi/mac/system/MacPaths.h"
#include "tests/host/mac/MacTest.h"

namespace {

using Sxi::Path;
using Sxi::String;

class MacPath : public mactest::MacTest {};

// An input and its expected text; the combine table reuses the pair as its two operands.
struct TextCase {
    const char* input;
    const char* expected;
};

// Converts to a std::string of UTF-8 so EXPECT_EQ can compare and print it.
std::string Text(const String& s) {
    Sxi::ByteArray bytes = s.ToUtf8(2);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

TEST_F(MacPath, TextOperations) {
    disk().CreateFolder("/Volumes/Backup");
    struct Case {
        const char* name;
        String (*op)(const String&);
        std::vector<TextCase> cases;
    } table[] = {
        {"Directory", Path::Directory,
         {{"/", "/"}, {"/Users", "/"}, {"/Users/x/", "/Users"}, {"name", "name"}, {"", ""}, {"/Users//", "/"},
          {"a/b", "a"}}},
        {"FileName", Path::FileName, {{"/Users/x/", "x"}, {"/", "/"}, {"name", "name"}, {"", ""}, {"/a/b.txt", "b.txt"}}},
        {"Extension", Path::Extension, {{"/tmp/.profile", "profile"}, {"/a/b.tar.gz", "gz"}, {"/a/b", ""}, {"/", ""}}},
        {"RemoveExtension", Path::RemoveExtension,
         {{"/tmp/.profile", "/tmp/.profile"}, {"/a/b.tar.gz", "/a/b.tar"}, {"/a/b", "/a/b"}, {"/", "/"}}},
        {"AppendSeparator", Path::AppendSeparator, {{"/a", "/a/"}, {"/a/", "/a/"}, {"", ""}}},
        {"RemoveTrailingSeparator", Path::RemoveTrailingSeparator, {{"/a/", "/a"}, {"/", "/"}, {"/a", "/a"}, {"", ""}}},
        {"ToNativeSeparators", Path::ToNativeSeparators, {{"a/b\\c", "a/b\\c"}}},
        {"FullPath", Path::FullPath, {{"/a/./b/../c", "/a/c"}, {"/a/../../b", "/b"}, {"", ""}}},
    };
    // Directory drops a trailing separator before taking the parent ("/Users/x/" gives "/Users"),
    // and a bare name is its own directory. Extension of "/tmp/.profile" is "profile", yet
    // RemoveExtension leaves that path whole. FullPath stops ".." at the root, so "/a/../../b"
    // gives "/b".
    for (const Case& c : table)
        for (const TextCase& t : c.cases) EXPECT_EQ(Text(c.op(String(t.input))), t.expected) << c.name << " of " << t.input;

    // Each row is {left, right} then {expected, unused}. One separator joins the parts ("a/" +
    // "/b" gives "a/b"), and an empty side yields the other side.
    const TextCase combine[][2] = {{{"a/", "/b"}, {"a/b", ""}}, {{"a", "b"}, {"a/b", ""}}, {{"a/", "b"}, {"a/b", ""}},
                                   {{"", "b"}, {"b", ""}},      {{"a", ""}, {"a", ""}},    {{"/", "/b"}, {"/b", ""}}};
    for (const auto& c : combine)
        EXPECT_EQ(Text(Path::Combine(c[0].input, c[0].expected)), c[1].input) << c[0].input << " + " << c[0].expected;

    EXPECT_TRUE(Path::IsRooted("/a"));
    EXPECT_FALSE(Path::IsRooted("a/b"));
    EXPECT_FALSE(Path::IsRooted(""));
    // The trailing separator is dropped before the extension is added; the root takes none.
    EXPECT_EQ(Text(Path::AddExtension("/a/b/", "txt")), "/a/b.txt");
    EXPECT_EQ(Text(Path::AddExtension("/", "txt")), "/");
    EXPECT_EQ(Text(Path::ChangeExtension("/a/b.log", "txt")), "/a/b.txt");
}

TEST_F(MacPath, VolumeRootsComeFromTheDisk) {
    std::filesystem::create_directories(machine->root() / "backup-volume");
    // The host folder is mounted as a volume named Backup, which appears at /Volumes/Backup.
    disk().Mount("Backup", machine->root() / "backup-volume");
    disk().CreateFolder("/Volumes/Backup/Saved");
    EXPECT_TRUE(Path::IsVolumeRoot("/"));
    EXPECT_TRUE(Path::IsVolumeRoot("/Volumes/Backup"));
    EXPECT_TRUE(Path::IsVolumeRoot("/Volumes/Backup/"));
    // The folder holding the volumes is no root, and neither is an unmounted name or a relative
    // path.
    EXPECT_FALSE(Path::IsVolumeRoot("/Volumes"));
    EXPECT_FALSE(Path::IsVolumeRoot("/Volumes/Missing"));
    EXPECT_FALSE(Path::IsVolumeRoot(""));
    EXPECT_FALSE(Path::IsVolumeRoot("Volumes/Backup"));
    // A volume root keeps its separator and is its own directory and name.
    EXPECT_EQ(Text(Path::Directory("/Volumes/Backup/Saved")), "/Volumes/Backup/");
    // The volume is found even below a file that does not exist.
    EXPECT_EQ(Text(Path::VolumeRoot("/Volumes/Backup/Saved/not-there")), "/Volumes/Backup");
    EXPECT_EQ(Text(Path::VolumeRoot("/Users")), "/");

    // The volume root is the first part and is never split, so the five names of this path give
    // three parts; Join restores the path.
    Sxi::Array<String> parts = Path::Split("/Volumes/Backup/Saved/a.txt");
    ASSERT_EQ(parts.Count(), 3u);
    EXPECT_EQ(Text(parts[0]), "/Volumes/Backup");
    EXPECT_EQ(Text(parts[2]), "a.txt");
    EXPECT_EQ(Text(Path::Join(parts)), "/Volumes/Backup/Saved/a.txt");
    // On the startup volume the first part is "/".
    Sxi::Array<String> startup = Path::Split("/Users/tester");
    ASSERT_EQ(startup.Count(), 3u);
    EXPECT_EQ(Text(startup[0]), "/");
    EXPECT_EQ(Text(Path::Join(startup)), "/Users/tester");
}

TEST_F(MacPath, StandardFoldersFollowTheEffectiveUser) {
    using Sxi::FileSystem;
    EXPECT_EQ(Text(FileSystem::LogsFolder()), "/Users/tester/Library/Logs");
    EXPECT_EQ(Text(FileSystem::LocalAppDataFolder()), "/Users/tester/Library/Application Support");
    EXPECT_EQ(Text(FileSystem::CommonAppDataFolder()), "/Library/Application Support");
    EXPECT_EQ(Text(FileSystem::DesktopFolder()), "/Users/tester/Desktop");
    EXPECT_EQ(Text(FileSystem::ProgramFilesFolder()), "/Applications");
    EXPECT_EQ(Text(FileSystem::CommonMusicFolder()), "/Users/Shared/Music");
    EXPECT_EQ(Text(FileSystem::DownloadsFolder()), "/Users/tester/Downloads");
    EXPECT_EQ(Text(FileSystem::UserProfileFolder()), "/Users/tester");
    // The temporary folder is a per-user folder under /private/var/folders, so only its start is
    // checked.
    EXPECT_TRUE(FileSystem::TempFolder().StartsWith(String("/private/var/folders/")));
    // There is no Start menu on the Mac, so this folder is empty.
    EXPECT_TRUE(FileSystem::StartMenuFolder().IsEmpty());

    BecomeUser(0, 0, {0});
    EXPECT_EQ(Text(FileSystem::LogsFolder()), "/Library/Logs");
    // Root in the user's group keeps the user's logs: both ids must be root's.
    BecomeUser(501, 20, {20});
    sim::MacProcessFacts facts = processes().Facts(own());
    facts.euid = 0;
    processes().SetFacts(own(), facts);
    // Root's effective id with the user's real id gives root's home logs, not the computer's.
    EXPECT_EQ(Text(FileSystem::LogsFolder()), "/private/var/root/Library/Logs");

    // A single failed lookup makes the folder empty rather than guessed.
    machine->failures().Fail("FSFindFolder", static_cast<uint32_t>(fnfErr), 1);
    EXPECT_TRUE(FileSystem::DocumentsFolder().IsEmpty());
}

TEST_F(MacPath, TheProgramsLocationAndBundleVersion) {
    disk().CreateFolder("/Applications/Setup.app/Contents/MacOS");
    disk().WriteFile("/Applications/Setup.app/Contents/Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleExecutable</key><string>Setup</string>"
                     "<key>CFBundleShortVersionString</key><string>1.2</string>"
                     "<key>CFBundleVersion</key><string>345</string></dict></plist>\n");
    processes().Install("/Applications/Setup.app/Contents/MacOS/Setup", [](sim::ProgramContext&) { return 0; });
    // The short version "1.2" and the bundle version 345 combine into 1.2.345.0. The same version
    // comes from the bundle's executable or from the bundle folder itself.
    EXPECT_EQ(Sxi::Version::FileVersion("/Applications/Setup.app/Contents/MacOS/Setup").ToString(),
              Sxi::Version(1, 2, 345, 0).ToString());
    EXPECT_EQ(Sxi::Version::FileVersion("/Applications/Setup.app").ToString(), Sxi::Version(1, 2, 345, 0).ToString());
    // Outside any bundle, or in a bundle that does not exist, the result is the default version.
    EXPECT_EQ(Sxi::Version::FileVersion("/usr/bin/tool").ToString(), Sxi::Version().ToString());
    EXPECT_EQ(Sxi::Version::FileVersion("/Applications/Other.app/x").ToString(), Sxi::Version().ToString());
    // The test program itself is no application: its location is its own file.
    EXPECT_FALSE(Sxi::FileSystem::ExecutablePath().IsEmpty());
    EXPECT_EQ(Text(Sxi::FileSystem::ExecutableFolder()), Text(Path::Directory(Sxi::FileSystem::ExecutablePath())));
}

TEST_F(MacPath, NonAsciiPathsReachTheSystemAsUtf8) {
    String folder = String::FromUtf8("/private/tmp/Caf\xC3\xA9 \xE2\x9C\x93");
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(folder));
    // The node is found under the same UTF-8 bytes, so the name reached the disk unchanged.
    EXPECT_TRUE(disk().Node("/private/tmp/Caf\xC3\xA9 \xE2\x9C\x93").has_value());
    EXPECT_EQ(Text(Sxi::MacOsX::ExpandTilde("~/x")), "/Users/tester/x");
    // Only a leading "~/" is expanded; a tilde further in is left as it is.
    EXPECT_EQ(Text(Sxi::MacOsX::ExpandTilde("/~x")), "/~x");
}

}  // namespace
