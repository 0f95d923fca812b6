/*
 * Tests the simulated /bin/bash. ParseBashScript accepts only a small subset: comments, commands
 * with quoted words and $N arguments, "|| exit N", exit, and one level of case. Anything else is
 * refused with an error that names its line and leaves no steps. A bash spawned with posix_spawn
 * runs a script's file tools on the simulated disk as the calling user and exits with the script's
 * code. A script that fails to parse is refused before any of it runs. The process table records
 * the arguments of every spawn.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "host/mac/posix_process.h"
#include "host/mac/posix_spawn.h"
#include "host/sim/MacBashScript.h"
#include "tests/host/mac/MacTest.h"

namespace {

TEST(MacBashScript, TheSubsetParsesAndAnythingElseNamesItsLine) {
    struct Case {
        const char* script;
        const char* error;  // "" when it parses
    } cases[] = {
        {"#!/bin/bash\n# comment\n\necho hello   # trailing\n", ""},
        {"mkdir -p \"/a b/$1\" 'c d' || exit 168\nexit 0\n", ""},
        {"case \"$1\" in\n-i) echo i ;;\n-u|-x)\n  rm -rf /x || exit 176\n  ;;\n*)\n  exit 166\n  ;;\nesac\n", ""},
        {"echo a\necho $HOME\n", "line 2: unsupported '$' expansion"},
        {"echo a | grep a\n", "line 1: unexpected '|'"},
        {"echo a; echo b\n", "line 1: unsupported ';'"},
        {"echo a > /tmp/x\n", "line 1: unsupported '>'"},
        {"echo `id`\n", "line 1: unsupported '`'"},
        {"x=1\n", "line 1: unsupported variable assignment"},
        {"if true\nthen echo\nfi\n", "line 1: unsupported 'if'"},
        {"echo \"open\n", "line 1: unterminated '\"'"},
        {"true && false\n", "line 1: unsupported '&'"},
        {"echo a || echo b\n", "line 1: only '|| exit N' may follow a command"},
        {"exit 256\n", "line 1: exit takes one number from 0 to 255"},
        {"case $1 in\n-i) echo\n", "line 1: 'case' without 'esac'"},
        {"esac\n", "line 1: unexpected 'esac'"},
        {"case a in\ncase b in\n", "line 2: unsupported nested case"},
    };
    // Each case checks the exact error text, line number included.
    for (const Case& c : cases) {
        sim::BashScript script = sim::ParseBashScript(c.script);
        EXPECT_EQ(script.error, c.error) << c.script;
        // A non-empty expected error marks a script meant to be refused; it must then yield no
        // steps at all, so nothing of it can run.
        if (*c.error) EXPECT_TRUE(script.steps.empty());
    }
}

class MacBash : public mactest::MacTest {
protected:
    // Adds argv[0] in front and the null terminator that posix_spawn needs. Returns -1 when the
    // spawn fails or the child did not exit normally, otherwise its exit status.
    int Bash(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "/bin/bash");
        arguments.push_back(nullptr);
        pid_t pid = 0;
        if (posix::posix_spawn(&pid, "/bin/bash", nullptr, nullptr, const_cast<char* const*>(arguments.data()), nullptr))
            return -1;
        int status = -1;
        posix::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(MacBash, RunsTheFileToolsOverTheMacDiskAsItsUser) {
    // Owned by uid 501 and group 20, the test's user, so the script runs over files that user
    // owns.
    disk().WriteFile("/Users/tester/source", "bytes", sim::MacNodeOptions{0644, 501, 20});
    disk().WriteFile("/Users/tester/install.sh",
                     "case \"$1\" in\n"
                     "-i)\n"
                     "  mkdir -p \"/Users/tester/out/$2\" || exit 168\n"
                     "  cp /Users/tester/source \"/Users/tester/out/$2/copy\" || exit 171\n"
                     "  chmod 600 \"/Users/tester/out/$2/copy\" || exit 170\n"
                     "  chown root:wheel \"/Users/tester/out/$2/copy\" || exit 169\n"
                     "  exit 0\n"
                     "  ;;\n"
                     "-u) rm -rf /Users/tester/out || exit 176 ;;\n"
                     "*) exit 166 ;;\n"
                     "esac\n",
                     sim::MacNodeOptions{0755, 501, 20});
    // The user may not give a file to root: the script stops there with its code.
    EXPECT_EQ(Bash({"/Users/tester/install.sh", "-i", "a b"}), 169);
    // The steps before chown all ran: mkdir -p took "/Users/tester/out/a b" as one path, cp copied
    // the bytes and chmod set 0600.
    auto copy = disk().Node("/Users/tester/out/a b/copy");
    ASSERT_TRUE(copy);
    // Masking with 07777 drops the file-type bits and keeps only the permission bits.
    EXPECT_EQ(copy->mode & 07777, 0600u);
    EXPECT_EQ(disk().ReadFile("/Users/tester/out/a b/copy"), "bytes");
    // "-z" matches neither "-i" nor "-u", so only the "*" branch runs and exits 166.
    EXPECT_EQ(Bash({"/Users/tester/install.sh", "-z"}), 166);
    // The "-u" branch has no exit of its own; a successful rm -rf lets the script run off its end
    // with status 0.
    EXPECT_EQ(Bash({"/Users/tester/install.sh", "-u"}), 0);
    EXPECT_FALSE(disk().Node("/Users/tester/out"));

    disk().WriteFile("/Users/tester/bad.sh", "mkdir /Users/tester/made\necho $PATH\n", sim::MacNodeOptions{0755, 501, 20});
    EXPECT_EQ(Bash({"-n", "/Users/tester/bad.sh"}), 2);
    // Running the script also exits 2, because the whole file is parsed before its first line
    // runs.
    EXPECT_EQ(Bash({"/Users/tester/bad.sh"}), 2);
    EXPECT_FALSE(disk().Node("/Users/tester/made"));  // nothing of a refused script runs
    // A script file that does not exist gives 127.
    EXPECT_EQ(Bash({"/Users/tester/none.sh"}), 127);

    // Every process's arguments are on record.
    bool found = false;
    // Index 0 is "/bin/bash", so a three-element entry with "-z" at index 2 can only be the run
    // that exited 166.
    for (auto& [pid, arguments] : processes().SpawnedArguments())
        found = found || (arguments.size() == 3 && arguments[1] == "/Users/tester/install.sh" && arguments[2] == "-z");
    EXPECT_TRUE(found);
}

}  // namespace
