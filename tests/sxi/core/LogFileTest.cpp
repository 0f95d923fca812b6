/*
 * Tests for the log file, run on a simulated machine with a manual clock fixed at 2012-05-01
 * 10:30:15.042 UTC. A log is created from company, product and component names, which give both
 * its file name and a number of seconds since 2001. It starts with a byte order mark and a session
 * header. The tests cover formatted and raw lines, level filtering, rolling over at a line limit,
 * purging old files at a file limit, flushing and the Trace facility that writes to a registered
 * log and its listeners. Files are read back from the machine's disk with line ends shown as CR
 * LF, and TearDown detaches the log and listeners that Trace keeps for the whole process.
 */
#include "sxi/core/LogFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "host/sim/Scenario.h"
#include "sxi/core/Trace.h"
#include "sxi/core/TraceLockOrder.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/FileSystem.h"

namespace {

// Each new log file, including a rolled-over one, starts with this byte order mark.
const std::string kBom = "\xEF\xBB\xBF";
// The stamp for the manual clock set in SetUp; its 42 milliseconds show as .042.
const std::string kStamp = "[2012-05-01T10:30:15.042]";
// The machine's own facts: where the tests keep their logs, how paths join, what the header names.
#if SXI_PLATFORM_MAC
const std::string kFolder = "/Users/tester/Logs";
const std::string kSeparator = "/";
// The operating system name the simulated Mac reports, as written in the header.
const std::string kOperatingSystem = "Mac OS X 10.6.8";
// Sxi::FileSystem::DeleteFile removes through the Mac's file manager (NSFileManager).
const platform::FailurePoint kDeleteFails{"removeFileAtPath", 0};
#else
// Windows uses the shared deletion failure point.
const platform::FailurePoint kDeleteFails = platform::kDeleteFails;
const std::string kFolder = "C:\\Logs";
const std::string kSeparator = "\\";
// The operating system name the simulated Windows machine reports, as written in the header.
const std::string kOperatingSystem = "Windows 7 (64-bit) SP 1";
#endif

std::string InFolder(const std::string& name) { return kFolder + kSeparator + name; }

std::string LogFileUtf8(const Sxi::String& s) {
    Sxi::ByteArray bytes = s.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Read beside the log's own handle (which shares its file for reading only), straight from the disk,
// with the platform's line ends shown as CR LF, as the expectations are written: on the Mac each LF
// becomes CR LF, so a CR that the log wrote there shows doubled and fails the comparison.
std::string LogFileContent(const Sxi::String& path) {
    std::string bytes = platform::ReadMachineFile(sim::Machine::Current(), LogFileUtf8(path)).value_or("");
    // On CR LF platforms the bytes are already in the expected form; elsewhere "a\nb\n" becomes
    // "a\r\nb\r\n".
    if (std::string(platform::kLineEnd) == "\r\n") return bytes;
    std::string text;
    for (char c : bytes) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

// The log number of a UTC instant, computed independently of the product: seconds since 2001-01-01.
uint64_t SecondsSince2001(std::chrono::sys_seconds instant) {
    using namespace std::chrono;
    // E.g. 2012-05-01 10:30:15 gives 357561015, the number checked in the first test.
    return static_cast<uint64_t>((instant - sys_seconds(sys_days(year(2001) / January / 1))).count());
}

// The file name for the names the Create helper passes: component, product and company in lower
// case with spaces as '_', then the number.
std::string Name(uint64_t number) { return "setup.corvane_connect_setup.corvane." + std::to_string(number) + ".log"; }

class SxiLogFile : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUtcFileTime takes the ticks of the chosen instant, so every stamp and file number in
        // a test derives from it.
        machine->clock().UseManual();
        auto when = Sxi::DateTime::FromParts(Sxi::DateTimeParts(2012, 5, 1, 10, 30, 15, 42));
        machine->clock().SetUtcFileTime(when.Ticks());
        using namespace std::chrono;
        // Whole seconds only: the 42 milliseconds do not enter the file number.
        number = SecondsSince2001(sys_days(year(2012) / May / 1) + hours(10) + minutes(30) + seconds(15));
    }
    // Trace's log, its listeners and the flush-every-line mode are process-wide, so they are reset
    // here or the next test would write into this one's log.
    void TearDown() override {
        Sxi::Trace::SetLog(Sxi::LogFile());
        Sxi::Trace::ReleaseCallbacks();
        Sxi::LogFile::ResetFlushEveryLineForTesting();
    }

    // Level 2 logs errors, warnings and info and drops verbose lines.
    Sxi::LogFile Create(int level = 2, int32_t lineLimit = 25000, int32_t fileLimit = 10) {
        return Sxi::LogFile::Create(kFolder.c_str(), "Corvane", "Corvane Connect Setup", "setup", level, lineLimit, fileLimit);
    }
    Sxi::String PathOf(uint64_t n) { return Sxi::String(InFolder(Name(n)).c_str()); }
    // Puts an existing file with the given number in the folder, for the purge and numbering
    // tests.
    void Seed(uint64_t n) { platform::WriteMachineFile(*machine, LogFileUtf8(PathOf(n)), "old"); }
    // The three session header lines at one level; every tag is padded to the same width, e.g.
    // "[Info]    : ".
    std::string Header(const char* level = "[Info]    : ") {
        return kStamp + level + "New 'Corvane:Corvane Connect Setup:setup' logging session started.\r\n" + kStamp +
               level + "Operating system: " + kOperatingSystem + ".\r\n" + kStamp + level + "Sxi version: 0.7.14212.1.\r\n";
    }

    platform::ScopedMachine machine;
    uint64_t number = 0;
};

// At level 3 the header adds a verbose line with the running program's version, taken here from
// the scenario.
TEST_F(SxiLogFile, ANewLogStartsWithItsSessionHeader) {
    // The running program's version: its file version on Windows, its bundle's versions on the Mac.
#if SXI_PLATFORM_MAC
    sim::ApplyScenarioText(*machine, R"({
        "macProcess": {"executablePath": "/Applications/Setup.app/Contents/MacOS/Setup"},
        "macFiles": {"/Applications/Setup.app/Contents/Info.plist": {"plist": {
            "CFBundleExecutable": "Setup", "CFBundleShortVersionString": "1.2.3", "CFBundleVersion": "4"}}}})");
#else
    sim::ApplyScenarioText(*machine, R"({"files": {
        "C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe": {"version": "1.2.3.4"}}})");
#endif
    Sxi::LogFile log = Create(3);
    ASSERT_FALSE(log.IsNull());
    EXPECT_EQ(number, 357561015u);
    EXPECT_EQ(LogFileUtf8(log.Path()), InFolder(Name(number)));
    EXPECT_EQ(LogFileContent(log.Path()), kBom + Header("[Verbose] : ") + kStamp +
                                       "[Verbose] : Application version: 1.2.3.4.\r\n");
    // GetLimits reports the limits through its two out parameters.
    int32_t lines = 0, files = 0;
    log.GetLimits(lines, files);
    EXPECT_EQ(lines, 25000);
    EXPECT_EQ(files, 10);
}

// A trailing '%' and an unknown or missing "%n" vanish, and "%%" gives one '%'. Bytes above 127 in
// the format are dropped, while an argument is inserted as it is, with its '%' and high bytes
// kept.
TEST_F(SxiLogFile, LinesFollowThePercentRules) {
    Sxi::LogFile log = Create();
    struct Case {
        const char* format;
        std::vector<std::string> args;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"ends in %", {}, "ends in "},
        {"%1 and %2", {"one"}, "one and "},
        {"%%1 is literal", {"x"}, "%1 is literal"},
        {"%x%9%0 dropped", {"x"}, " dropped"},
        {"caf\xC3\xA9 high bytes", {}, "caf high bytes"},
        {"args %1 stay", {"%2 caf\xC3\xA9"}, "args %2 caf\xC3\xA9 stay"},
        {"100%% sure", {}, "100% sure"},
    };
    std::string expected = kBom + Header();
    for (const Case& c : cases) {
        // Cases without arguments use the overload that takes none.
        if (c.args.empty())
            log.Write(2, c.format);
        else
            log.Write(2, c.format, c.args[0].c_str());
        expected += kStamp + "[Info]    : " + c.written + "\r\n";
    }
    log.Write(0, "error");
    log.Write(1, "warning");
    // Above the log's level, so dropped. WriteRaw writes its text with no stamp, tag or '%'
    // expansion, yet still filtered by level.
    log.Write(3, "verbose is above the log's level");
    log.WriteRaw(2, "raw %1 text");
    log.WriteRaw(3, "raw verbose");
    expected += kStamp + "[Error]   : error\r\n" + kStamp + "[Warning] : warning\r\nraw %1 text\r\n";
    EXPECT_EQ(LogFileContent(log.Path()), expected);
}

TEST_F(SxiLogFile, RollsOverAfterTheLineLimitWithItsMarkerLines) {
    Sxi::LogFile log = Create(2, 10);
    Sxi::String first = log.Path();
    for (int i = 4; i <= 10; ++i) log.Write(2, "line %1", i);  // the header is lines 1 to 3
    // Filtered lines are not counted towards the limit.
    log.Write(3, "filtered lines do not count");
    EXPECT_EQ(log.Path(), first) << "ten lines stay";
    log.Write(2, "line %1", 11);
    Sxi::String second = log.Path();
    EXPECT_EQ(LogFileUtf8(second), InFolder(Name(number + 1))) << "the number counts up past a taken one";
    std::string old = LogFileContent(first);
    std::string tail = kStamp + "[Info]    : line 11\r\n\r\nSingle log limit reached...moving to " + LogFileUtf8(second) + "\r\n";
    ASSERT_GE(old.size(), tail.size());
    EXPECT_EQ(old.substr(old.size() - tail.size()), tail);
    EXPECT_EQ(LogFileContent(second), kBom + "... continuing log from " + LogFileUtf8(first) + "\r\n\r\n");

    for (int i = 2; i <= 10; ++i) log.Write(2, "more %1", i);  // the new file counts from 1
    EXPECT_EQ(log.Path(), second);
    log.Write(2, "more %1", 11);
    EXPECT_EQ(LogFileUtf8(log.Path()), InFolder(Name(number + 2)));
}

// Limit 5: header 3, "four" 4, "five" 5, and "six" is the 6th line, so a roll is attempted while
// the one failing open makes it fail. The log stays in its file with a failure marker and counts
// from 1 again, so four more lines reach 5 and the next one rolls.
TEST_F(SxiLogFile, AFailedRollOverKeepsTheFileAndTriesAgainAfterAnotherLimit) {
    Sxi::LogFile log = Create(2, 5);
    Sxi::String only = log.Path();
    log.Write(2, "four");
    // The next file open fails, once.
    platform::Fail(*machine, platform::kOpenFails, 1);
    log.Write(2, "five");
    log.Write(2, "six: the limit passed");
    EXPECT_EQ(log.Path(), only);
    std::string content = LogFileContent(only);
    std::string marker = "six: the limit passed\r\n\r\nSingle log limit reached...\r\n!!!!  Log could not be rolled over  !!!!\r\n";
    EXPECT_EQ(content.substr(content.size() - marker.size()), marker);
    for (int i = 0; i < 4; ++i) log.Write(2, "still here");
    EXPECT_EQ(log.Path(), only) << "counting restarted at 1";
    log.Write(2, "and now");
    EXPECT_NE(log.Path(), only);
}

// With a file limit of 2, the new log (357561015) and 1000000000 are kept and 100, 99999999 and
// 300000000 are purged. Sorting the names as text would instead have removed 1000000000 before
// 300000000. The report comes before the header.
TEST_F(SxiLogFile, CreationPurgesTheOldestFilesByNumberNotByText) {
    for (uint64_t n : {100ull, 99999999ull, 300000000ull, 1000000000ull}) Seed(n);
    // A name with another pattern is never counted or purged, which is why three files are left.
    platform::WriteMachineFile(*machine, InFolder("other.product.corvane.1.log"), "x");  // another pattern
    Sxi::LogFile log = Create(2, 25000, 2);
    std::string purged;
    for (uint64_t n : {100ull, 99999999ull, 300000000ull})
        purged += "Purged an old log file: " + LogFileUtf8(PathOf(n)) + "\r\n";
    EXPECT_EQ(LogFileContent(log.Path()),
              kBom + "\r\nTotal logging file limit reached, need to purge old log files...\r\n" + purged + "\r\n" + Header());
    Sxi::Array<Sxi::String> left = Sxi::FileSystem::ListDirectory(kFolder.c_str(), "*.log", Sxi::ListFlag::Files);
    EXPECT_EQ(left.Count(), 3u);
    EXPECT_TRUE(Sxi::File::Exists(PathOf(1000000000)));
    EXPECT_TRUE(Sxi::File::Exists(log.Path()));
}

// With a file limit of 1, the purge tries 100 first, and that deletion fails. The next oldest by
// number is the current file, which is never deleted, so the purge stops there and reports that it
// fell short.
TEST_F(SxiLogFile, APurgeNeverDeletesTheCurrentFileAndReportsWhatItCouldNotDo) {
    Seed(100);
    Seed(number + 10);
    Seed(number + 20);
    platform::Fail(*machine, kDeleteFails, 1);  // the first deletion fails
    Sxi::LogFile log = Create(2, 25000, 1);
    std::string content = LogFileContent(log.Path());
    std::string report = kBom + "\r\nTotal logging file limit reached, need to purge old log files...\r\n" +
                         "Failed to delete an old log file: " + LogFileUtf8(PathOf(100)) + "\r\n" +
                         "Cannot purge our current log file.\r\n" +
                         "Could not purge enough logs to return to below total logging limit size.\r\n\r\n";
    EXPECT_EQ(content.substr(0, report.size()), report);
    EXPECT_TRUE(Sxi::File::Exists(PathOf(100)));

    // A file limit of -1 means no limit: the file starts with the header at once.
    Sxi::LogFile unlimited = Sxi::LogFile::Create(kFolder.c_str(), "Corvane", "Corvane Connect Setup", "setup", 2, 25000, -1);
    EXPECT_EQ(LogFileContent(unlimited.Path()).substr(0, 3 + kStamp.size()), kBom + kStamp) << "no purge without a limit";
}

// Setting the level it already has writes nothing. A change is announced at the new level's tag: 1
// gives a warning, 3 a verbose line. While at 1, the info line is dropped.
TEST_F(SxiLogFile, LevelChangesAreAnnouncedOnce) {
    Sxi::LogFile log = Create(2);
    log.SetLevel(2);
    log.SetLevel(1);
    log.Write(2, "filtered");
    log.SetLevel(3);
    EXPECT_EQ(log.Level(), 3);
    EXPECT_EQ(LogFileContent(log.Path()), kBom + Header() + kStamp + "[Warning] : Logging level changed.\r\n" + kStamp +
                                       "[Verbose] : Logging level changed.\r\n");
}

// The log receives a free trace with its own stamp and tag and writes the text unchanged when no
// arguments are given. With arguments, "%n" is filled in without expanding the arguments
// themselves. Listeners get every level, including those above the log's level and those after the
// log is detached.
TEST_F(SxiLogFile, FreeTracesReachTheRegisteredLogVerbatimAndListenersAtEveryLevel) {
    struct Recorder : Sxi::ITraceCallback {
        void Release() override {}
        void Trace(int level, const Sxi::String& message) override { lines.push_back(std::to_string(level) + LogFileUtf8(message)); }
        std::vector<std::string> lines;
    } recorder;
    Sxi::LogFile log = Create(2);
    Sxi::Trace(2, "before the log: listeners only");
    Sxi::Trace::SetLog(log);
    Sxi::Trace::AddCallback(&recorder);
    Sxi::Trace(2, "100% verbatim %1");
    Sxi::Trace(1, "value %1 with %2", "%2", 7);
    Sxi::Trace(3, "verbose reaches the listener only");
    Sxi::Trace::SetLog(Sxi::LogFile());
    Sxi::Trace(0, "after the log");
    EXPECT_EQ(LogFileContent(log.Path()), kBom + Header() + kStamp + "[Info]    : 100% verbatim %1\r\n" + kStamp +
                                       "[Warning] : value %2 with 7\r\n");
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"2100% verbatim %1", "1value %2 with 7",
                                                        "3verbose reaches the listener only", "0after the log"}));
    Sxi::Trace::ReleaseCallbacks();
}

// A DateTime argument uses a space between date and time, milliseconds and no zone offset.
TEST_F(SxiLogFile, ADateTimeArgumentIsWrittenWithASpaceAndNoOffset) {
    Sxi::TraceArg arg(Sxi::DateTime::FromParts(Sxi::DateTimeParts(2012, 5, 1, 10, 30, 15, 42)));
    EXPECT_EQ(LogFileUtf8(arg.ToString()), "2012-05-01 10:30:15.042");
}

// A default LogFile is null: its writes and setters do nothing, and its getters report 0 limits,
// level 0, threshold -1 and an empty path.
TEST_F(SxiLogFile, TheNullLogDoesNothing) {
    Sxi::LogFile log;
    EXPECT_TRUE(log.IsNull());
    log.Write(0, "nothing");
    log.WriteRaw(0, "nothing");
    log.SetLevel(3);
    log.SetLimits(1, 1);
    log.Flush();
    int32_t lines = 7, files = 7;
    // Overwrites both out values, here with 0, rather than leaving the 7s.
    log.GetLimits(lines, files);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(files, 0);
    EXPECT_EQ(log.Level(), 0);
    EXPECT_EQ(log.FlushThreshold(), -1);
    EXPECT_TRUE(log.Path().IsEmpty());
}

// An empty company or component, a folder that cannot be created or a file that cannot be opened
// each yield a null log, as does an empty product in CreateInLogsFolder.
TEST_F(SxiLogFile, CreationFailsForEmptyNamesAndUnusableFolders) {
    EXPECT_TRUE(Sxi::LogFile::Create(kFolder.c_str(), "", "p", "c", 2).IsNull());
    EXPECT_TRUE(Sxi::LogFile::Create(kFolder.c_str(), "c", "p", "", 2).IsNull());
    platform::Fail(*machine, platform::kCreateFolderFails, 1);
    EXPECT_TRUE(Sxi::LogFile::Create(InFolder("Denied").c_str(), "c", "p", "x", 2).IsNull());
    platform::Fail(*machine, platform::kOpenFails, 1);
    EXPECT_TRUE(Sxi::LogFile::Create(kFolder.c_str(), "c", "p", "x", 2).IsNull());
    EXPECT_TRUE(Sxi::LogFile::CreateInLogsFolder("Corvane", "", "setup", 2).IsNull());
}

TEST_F(SxiLogFile, TheLogsFolderHoldsCleanedNames) {
    // The folder keeps spaces and dots and turns '/' into '_'. The file name is lower case, with
    // '/', '.', spaces and the emoji each turned into '_'.
    Sxi::LogFile log = Sxi::LogFile::CreateInLogsFolder("Corvane/Ltd", "Connect Setup 2.0", u"Setup\U0001F600", 2);
    ASSERT_FALSE(log.IsNull());
#if SXI_PLATFORM_MAC
    const std::string expectedFolder = "/Users/tester/Library/Logs/Corvane_Ltd/Connect Setup 2.0";
#else
    const std::string expectedFolder =
        LogFileUtf8(Sxi::FileSystem::LocalAppDataFolder() + Sxi::String("\\Logs\\Corvane_Ltd\\Connect Setup 2.0"));
#endif
    std::string path = LogFileUtf8(log.Path());
    EXPECT_EQ(path.substr(0, expectedFolder.size()), expectedFolder);
    // The cleaned name plus separator is two characters longer than Name's: a prefix of 38 against
    // 36.
    EXPECT_EQ(path.substr(path.size() - Name(number).size() - 2),
              kSeparator + "setup_.connect_setup_2_0.corvane_ltd." + std::to_string(number) + ".log")
        << "a surrogate pair becomes one '_'";
}

// The default threshold is 50 lines since the last flush: the 3 header lines and 47 more do not
// flush, and the 51st does. At threshold 2, three lines flush once. In flush-every-line mode, each
// write flushes.
TEST_F(SxiLogFile, FlushesAfterTheThresholdOrEveryLine) {
    Sxi::LogFile log = Create(2);
    EXPECT_EQ(log.FlushThreshold(), 50);
    // Calls to the flush point are counted by the machine, so flushes can be seen without failing
    // them.
    int before = machine->failures().Calls(platform::kFlushPoint);
    for (int i = 0; i < 47; ++i) log.Write(2, "line");  // 50 lines with the header
    EXPECT_EQ(machine->failures().Calls(platform::kFlushPoint), before);
    log.Write(2, "the 51st");
    EXPECT_EQ(machine->failures().Calls(platform::kFlushPoint), before + 1);
    log.SetFlushThreshold(2);
    for (int i = 0; i < 3; ++i) log.Write(2, "line");
    EXPECT_EQ(machine->failures().Calls(platform::kFlushPoint), before + 2);
    Sxi::LogFile::SetFlushEveryLine();
    log.Write(2, "flushed");
    log.Write(2, "flushed");
    EXPECT_EQ(machine->failures().Calls(platform::kFlushPoint), before + 4);
}

// The lock order: the trace lock first, then a log's lock. Free traces, the program's own lines and
// a listener that writes to another log run together without a deadlock, every line complete.
TEST_F(SxiLogFile, ConcurrentTracesAndOwnLinesKeepTheLockOrder) {
    // Only the header and these 1000 lines are expected, so the count shows no line was lost or
    // added.
    Sxi::LogFile log = Create(3);
    Sxi::LogFile mirror = Sxi::LogFile::Create(kFolder.c_str(), "Corvane", "Mirror", "setup", 3);
    struct Mirror : Sxi::ITraceCallback {
        explicit Mirror(Sxi::LogFile log) : log(log) {}
        void Release() override {}
        // Writes to a second log from inside the trace call, taking that log's lock while the
        // trace lock is held.
        void Trace(int level, const Sxi::String& message) override { log.Write(level, "mirror %1", message); }
        Sxi::LogFile log;
    } listener(mirror);
    Sxi::Trace::SetLog(log);
    Sxi::Trace::AddCallback(&listener);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) Sxi::Trace(2, "trace %1 %2", t, i);
        });
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i) log.Write(2, "own %1 %2", t, i);
        });
    for (auto& thread : threads) thread.join();
    Sxi::Trace::ReleaseCallbacks();
    Sxi::Trace::SetLog(Sxi::LogFile());
    std::string content = LogFileContent(log.Path());
    size_t lines = 0, whole = 0;
    // Starts after the byte order mark; with the manual clock every complete line begins with the
    // same stamp.
    for (size_t start = kBom.size(), end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
        ++lines;
        if (content.compare(start, kStamp.size(), kStamp) == 0) ++whole;
    }
    EXPECT_EQ(lines, 3u + 600u + 400u);
    EXPECT_EQ(whole, lines) << "no line cut into another";
    std::string mirrored = LogFileContent(mirror.Path());
    size_t copies = 0;
    for (size_t at = mirrored.find("mirror trace "); at != std::string::npos; at = mirrored.find("mirror trace ", at + 1))
        ++copies;
    EXPECT_EQ(copies, 600u) << "the listener wrote every trace to its own log";
}

#ifndef NDEBUG
TEST(SxiLogFileDeathTest, ATraceFromUnderALogLockIsCaught) {
    // The threadsafe style runs the death test in a freshly started child process, which suits a
    // process with other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ++Sxi::TraceLockOrder::logLocksHeld;
            Sxi::Trace(2, "from under a log lock");
        },
        "log file's lock");
}
#endif

}  // namespace
