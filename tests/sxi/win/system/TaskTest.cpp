/*
 * Tests Task, which builds a command line, starts a program on the simulated machine, collects its
 * standard output and error, and reports its process id and exit code. The file also tests
 * TaskCommandLine's quoting and FindProgram's lookup through Start Menu shortcuts. A program is
 * either a tool registered by path, whose handler gets the arguments as the child's C runtime
 * splits them, or a system tool changed through scenario text. tools.Log records each command line
 * that started. Hang scenarios let a test end a child from another thread while RunAndWait blocks.
 */
#include "sxi/core/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Tools.h"
#include "host/sim/Utf16.h"
#include "host/win/com.h"
#include "host/win/shelllink.h"
#include "sxi/win/system/TaskCommandLine.h"
#include "tests/support/PythonReference.h"
#include "tests/support/RealTime.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace {

using Sxi::Array;
using Sxi::String;
using Sxi::Io::Task;
using testsupport::Utf8;

// Builds an argument list from UTF-8 literals, in the given order.
Array<String> Args(std::initializer_list<const char*> items) {
    Array<String> list;
    for (const char* item : items) list.Append(String::FromUtf8(item));
    return list;
}

class SxiTask : public ::testing::Test {
protected:
    sim::ScopedMachine machine;
    // tools and system are initialised from machine, which works because members initialise in
    // declaration order; moving them above machine would read it before it is constructed.
    sim::Tools& tools = machine->State<sim::Tools>();
    const std::string system = machine->Folder("system");
};

// Arguments as a program's C runtime must get them back; the first rows are the examples of the
// interface's description, the others those that a space-only rule got wrong.
const std::vector<std::string> kArgumentCases[] = {
    {"/flushdns"},
    {"a b"},
    {"say\"hi\""},
    {"say \"hi\""},
    {""},
    {"a\tb"},
    {"C:\\dir\\"},
    {"C:\\my dir\\"},
    {"a\\\"b"},
    {"\\\\server\\share\\x y"},
    {"trailing\\\\", "", "two words", "Local Area Connection"},
    {"emoji \xF0\x9F\x98\x80 x", "\xF0\x9F\x98\x80\\\""},  // outside the Basic Multilingual Plane
};

// The program is quoted even without spaces. An argument with a space is enclosed, quotes inside
// it are escaped with backslashes, and an empty list gives only the quoted program.
TEST_F(SxiTask, CommandLinesQuoteByThePlatformsRules) {
    EXPECT_EQ(Utf8(Sxi::Io::TaskCommandLine("C:\\Windows\\System32\\ipconfig.exe", Args({"/flushdns"}))),
              "\"C:\\Windows\\System32\\ipconfig.exe\" /flushdns");
    EXPECT_EQ(Utf8(Sxi::Io::TaskCommandLine("p", Args({"a b", "say\"hi\"", "say \"hi\""}))),
              "\"p\" \"a b\" say\\\"hi\\\" \"say \\\"hi\\\"\"");
    EXPECT_EQ(Utf8(Sxi::Io::TaskCommandLine("p", Args({}))), "\"p\"");

    // Python's list2cmdline follows the same C runtime rules; where it runs it is the reference.
    std::string script = "import subprocess\n";
    for (auto& args : kArgumentCases) {
        script += "print(subprocess.list2cmdline([";
        for (auto& arg : args) {
            script += "'";
            // Writes each argument as a Python single-quoted literal, escaping backslash, single
            // quote and tab, so that list2cmdline gets the same text as TaskCommandLine.
            for (char c : arg) script += c == '\\' ? "\\\\" : c == '\'' ? "\\'" : c == '\t' ? "\\t" : std::string(1, c);
            script += "',";
        }
        script += "]))\n";
    }
    // Without a usable Python there is no value and no reference lines. The round trip through
    // SplitCommandLine is then the only check.
    auto reference = testsupport::RunPython(script);
    std::istringstream lines(reference.value_or(""));
    for (auto& args : kArgumentCases) {
        Array<String> list;
        for (auto& arg : args) list.Append(String::FromUtf8(arg.c_str()));
        std::string line = Utf8(Sxi::Io::TaskCommandLine("C:\\Tools\\t.exe", list));
        // SplitCommandLine parses by the C runtime rules, so every argument must come back
        // unchanged, including empty ones and trailing backslashes.
        std::vector<std::string> back = sim::SplitCommandLine(line);
        EXPECT_EQ(back.front(), "C:\\Tools\\t.exe");
        EXPECT_EQ(std::vector<std::string>(back.begin() + 1, back.end()), args) << line;
        std::string expected;
        // Reference lines are read in the order the script printed them, one per case.
        if (reference && std::getline(lines, expected)) {
            EXPECT_EQ(line, "\"C:\\Tools\\t.exe\" " + expected) << "as Python quotes it";
        }
    }
}

// Each argument is followed by "next", so a quote that ends in the wrong place would also spoil
// the second argument. Surrogate pairs must reach the program whole, and every unpaired or
// reversed surrogate becomes the same three-byte sequence.
TEST_F(SxiTask, ArgumentsOutsideTheBasicPlaneReachTheProgramWhole) {
    std::vector<std::string> received;
    tools.Register("C:\\Tools\\echo.exe", [&received](sim::ToolRun& run) -> uint32_t {
        received = run.arguments;
        return 0;
    });
    const struct {
        std::u16string argument;  // as the caller holds it, in UTF-16 units
        std::string expected;     // the argument the program's C runtime gets, in UTF-8
    } cases[] = {
        {u"emoji \U0001F600 x", "emoji \xF0\x9F\x98\x80 x"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U00010000\U0010FFFD", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBD"},  // the first and last pairs
        {u"\U0001F600\"q\"\U0001F600", "\xF0\x9F\x98\x80\"q\"\xF0\x9F\x98\x80"},
        {u"\U0001F600\\\"", "\xF0\x9F\x98\x80\\\""},         // a backslash before a quote after a pair
        {u"C:\\\U0001F600 dir\\", "C:\\\xF0\x9F\x98\x80 dir\\"},  // enclosed, trailing backslash
        {u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xEF\xBF\xBD" "b"},  // a lone high surrogate
        {std::u16string(1, char16_t(0xDC00)) + u" z", "\xEF\xBF\xBD z"},          // a lone low surrogate
        {std::u16string(u"x") + char16_t(0xDE00) + char16_t(0xD83D), "x\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed
    };
    for (const auto& c : cases) {
        // The length is passed so that the String holds exactly the UTF-16 units of the case, lone
        // surrogates included.
        const String argument(c.argument.c_str(), static_cast<int32_t>(c.argument.size()));
        received.clear();
        Array<String> arguments;
        arguments.Append(argument);
        arguments.Append(String("next"));
        Task task("C:\\Tools\\echo.exe", arguments);
        // RunAndWait returns the process id, and 0 means nothing started.
        ASSERT_NE(task.RunAndWait(), 0u) << c.expected;
        EXPECT_EQ(received, (std::vector<std::string>{c.expected, "next"}));
    }
}

TEST_F(SxiTask, RunsASystemToolAndCapturesItsOutput) {
    Task task(String::FromUtf8((system + "\\ipconfig.exe").c_str()), Args({"/flushdns"}));
    uint32_t id = task.RunAndWait();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(task.ProcessId(), id);
    EXPECT_EQ(task.ExitCode(), 0);
    EXPECT_NE(Utf8(task.StandardOutput()).find("Successfully flushed the DNS Resolver Cache."), std::string::npos);
    EXPECT_EQ(Utf8(task.StandardError()), "");
    EXPECT_FALSE(task.IsRunning());
    // Wait returns true when no child is running.
    EXPECT_TRUE(task.Wait()) << "nothing runs any more";
    auto log = tools.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].commandLine, "\"" + system + "\\ipconfig.exe\" /flushdns");
    EXPECT_EQ(log[0].arguments, std::vector<std::string>{"/flushdns"});
}

// An empty path and a missing file both give 0, exit code 0 and no output, and so does a default
// Task. None of them creates a pipe or a process.
TEST_F(SxiTask, NothingStartsWithoutAnExistingProgram) {
    for (const char* program : {"", "C:\\Tools\\missing.exe"}) {
        Task task(program, Args({"x"}));
        EXPECT_EQ(task.RunAndWait(), 0u) << program;
        EXPECT_EQ(task.ExitCode(), 0);
        EXPECT_TRUE(task.StandardOutput().IsEmpty());
    }
    EXPECT_EQ(Task().Start(), 0u);
    EXPECT_EQ(machine->failures().Calls("CreatePipe"), 0) << "no pipe for a missing program";
    EXPECT_EQ(machine->failures().Calls("CreateProcessW"), 0);

    // A file that is not a program, and failing pipes or process creation.
    machine->disk().WriteFile("C:\\Tools\\notes.txt", "text");
    EXPECT_EQ(Task("C:\\Tools\\notes.txt", Args({})).RunAndWait(), 0u);
    Task ipconfig(String::FromUtf8((system + "\\ipconfig.exe").c_str()), Args({}));
    // The last argument lets one call through, so the first pipe is made and the second fails.
    machine->failures().Fail("CreatePipe", ERROR_NOT_ENOUGH_MEMORY, 1, 1);
    EXPECT_EQ(ipconfig.RunAndWait(), 0u) << "the second pipe fails";
    machine->failures().Fail("CreateProcessW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(ipconfig.RunAndWait(), 0u);
    // No failed run reached a tool, and the same Task runs once the injected failures are used up.
    EXPECT_TRUE(tools.Log().empty());
    EXPECT_NE(ipconfig.RunAndWait(), 0u) << "works again";
}

TEST_F(SxiTask, ExitCodesAndSevenBitOutputsComeBackSeparately) {
    tools.Register("C:\\Tools\\talk.exe", [](sim::ToolRun& run) -> uint32_t {
        run.Out("Gr\xC3\xBC\xC3\x9F" "e\r\n");  // UTF-8 of a word with two letters above U+007F
        run.Err("only here");
        return 3;
    });
    tools.Register("C:\\Tools\\errors.exe", [](sim::ToolRun& run) -> uint32_t {
        run.Err("error text");
        return 0;
    });
    Task talk("C:\\Tools\\talk.exe", Args({"a"}));
    EXPECT_NE(talk.RunAndWait(), 0u);
    EXPECT_EQ(talk.ExitCode(), 3);
    // The two letters above U+007F vanish byte by byte, leaving "Gre\r\n". The exit code, 3, comes
    // back apart from the process id.
    EXPECT_EQ(Utf8(talk.StandardOutput()), "Gre\r\n") << "bytes above 0x7F are dropped";
    EXPECT_EQ(Utf8(talk.StandardError()), "only here");

    Task errors("C:\\Tools\\errors.exe", Args({}));
    errors.RunAndWait();
    EXPECT_EQ(Utf8(errors.StandardOutput()), "");
    EXPECT_EQ(Utf8(errors.StandardError()), "error text");
}

// Each run fills a new record. A copy made before the second run keeps the first run's output,
// exit code and id, while task shows run 2.
TEST_F(SxiTask, ARunGetsAFreshRecordAndEarlierCopiesKeepTheirs) {
    int runs = 0;
    tools.Register("C:\\Tools\\count.exe", [&runs](sim::ToolRun& run) -> uint32_t {
        run.Out("run " + std::to_string(++runs));
        return static_cast<uint32_t>(runs);
    });
    Task task("C:\\Tools\\count.exe", Args({}));
    uint32_t first = task.RunAndWait();
    Task copy = task;
    uint32_t second = task.RunAndWait();
    EXPECT_NE(first, second);
    EXPECT_EQ(Utf8(task.StandardOutput()), "run 2");
    EXPECT_EQ(task.ExitCode(), 2);
    EXPECT_EQ(Utf8(copy.StandardOutput()), "run 1");
    EXPECT_EQ(copy.ProcessId(), first);
    EXPECT_EQ(Utf8(copy.Program()), "C:\\Tools\\count.exe");
}

TEST_F(SxiTask, AChildFillingItsErrorPipeFirstStillFinishes) {
    // The tool writes 65536 bytes to its error pipe before 70000 to its output. The run must still
    // finish with both streams complete, the output being the 70000 bytes plus ipconfig's usual
    // text.
    sim::ApplyScenarioText(*machine, R"({"tools": {"ipconfig.exe": {"stderrBytes": 65536, "stdoutBytes": 70000}}})");
    Task task(String::FromUtf8((system + "\\ipconfig.exe").c_str()), Args({"/flushdns"}));
    EXPECT_NE(task.RunAndWait(), 0u);
    EXPECT_EQ(task.StandardError().Length(), 65536);
    EXPECT_EQ(task.StandardOutput().Length() - 70000, static_cast<int32_t>(
        std::string("\r\nWindows IP Configuration\r\n\r\nSuccessfully flushed the DNS Resolver Cache.\r\n").size()));
    // ipconfig's text contains "o", so its absence from the error shows that no output went into
    // it.
    EXPECT_EQ(task.StandardError().IndexOf(String("o")), -1) << "the two outputs stay apart";
}

// Terminate from another thread ends the blocked RunAndWait. The ended child reports exit code -1,
// and IsTerminating is false again afterwards.
TEST_F(SxiTask, AHungChildIsEndedFromAnotherThread) {
    sim::ApplyScenarioText(*machine, R"({"tools": {"netsh.exe": {"hang": true}}})");
    Task task(String::FromUtf8((system + "\\netsh.exe").c_str()), Args({"interface", "ip", "show", "config"}));
    EXPECT_TRUE(task.Wait()) << "nothing runs yet";
    std::thread ender([&task] {
        while (!task.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        task.Terminate();
        task.Terminate();  // asked once already: nothing more happens
    });
    EXPECT_NE(task.RunAndWait(), 0u);
    ender.join();
    EXPECT_EQ(task.ExitCode(), -1);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_FALSE(task.IsTerminating());
    task.Terminate();  // nothing runs: nothing happens
}

TEST_F(SxiTask, WaitFollowsTheRunningChild) {
    sim::ApplyScenarioText(*machine, R"({"tools": {"netsh.exe": {"hang": true}}})");
    Task task(String::FromUtf8((system + "\\netsh.exe").c_str()), Args({}));
    std::atomic<bool> waiting{false};
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
        while (!task.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waiting = true;
        waited = task.Wait();
    });
    // The child is ended only once the waiter is about to wait, so a slow waiter cannot miss the
    // running child and poll for ever.
    std::thread ender([&] {
        while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The real 20 ms pause gives Wait time to block before the check and the Terminate that
        // releases it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(waited) << "Wait waits while the child runs";
        task.Terminate();
    });
    task.RunAndWait();
    waiter.join();
    ender.join();
    EXPECT_TRUE(waited);
}

// Start returns the id without waiting or capturing output, so IsRunning stays false. The log is
// polled in real time because the child runs on without the Task.
TEST_F(SxiTask, StartLeavesTheChildAlone) {
    Task task(String::FromUtf8((system + "\\ipconfig.exe").c_str()), Args({"/flushdns"}));
    uint32_t id = task.Start();
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_TRUE(task.StandardOutput().IsEmpty());
    testsupport::WaitUntil([&] { return !tools.Log().empty(); });
    ASSERT_EQ(tools.Log().size(), 1u);
}

// The link lambda saves a shell link through COM and balances its own CoInitialize. FindProgram
// finds "tool" through a link in a subfolder of the common Start Menu. It rejects a link to an
// upper-case .EXE target and a link whose target file does not exist.
TEST_F(SxiTask, FindProgramFollowsStartMenuShortcuts) {
    auto link = [&](const char16_t* linkPath, const char16_t* target) {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        IShellLinkW* shell = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shell)),
                  S_OK);
        shell->SetPath(target);
        IPersistFile* file = nullptr;
        shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        ASSERT_EQ(file->Save(linkPath, TRUE), S_OK);
        file->Release();
        shell->Release();
        CoUninitialize();
    };
    const std::string common = machine->Folder("commonStartMenu"), user = machine->Folder("startMenu");
    machine->disk().WriteFile("C:\\Tools\\tool.exe", "MZ");
    machine->disk().WriteFile("C:\\Tools\\LOUD.EXE", "MZ");
    machine->disk().CreateFolder(common + "\\Programs\\Vendor");
    machine->disk().CreateFolder(user);
    link(sim::Utf8ToUtf16(common + "\\Programs\\Vendor\\Tool.lnk").c_str(), u"C:\\Tools\\tool.exe");
    link(sim::Utf8ToUtf16(common + "\\Loud.lnk").c_str(), u"C:\\Tools\\LOUD.EXE");
    link(sim::Utf8ToUtf16(user + "\\Gone.lnk").c_str(), u"C:\\Tools\\gone.exe");

    EXPECT_EQ(Utf8(Task::FindProgram("tool")), "C:\\Tools\\tool.exe");
    EXPECT_EQ(Utf8(Task::FindProgram("loud")), "") << "an upper-case extension is not taken";
    EXPECT_EQ(Utf8(Task::FindProgram("gone")), "") << "the target must exist";
    EXPECT_EQ(Utf8(Task::FindProgram("nothing")), "");
}

}  // namespace
