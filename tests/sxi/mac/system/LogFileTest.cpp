// The library's log file on a simulated Mac: in the user's logs folder, or the computer's for root,
// with lines that end in a line feed.
#include "sxi/core/LogFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/mac/MacTypes.h"
#include "sxi/core/FileSystem.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacLog : public mactest::MacTest {
protected:
    static std::string Utf8(const Sxi::String& s) {
        Sxi::ByteArray bytes = s.ToUtf8(2);
        return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    }
    // Writes two lines to a new log in the logs folder; the log's path and content.
    std::pair<std::string, std::string> WriteLog() {
        Sxi::LogFile log = Sxi::LogFile::Create(Sxi::FileSystem::LogsFolder(), "Corvane", "Connect Setup", "setup", 2);
        EXPECT_FALSE(log.IsNull());
        log.Write(2, "first %1", "line");
        log.Write(2, "second");
        std::string path = Utf8(log.Path());
        log = Sxi::LogFile();
        return {path, disk().ReadFile(path).value_or("")};
    }
};

TEST_F(MacLog, LinesEndInALineFeedInTheUsersLogs) {
    auto [path, content] = WriteLog();
    EXPECT_EQ(path.rfind("/Users/tester/Library/Logs/", 0), 0u) << path;
    EXPECT_NE(content.find("first line\n"), std::string::npos) << content;
    EXPECT_NE(content.find("second\n"), std::string::npos) << content;
    EXPECT_EQ(content.find('\r'), std::string::npos) << "no carriage returns on the Mac";
}

TEST_F(MacLog, RootLogsInTheComputersFolder) {
    BecomeUser(0, 0, {0});
    auto [path, content] = WriteLog();
    EXPECT_EQ(path.rfind("/Library/Logs/", 0), 0u) << path;
    EXPECT_NE(content.find("second\n"), std::string::npos) << content;
    EXPECT_EQ(content.find('\r'), std::string::npos);
}

// A new log is always a file that its own open made: root never writes through a name that
// someone took, not even one that a look for taken names missed because it appeared just after.
TEST_F(MacLog, RootsNewLogNeverWritesThroughATakenName) {
    BecomeUser(0, 0, {0});
    disk().WriteFile("/private/etc/precious", "precious", sim::MacNodeOptions{0644, 0, 0, false});
    auto [path, content] = WriteLog();
    ASSERT_EQ(disk().Unlink(path, sim::MacCredentials{}), 0);
    // The freed name becomes a second name of root's file, in a hard link made behind the log's back.
    std::filesystem::create_hard_link(disk().Resolve("/private/etc/precious", sim::MacCredentials{}, sim::Follow::Last).host,
                                      disk().Resolve(path, sim::MacCredentials{}, sim::Follow::NotLast).host);
    machine->failures().Fail("FSPathMakeRef", static_cast<uint32_t>(fnfErr), 1);  // the look misses it
    Sxi::LogFile missed = Sxi::LogFile::Create(Sxi::FileSystem::LogsFolder(), "Corvane", "Connect Setup", "setup", 2);
    EXPECT_TRUE(missed.IsNull() || Utf8(missed.Path()) != path);
    missed = Sxi::LogFile();
    EXPECT_EQ(disk().ReadFile("/private/etc/precious"), "precious");
    // Seen as taken, the name is passed over for the next.
    auto [next, nextContent] = WriteLog();
    EXPECT_NE(next, path);
    EXPECT_NE(nextContent.find("second\n"), std::string::npos);
    EXPECT_EQ(disk().ReadFile("/private/etc/precious"), "precious");
}

}  // namespace
