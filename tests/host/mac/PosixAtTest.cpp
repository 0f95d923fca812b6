// Calls relative to an open folder and owners of open files on the simulated Mac: what a root
// program relies on to walk a path without following a link planted on the way.
#include "host/mac/posix_at.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "host/mac/posix_io.h"
#include "host/mac/posix_paths.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Gives the mode, owning uid and owning gid for a node the test disk creates; the trailing flag is
// passed as false in every use here.
sim::MacNodeOptions Owned(uint32_t mode, uint32_t uid, uint32_t gid) { return sim::MacNodeOptions{mode, uid, gid, false}; }

class MacPosixAt : public mactest::MacTest {
protected:
    // O_DIRECTORY makes the open fail on anything but a folder, and O_NOFOLLOW refuses a link as
    // the last name, so a descriptor returned here names the folder node itself and later calls
    // resolve names against it.
    int OpenFolder(const char* path) { return posix::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW); }
};

TEST_F(MacPosixAt, NamesAreTakenRelativeToTheOpenFolderWhereverItMoved) {
    disk().CreateFolder("/Users/tester/Work", Owned(0755, 501, 20));
    // The descriptor, not the path, anchors each later call, which is why renaming the folder on
    // the next step does not redirect them.
    const int folder = OpenFolder("/Users/tester/Work");
    ASSERT_GE(folder, 0);
    // The folder moves after it was opened: the names still land in it.
    ASSERT_EQ(posix::rename("/Users/tester/Work", "/Users/tester/Moved"), 0);
    ASSERT_EQ(posix::mkdirat(folder, "sub", 0755), 0);
    // A relative name of several parts is walked from the folder's node; O_EXCL with O_CREAT needs
    // the file to be new, and 0600 survives the default umask 022 unchanged, as the fstatat below
    // shows.
    const int file = posix::openat(folder, "sub/new.txt", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(file, 0);
    EXPECT_EQ(posix::write(file, "x", 1), 1);
    posix::close(file);
    EXPECT_EQ(disk().ReadFile("/Users/tester/Moved/sub/new.txt"), "x");
    struct stat info;
    ASSERT_EQ(posix::fstatat(folder, "sub/new.txt", &info, 0), 0);
    EXPECT_EQ(info.st_mode, static_cast<mode_t>(S_IFREG | 0600));
    // Both names resolve against the same folder, so the file moves up from sub, which leaves sub
    // empty for the AT_REMOVEDIR call.
    ASSERT_EQ(posix::renameat(folder, "sub/new.txt", folder, "renamed.txt"), 0);
    EXPECT_EQ(disk().ReadFile("/Users/tester/Moved/renamed.txt"), "x");
    EXPECT_EQ(posix::unlinkat(folder, "renamed.txt", 0), 0);
    EXPECT_EQ(posix::unlinkat(folder, "sub", 0), -1);
    EXPECT_EQ(errno, EPERM) << "a folder needs AT_REMOVEDIR";
    EXPECT_EQ(posix::unlinkat(folder, "sub", AT_REMOVEDIR), 0);
    EXPECT_FALSE(disk().Node("/Users/tester/Moved/sub"));
    EXPECT_EQ(posix::fsync(folder), 0) << "a folder's entries are made durable";
    // An absolute name, and AT_FDCWD, are the plain calls.
    EXPECT_EQ(posix::fstatat(folder, "/Users/tester", &info, 0), 0);
    // AT_FDCWD resolves the name against the process's current folder, as stat would.
    EXPECT_EQ(posix::fstatat(AT_FDCWD, "/Users/tester/Moved", &info, 0), 0);
    posix::close(folder);
}

TEST_F(MacPosixAt, LinksAreSeenAndNotFollowedWhenAsked) {
    disk().CreateFolder("/Users/tester/Work", Owned(0755, 501, 20));
    disk().WriteFile("/Users/tester/Work/file.txt", "f");
    disk().CreateLink("/Users/tester/Work/etc", "/etc", Owned(0755, 501, 20));
    const int folder = OpenFolder("/Users/tester/Work");
    ASSERT_GE(folder, 0);
    struct stat info;
    // AT_SYMLINK_NOFOLLOW reports the link node itself, with the owner 501 given to it by Owned,
    // while the call without the flag below reports its target /etc, a folder owned by uid 0.
    ASSERT_EQ(posix::fstatat(folder, "etc", &info, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(info.st_uid, 501u) << "the link's own owner";
    ASSERT_EQ(posix::fstatat(folder, "etc", &info, 0), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << "followed without the flag";
    EXPECT_EQ(info.st_uid, 0u);

    // Each case names an entry of the folder, the open flags and the errno expected: a link under
    // O_NOFOLLOW, a plain file opened as a folder, and a name that does not exist.
    struct Case {
        const char* name;
        int flags;
        int error;
    } refused[] = {
        {"etc", O_RDONLY | O_DIRECTORY | O_NOFOLLOW, ELOOP},
        {"file.txt", O_RDONLY | O_DIRECTORY, ENOTDIR},
        {"missing", O_RDONLY | O_DIRECTORY, ENOENT},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(posix::openat(folder, c.name, c.flags), -1) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    const int through = posix::openat(folder, "etc", O_RDONLY | O_DIRECTORY);
    EXPECT_GE(through, 0) << "a link is followed without O_NOFOLLOW";
    posix::close(through);

    // An anchor that is an open file, not a folder, gives ENOTDIR, while 77 is no open descriptor
    // in this test and gives EBADF.
    const int file = posix::open("/Users/tester/Work/file.txt", O_RDONLY);
    EXPECT_EQ(posix::openat(file, "x", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOTDIR) << "relative to a file";
    EXPECT_EQ(posix::mkdirat(77, "x", 0755), -1);
    EXPECT_EQ(errno, EBADF);
    posix::close(file);
    posix::close(folder);
}

TEST_F(MacPosixAt, OwnersOfOpenFiles) {
    disk().CreateFolder("/Users/tester/Work", Owned(0755, 501, 20));
    const int mine = posix::open("/Users/tester/Work/mine.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(mine, 0);
    struct stat info;
    // An id of -1 leaves that part of the ownership unchanged, so this asks only to give the file
    // to uid 0, which a non-root owner may not do.
    EXPECT_EQ(posix::fchown(mine, 0, static_cast<gid_t>(-1)), -1);
    EXPECT_EQ(errno, EPERM) << "a user gives nothing away";
    // A non-root owner may move the file only to a group it belongs to: 80 passes and 0 is
    // refused, so the fstat sees uid 501 and gid 80.
    EXPECT_EQ(posix::fchown(mine, static_cast<uid_t>(-1), 80), 0) << "to a group of the user's own (admin)";
    EXPECT_EQ(posix::fchown(mine, static_cast<uid_t>(-1), 0), -1) << "wheel is not the user's";
    ASSERT_EQ(posix::fstat(mine, &info), 0);
    EXPECT_EQ(info.st_uid, 501u);
    EXPECT_EQ(info.st_gid, 80u);

    // Switches the effective user to uid 0, gid 0 and groups {0}, under which any owner and group
    // are allowed.
    BecomeUser(0, 0, {0});
    EXPECT_EQ(posix::fchown(mine, 0, 0), 0) << "root gives it to anyone";
    ASSERT_EQ(posix::fstat(mine, &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 0u);
    // The new owner is on the disk node, not only in what the descriptor reports.
    EXPECT_EQ(disk().Node("/Users/tester/Work/mine.txt")->uid, 0u);
    // Arms the fchown switch with EIO, so the next call fails even for root.
    machine->failures().Fail("fchown", EIO, 1);
    EXPECT_EQ(posix::fchown(mine, 501, 20), -1);
    EXPECT_EQ(errno, EIO);
    posix::close(mine);
    // After close the number is stale, so the call fails with EBADF before any ownership check.
    EXPECT_EQ(posix::fchown(mine, 0, 0), -1);
    EXPECT_EQ(errno, EBADF);
}

// Arms each at-call's own named switch in turn; an armed call returns -1 with the armed errno and
// leaves the disk as it was, as the read of a.txt after the loop shows.
TEST_F(MacPosixAt, EachCallHasItsFailureSwitch) {
    disk().CreateFolder("/Users/tester/Work", Owned(0755, 501, 20));
    disk().WriteFile("/Users/tester/Work/a.txt", "a");
    const int folder = OpenFolder("/Users/tester/Work");
    ASSERT_GE(folder, 0);
    struct stat info;
    const std::pair<const char*, std::function<int()>> calls[] = {
        {"openat", [&] { return posix::openat(folder, "a.txt", O_RDONLY); }},
        {"mkdirat", [&] { return posix::mkdirat(folder, "b", 0755); }},
        {"fstatat", [&] { return posix::fstatat(folder, "a.txt", &info, 0); }},
        {"renameat", [&] { return posix::renameat(folder, "a.txt", folder, "c.txt"); }},
        {"unlinkat", [&] { return posix::unlinkat(folder, "a.txt", 0); }},
    };
    for (const auto& [point, call] : calls) {
        machine->failures().Fail(point, EIO, 1);
        EXPECT_EQ(call(), -1) << point;
        EXPECT_EQ(errno, EIO) << point;
    }
    EXPECT_EQ(disk().ReadFile("/Users/tester/Work/a.txt"), "a") << "nothing happened";
    posix::close(folder);
}

}  // namespace
