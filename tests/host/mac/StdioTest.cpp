/*
 * Tests the posix stdio wrappers. FILE streams opened by path or over a descriptor read and write
 * the machine's disk through its descriptors. Writes stay buffered until flush or close, and
 * failure switches show up through ferror, EOF returns and errno. Each test checks the disk or the
 * descriptor table after the stream calls, and the last test runs outside the fixture so a stream
 * can outlive its machine.
 */
#include "host/mac/posix_stdio.h"

#include <gtest/gtest.h>

#include "host/mac/posix_io.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacStdio : public mactest::MacTest {};

TEST_F(MacStdio, StreamsReadAndWriteThroughTheMachine) {
    FILE* out = posix::fopen("/Users/tester/log.txt", "wb");
    ASSERT_NE(out, nullptr);
    int fd = posix::fileno(out);
    // Descriptors 0, 1 and 2 are already open, so the first new descriptor is 3.
    EXPECT_EQ(fd, 3);
    EXPECT_EQ(posix::fwrite("line one\n", 1, 9, out), 9u);
    // The position counts buffered bytes before anything reaches the disk.
    EXPECT_EQ(posix::ftello(out), 9);
    EXPECT_EQ(posix::fflush(out), 0);
    EXPECT_EQ(disk().ReadFile("/Users/tester/log.txt"), "line one\n");
    EXPECT_EQ(posix::fclose(out), 0);
    EXPECT_EQ(processes().Descriptors(own()), (std::vector<int>{0, 1, 2})) << "fclose closes the descriptor";
    EXPECT_EQ(disk().Node("/Users/tester/log.txt")->mode & 0777, 0644u);

    FILE* append = posix::fopen("/Users/tester/log.txt", "ab");
    posix::fwrite("line two\n", 1, 9, append);
    posix::fclose(append);
    FILE* in = posix::fopen("/Users/tester/log.txt", "rb");
    char buffer[64] = {};
    EXPECT_EQ(posix::fseeko(in, 0, SEEK_END), 0);
    // Nine bytes written plus nine appended make 18 in all.
    EXPECT_EQ(posix::ftello(in), 18);
    fpos_t start;
    posix::fseek(in, 5, SEEK_SET);
    EXPECT_EQ(posix::fgetpos(in, &start), 0);
    // From offset 5 to the end is 18 − 5 = 13 bytes. That is fewer than asked, so the end-of-file
    // flag is set; the zeroed buffer lets the bytes be compared as a C string.
    EXPECT_EQ(posix::fread(buffer, 1, sizeof buffer, in), 13u);
    EXPECT_STREQ(buffer, "one\nline two\n");
    EXPECT_TRUE(posix::feof(in));
    EXPECT_EQ(posix::fsetpos(in, &start), 0);
    EXPECT_EQ(posix::ftell(in), 5);
    posix::fclose(in);

    EXPECT_EQ(posix::fopen("/Users/tester/missing", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(posix::fopen("/Users/tester/log.txt", "q"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // "x" asks for exclusive creation, and the file already exists.
    EXPECT_EQ(posix::fopen("/Users/tester/log.txt", "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
}

TEST_F(MacStdio, AFullDiskShowsAtFlushAndClose) {
    FILE* out = posix::fopen("/Users/tester/full.txt", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(posix::fwrite("buffered", 1, 8, out), 8u) << "the bytes wait in the stream's buffer";
    // This switch has no count and stays armed until Clear, so both fflush and fclose fail.
    machine->failures().Fail("write", ENOSPC);
    EXPECT_EQ(posix::fflush(out), EOF);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(posix::ferror(out));
    EXPECT_EQ(posix::fclose(out), EOF);
    machine->failures().Clear("write");
    // The eight buffered bytes never reached the disk.
    EXPECT_EQ(disk().ReadFile("/Users/tester/full.txt"), "");

    disk().WriteFile("/Users/tester/in.txt", "bytes");
    FILE* in = posix::fopen("/Users/tester/in.txt", "rb");
    // The next read fails. clearerr then resets the stream's error flag, and the following fread
    // gets all 5 bytes of the file.
    machine->failures().Fail("read", EIO, 1);
    char buffer[8];
    EXPECT_EQ(posix::fread(buffer, 1, sizeof buffer, in), 0u);
    EXPECT_TRUE(posix::ferror(in));
    posix::clearerr(in);
    EXPECT_EQ(posix::fread(buffer, 1, sizeof buffer, in), 5u);
    posix::fclose(in);
}

TEST_F(MacStdio, AStreamOverAnOpenDescriptor) {
    int fd = posix::open("/Users/tester/nofollow.txt", O_WRONLY | O_CREAT | O_NOFOLLOW, 0644);
    FILE* out = posix::fdopen(fd, "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(posix::fileno(out), fd);
    posix::fwrite("x", 1, 1, out);
    EXPECT_EQ(posix::fclose(out), 0);
    EXPECT_EQ(disk().ReadFile("/Users/tester/nofollow.txt"), "x");
    // 99 is not an open descriptor.
    EXPECT_EQ(posix::fdopen(99, "r"), nullptr);
    EXPECT_EQ(errno, EBADF);
}

// Uses TEST rather than the fixture, so the machine exists only inside the block below.
TEST(MacStdioAfterTheMachine, AStreamThatOutlivesItsMachineFailsQuietly) {
    FILE* left;
    {
        sim::ScopedMachine machine;
        left = posix::fopen("/Users/tester/left.txt", "w");
        ASSERT_NE(left, nullptr);
        posix::fwrite("unflushed", 1, 9, left);
    }
    // Once the machine is gone the unflushed bytes have nowhere to go, and fclose reports EBADF.
    EXPECT_EQ(posix::fclose(left), EOF);
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
