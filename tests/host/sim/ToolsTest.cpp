/*
 * Tests the simulated command-line tools run inside a machine. It covers how a command line splits
 * into words, and netsh, ipconfig, ping and arp acting on a wired adapter and its segment. It also
 * covers scenario behaviours that replace a tool's output, the run log, and programs registered by
 * path or by file name. The SimTools fixture gives each test a machine with a manual clock, one
 * segment with a DHCP pool and one known host, and an adapter at index 11 cabled to that segment.
 * Run executes a tool on the calling thread and collects what it writes.
 */
#include "host/sim/Tools.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"

namespace {

using Words = std::vector<std::string>;

TEST(SimCommandLine, SplitsByTheCRuntimesRules) {
    const struct {
        const char* line;
        Words words;
    } kCases[] = {
        {R"("C:\Program Files\t.exe" a b)", {"C:\\Program Files\\t.exe", "a", "b"}},
        {R"(C:\t.exe   a	b )", {"C:\\t.exe", "a", "b"}},  // spaces and a tab separate
        {R"(t "a b" "" c)", {"t", "a b", "", "c"}},
        {R"(t a\\b a\"b a\\\"b)", {"t", "a\\\\b", "a\"b", "a\\\"b"}},  // backslashes count only before a quote
        {R"(t "C:\my dir\\" x)", {"t", "C:\\my dir\\", "x"}},
        {R"(t "say ""hi""")", {"t", "say \"hi\""}},  // "" inside quotes is a quote
        {R"(t a"b c"d)", {"t", "ab cd"}},               // quotes may open inside a word
        {R"("C:\a b\t.exe)", {"C:\\a b\\t.exe"}},        // an unclosed program quote runs to the end
        {"", {""}},
    };
    for (auto& c : kCases) EXPECT_EQ(sim::SplitCommandLine(c.line), c.words) << c.line;
}

// Runs a tool of the machine on the calling thread, its outputs collected.
struct Ran {
    uint32_t exitCode = 0;
    std::string out, err;
};

class SimTools : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, R"({
            "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                                  "hosts": [{"address": "127.1.9.20", "mac": "00-1B-21-0A-0B-0C"}],
                                  "dhcp": {"pool": "127.1.9.100-127.1.9.150", "dns": ["127.1.9.1"], "replyMs": 100}}},
            "adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired",
                          "connection": "Local Area Connection", "index": 11, "cable": "lan1"}]})");
    }

    Ran Run(const std::string& program, const std::string& commandLine) {
        Ran ran;
        // The ToolRun fields are machine, path, command line, arguments, writer and end-wait hook,
        // in that order; the program runs from the machine's system folder.
        sim::ToolRun run{*machine, machine->Folder("system") + "\\" + program, commandLine, {}, {}, {}};
        Words words = sim::SplitCommandLine(commandLine);
        // The arguments are the split words without the program name, and the command line is also
        // passed whole.
        run.arguments.assign(words.begin() + 1, words.end());
        // Stream 2 collects into err and any other stream into out; the writer always returns
        // true.
        run.write = [&](int stream, std::string_view bytes) {
            (stream == 2 ? ran.err : ran.out).append(bytes);
            return true;
        };
        run.waitUntilEnded = [] {};
        ran.exitCode = machine->State<sim::Tools>().Run(run);
        return ran;
    }
    // This returns a copy, so each call sees the adapter's settings at that moment; the scenario
    // makes index 11 exist.
    sim::SimAdapter Wired() { return *machine->State<sim::Network>().FindByIndex(11); }

    sim::ScopedMachine machine;
};

TEST_F(SimTools, NetshChangesTheAdaptersSettings) {
    // The line gives a static address, a mask and a gateway, then a final number; the connection
    // name must arrive as one quoted word.
    EXPECT_EQ(Run("netsh.exe", R"(netsh interface ip set address "Local Area Connection" static 127.1.9.50 255.255.255.0 127.1.9.1 1)")
                  .exitCode,
              0u);
    // Connection names match without regard to case.
    EXPECT_EQ(Run("netsh.exe", R"(netsh interface ip set dns "local area connection" static 127.1.9.1)").exitCode, 0u);
    // add dns appends, so the list holds the static server first and the added server second.
    EXPECT_EQ(Run("netsh.exe", R"(netsh interface ip add dns "Local Area Connection" 127.1.9.2)").exitCode, 0u);
    EXPECT_FALSE(Wired().dhcp);
    EXPECT_EQ(sim::Ipv4Text(Wired().address), "127.1.9.50");
    // The expected values are those two servers as 32-bit numbers, with the first octet in the
    // high byte.
    EXPECT_EQ(Wired().Dns(), (std::vector<sim::Ipv4>{0x7F010901, 0x7F010902}));

    // Going back to DHCP gives the adapter the pool's first address and clears the static DNS
    // list.
    EXPECT_EQ(Run("netsh.exe", R"(netsh interface ip set address "Local Area Connection" dhcp)").exitCode, 0u);
    EXPECT_EQ(Run("netsh.exe", R"(netsh interface ip set dns "Local Area Connection" dhcp)").exitCode, 0u);
    EXPECT_TRUE(Wired().dhcp);
    EXPECT_EQ(sim::Ipv4Text(Wired().address), "127.1.9.100");
    EXPECT_TRUE(Wired().staticDns.empty());

    const char* kRefused[] = {
        R"(netsh interface ip set address "No Such Connection" dhcp)",                       // unknown connection
        R"(netsh interface ip set address Local Area Connection dhcp)",                      // the name split in three
        R"(netsh interface ip set address "Local Area Connection" static 127.1.9.50 255.0.255.0 127.1.9.1 1)",
        R"(netsh interface ip set dns "Local Area Connection" static 127.1.9)",
        R"(netsh interface ip show config)",
    };
    // Every refused line exits with 1. The adapter was on DHCP before these lines, so a change
    // made by the bad static line would show in the check below.
    for (const char* line : kRefused) EXPECT_EQ(Run("netsh.exe", line).exitCode, 1u) << line;
    EXPECT_TRUE(Wired().dhcp) << "nothing changed by a refused command";
}

TEST_F(SimTools, IpconfigFlushesReleasesAndRenews) {
    Ran flush = Run("ipconfig.exe", "ipconfig /flushdns");
    EXPECT_EQ(flush.exitCode, 0u);
    // The output is searched for the message, not compared as a whole.
    EXPECT_NE(flush.out.find("Successfully flushed the DNS Resolver Cache."), std::string::npos);
    // DnsFlushes counts the flushes: one /flushdns so far.
    EXPECT_EQ(machine->State<sim::Network>().DnsFlushes(), 1);

    EXPECT_EQ(Run("ipconfig.exe", "ipconfig /release").exitCode, 0u);
    // A /release with no name drops the adapter's address to zero.
    EXPECT_EQ(Wired().address, 0u);
    // Renewing by connection name gives the pool's first address again.
    EXPECT_EQ(Run("ipconfig.exe", "ipconfig /renew \"Local Area Connection\"").exitCode, 0u);
    EXPECT_EQ(sim::Ipv4Text(Wired().address), "127.1.9.100");
    EXPECT_NE(Run("ipconfig.exe", "ipconfig /all").out.find("IPv4 Address. . . . . . . . . . . : 127.1.9.100"),
              std::string::npos);
    // An unknown connection name fails with exit code 1 and writes a message to standard error.
    Ran none = Run("ipconfig.exe", "ipconfig /renew Other");
    EXPECT_EQ(none.exitCode, 1u);
    EXPECT_FALSE(none.err.empty());
    EXPECT_EQ(Run("ipconfig.exe", "ipconfig /bogus").exitCode, 1u);
}

TEST_F(SimTools, ArpAndPingSeeTheSegment) {
    Ran ping = Run("PING.EXE", "ping -n 1 127.1.9.20");
    EXPECT_EQ(ping.exitCode, 0u);
    // A host listed on the segment answers the echo.
    EXPECT_NE(ping.out.find("Reply from 127.1.9.20"), std::string::npos);
    uint64_t before = machine->clock().TickCountMs();
    // No host has this address, so both echoes go unanswered and the exit code is 1.
    EXPECT_EQ(Run("PING.EXE", "ping -n 2 -w 300 127.1.9.99").exitCode, 1u);
    EXPECT_EQ(machine->clock().TickCountMs() - before, 600u) << "each echo times out on the machine's clock";

    Ran table = Run("arp.exe", "arp -a");
    // arp -a prints MACs in lower case although the scenario gave them in upper case; the column
    // spacing is part of the match.
    EXPECT_NE(table.out.find("127.1.9.20            00-1b-21-0a-0b-0c     dynamic"), std::string::npos) << table.out;
    // arp -d * empties the whole table.
    EXPECT_EQ(Run("arp.exe", "arp -d *").exitCode, 0u);
    EXPECT_EQ(Run("arp.exe", "arp -a").exitCode, 1u) << "no entries left";
}

TEST_F(SimTools, BehavioursLogAndRegisteredPrograms) {
    // This tools entry replaces netsh's behaviour: netsh now gives the stated exit code, writes
    // that many 'o' bytes to standard output and writes that many 'e' bytes to standard error.
    sim::ApplyScenarioText(*machine, R"({"tools": {"netsh.exe": {"exitCode": 1, "stdoutBytes": 3000, "stderrBytes": 10}}})");
    Ran netsh = Run("netsh.exe", R"(netsh interface ip set address "Local Area Connection" dhcp)");
    EXPECT_EQ(netsh.exitCode, 1u);
    EXPECT_EQ(netsh.out, std::string(3000, 'o'));
    EXPECT_EQ(netsh.err, std::string(10, 'e'));

    // A registered program receives the run and returns its exit code; this one is registered but
    // never run here.
    machine->State<sim::Tools>().Register("C:\\Tools\\echo.exe", [](sim::ToolRun& run) -> uint32_t {
        for (auto& argument : run.arguments) run.Out(argument + "|");
        return 7;
    });
    EXPECT_TRUE(machine->disk().Exists("C:\\Tools\\echo.exe")) << "a program is a file too";
    // IsProgram compares paths without regard to case, and it is false for a path with nothing
    // registered.
    EXPECT_TRUE(machine->State<sim::Tools>().IsProgram("c:\\tools\\ECHO.exe"));
    EXPECT_FALSE(machine->State<sim::Tools>().IsProgram("C:\\Tools\\other.exe"));
    // Built-in tools such as ipconfig exist as files in the system folder.
    EXPECT_TRUE(machine->disk().Exists(machine->Folder("system") + "\\ipconfig.exe"));

    auto log = machine->State<sim::Tools>().Log();
    // Only the netsh run is logged; registering echo and asking about files add no entries.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, machine->Folder("system") + "\\netsh.exe");
    // The quoted connection name is logged as one argument without its quotes, and the program
    // name is not among the arguments.
    EXPECT_EQ(log[0].arguments, (Words{"interface", "ip", "set", "address", "Local Area Connection", "dhcp"}));
}

// A program by file name runs for any existing file of that name, wherever it was put; a path's
// own program comes first, and a name with no file behind it is no program.
TEST(SimToolsByFileName, RunForExistingFilesOfThatNameOnly) {
    sim::ScopedMachine machine;
    sim::Tools& tools = machine->State<sim::Tools>();
    // The by-name program counts only where a file of that name exists; the by-path program
    // registered next takes precedence for its own path.
    tools.RegisterByFileName("Setup.exe", [](sim::ToolRun&) -> uint32_t { return 7; });
    tools.Register("C:\\Own\\Setup.exe", [](sim::ToolRun&) -> uint32_t { return 3; });
    // The file name on disk is in upper case, and matching ignores case.
    machine->disk().WriteFile("C:\\Temp\\Corvane\\u.1f\\SETUP.EXE", "image");
    EXPECT_TRUE(tools.IsProgram("C:\\Temp\\Corvane\\u.1f\\setup.exe"));
    EXPECT_FALSE(tools.IsProgram("C:\\Temp\\Elsewhere\\Setup.exe"));
    EXPECT_FALSE(tools.IsProgram("C:\\Temp\\Corvane\\u.1f\\Other.exe"));
    auto run = [&](const std::string& path) {
        // The command line is only the quoted path, so the arguments stay empty and all output is
        // dropped.
        sim::ToolRun tool{*machine, path, "\"" + path + "\"", {}, [](int, std::string_view) { return true; }, [] {}};
        return tools.Run(tool);
    };
    EXPECT_EQ(run("C:\\Temp\\Corvane\\u.1f\\Setup.exe"), 7u);
    // Register also creates a file at this path, so both programs match it, and the path's own
    // program wins with 3.
    EXPECT_EQ(run("C:\\Own\\Setup.exe"), 3u);
}

}  // namespace
