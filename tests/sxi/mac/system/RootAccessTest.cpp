// What root writes, saves and reads in folders of every kind of owner, group and mode: where anyone
// but root may write (group write counting unless the group is wheel), a hard link or a file
// another user planted gets neither root's bytes nor their values into root.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "host/mac/posix_io.h"
#include "host/mac/posix_paths.h"
#include "host/sim/PropertyList.h"
#include "sxi/core/File.h"
#include "sxi/mac/system/PropertyList.h"
#include "sxi/mac/system/RootFolders.h"
#include "tests/host/mac/MacTest.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

using Sxi::File;
using Sxi::String;
using Sxi::MacOsX::PropertyListFile;

std::string NamePlist(const std::string& name) {
    return sim::WritePlistXml(sim::PlistValue::Dictionary({{"Name", sim::PlistValue::String(name)}}));
}

class MacRootAccess : public mactest::MacTest {
protected:
    std::filesystem::path Host(const std::string& path) {
        return disk().Resolve(path, sim::MacCredentials{}, sim::Follow::Last).host;
    }
    void BecomeRoot() { BecomeUser(0, 0, {0}); }
};

TEST_F(MacRootAccess, OnlyAFolderNobodyButRootMayWriteIsTrustedWhole) {
    // How the folder treats what others left in it.
    enum Kind {
        RootsAlone,     // root trusts what is there
        GroupWritable,  // root goes in, makes its files new, reads only its own
        Shared,         // sticky: the same, and root may also write its own file with one name
        Open,           // root writes nothing there and reads only its own
    };
    struct Case {
        const char* what;
        uint32_t uid, gid, mode;
        Kind kind;
    } cases[] = {
        {"root:wheel 0755", 0, 0, 0755, RootsAlone},
        {"root:wheel 0775 (only root is in wheel)", 0, 0, 0775, RootsAlone},
        {"root:admin 0755", 0, 80, 0755, RootsAlone},
        {"root:admin 0775 (/Library/Logs, Preferences, Application Support)", 0, 80, 0775, GroupWritable},
        {"root:staff 0775 (every user)", 0, 20, 0775, GroupWritable},
        {"root:daemon 0775 (not root's group)", 0, 1, 0775, GroupWritable},
        {"root:admin 01775 (/Library/Caches)", 0, 80, 01775, Shared},
        {"root:wheel 01777 (/private/tmp)", 0, 0, 01777, Shared},
        {"root:wheel 0777", 0, 0, 0777, Open},
        {"a user's 0755", 501, 20, 0755, Open},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disk().WriteFile("/private/etc/precious", "precious", {0644, 0, 0});
        const std::string folder = "/Library/Case" + std::to_string(n++);
        disk().CreateFolder(folder, {c.mode, c.uid, c.gid});
        // What an administrator or the folder's group leaves there before root comes.
        std::filesystem::create_hard_link(Host("/private/etc/precious"), Host(folder) / "linked");
        disk().WriteFile(folder + "/users.plist", NamePlist("user"), {0644, 501, 20});
        disk().WriteFile(folder + "/roots.plist", NamePlist("root"), {0644, 0, 0});
        BecomeRoot();
        const bool alone = c.kind == RootsAlone;
        mactest::TraceLines traces;

        EXPECT_EQ(File::WriteAll(String::FromUtf8((folder + "/linked").c_str()), "root", 4), alone) << "through a hard link";
        if (!alone) EXPECT_EQ(disk().ReadFile("/private/etc/precious"), "precious");
        EXPECT_EQ(File::ReadAll(String::FromUtf8((folder + "/linked").c_str())).Size(), alone ? 4 : 0) << "a hard link read";
        EXPECT_EQ(File::WriteAll(String::FromUtf8((folder + "/new.txt").c_str()), "root", 4), c.kind != Open) << "a new file";

        const String users = String::FromUtf8((folder + "/users.plist").c_str());
        EXPECT_EQ(PropertyListFile::GetString(users, "Name", "none"), String(alone ? "user" : "none")) << "the user's values";
        EXPECT_EQ(PropertyListFile::SetString(users, "Name", "saved"), alone) << "a save over the user's file";
        EXPECT_EQ(disk().Node(folder + "/users.plist")->uid, 501u) << "the user's file stays theirs";
        EXPECT_EQ(PropertyListFile::GetString(users, "Name", "none"), String(alone ? "saved" : "none"));

        // Root's own file with one name is root's wherever root goes: not in a folder whose owner,
        // or everyone, could swap its name for another file's at any moment.
        const String roots = String::FromUtf8((folder + "/roots.plist").c_str());
        EXPECT_EQ(PropertyListFile::GetString(roots, "Name", "none"), String(c.kind != Open ? "root" : "none"));
        EXPECT_EQ(PropertyListFile::SetString(roots, "Name", "saved"), c.kind != Open);
        EXPECT_EQ(disk().Node(folder + "/roots.plist")->uid, 0u);
        if (!alone) EXPECT_NE(traces.All().find("refused"), std::string::npos) << traces.All();
    }
}

// What a member of a folder's group plants there for root's read: a named pipe would hold the read
// until the planter opened its other end, and a link to another of root's folders would have root
// read that folder's file as if it were the one asked for.
TEST_F(MacRootAccess, APlantInAGroupFolderNeitherHoldsNorRedirectsRootsRead) {
    disk().CreateFolder("/Library/Shared", {0775, 0, 80});
    disk().WriteFile("/private/var/root/Secret/settings.plist", NamePlist("secret"), {0600, 0, 0});
    disk().SetNode("/private/var/root/Secret", {0700, 0, 0});
    BecomeUser(501, 20, {20, 80});  // an administrator, in the folder's group
    ASSERT_EQ(posix::mkfifo("/Library/Shared/settings.plist", 0644), 0);
    ASSERT_EQ(posix::symlink("/private/var/root/Secret", "/Library/Shared/Corvane"), 0);
    BecomeRoot();
    mactest::TraceLines traces;

    std::atomic<bool> done{false};
    std::atomic<int> error{0};
    std::thread reader([&] {
        const int fd = Sxi::MacOsX::OpenFileForReadingAsRoot(String("/Library/Shared/settings.plist"));
        error = fd < 0 ? errno : 0;
        if (fd >= 0) posix::close(fd);
        done = true;
    });
    // Either the read is over, or it waits in the machine for the planter.
    while (!done && processes().Asleep() == 0) std::this_thread::yield();
    const bool held = !done;
    if (held) {
        const int planter = posix::open("/Library/Shared/settings.plist", O_WRONLY);
        reader.join();
        posix::close(planter);
    } else {
        reader.join();
    }
    EXPECT_FALSE(held) << "root's read waited for the planter to open the pipe's other end";
    EXPECT_EQ(error, EACCES);

    const String redirected("/Library/Shared/Corvane/settings.plist");
    EXPECT_EQ(PropertyListFile::GetString(redirected, "Name", "none"), String("none")) << "read through the link";
    EXPECT_EQ(File::ReadAll(redirected).Size(), 0);
    EXPECT_NE(traces.All().find("refused '/Library/Shared/Corvane'"), std::string::npos) << traces.All();
}

// A save in a folder others may write keeps root's file root's and gives no group write access,
// whatever the file it replaces allowed: another file may have been swapped in a moment ago.
TEST_F(MacRootAccess, ASaveWhereOthersMayWriteGivesNoGroupWrite) {
    disk().CreateFolder("/Library/Preferences/Corvane", {0775, 0, 80});
    const std::string path = "/Library/Preferences/Corvane/settings.plist";
    disk().WriteFile(path, NamePlist("root"), {0664, 0, 0});
    BecomeRoot();
    ASSERT_TRUE(PropertyListFile::SetString(String::FromUtf8(path.c_str()), "Name", "saved"));
    auto node = disk().Node(path);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->uid, 0u);
    EXPECT_EQ(node->mode & 07777, 0644u);
}

}  // namespace
