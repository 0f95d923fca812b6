/*
 * Tests the simulated POSIX layer: descriptors and their flags, calls by path, permission checks
 * by the effective user, and the named failure switches. Each test drives posix:: calls on the
 * MacTest machine, whose user is uid 501 with home /Users/tester, and then checks the result both
 * through further calls and straight on the simulated disk through disk(), so the two views must
 * agree. machine->failures() arms a named call to fail with a given errno and counts how often
 * each call was reached.
 */
#include "host/mac/posix_io.h"
#include "host/mac/posix_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/host/mac/MacTest.h"

namespace {

// Adds nothing to MacTest; the machine, disk(), processes() and BecomeUser come from it.
class MacPosixFiles : public mactest::MacTest {};

TEST_F(MacPosixFiles, DescriptorsReadWriteAndSeek) {
    int fd = posix::open("/Users/tester/notes.txt", O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_EQ(fd, 3) << "the lowest free number after the standard three";
    EXPECT_EQ(posix::write(fd, "hello, world", 12), 12);
    // After seeking to 7, a read of up to 16 bytes finds only 12 - 7 = 5 left, so it returns 5,
    // and the zeroed buffer leaves "world" terminated.
    EXPECT_EQ(posix::lseek(fd, 7, SEEK_SET), 7);
    char buffer[16] = {};
    EXPECT_EQ(posix::read(fd, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "world");
    struct stat info;
    ASSERT_EQ(posix::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, 12);
    EXPECT_EQ(info.st_mode, static_cast<mode_t>(S_IFREG | 0644)) << "0666 under the umask 022";
    EXPECT_EQ(info.st_uid, 501u);
    EXPECT_EQ(info.st_gid, 20u) << "the group of the folder";
    EXPECT_EQ(info.st_mtim.tv_sec, 1335868200) << "written at the machine's time";
    // Close-on-exec starts clear, F_SETFD sets it and F_GETFD reads it back; F_GETFL returns only
    // the access mode, without O_CREAT or O_EXCL.
    EXPECT_EQ(posix::fcntl(fd, F_GETFD), 0);
    EXPECT_EQ(posix::fcntl(fd, F_SETFD, FD_CLOEXEC), 0);
    EXPECT_EQ(posix::fcntl(fd, F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(posix::fcntl(fd, F_GETFL), O_RDWR);
    EXPECT_EQ(posix::fsync(fd), 0);
    // A mode set through the descriptor is seen later by stat on the path, masked to 0600.
    EXPECT_EQ(posix::fchmod(fd, 0600), 0);
    EXPECT_EQ(posix::close(fd), 0);
    // The first close freed the number, so a second close finds nothing and gives EBADF.
    EXPECT_EQ(posix::close(fd), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(posix::open("/Users/tester/notes.txt", O_RDWR | O_CREAT | O_EXCL, 0666), -1);
    EXPECT_EQ(errno, EEXIST);
    ASSERT_EQ(posix::stat("/Users/tester/notes.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(disk().ReadFile("/Users/tester/notes.txt"), "hello, world");
    EXPECT_EQ(posix::read(42, buffer, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(MacPosixFiles, PathCallsActOnTheMachine) {
    // umask returns the mask it replaces; under 077, mkdir with 0777 yields 0777 & ~077 = 0700.
    mode_t previous = posix::umask(077);
    EXPECT_EQ(previous, 022u);
    ASSERT_EQ(posix::mkdir("/Users/tester/Made", 0777), 0);
    struct stat info;
    ASSERT_EQ(posix::stat("/Users/tester/made", &info), 0) << "names without regard to case";
    EXPECT_EQ(info.st_mode, static_cast<mode_t>(S_IFDIR | 0700));
    EXPECT_EQ(posix::mkdir("/Users/tester/Made", 0777), -1);
    EXPECT_EQ(errno, EEXIST);
    posix::umask(previous);

    // The target "Made" is relative and is resolved from the link's own folder, so stat reaches
    // the folder while lstat sees the link.
    ASSERT_EQ(posix::symlink("Made", "/Users/tester/link"), 0);
    ASSERT_EQ(posix::lstat("/Users/tester/link", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(posix::stat("/Users/tester/link", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    char target[64] = {};
    // readlink returns the length, 4, and writes no terminator of its own; target was zeroed, so
    // the string check holds.
    EXPECT_EQ(posix::readlink("/Users/tester/link", target, sizeof target), 4);
    EXPECT_STREQ(target, "Made");
    // With a null buffer realpath allocates the result, which the caller frees with std::free; "."
    // and ".." are dropped and the link is replaced by its target.
    char* resolved = posix::realpath("/Users/./tester/../tester/link", nullptr);
    ASSERT_NE(resolved, nullptr);
    EXPECT_STREQ(resolved, "/Users/tester/Made") << "every link resolved";
    std::free(resolved);
    char mine[1024];
    // Into the caller's buffer, the /var link resolves to its target under /private.
    ASSERT_NE(posix::realpath("/var/log", mine), nullptr);
    EXPECT_STREQ(mine, "/private/var/log");
    EXPECT_EQ(posix::realpath("/Users/tester/missing", mine), nullptr);
    EXPECT_EQ(errno, ENOENT);

    ASSERT_EQ(posix::rename("/Users/tester/Made", "/Users/tester/Renamed"), 0);
    // The link still names "Made", which no longer exists, yet unlink on the next line removes the
    // link itself.
    EXPECT_EQ(posix::stat("/Users/tester/link", &info), -1) << "the link now dangles";
    EXPECT_EQ(posix::unlink("/Users/tester/link"), 0);
    EXPECT_EQ(posix::unlink("/Users/tester/Renamed"), -1);
    EXPECT_EQ(errno, EPERM) << "unlink refuses folders";
    EXPECT_EQ(posix::rmdir("/Users/tester/Renamed"), 0);
    EXPECT_EQ(posix::chmod("/System", 0777), -1);
    EXPECT_EQ(errno, EPERM) << "only the owner changes the mode";

    // A buffer of 4 holds "/" and its terminator; a size of 1 cannot hold both, which gives
    // ERANGE.
    char cwd[4];
    EXPECT_EQ(posix::getcwd(cwd, sizeof cwd), cwd);
    EXPECT_STREQ(cwd, "/");
    EXPECT_EQ(posix::getcwd(cwd, 1), nullptr);
    EXPECT_EQ(errno, ERANGE);
    // The current folder is changed in the process table (read the facts, edit, write back) rather
    // than by a call of the program.
    sim::MacProcessFacts facts = processes().Facts(own());
    facts.cwd = "/Users/tester";
    processes().SetFacts(own(), facts);
    // A null buffer with size 0 makes getcwd allocate one of the needed length, freed by the
    // caller.
    char* allocated = posix::getcwd(nullptr, 0);
    EXPECT_STREQ(allocated, "/Users/tester");
    std::free(allocated);
    int fd = posix::open("Desktop/relative.txt", O_WRONLY | O_CREAT, 0644);
    EXPECT_GE(fd, 0) << "relative paths start at the current folder";
    posix::close(fd);
    EXPECT_TRUE(disk().Node("/Users/tester/Desktop/relative.txt"));
}

TEST_F(MacPosixFiles, AccessFollowsTheEffectiveUser) {
    // The file is owned by root and group 80 with mode 0644, so anyone outside both may read but
    // not write it.
    disk().WriteFile("/Library/Preferences/system.plist", "x", {0644, 0, 80});
    // Uid 502 is neither owner nor in group 80, so the "other" bits decide: reading passes and
    // writing fails.
    BecomeUser(502, 20, {20});  // a user who is no administrator
    EXPECT_EQ(posix::open("/Library/Preferences/system.plist", O_WRONLY), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_GE(posix::open("/Library/Preferences/system.plist", O_RDONLY), 0);
    EXPECT_EQ(posix::mkdir("/Users/tester/Desktop/x", 0755), -1);
    EXPECT_EQ(errno, EACCES) << "another user's private folder";
    // As root, the write check passes even though mode 0644 grants no write to others.
    BecomeUser(0, 0, {0});
    EXPECT_GE(posix::open("/Library/Preferences/system.plist", O_WRONLY), 0) << "root";
}

// Every call fails with the errno armed for it, and does nothing.
TEST_F(MacPosixFiles, FailureSwitchesFailEachCall) {
    // One file and one descriptor serve every case below, so no case may remove or close them
    // before the loop ends.
    disk().WriteFile("/Users/tester/file", "x");
    int fd = posix::open("/Users/tester/file", O_RDWR);
    ASSERT_GE(fd, 0);
    char buffer[8];
    struct stat info;
    // Watches the shared descriptor for input, for the poll case.
    struct pollfd poller{fd, POLLIN, 0};
    int fds[2];
    struct Case {
        const char* point;
        int error;
        std::function<bool()> call;  // true when the call failed
    } cases[] = {
        {"open", EMFILE, [] { return posix::open("/Users/tester/file", O_RDONLY) == -1; }},
        {"read", EIO, [&] { return posix::read(fd, buffer, 1) == -1; }},
        {"write", ENOSPC, [&] { return posix::write(fd, "y", 1) == -1; }},
        {"lseek", EIO, [&] { return posix::lseek(fd, 0, SEEK_SET) == -1; }},
        {"fsync", EIO, [&] { return posix::fsync(fd) == -1; }},
        {"fstat", EIO, [&] { return posix::fstat(fd, &info) == -1; }},
        {"fchmod", EPERM, [&] { return posix::fchmod(fd, 0600) == -1; }},
        {"fcntl", EINVAL, [&] { return posix::fcntl(fd, F_GETFD) == -1; }},
        {"pipe", EMFILE, [&] { return posix::pipe(fds) == -1; }},
        {"poll", EINTR, [&] { return posix::poll(&poller, 1, 0) == -1; }},
        {"stat", EIO, [&] { return posix::stat("/Users", &info) == -1; }},
        {"lstat", EIO, [&] { return posix::lstat("/Users", &info) == -1; }},
        {"mkdir", ENOSPC, [] { return posix::mkdir("/Users/tester/new", 0755) == -1; }},
        {"mkfifo", ENOSPC, [] { return posix::mkfifo("/Users/tester/fifo", 0644) == -1; }},
        {"rmdir", EBUSY, [] { return posix::rmdir("/Users/tester/Public") == -1; }},
        {"chmod", EPERM, [] { return posix::chmod("/Users/tester/file", 0600) == -1; }},
        {"unlink", EBUSY, [] { return posix::unlink("/Users/tester/file") == -1; }},
        {"rename", EXDEV, [] { return posix::rename("/Users/tester/file", "/Users/tester/other") == -1; }},
        {"symlink", ENOSPC, [] { return posix::symlink("file", "/Users/tester/l") == -1; }},
        {"readlink", EIO, [&] { return posix::readlink("/tmp", buffer, sizeof buffer) == -1; }},
        {"realpath", EIO, [] { return posix::realpath("/tmp", nullptr) == nullptr; }},
        {"getcwd", EACCES, [&] { return posix::getcwd(buffer, sizeof buffer) == nullptr; }},
    };
    // Calls(point) counts how often a call was reached; comparing it before and after proves the
    // armed call was actually entered exactly once.
    for (const Case& c : cases) {
        int before = machine->failures().Calls(c.point);
        machine->failures().Fail(c.point, static_cast<uint32_t>(c.error), 1);
        // Cleared so that an errno left over from an earlier case cannot satisfy the check.
        errno = 0;
        EXPECT_TRUE(c.call()) << c.point;
        EXPECT_EQ(errno, c.error) << c.point;
        EXPECT_EQ(machine->failures().Calls(c.point), before + 1) << c.point;
    }
    EXPECT_TRUE(disk().Node("/Users/tester/file")) << "nothing was removed or renamed";
    EXPECT_TRUE(disk().Node("/Users/tester/Public"));
    // The armed mkdir and mkfifo created nothing.
    EXPECT_FALSE(disk().Node("/Users/tester/new"));
    EXPECT_FALSE(disk().Node("/Users/tester/fifo"));
    EXPECT_EQ(disk().ReadFile("/Users/tester/file"), "x");
    // close is armed last because it ends fd, which every case above still needed.
    machine->failures().Fail("close", EIO, 1);
    EXPECT_EQ(posix::close(fd), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(posix::close(fd), -1) << "the descriptor is closed all the same";
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
