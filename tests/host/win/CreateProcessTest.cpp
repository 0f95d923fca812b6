/*
 * Tests CreateProcessW on the simulated machine. Programs registered with sim::Tools run as
 * processes of the machine, and their output reaches the parent through an anonymous pipe. The
 * fixture registers two programs: one records its arguments, writes to both outputs and exits with
 * 5, and the other writes once and then waits until it is ended. Start builds the pipe and the
 * startup information, ReadAll drains the read end until the pipe breaks, and ExitCodeAfterEnd
 * waits for the process and closes both of its handles.
 */
#include "host/win/createprocess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/Tools.h"
#include "host/win/files.h"
#include "host/win/handleinfo.h"
#include "host/win/pipes.h"
#include "host/win/processes.h"
#include "host/win/sync.h"

namespace {

class WinCreateProcess : public ::testing::Test {
protected:
    WinCreateProcess() {
        // Runs when the program starts. It stores the arguments in seen and whether output was
        // delivered, so the test can check both afterwards.
        tools.Register("C:\\Tools\\talk.exe", [this](sim::ToolRun& run) -> uint32_t {
            seen = run.arguments;
            // Out answers whether the text reached an output. With two arguments the text is
            // out:2.
            delivered = run.Out("out:" + std::to_string(run.arguments.size()));
            run.Err("err");
            return 5;
        });
        tools.Register("C:\\Tools\\wait.exe", [](sim::ToolRun& run) -> uint32_t {
            run.Out("waiting");
            run.waitUntilEnded();
            return 0;
        });
    }

    // Starts a program with both outputs on one pipe; the read end is answered.
    BOOL Start(const char16_t* commandLine, PROCESS_INFORMATION& process, HANDLE& read, BOOL inherit = TRUE,
               bool inheritable = true) {
        // The pipe handles must be inheritable and CreateProcessW's inherit argument must be TRUE
        // for the child to receive the write end.
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, inheritable ? TRUE : FALSE};
        HANDLE write = nullptr;
        EXPECT_TRUE(CreatePipe(&read, &write, &attributes, 0));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        // Both outputs share one write handle, so what the child writes arrives as one stream, for
        // example out:2err.
        startup.hStdOutput = startup.hStdError = write;
        std::u16string line = commandLine;
        BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, CREATE_NO_WINDOW, nullptr, nullptr,
                                      &startup, &process);
        // The error is saved and restored around CloseHandle so that callers still read the error
        // of a failed start.
        DWORD error = GetLastError();
        // The parent's copy of the write end is closed so the pipe breaks once the child's copy
        // goes away. ReadAll needs that to stop.
        CloseHandle(write);
        SetLastError(error);
        return started;
    }
    static std::string ReadAll(HANDLE read) {
        std::string text;
        char buffer[256];
        DWORD count = 0;
        while (ReadFile(read, buffer, sizeof buffer, &count, nullptr) && count) text.append(buffer, count);
        EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
        CloseHandle(read);
        return text;
    }
    static DWORD ExitCodeAfterEnd(const PROCESS_INFORMATION& process) {
        // Waits without a limit for the process, then checks with a zero timeout that its main
        // thread is already signalled too.
        EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(process.hThread, 0), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        return code;
    }

    sim::ScopedMachine machine;
    // Refers into the machine, so machine must be declared before this member for the reference to
    // be valid when it is initialised.
    sim::Tools& tools = machine->State<sim::Tools>();
    std::vector<std::string> seen;
    // Atomic, because the tool writes it from its own run while the test reads it.
    std::atomic<bool> delivered{false};
};

TEST_F(WinCreateProcess, AProgramRunsAsAProcessOfTheMachine) {
    PROCESS_INFORMATION process{};
    HANDLE read = nullptr;
    // The quoted words stay one argument, so the tool sees two arguments and writes out:2.
    ASSERT_TRUE(Start(u"\"C:\\Tools\\talk.exe\" one \"two words\"", process, read));
    EXPECT_NE(process.dwProcessId, 0u);
    EXPECT_EQ(machine->State<sim::Processes>().Find(process.dwProcessId)->path, "C:\\Tools\\talk.exe");
    EXPECT_EQ(ReadAll(read), "out:2err");
    EXPECT_EQ(ExitCodeAfterEnd(process), 5u);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two words"}));
    // The log keeps the command line exactly as it was passed, quotes included.
    EXPECT_EQ(tools.Log().back().commandLine, "\"C:\\Tools\\talk.exe\" one \"two words\"");
}

TEST_F(WinCreateProcess, OnlyInheritableHandlesReachTheChild) {
    // Each pair switches off one of the two conditions for inheritance. Either alone keeps the
    // write end from the child, so the parent's copy closed in Start was the only writer, and the
    // read gives nothing.
    for (auto [inherit, inheritable] : {std::pair{FALSE, true}, std::pair{TRUE, false}}) {
        PROCESS_INFORMATION process{};
        HANDLE read = nullptr;
        ASSERT_TRUE(Start(u"C:\\Tools\\talk.exe", process, read, inherit, inheritable));
        EXPECT_EQ(ExitCodeAfterEnd(process), 5u);
        EXPECT_FALSE(delivered) << "the child had no output to write to";
        EXPECT_EQ(ReadAll(read), "");
    }
}

TEST_F(WinCreateProcess, TheProgramIsFoundOrTheStartFails) {
    PROCESS_INFORMATION process{};
    HANDLE read = nullptr;
    // The bare name has no folder and no extension.
    ASSERT_TRUE(Start(u"ipconfig /flushdns", process, read)) << "a bare name is looked for in the system folder";
    EXPECT_EQ(ExitCodeAfterEnd(process), 0u);
    ReadAll(read);
    EXPECT_EQ(tools.Log().back().path, machine->Folder("system") + "\\ipconfig.exe");

    machine->disk().WriteFile("C:\\Tools\\readme.txt", "text");
    const struct {
        const char16_t* line;
        DWORD error;
    } kCases[] = {
        {u"C:\\Tools\\missing.exe", ERROR_FILE_NOT_FOUND},
        {u"C:\\Tools\\readme.txt", ERROR_BAD_EXE_FORMAT},
        {u"C:\\Tools\\talk", ERROR_SUCCESS},  // ".exe" is added
    };
    for (auto& c : kCases) {
        // Reset so a failed start leaves no handles from the previous case.
        process = {};
        BOOL started = Start(c.line, process, read);
        // Only the ERROR_SUCCESS case may start a process.
        EXPECT_EQ(started != FALSE, c.error == ERROR_SUCCESS);
        if (started)
            ExitCodeAfterEnd(process);
        else
            EXPECT_EQ(GetLastError(), c.error);
        // Start made a pipe in every case, so its read end is closed here whether or not a child
        // ran. Output from a started run is dropped unread.
        CloseHandle(read);
    }
    // Makes only the next CreateProcessW fail with ERROR_ACCESS_DENIED.
    machine->failures().Fail("CreateProcessW", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(Start(u"C:\\Tools\\talk.exe", process, read));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(read);
}

TEST_F(WinCreateProcess, TerminateProcessEndsItAndClosesWhatItInherited) {
    PROCESS_INFORMATION process{};
    HANDLE read = nullptr;
    ASSERT_TRUE(Start(u"C:\\Tools\\wait.exe", process, read));
    char buffer[16];
    DWORD count = 0;
    // This read returns once the tool has written its text, while the tool itself is still
    // waiting.
    ASSERT_TRUE(ReadFile(read, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "waiting");
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(process.hThread, 0), WAIT_TIMEOUT);
    // The code given to TerminateProcess is what GetExitCodeProcess reports once the process has
    // ended.
    ASSERT_TRUE(TerminateProcess(process.hProcess, 0xFFFFFFFFu));
    EXPECT_EQ(ReadAll(read), "") << "the pipe ends with the process";
    EXPECT_EQ(ExitCodeAfterEnd(process), 0xFFFFFFFFu);
}

}  // namespace
