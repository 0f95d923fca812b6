// Named pipes and non-blocking descriptors of the Mac stand-in: an open of a named pipe waits for
// the other end unless O_NONBLOCK says not to, and fcntl reads and changes that flag.
#include "host/mac/posix_io.h"
#include "host/mac/posix_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/host/mac/MacTest.h"

namespace {

class MacNamedPipes : public mactest::MacTest {
protected:
    // In the console user's home folder, where that user may create nodes.
    static constexpr const char* kPipe = "/Users/tester/pipe";
};

TEST_F(MacNamedPipes, AreMadeLikeOtherNodes) {
    ASSERT_EQ(posix::mkfifo(kPipe, 0666), 0);
    struct stat info{};
    ASSERT_EQ(posix::lstat(kPipe, &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0644u) << "under the umask 022";
    // 501 is the console user, who created the node.
    EXPECT_EQ(info.st_uid, 501u);
    // A second mkfifo at a taken path fails with EEXIST, whatever the mode.
    EXPECT_EQ(posix::mkfifo(kPipe, 0644), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(posix::mkfifo("/private/etc/pipe", 0644), -1);
    EXPECT_EQ(errno, EACCES) << "in a folder the user may not write";
    EXPECT_EQ(posix::open(kPipe, O_RDWR), -1) << "reading and writing at once is not kept";
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(posix::unlink(kPipe), 0);
}

TEST_F(MacNamedPipes, ANonBlockingOpenDoesNotWaitForTheOtherEnd) {
    ASSERT_EQ(posix::mkfifo(kPipe, 0644), 0);
    // A non-blocking write-only open fails at once with ENXIO while no reader has the pipe open.
    EXPECT_EQ(posix::open(kPipe, O_WRONLY | O_NONBLOCK), -1) << "no reader yet";
    EXPECT_EQ(errno, ENXIO);

    // A non-blocking read-only open succeeds at once even with no writer.
    const int reader = posix::open(kPipe, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << "no writer, and no wait";
    struct stat info{};
    ASSERT_EQ(posix::fstat(reader, &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "what was opened is there to check before reading";
    EXPECT_EQ(info.st_uid, 501u);
    // The open's O_NONBLOCK is kept as a status flag next to the access mode.
    EXPECT_EQ(posix::fcntl(reader, F_GETFL), O_RDONLY | O_NONBLOCK);
    char buffer[8] = {};
    EXPECT_EQ(posix::read(reader, buffer, sizeof buffer), 0) << "no writer: the end";

    const int writer = posix::open(kPipe, O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "a reader is there";
    // EAGAIN tells a live but empty pipe apart from one with no writer, which reads 0.
    EXPECT_EQ(posix::read(reader, buffer, sizeof buffer), -1) << "a writer, but nothing written yet";
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(posix::write(writer, "hi", 2), 2);
    EXPECT_EQ(posix::read(reader, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "hi");

    // Cleared, the reader waits again: the writer's close ends that wait.
    ASSERT_EQ(posix::fcntl(reader, F_SETFL, posix::fcntl(reader, F_GETFL) & ~O_NONBLOCK), 0);
    // Only O_NONBLOCK was cleared; the access mode stays.
    EXPECT_EQ(posix::fcntl(reader, F_GETFL), O_RDONLY);
    std::atomic<ssize_t> got{-2};
    // got stays -2 until the read returns, so -2 after Asleep shows the read is still waiting.
    std::thread waiting([&] { got = posix::read(reader, buffer, sizeof buffer); });
    ASSERT_TRUE(mactest::Asleep(processes()));
    EXPECT_EQ(got, -2);
    // Closing the only writer ends the wait with 0, end of file.
    posix::close(writer);
    waiting.join();
    EXPECT_EQ(got, 0);
    posix::close(reader);
}

TEST_F(MacNamedPipes, ABlockingOpenWaitsUntilTheOtherEndIsOpened) {
    ASSERT_EQ(posix::mkfifo(kPipe, 0644), 0);
    std::atomic<int> reader{-2};
    // The open runs on its own thread because it blocks until a writer opens.
    std::thread opening([&] { reader = posix::open(kPipe, O_RDONLY); });
    ASSERT_TRUE(mactest::Asleep(processes())) << "the reader's open waits for a writer";
    EXPECT_EQ(reader, -2);
    // This open finds the waiting reader, so it returns at once and also releases the reader's
    // open.
    const int writer = posix::open(kPipe, O_WRONLY);
    ASSERT_GE(writer, 0) << "a reader is there: no wait";
    opening.join();
    ASSERT_GE(reader, 0);
    EXPECT_EQ(posix::write(writer, "x", 1), 1);
    char byte = 0;
    EXPECT_EQ(posix::read(reader, &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    posix::close(writer);
    posix::close(reader);
}

TEST_F(MacNamedPipes, StatusFlagsOfOtherDescriptors) {
    const int file = posix::open("/Users/tester/log.txt", O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK, 0644);
    ASSERT_GE(file, 0);
    EXPECT_EQ(posix::fcntl(file, F_GETFL), O_WRONLY | O_APPEND | O_NONBLOCK);
    EXPECT_EQ(posix::write(file, "line", 4), 4) << "a file is written as ever";
    // Setting O_APPEND alone clears O_NONBLOCK and keeps the access mode.
    EXPECT_EQ(posix::fcntl(file, F_SETFL, O_APPEND), 0);
    EXPECT_EQ(posix::fcntl(file, F_GETFL), O_WRONLY | O_APPEND);
    EXPECT_EQ(posix::fcntl(file, F_SETFL, 0), -1) << "O_APPEND does not change";
    EXPECT_EQ(errno, EINVAL);
    posix::close(file);

    int fds[2];
    ASSERT_EQ(posix::pipe(fds), 0);
    // An anonymous pipe's read end, once non-blocking, answers EAGAIN while empty.
    ASSERT_EQ(posix::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    char byte = 0;
    EXPECT_EQ(posix::read(fds[0], &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(posix::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    // Exactly kPipeCapacity bytes fill the pipe in one write, and a byte more finds no room.
    const std::string full(sim::MacProcesses::kPipeCapacity, 'x');
    EXPECT_EQ(posix::write(fds[1], full.data(), full.size()), static_cast<ssize_t>(full.size()));
    EXPECT_EQ(posix::write(fds[1], "y", 1), -1) << "no room";
    EXPECT_EQ(errno, EAGAIN);
    posix::close(fds[0]);
    posix::close(fds[1]);
}

}  // namespace
