/*
 * Tests the simulated anonymous pipes. Each test runs on a fresh simulated machine. Writes block
 * once the pipe's buffer is full, and reads block while it is empty, until the other side acts or
 * every write end closes. Other tests check which end may do what, per-handle inheritance flags
 * read and masked through Get/SetHandleInformation, and failures armed by name, each firing for
 * the given count of calls.
 */
#include "host/win/pipes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/sim/Machine.h"
#include "host/win/files.h"
#include "host/win/handleinfo.h"
#include "tests/support/Background.h"

namespace {

using testing_support::Background;

class WinPipes : public ::testing::Test {
protected:
    // Every call in a test runs against this machine, and failures armed through
    // machine->failures() apply to the calls that follow.
    sim::ScopedMachine machine;
};

TEST_F(WinPipes, AFullPipeHoldsItsWriterAndAnEmptyOneItsReader) {
    HANDLE read = nullptr, write = nullptr;
    // A size of 0 asks for the default buffer, which the checks below show holds 4096 bytes.
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    const std::string block(5000, 'x');
    std::atomic<bool> written{false};
    std::thread writer([&] {
        DWORD count = 0;
        EXPECT_TRUE(WriteFile(write, block.data(), static_cast<DWORD>(block.size()), &count, nullptr));
        EXPECT_EQ(count, block.size());
        written = true;
    });
    // Gives the writer time to run: of its 5000 bytes only 4096 fit, so it must still be blocked
    // with 904 left.
    Background::Settle();
    EXPECT_FALSE(written) << "4096 bytes fit; the writer waits for the rest";
    char buffer[8192];
    DWORD count = 0;
    // A read takes what is buffered, up to the 8192 asked, so 4096; that frees room for the
    // writer's remaining 5000 - 4096 = 904 bytes.
    ASSERT_TRUE(ReadFile(read, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 4096u) << "what is there, up to what was asked";
    // Joining first makes sure all 904 bytes are in the pipe before the second read.
    writer.join();
    ASSERT_TRUE(ReadFile(read, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 904u);

    // Returns the byte count on success or the error code on failure, so one DWORD result tells
    // the two outcomes apart.
    Background reader([&]() -> DWORD {
        DWORD got = 0;
        return ReadFile(read, buffer, 1, &got, nullptr) ? got : GetLastError();
    });
    EXPECT_FALSE(reader.Done()) << "an empty pipe holds its reader while a write end is open";
    CloseHandle(write);
    ASSERT_TRUE(reader.Finish());
    EXPECT_EQ(reader.Result(), ERROR_BROKEN_PIPE) << "every write end closed: the end";
    CloseHandle(read);
}

TEST_F(WinPipes, WritingWithoutAReaderFailsAndEndsKeepTheirDirection) {
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 16));
    DWORD count = 0;
    char byte = 'a';
    // A read on the write end fails with ERROR_ACCESS_DENIED, because each end keeps its
    // direction.
    EXPECT_FALSE(ReadFile(write, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(read);
    // With the read end closed, a write fails at once with ERROR_NO_DATA instead of blocking.
    EXPECT_FALSE(WriteFile(write, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
    CloseHandle(write);
    // The count of 1 makes only the next CreatePipe fail.
    machine->failures().Fail("CreatePipe", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(CreatePipe(&read, &write, nullptr, 0));
}

TEST_F(WinPipes, InheritanceIsAFlagOfEachHandle) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(read, &flags));
    EXPECT_EQ(flags, HANDLE_FLAG_INHERIT);
    // Clears inherit on the read end only; the write end still reports it further down.
    ASSERT_TRUE(SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0));
    ASSERT_TRUE(GetHandleInformation(read, &flags));
    EXPECT_EQ(flags, 0u);
    // The value sets both bits, but only the masked PROTECT_FROM_CLOSE bit changes, so inherit
    // stays cleared.
    ASSERT_TRUE(SetHandleInformation(read, HANDLE_FLAG_PROTECT_FROM_CLOSE, HANDLE_FLAG_PROTECT_FROM_CLOSE | HANDLE_FLAG_INHERIT));
    ASSERT_TRUE(GetHandleInformation(read, &flags));
    EXPECT_EQ(flags, HANDLE_FLAG_PROTECT_FROM_CLOSE) << "only the bits of the mask change";
    ASSERT_TRUE(GetHandleInformation(write, &flags));
    EXPECT_EQ(flags, HANDLE_FLAG_INHERIT);
    CloseHandle(read);
    EXPECT_FALSE(SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    machine->failures().Fail("SetHandleInformation", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0));
    CloseHandle(write);
}

}  // namespace

namespace {

TEST_F(WinPipes, ReadsAndWritesAnswerArmedFailures) {
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    char byte = 'a';
    DWORD count = 0;
    // The ":pipe" suffix arms pipe writes only; after its single failure the next write goes
    // through.
    machine->failures().Fail("WriteFile:pipe", ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(WriteFile(write, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    ASSERT_TRUE(WriteFile(write, &byte, 1, &count, nullptr));
    machine->failures().Fail("ReadFile:pipe", ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(ReadFile(read, &byte, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    // The byte from the second write is still there to read after the failed read.
    EXPECT_TRUE(ReadFile(read, &byte, 1, &count, nullptr));
    CloseHandle(read);
    CloseHandle(write);
}

}  // namespace
