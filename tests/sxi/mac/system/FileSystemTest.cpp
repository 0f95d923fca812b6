// Files and the file system on a simulated Mac: line ends, folder modes, writing as root, a full
// disk and listing in batches.
#include "sxi/core/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/mac/Files.h"
#include "sxi/core/File.h"
#include "sxi/core/Path.h"
#include "sxi/core/TimeZone.h"
#include "host/mac/posix.h"
#include "tests/host/mac/MacTest.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

sim::MacNodeOptions Options(std::optional<uint32_t> mode, std::optional<uint32_t> uid = std::nullopt,
                            std::optional<uint32_t> gid = std::nullopt) {
    sim::MacNodeOptions options;
    options.mode = mode;
    options.uid = uid;
    options.gid = gid;
    return options;
}

using Sxi::File;
using Sxi::FileSystem;
using Sxi::String;
using Sxi::TextEncoding;

class MacFiles : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        disk().CreateFolder("/private/tmp/Scratch", Options(0755, 501, 20));
    }
    static String Scratch(const std::string& name) { return String::FromUtf8(("/private/tmp/Scratch/" + name).c_str()); }
    std::string Content(const std::string& name) {
        return disk().ReadFile("/private/tmp/Scratch/" + name).value_or("<missing>");
    }
};

TEST_F(MacFiles, ByteOrderMarksAndLineEnds) {
    struct Case {
        TextEncoding encoding;
        std::string mark, lineEnd;
    } table[] = {
        {TextEncoding::Ascii7, "", "\n"},
        {TextEncoding::Utf8, "\xEF\xBB\xBF", "\n"},
        {TextEncoding::Utf16LE, "\xFF\xFE", std::string("\n\0", 2)},
        {TextEncoding::Utf16BE, "\xFE\xFF", std::string("\0\n", 2)},
        {TextEncoding::Utf32LE, std::string("\xFF\xFE\0\0", 4), std::string("\n\0\0\0", 4)},
        {TextEncoding::Utf32BE, std::string("\0\0\xFE\xFF", 4), std::string("\0\0\0\n", 4)},
        {TextEncoding::None, "", ""},
    };
    for (const Case& c : table) {
        {
            File file(Scratch("forms"), File::kWrite);
            ASSERT_FALSE(file.IsNull());
            EXPECT_EQ(file.WriteBom(c.encoding), static_cast<int32_t>(c.mark.size()));
            EXPECT_EQ(file.WriteNewline(c.encoding), static_cast<int32_t>(c.lineEnd.size()));
        }
        EXPECT_EQ(Content("forms"), c.mark + c.lineEnd) << static_cast<int>(c.encoding);
    }
}

TEST_F(MacFiles, FoldersAreMadeUnderTheUmask) {
    struct Case {
        uint32_t umask, mode;
    } table[] = {{022, 0755}, {077, 0700}, {0, 0755}};
    int n = 0;
    for (const Case& c : table) {
        sim::MacProcessFacts facts = processes().Facts(own());
        facts.umask = c.umask;
        processes().SetFacts(own(), facts);
        std::string top = "/private/tmp/Scratch/made" + std::to_string(n++);
        ASSERT_TRUE(FileSystem::CreateDirectoryPath(String::FromUtf8((top + "/a/b").c_str())));
        for (const std::string& folder : {top, top + "/a", top + "/a/b"}) {
            auto node = disk().Node(folder);
            ASSERT_TRUE(node && node->IsFolder()) << folder;
            EXPECT_EQ(node->mode & 07777, c.mode) << folder << " under umask " << c.umask;
        }
    }
    disk().WriteFile("/private/tmp/Scratch/file", "x");
    EXPECT_FALSE(FileSystem::CreateDirectoryPath(Scratch("file/below")));
    EXPECT_FALSE(FileSystem::CreateDirectoryPath(""));
}

TEST_F(MacFiles, RootNeverWritesThroughAUsersLink) {
    disk().WriteFile("/etc/master.passwd", "root:*:0:0::0:0:System Administrator:/var/root:/bin/sh\n");
    // The user plants links where root will write its log: as the file, and as a folder.
    disk().CreateFolder("/private/tmp/Scratch/logs", Options(std::nullopt, 501, 20));
    disk().CreateLink("/private/tmp/Scratch/logs/setup.log", "/etc/master.passwd", Options(std::nullopt, 501, 20));
    disk().CreateLink("/private/tmp/Scratch/folder", "/etc", Options(std::nullopt, 501, 20));
    BecomeUser(0, 0, {0});
    EXPECT_TRUE(File(Scratch("logs/setup.log"), File::kWrite).IsNull());
    EXPECT_TRUE(File(Scratch("folder/master.passwd"), File::kWrite).IsNull());
    EXPECT_FALSE(File::WriteAll(Scratch("folder/master.passwd"), "owned", 5));
    EXPECT_EQ(disk().ReadFile("/etc/master.passwd"), "root:*:0:0::0:0:System Administrator:/var/root:/bin/sh\n");
    // Root's own links (/tmp is one) are followed as ever, into a folder of root's.
    disk().CreateFolder("/private/tmp/Roots", Options(0755, 0, 0));
    EXPECT_TRUE(File::WriteAll("/tmp/Roots/root.txt", "root", 4));
    EXPECT_EQ(disk().ReadFile("/private/tmp/Roots/root.txt"), "root");
    // A folder of the user's is the user's to swap at any moment: root writes nothing there.
    EXPECT_FALSE(File::WriteAll("/tmp/Scratch/root.txt", "root", 4));
    EXPECT_EQ(Content("root.txt"), "<missing>");
}

// Root makes a chain of folders one folder at a time from "/", through nothing but what root alone
// could have put there: a user of the admin group, who may write /Library/Logs, cannot aim it at
// /etc, while the system's own links stay usable.
TEST_F(MacFiles, RootMakesFoldersOnlyThroughWhatRootAlonePutThere) {
    disk().CreateLink("/Library/Logs/Corvane", "/etc", Options(0755, 501, 80));
    disk().CreateFolder("/Library/Logs/Users", Options(0755, 501, 80));
    disk().CreateFolder("/Library/Open", Options(0777, 0, 0));  // everyone may write here
    disk().CreateFolder("/Library/Open/Inner", Options(0755, 0, 0));
    disk().CreateLink("/Library/Open/Link", "/private/var", Options(0755, 0, 0));
    disk().CreateFolder("/private/tmp/Roots", Options(0755, 0, 0));  // root's, in the sticky /tmp
    disk().CreateLink("/Library/Logs/Current", "Corvane-1.0", Options(0755, 0, 0));
    disk().CreateFolder("/Library/Logs/Corvane-1.0", Options(0755, 0, 0));
    disk().CreateFolder("/Library/Roots/Corvane-1.0", Options(0755, 0, 0));
    disk().CreateLink("/Library/Roots/Current", "Corvane-1.0", Options(0755, 0, 0));
    disk().CreateFolder("/Library/Logs/Roots/Corvane-1.0", Options(0755, 0, 0));
    disk().CreateLink("/Library/Logs/Roots/Current", "Corvane-1.0", Options(0755, 0, 0));
    BecomeUser(0, 0, {0});
    struct Case {
        const char* path;
        const char* refused;  // the path traced as refused; null: made
    } cases[] = {
        {"/Library/Logs/Corvane/x", "/Library/Logs/Corvane"},
        {"/Library/Logs/Users/x", "/Library/Logs/Users"},
        {"/Library/Open/Inner/x", "/Library/Open/Inner"},
        {"/Library/Open/Link/x", "/Library/Open/Link"},
        {"/Library/Open/New", "/Library/Open/New"},
        {"/Library/Logs/Corvane Setup/a/b", nullptr},
        {"/etc/corvane/x", nullptr},
        {"/tmp/corvane/x", nullptr},
        {"/var/log/corvane", nullptr},
        {"/private/tmp/Roots/x", nullptr},
        // Administrators may move another link of root's into /Library/Logs: root follows its own
        // links only where nobody else may write.
        {"/Library/Logs/Current/x", "/Library/Logs/Current"},
        {"/Library/Roots/Current/x", nullptr},
        // Nor below such a folder: by the time root reads the link, its folder may be another.
        {"/Library/Logs/Roots/Current/x", "/Library/Logs/Roots/Current"},
        {"/Library/Logs/../Logs/Made", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        mactest::TraceLines traces;
        EXPECT_EQ(FileSystem::CreateDirectoryPath(String::FromUtf8(c.path)), c.refused == nullptr);
        if (c.refused) {
            ASSERT_EQ(traces.lines.size(), 1u) << traces.All();
            EXPECT_EQ(traces.lines[0].substr(0, 2), "0 ");
            EXPECT_NE(traces.lines[0].find(std::string("'") + c.refused + "'"), std::string::npos) << traces.lines[0];
        } else {
            EXPECT_TRUE(traces.lines.empty()) << traces.All();
            struct stat info{};
            ASSERT_EQ(posix::stat(c.path, &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_uid, 0u);
        }
    }
    EXPECT_FALSE(disk().Node("/private/etc/x")) << "nothing in /etc through the planted link";
    EXPECT_FALSE(disk().Node("/Library/Open/New")) << "nothing made where others could replace it";
    EXPECT_TRUE(disk().Node("/private/etc/corvane/x"));
    EXPECT_TRUE(disk().Node("/Library/Roots/Corvane-1.0/x")) << "root's own relative link";
    EXPECT_FALSE(disk().Node("/Library/Logs/Corvane-1.0/x"));

    // A file that root writes goes through the same walk.
    EXPECT_FALSE(File::WriteAll("/Library/Logs/Corvane/setup.log", "log", 3));
    EXPECT_FALSE(disk().Node("/private/etc/setup.log"));
    EXPECT_TRUE(File::WriteAll("/Library/Logs/Corvane Setup/setup.log", "log", 3));
}

// The folder root writes a file into follows the rule of the folders above it: one that others may
// write is refused, unless it is sticky, and there root writes only a file it makes new or its own
// file with no other name; another user's file there is theirs to swap back at any moment.
TEST_F(MacFiles, RootWritesNothingOthersCouldSwapInTheFolderItself) {
    disk().CreateFolder("/Library/Open", Options(0777, 0, 0));
    disk().CreateFolder("/Library/Shared", Options(01777, 0, 0));
    disk().WriteFile("/Library/Shared/users.txt", "user's", Options(0666, 501, 20));
    disk().WriteFile("/Library/Shared/roots.txt", "root's", Options(0644, 0, 0));
    disk().WriteFile("/private/etc/precious", "precious", Options(0644, 0, 0));
    // A second name of root's file, as a user may make one in a folder everyone may write.
    std::filesystem::create_hard_link(disk().Resolve("/private/etc/precious", sim::MacCredentials{}, sim::Follow::Last).host,
                                      disk().Resolve("/Library/Shared", sim::MacCredentials{}, sim::Follow::Last).host / "linked.txt");
    BecomeUser(0, 0, {0});
    struct Case {
        const char* path;
        bool written;
    } cases[] = {
        {"/Library/Open/new.txt", false},
        {"/Library/Shared/new.txt", true},
        {"/Library/Shared/roots.txt", true},
        {"/Library/Shared/users.txt", false},
        {"/Library/Shared/linked.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        mactest::TraceLines traces;
        EXPECT_EQ(File::WriteAll(c.path, "root", 4), c.written);
        if (c.written) {
            EXPECT_EQ(disk().ReadFile(c.path), "root");
            EXPECT_EQ(disk().Node(c.path)->uid, 0u);
        } else {
            EXPECT_NE(traces.All().find("refused"), std::string::npos) << traces.All();
        }
    }
    EXPECT_FALSE(disk().Node("/Library/Open/new.txt"));
    EXPECT_EQ(disk().ReadFile("/Library/Shared/users.txt"), "user's");
    EXPECT_EQ(disk().ReadFile("/private/etc/precious"), "precious");
    // Nor does root make folders there to write into.
    EXPECT_FALSE(FileSystem::CreateDirectoryPath("/Library/Open"));
    EXPECT_TRUE(FileSystem::CreateDirectoryPath("/Library/Shared/Roots"));
}

TEST_F(MacFiles, AFullDiskFailsTheWrite) {
    machine->failures().Fail("write", 28, 1);  // ENOSPC
    EXPECT_FALSE(File::WriteAll(Scratch("full.txt"), "data", 4));
    EXPECT_TRUE(File::WriteAll(Scratch("full.txt"), "data", 4, true));
    EXPECT_EQ(Content("full.txt"), "data");
}

TEST_F(MacFiles, ReadingAndQueries) {
    disk().WriteFile("/private/tmp/Scratch/a.txt", "hello");
    disk().CreateFolder("/private/tmp/Scratch/sub");
    EXPECT_TRUE(File::Exists(Scratch("a.txt")));
    EXPECT_FALSE(File::Exists(Scratch("sub")));
    EXPECT_EQ(FileSystem::GetAttributes(Scratch("sub")), FileSystem::kNoSuchFile);
    EXPECT_EQ(FileSystem::GetAttributes(Scratch("a.txt")), 0u);
    EXPECT_TRUE(FileSystem::SetAttributes(Scratch("a.txt"), 1));
    EXPECT_EQ(FileSystem::GetAttributes(Scratch("a.txt")), 1u);
    EXPECT_TRUE(FileSystem::SetAttributes(Scratch("a.txt"), 0));
    EXPECT_EQ(FileSystem::LastWriteTime(Scratch("a.txt")).ToString(0x20, Sxi::TimeZone::Utc()),
              String("2012-05-01T10:30:00.000"));
    EXPECT_TRUE(FileSystem::LastWriteTime(Scratch("sub")).IsInvalid());
    File file(Scratch("a.txt"), File::kRead);
    EXPECT_EQ(file.Size(), 5);
    EXPECT_EQ(file.Seek(2), 2);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 3);
    EXPECT_EQ(std::string(buffer), "llo");
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_TRUE(File(Scratch("missing"), File::kRead).IsNull());
    EXPECT_TRUE(File(String(), File::kWrite).IsNull());

    EXPECT_TRUE(FileSystem::CopyFile(Scratch("a.txt"), Scratch("sub/b.txt")));
    EXPECT_FALSE(FileSystem::CopyFile(Scratch("a.txt"), Scratch("sub/b.txt"))) << "the name is taken";
    EXPECT_TRUE(FileSystem::MoveFile(Scratch("sub/b.txt"), Scratch("c.txt")));
    EXPECT_EQ(Content("c.txt"), "hello");
    EXPECT_FALSE(FileSystem::DeleteFile(Scratch("sub")));
    EXPECT_TRUE(FileSystem::DeleteDirectory(Scratch("sub")));
    EXPECT_TRUE(FileSystem::DeleteFile(Scratch("c.txt")));
    EXPECT_FALSE(File::Exists(Scratch("c.txt")));
}

TEST_F(MacFiles, ListingAsksInGrowingBatches) {
    disk().CreateFolder("/private/tmp/Scratch/many/inner");
    disk().WriteFile("/private/tmp/Scratch/many/inner/deep.txt", "x");
    for (int i = 0; i < 380; ++i) disk().WriteFile("/private/tmp/Scratch/many/f" + std::to_string(i) + ".txt", "x");
    disk().WriteFile("/private/tmp/Scratch/many/other.log", "x");
    Sxi::Array<String> all = FileSystem::ListDirectory(Scratch("many"), "*.txt", Sxi::ListFlag::Files);
    EXPECT_EQ(all.Count(), 380u);
    std::vector<ItemCount> batches = hostmac::CatalogBulkRequests();
    ASSERT_GE(batches.size(), 6u);
    EXPECT_EQ(std::vector<ItemCount>(batches.begin(), batches.begin() + 6),
              (std::vector<ItemCount>{8, 16, 32, 64, 128, 128}));

    Sxi::Array<String> folders = FileSystem::ListDirectory(Scratch("many"), "", Sxi::ListFlag::Folders);
    ASSERT_EQ(folders.Count(), 1u);
    EXPECT_EQ(folders[0], Scratch("many/inner"));
    Sxi::Array<String> tree = FileSystem::ListDirectory(Scratch("many"), "deep.*", 5);
    ASSERT_EQ(tree.Count(), 1u);
    EXPECT_EQ(tree[0], Scratch("many/inner/deep.txt"));
    EXPECT_TRUE(FileSystem::ListDirectory(Scratch("many/f1.txt"), "", 7).IsEmpty());
}

TEST_F(MacFiles, AFolderThatNeverStopsChangingIsListedNineTimesAtMost) {
    disk().CreateFolder("/private/tmp/Scratch/busy");
    disk().WriteFile("/private/tmp/Scratch/busy/a", "x");
    machine->failures().Fail("FSGetCatalogInfoBulk:changed", 1);
    int before = machine->failures().Calls("FSOpenIterator");
    Sxi::Array<String> listed = FileSystem::ListDirectory(Scratch("busy"), "", Sxi::ListFlag::Files);
    EXPECT_EQ(machine->failures().Calls("FSOpenIterator") - before, 9);
    ASSERT_EQ(listed.Count(), 1u);
    machine->failures().Clear("FSGetCatalogInfoBulk:changed");
}

}  // namespace
