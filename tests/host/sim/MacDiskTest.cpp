/*
 * Tests the simulated Mac disk through a machine whose clock is set by hand to one fixed UTC time.
 * The cases cover paths resolved without regard to case, links that resolve inside the machine
 * rather than on the host, and the standard folders with their owners and modes. They also cover
 * creation under a umask; the rules for open, unlink, rename and removing folders; forgetting
 * removed nodes; mounted volumes; and the owner, group and others access check. The fixture gives
 * every test a fresh ScopedMachine and reaches the disk through State<MacDisk>(), so nothing
 * carries from one test to the next. Three credential sets drive the permission cases: root, an
 * administrator and a user who is not one.
 */
#include "host/sim/MacDisk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "host/sim/MacIdentity.h"
#include "host/sim/MacLayout.h"
#include "host/sim/MacOpenFile.h"
#include "host/sim/Machine.h"

namespace {

namespace fs = std::filesystem;

// Credentials read as uid, primary gid and group list. The access cases below show that uid 0
// reads and writes past the mode bits but executes only what has an execute bit.
const sim::MacCredentials kRoot{0, 0, {0}};
const sim::MacCredentials kTester{501, 20, {20, 80}};  // the console user, an administrator
// The sticky-folder cases and the race test both rely on uid 502 belonging to this user and not to
// kTester.
const sim::MacCredentials kGuest{502, 20, {20}};       // another user, not an administrator

// A fresh machine for every test. Its manual clock stands still, so a node's times equal
// UtcFileTime() when that is read afterwards.
class SimMacDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock is chosen first, and then its time is fixed; the umask test compares
        // created times with this value.
        machine->clock().UseManual();
        machine->clock().SetUtcFileTime(*sim::ParseUtcText("2012-05-01T10:30:00Z"));
    }
    // The first ask makes the disk. The first test checks that making it also turns the machine
    // into a Mac.
    sim::MacDisk& disk() { return machine->State<sim::MacDisk>(); }
    // By default this resolves as root from "/" and follows a final link. The disk itself takes
    // the credentials before the follow mode, so the helper reorders them.
    sim::MacPath Resolve(std::string_view path, sim::Follow follow = sim::Follow::Last,
                         const sim::MacCredentials& who = kRoot, std::string_view cwd = "/") {
        return disk().Resolve(path, who, follow, cwd);
    }
    sim::ScopedMachine machine;
};

TEST_F(SimMacDisk, PathsResolveOnTheStartupVolumeWithoutRegardToCase) {
    // WriteFile returns the host file's path, which lies under the machine root inside a folder
    // named after the start-up volume.
    fs::path host = disk().WriteFile("/Users/tester/Docs/Read Me.TXT", "hello");
    EXPECT_EQ(host, machine->root() / "Macintosh HD/Users/tester/Docs/Read Me.TXT");
    EXPECT_EQ(machine->os.kind, sim::OsKind::Mac) << "the Mac disk makes the machine a Mac";
    // Each path resolves from cwd. Empty and "." parts drop, and ".." climbs but never above "/".
    // Names that exist come back in their stored case, while a missing last name keeps the
    // spelling given and has exists false.
    struct Case {
        const char* path;
        const char* cwd;
        const char* resolved;
        bool exists;
    } cases[] = {
        {"/users/TESTER/docs/read me.txt", "/", "/Users/tester/Docs/Read Me.TXT", true},
        {"Docs//./Read Me.txt", "/Users/tester", "/Users/tester/Docs/Read Me.TXT", true},
        {"../../Users/tester/Docs", "/Users/tester", "/Users/tester/Docs", true},
        {"/../..", "/", "/", true},                                   // ".." stops at the root
        {"/users/tester/docs/New Name", "/", "/Users/tester/Docs/New Name", false},  // keeps the given spelling
    };
    for (const Case& c : cases) {
        sim::MacPath where = Resolve(c.path, sim::Follow::Last, kRoot, c.cwd);
        // A MacPath tests true when resolution succeeds, which it does even when only the last
        // name is missing.
        ASSERT_TRUE(where) << c.path;
        EXPECT_EQ(where.path, c.resolved) << c.path;
        EXPECT_EQ(where.exists, c.exists) << c.path;
    }
    EXPECT_EQ(disk().ReadFile("/USERS/Tester/docs/READ ME.txt"), "hello");
    // An empty path is ENOENT; it does not stand for cwd.
    EXPECT_EQ(Resolve("").error, ENOENT);
    EXPECT_EQ(Resolve("/Users/nobody/x").error, ENOENT) << "a missing folder on the way";
    // A file standing where a folder is needed gives ENOTDIR, whether something follows it or it
    // ends in a slash.
    EXPECT_EQ(Resolve("/Users/tester/Docs/Read Me.TXT/x").error, ENOTDIR);
    EXPECT_EQ(Resolve("/Users/tester/Docs/Read Me.TXT/").error, ENOTDIR) << "a final '/' wants a folder";
    // One name of 300 characters is too long, and so is a 1024-character path even though it is
    // all slashes.
    EXPECT_EQ(Resolve("/" + std::string(300, 'a')).error, ENAMETOOLONG);
    EXPECT_EQ(Resolve(std::string(1024, '/')).error, ENAMETOOLONG);
}

TEST_F(SimMacDisk, LinksResolveInsideTheMachineAndNeverOnTheHost) {
    // The absolute target is read in the machine's own tree, so it resolves through the machine's
    // /etc link to /private/etc/passwd.
    disk().CreateLink("/Users/tester/escape", "/etc/passwd");
    disk().CreateLink("/Users/tester/docs", "Documents");
    sim::MacPath escape = Resolve("/Users/tester/escape");
    ASSERT_TRUE(escape);
    EXPECT_EQ(escape.path, "/private/etc/passwd") << "through the machine's own /etc link";
    EXPECT_FALSE(escape.exists);
    // NotLast stops before the final link, so host is the host path of the link file itself.
    fs::path linkHost = Resolve("/Users/tester/escape", sim::Follow::NotLast).host;
    std::error_code error;
    EXPECT_FALSE(fs::exists(linkHost, error)) << "the host cannot follow the link anywhere";
    EXPECT_TRUE(fs::is_symlink(linkHost));

    // A relative target resolves against the link's folder: docs → Documents gives
    // /Users/tester/Documents/new.txt.
    EXPECT_EQ(Resolve("/Users/tester/docs/new.txt").path, "/Users/tester/Documents/new.txt");
    EXPECT_TRUE(Resolve("/users/tester/DOCS", sim::Follow::NotLast).node.IsLink());
    EXPECT_TRUE(Resolve("/users/tester/DOCS/", sim::Follow::NotLast).node.IsFolder()) << "a final '/' follows";
    EXPECT_EQ(Resolve("/tmp/x").path, "/private/tmp/x");
    EXPECT_EQ(Resolve("/Volumes/Macintosh HD/Users").path, "/Users") << "the start-up volume links to /";

    // Two links point at each other. Following them gives ELOOP, but leaving the last one
    // unfollowed resolves the link itself.
    disk().CreateLink("/a", "/b");
    disk().CreateLink("/b", "/a");
    EXPECT_EQ(Resolve("/a").error, ELOOP);
    EXPECT_TRUE(Resolve("/a", sim::Follow::NotLast)) << "the link itself";
    // A chain of 32 links resolves, one more is a loop.
    disk().WriteFile("/end", "");
    disk().CreateLink("/link0", "/end");
    // This builds the chain link32 → link31 → … → link0 → /end. Resolving link31 follows 32 links
    // and succeeds, while link32 needs 33 and gets ELOOP.
    for (int i = 1; i <= 32; ++i) disk().CreateLink("/link" + std::to_string(i), "/link" + std::to_string(i - 1));
    EXPECT_TRUE(Resolve("/link31").exists);
    EXPECT_EQ(Resolve("/link32").error, ELOOP);
}

TEST_F(SimMacDisk, StandardFoldersHaveTheirOwnersAndModes) {
    const sim::MacIdentity& identity = machine->State<sim::MacIdentity>();
    const sim::MacUser& tester = identity.Console();
    // This is the console user's own temporary folder; on this machine its last part is "-Tmp-".
    std::string temp = sim::MacUserTempFolder(*machine, tester);
    EXPECT_EQ(temp.substr(temp.size() - 6), "/-Tmp-") << "10.6 names it so";
    // Modes are compared on their low twelve bits, so sticky (01000) is checked as well as rwx.
    struct Case {
        std::string path;
        uint32_t mode, uid, gid;
    } cases[] = {
        {"/", 01775, 0, 80},
        {"/Applications", 0775, 0, 80},
        {"/Library/Caches", 01775, 0, 80},
        {"/System/Library", 0755, 0, 0},
        {"/Users/Shared", 01777, 0, 0},
        {"/private/tmp", 01777, 0, 0},
        {"/private/var/root", 0750, 0, 0},
        {"/Users/tester", 0755, 501, 20},
        {"/Users/tester/Desktop", 0700, 501, 20},
        {"/Users/tester/Library/Logs", 0755, 501, 20},
        {temp, 0700, 501, 20},
    };
    for (const Case& c : cases) {
        auto node = disk().Node(c.path);
        ASSERT_TRUE(node) << c.path;
        EXPECT_TRUE(node->IsFolder()) << c.path;
        EXPECT_EQ(node->mode & 07777, c.mode) << c.path;
        EXPECT_EQ(node->uid, c.uid) << c.path;
        EXPECT_EQ(node->gid, c.gid) << c.path;
    }
    // /tmp is a link (resolution above showed it leads to /private/tmp), and /dev/null is a node
    // marked as special.
    EXPECT_TRUE(disk().Node("/tmp")->IsLink());
    EXPECT_TRUE(disk().Node("/dev/null")->special == "null");
    // The folder is 0700 and owned by uid 501, so uid 502 cannot search it and even resolving a
    // name inside it fails.
    EXPECT_EQ(Resolve(temp + "/x", sim::Follow::Last, kGuest).error, EACCES) << "another user cannot search it";
}

TEST_F(SimMacDisk, FoldersAndFilesAreMadeUnderTheUmaskForTheEffectiveUser) {
    struct Case {
        uint32_t umask, mode, expected;
    } cases[] = {{022, 0777, 0755}, {077, 0777, 0700}, {0, 01777, 01777}};
    int n = 0;
    for (const Case& c : cases) {
        std::string path = "/Users/tester/made" + std::to_string(n++);
        ASSERT_EQ(disk().MakeFolder(path, c.mode, kTester, c.umask), 0);
        auto node = disk().Node(path);
        EXPECT_EQ(node->mode & 07777, c.expected) << std::oct << c.umask;
        EXPECT_EQ(node->uid, 501u);
        EXPECT_EQ(node->created, machine->clock().UtcFileTime()) << "times come from the machine's clock";
    }
    // A new node takes the group of its folder, as BSD systems do.
    ASSERT_EQ(disk().MakeFolder("/Applications/Tool", 0777, kTester, 022), 0);
    // /Applications has gid 80, so the folder gets 80 even though kTester's primary gid is 20.
    EXPECT_EQ(disk().Node("/Applications/Tool")->gid, 80u);
    EXPECT_EQ(disk().MakeFolder("/Applications/Tool", 0777, kTester, 022), EEXIST);
    // /Applications is 0775, owned by root with group 80. kGuest is not in group 80, so it may not
    // write there.
    EXPECT_EQ(disk().MakeFolder("/Applications/Other", 0777, kGuest, 022), EACCES) << "only admin may write there";
    // A missing parent folder gives ENOENT even for root.
    EXPECT_EQ(disk().MakeFolder("/Users/nobody/x", 0777, kRoot, 022), ENOENT);
    disk().CreateLink("/Users/tester/dangling", "/nowhere");
    EXPECT_EQ(disk().MakeFolder("/Users/tester/dangling", 0777, kTester, 022), EEXIST) << "a dangling link is there";

    // Open with O_CREAT applies the umask too: 0666 & ~027 = 0640. The stored mode also carries
    // the regular-file type bits.
    auto [error, file] = disk().Open("/Users/tester/new.txt", O_WRONLY | O_CREAT, 0666, kTester, 027);
    ASSERT_EQ(error, 0);
    // Write returns the number of bytes written.
    EXPECT_EQ(file->Write("abc", 3), 3);
    EXPECT_EQ(disk().Node("/Users/tester/new.txt")->mode, static_cast<uint32_t>(S_IFREG | 0640));
    EXPECT_EQ(disk().ReadFile("/Users/tester/new.txt"), "abc");
}

TEST_F(SimMacDisk, ANewNodeIsNeverSeenWithoutItsOwnerAndMode) {
    // Another process watching a name sees nothing, then the node as made: never the host's owner
    // and mode in between (a second user could be refused a folder just made open to all).
    constexpr int kRounds = 300;
    // round holds the index of the last folder made. The watcher looks inside a folder only once
    // round has reached that index.
    std::atomic<int> round{-1};
    std::atomic<int> wrong{0};
    // The watcher waits for each of the three names in turn, then checks the first node it sees.
    std::thread watcher([&] {
        for (int seen = 0; seen < kRounds;) {
            if (round.load() < seen) {
                std::this_thread::yield();
                continue;
            }
            const std::string base = "/Users/Shared/n" + std::to_string(seen);
            for (const char* kind : {"/f", "/l", "/d"}) {
                std::optional<sim::MacNode> node;
                while (!(node = disk().Node(base + kind))) std::this_thread::yield();
                // Every node must show uid 502; a file or folder must also show mode 01777, while
                // a link is checked for its owner only.
                if (node->uid != 502u || (!node->IsLink() && (node->mode & 07777) != 01777)) ++wrong;
            }
            ++seen;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        const std::string base = "/Users/Shared/n" + std::to_string(i);
        // /Users/Shared is 01777, so kGuest may make the folder. round is raised only after the
        // folder exists, so the watcher always polls inside a real folder.
        ASSERT_EQ(disk().MakeFolder(base, 0777, kGuest, 0), 0);
        round = i;
        // Mode 01777 under umask 0 keeps the sticky bit on the file, which is what the watcher
        // demands.
        auto [error, file] = disk().Open(base + "/f", O_WRONLY | O_CREAT, 01777, kGuest, 0);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(disk().MakeLink("/nowhere", base + "/l", kGuest), 0);
        ASSERT_EQ(disk().MakeFolder(base + "/d", 01777, kGuest, 0), 0);
    }
    watcher.join();
    // Every node the watcher saw had its final owner and mode.
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(SimMacDisk, OpeningChecksAccessLinksAndLocks) {
    // WriteFile's third argument gives mode, uid and gid, and a fourth field sets the lock.
    disk().WriteFile("/Users/tester/private.txt", "x", {0600, 501, 20});
    disk().WriteFile("/Users/tester/locked.txt", "x", {0644, 501, 20, true});
    disk().CreateLink("/Users/tester/link", "/Users/tester/private.txt");
    disk().CreateLink("/Users/tester/dangling", "/Users/tester/target.txt");
    // In these cases the mode bits decide ordinary access. Root passes the mode bits but not a
    // lock. O_NOFOLLOW on a link gives ELOOP, and O_EXCL finding the existing link gives EEXIST.
    // Writing to a folder gives EISDIR, and creating under /System, which is writable by root
    // only, gives EACCES.
    struct Case {
        const char* path;
        int flags;
        sim::MacCredentials who;
        int error;
    } cases[] = {
        {"/Users/tester/private.txt", O_RDONLY, kTester, 0},
        {"/Users/tester/private.txt", O_RDONLY, kGuest, EACCES},
        {"/Users/tester/private.txt", O_RDWR, kRoot, 0},
        {"/Users/tester/locked.txt", O_RDONLY, kTester, 0},
        {"/Users/tester/locked.txt", O_WRONLY, kTester, EPERM},
        {"/Users/tester/locked.txt", O_WRONLY, kRoot, EPERM},  // the lock binds root too
        {"/Users/tester/link", O_RDONLY, kTester, 0},
        {"/Users/tester/link", O_RDONLY | O_NOFOLLOW, kTester, ELOOP},
        {"/Users/tester/link", O_WRONLY | O_CREAT | O_EXCL, kTester, EEXIST},
        {"/Users/tester", O_WRONLY, kTester, EISDIR},
        {"/Users/tester/missing", O_RDONLY, kTester, ENOENT},
        {"/System/new", O_WRONLY | O_CREAT, kTester, EACCES},
        {"/dev/null", O_RDWR, kGuest, 0},
    };
    for (const Case& c : cases) {
        auto [error, file] = disk().Open(c.path, c.flags, 0644, c.who, 022);
        EXPECT_EQ(error, c.error) << c.path << " flags " << c.flags;
        // A file object comes back exactly when the error is 0.
        EXPECT_EQ(file != nullptr, c.error == 0) << c.path;
    }
    auto [error, file] = disk().Open("/Users/tester/dangling", O_WRONLY | O_CREAT, 0644, kTester, 022);
    EXPECT_EQ(error, 0) << "creating through a dangling link makes its target";
    EXPECT_TRUE(disk().Node("/Users/tester/target.txt"));
}

TEST_F(SimMacDisk, RemovingAndRenamingFollowTheFolderRules) {
    disk().WriteFile("/private/tmp/mine", "", {0644, 502, 20});
    disk().WriteFile("/private/tmp/theirs", "", {0644, 501, 20});
    // /tmp leads to /private/tmp, which is sticky. A user who owns neither the file nor the folder
    // may not unlink or rename it there, but the file's owner and root may.
    EXPECT_EQ(disk().Unlink("/tmp/theirs", kGuest), EPERM) << "the sticky /tmp protects other users' files";
    EXPECT_EQ(disk().Rename("/tmp/theirs", "/tmp/stolen", kGuest), EPERM);
    EXPECT_EQ(disk().Unlink("/tmp/mine", kGuest), 0);
    EXPECT_EQ(disk().Unlink("/tmp/theirs", kRoot), 0);

    disk().WriteFile("/Users/tester/a.txt", "a", {0644, 501, 20});
    disk().WriteFile("/Users/tester/b.txt", "b", {0644, 501, 20});
    disk().CreateFolder("/Users/tester/full/sub");
    disk().CreateFolder("/Users/tester/empty");
    EXPECT_EQ(disk().Unlink("/Users/tester/full", kTester), EPERM) << "unlink refuses folders";
    EXPECT_EQ(disk().RemoveFolder("/Users/tester/full", kTester), ENOTEMPTY);
    // Removing the root folder is refused with EBUSY.
    EXPECT_EQ(disk().RemoveFolder("/", kRoot), EBUSY);
    // Rename checks the kinds at both ends. A file onto a folder gives EISDIR, a folder onto a
    // file ENOTDIR, a folder onto a non-empty folder ENOTEMPTY, and a folder into its own subtree
    // EINVAL.
    EXPECT_EQ(disk().Rename("/Users/tester/a.txt", "/Users/tester/full", kTester), EISDIR);
    EXPECT_EQ(disk().Rename("/Users/tester/full", "/Users/tester/a.txt", kTester), ENOTDIR);
    EXPECT_EQ(disk().Rename("/Users/tester/empty", "/Users/tester/full", kTester), ENOTEMPTY);
    EXPECT_EQ(disk().Rename("/Users/tester/full", "/Users/tester/full/sub/inner", kTester), EINVAL);
    EXPECT_EQ(disk().Rename("/Users/tester/a.txt", "/Users/tester/b.txt", kTester), 0) << "a file replaces a file";
    EXPECT_EQ(disk().ReadFile("/Users/tester/b.txt"), "a");
    // Names match without regard to case, so both names are one node; this rename only changes its
    // stored spelling.
    EXPECT_EQ(disk().Rename("/Users/tester/b.txt", "/Users/tester/B.TXT", kTester), 0);
    EXPECT_EQ(Resolve("/Users/tester/b.txt").path, "/Users/tester/B.TXT") << "a change of case renames";
    // Only the fourth field, the lock, is given here. The locked file then refuses unlink even for
    // its owner.
    disk().SetNode("/Users/tester/B.TXT", {{}, {}, {}, true});
    EXPECT_EQ(disk().Unlink("/Users/tester/B.TXT", kTester), EPERM) << "locked";
    // RemoveTree takes the folder together with everything inside it.
    EXPECT_EQ(disk().RemoveTree("/Users/tester/full", kTester), 0);
    EXPECT_FALSE(disk().Node("/Users/tester/full"));
}

// The File Manager's references find nodes by identity through the paths the disk remembers; a
// program that writes and removes a file at every start must not leave one behind each time.
TEST_F(SimMacDisk, ARemovedNodeIsNoLongerRemembered) {
    // For the last case, the file left for the rename to move onto the remembered name.
    disk().WriteFile("/Users/tester/replacement", "r");
    struct Case {
        const char* path;
        bool folder;
        std::function<int()> remove;
    } cases[] = {
        {"/Users/tester/file", false, [&] { return disk().Unlink("/Users/tester/file", kRoot); }},
        {"/Users/tester/folder", true, [&] { return disk().RemoveFolder("/Users/tester/folder", kRoot); }},
        {"/Users/tester/tree", true, [&] { return disk().RemoveTree("/Users/tester/tree", kRoot); }},
        {"/Users/tester/replaced", false,
         [&] { return disk().Rename("/Users/tester/replacement", "/Users/tester/replaced", kRoot); }},
    };
    for (const Case& c : cases) {
        // Each case first makes its node, a folder or a file.
        if (c.folder)
            disk().CreateFolder(c.path);
        else
            disk().WriteFile(c.path, "x");
        const sim::MacPath node = Resolve(c.path);
        // Remember stores the node's path under its device and inode, and PathOfNode looks that
        // path up again.
        disk().Remember(node);
        ASSERT_EQ(disk().PathOfNode(node.node.device, node.node.ino), c.path);
        ASSERT_EQ(c.remove(), 0) << c.path;
        // Whichever way the node went, by unlink, removing a folder or tree, or being replaced by
        // a rename, the path lookup for its identity finds nothing.
        EXPECT_FALSE(disk().PathOfNode(node.node.device, node.node.ino)) << c.path;
    }
}

TEST_F(SimMacDisk, VolumesAppearUnderVolumes) {
    // Mount takes the volume name, a host folder under the machine root and a BSD name. This first
    // mount gets refNum -101.
    sim::MacVolume stick = disk().Mount("Stick", "stick", "disk2s1");
    EXPECT_EQ(stick.host, machine->root() / "stick");
    EXPECT_EQ(stick.refNum, -101);
    // Names under /Volumes match without regard to case, and the write lands in the volume's host
    // folder.
    disk().WriteFile("/Volumes/STICK/file.txt", "on the stick");
    EXPECT_TRUE(fs::exists(machine->root() / "stick/file.txt"));
    sim::MacPath onStick = Resolve("/Volumes/stick/file.txt");
    EXPECT_EQ(onStick.path, "/Volumes/Stick/file.txt");
    // A resolved path reports its volume's refNum and the volume's own device, which differs from
    // the start-up volume's device.
    EXPECT_EQ(onStick.volume, -101);
    EXPECT_EQ(onStick.node.device, stick.device);
    EXPECT_NE(stick.device, disk().Startup().device);
    EXPECT_EQ(disk().Node("/Volumes/Stick")->uid, 501u) << "a mounted volume belongs to the console user";
    // The two paths are on different devices, so the rename gives EXDEV.
    EXPECT_EQ(disk().Rename("/Volumes/Stick/file.txt", "/Users/tester/file.txt", kRoot), EXDEV);
    EXPECT_TRUE(disk().Unmount("stick"));
    // After Unmount the same path no longer resolves to a file that exists.
    EXPECT_FALSE(Resolve("/Volumes/Stick/file.txt").exists);
}

TEST_F(SimMacDisk, AccessFollowsOwnerGroupAndOthers) {
    sim::MacNode node;
    // 0640: the owner may read and write, group 80 may read, and others get nothing.
    node.mode = S_IFREG | 0640;
    node.uid = 501;
    node.gid = 80;
    EXPECT_TRUE(sim::MacDisk::Allowed(node, kTester, sim::kMacRead | sim::kMacWrite));
    EXPECT_FALSE(sim::MacDisk::Allowed(node, kTester, sim::kMacExecute));
    // uid 503 does not own the node, but group 80 is in its list, so the group bits apply.
    EXPECT_TRUE(sim::MacDisk::Allowed(node, sim::MacCredentials{503, 20, {20, 80}}, sim::kMacRead)) << "by group";
    // kGuest is neither the owner nor in group 80, and the bits for others are 0.
    EXPECT_FALSE(sim::MacDisk::Allowed(node, kGuest, sim::kMacRead));
    EXPECT_TRUE(sim::MacDisk::Allowed(node, kRoot, sim::kMacRead | sim::kMacWrite));
    EXPECT_FALSE(sim::MacDisk::Allowed(node, kRoot, sim::kMacExecute)) << "root runs only what has an execute bit";
    // With only the execute bit for others set, root may execute.
    node.mode = S_IFREG | 0001;
    EXPECT_TRUE(sim::MacDisk::Allowed(node, kRoot, sim::kMacExecute));
}

}  // namespace
