// Sxi::MacOsX::SCPreferences: sessions on the network preferences, their lock between processes,
// the error reports of each step and the BSD name of a service.
#include "sxi/mac/system/SCPreferences.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/Scenario.h"
#include "tests/sxi/mac/system/MacMachine.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

using Sxi::String;
using Sxi::MacOsX::SCPreferences;

// One set orders three services: Ethernet with BSD name en0, Wi-Fi with en1, and a bare service
// with no interface, which BsdNamesOfServices uses.
const char* kScenario = R"({"networkPreferences": {
  "currentSet": "SET-1",
  "sets": [{"id": "SET-1", "serviceOrder": ["SVC-ETH", "SVC-WIFI", "SVC-BARE"]}],
  "services": [
    {"id": "SVC-ETH", "interface": {"type": "Ethernet", "bsdName": "en0"}},
    {"id": "SVC-WIFI", "interface": {"type": "IEEE80211", "bsdName": "en1", "configuration": {}}},
    {"id": "SVC-BARE"}]}})";

class MacSCPreferences : public mactest::MacMachine {
protected:
    MacSCPreferences() {
        // The test process becomes root (real and effective uid and gid 0, groups {0}) because the
        // preferences lock belongs to root.
        sim::ApplyScenarioText(*machine, kScenario);
        // The preferences lock is root's, as the daemon has it.
        sim::MacProcessFacts facts = processes().Facts(own());
        facts.uid = facts.euid = 0;
        facts.gid = facts.egid = 0;
        facts.groups = {0};
        processes().SetFacts(own(), facts);
    }
    // The machine's stored network preferences; the tests read its commit count and its lock
    // holder from it.
    sim::MacNetworkPreferences& stored() { return machine->State<sim::MacNetworkPreferences>(); }
};

TEST_F(MacSCPreferences, ANullSessionAnswersFalseOrEmptyEverywhere) {
    mactest::TraceLines traces;
    // An empty client name gives a null session even when the lock is asked for.
    SCPreferences none = SCPreferences::Create(String(), true);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_FALSE(none.IsLocked());
    EXPECT_FALSE(none.Lock(true));
    EXPECT_FALSE(none.Unlock());
    EXPECT_FALSE(none.Commit());
    EXPECT_FALSE(none.Apply());
    EXPECT_FALSE(none.Synchronize());
    EXPECT_TRUE(none.ClientName().IsEmpty());
    EXPECT_TRUE(none.GetBsdName("SVC-WIFI").IsEmpty());
    EXPECT_TRUE(SCPreferences::GetBsdNameOfService("SVC-WIFI", String()).IsEmpty());
    // No trace lines: a null session refuses every call without reporting an error.
    EXPECT_TRUE(traces.lines.empty());
}

TEST_F(MacSCPreferences, BsdNamesOfServices) {
    // The static form needs a client name and answers without a session kept by the caller.
    EXPECT_EQ(SCPreferences::GetBsdNameOfService("SVC-WIFI", "Sxi::Networking"), String("en1"));
    SCPreferences session = SCPreferences::Create("Sxi::Networking", false);
    EXPECT_EQ(session.ClientName(), String("Sxi::Networking"));
    EXPECT_EQ(session.GetBsdName("SVC-ETH"), String("en0"));
    EXPECT_TRUE(session.GetBsdName("SVC-NONE").IsEmpty());
    EXPECT_TRUE(session.GetBsdName("SVC-BARE").IsEmpty()) << "a service without an interface";
    EXPECT_TRUE(session.GetBsdName(String()).IsEmpty());
    // Both references are preset to a non-null value, so the checks below prove that a failed
    // CopyService clears them.
    SCNetworkServiceRef service = reinterpret_cast<SCNetworkServiceRef>(1);
    SCNetworkInterfaceRef interface = reinterpret_cast<SCNetworkInterfaceRef>(1);
    EXPECT_FALSE(session.CopyService("SVC-BARE", service, interface));
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(interface, nullptr);
}

TEST_F(MacSCPreferences, CommitAndApplyNeedTheLockAndTraceTheirFailures) {
    mactest::TraceLines traces;
    SCPreferences unlocked = SCPreferences::Create("Sxi::Networking", false);
    // Commits are counted first, so the failed attempts can be shown to store nothing.
    int commits = stored().Commits();
    EXPECT_FALSE(unlocked.Commit());
    EXPECT_FALSE(unlocked.Apply());
    // An unlocked session fails Commit and Apply before any system call whose failure would be
    // traced.
    EXPECT_TRUE(traces.lines.empty()) << "refused without asking the system";
    // Unlock on a session that holds no lock returns true.
    EXPECT_TRUE(unlocked.Unlock()) << "nothing to unlock";

    SCPreferences session = SCPreferences::Create("Sxi::OsPopups", true);
    ASSERT_TRUE(session.IsLocked());
    // A second Lock on a session that is already locked must return true without calling
    // SCPreferencesLock again.
    int calls = machine->failures().Calls("SCPreferencesLock");
    EXPECT_TRUE(session.Lock(true));
    EXPECT_EQ(machine->failures().Calls("SCPreferencesLock"), calls) << "a second lock asks nobody";

    // Fail arms the next single call with the given SCError; the trace then shows that code with
    // its error string.
    machine->failures().Fail("SCPreferencesCommitChanges", 3002, 1);
    EXPECT_FALSE(session.Commit());
    machine->failures().Fail("SCPreferencesApplyChanges", 1003, 1);
    EXPECT_FALSE(session.Apply());
    // The text is compared exactly: commit and apply lines put "\n\t" plus two spaces before
    // SCError.
    EXPECT_EQ(traces.lines, (std::vector<std::string>{
                                "0 Failed to commit SCPreferences!\n\t  SCError == 3002, SCErrorString == "
                                "\"Preferences update currently in progress\"",
                                "0 Failed to apply SCPreferences!\n\t  SCError == 1003, SCErrorString == "
                                "\"Permission denied\""}));
    // The failed commit stored nothing; once the one-shot failures are spent, Commit and Apply
    // succeed and the count rises by exactly one.
    EXPECT_EQ(stored().Commits(), commits);
    EXPECT_TRUE(session.Commit());
    EXPECT_TRUE(session.Apply());
    EXPECT_EQ(stored().Commits(), commits + 1);
}

TEST_F(MacSCPreferences, ARefusedLockGivesANullSessionAndAFailedUnlockKeepsIt) {
    mactest::TraceLines traces;
    // The refused lock makes a locking Create return a null session and trace one line.
    machine->failures().Fail("SCPreferencesLock", 3002, 1);
    EXPECT_TRUE(SCPreferences::Create("Sxi::OsPopups", true).IsNull());
    ASSERT_EQ(traces.lines.size(), 1u);
    EXPECT_EQ(traces.lines[0],
              "0 Failed to lock SCPreferences!\n\tSCError == 3002, SCErrorString == \"Preferences update currently in "
              "progress\"");

    {
        // This time the lock succeeds, since the armed failure was used up above.
        SCPreferences session = SCPreferences::Create("Sxi::OsPopups", true);
        ASSERT_TRUE(session.IsLocked());
        machine->failures().Fail("SCPreferencesUnlock", 1001, 1);
        EXPECT_FALSE(session.Unlock());
        // A failed Unlock leaves the session locked.
        EXPECT_TRUE(session.IsLocked());
        EXPECT_EQ(traces.lines.back(), "0 Failed to unlock SCPreferences!\n\tSCError == 1001, SCErrorString == \"Failed!\"");
        // A copy shares the underlying session rather than opening a new one.
        SCPreferences copy = session;
        EXPECT_EQ(copy.Get(), session.Get()) << "copies share one session";
    }
    // After both handles leave the scope the holder is 0: the last handle unlocks, even though the
    // explicit Unlock failed.
    EXPECT_EQ(stored().Holder(), 0u) << "the last handle unlocked it";
}

TEST_F(MacSCPreferences, AnotherProcessWaitsForTheLockUntilTheFirstSessionGoes) {
    std::atomic<bool> locked{false};
    // The child tries to lock, records whether it got the lock, and exits 0 only if it did.
    processes().Install("/usr/libexec/second", [&](sim::ProgramContext&) {
        SCPreferences session = SCPreferences::Create("Sxi::Networking", true);
        locked = session.IsLocked();
        return locked ? 0 : 1;
    });
    // The first session sits in a unique_ptr so it can be destroyed in the middle of the test.
    auto first = std::make_unique<SCPreferences>(SCPreferences::Create("Sxi::OsPopups", true));
    ASSERT_TRUE(first->IsLocked());
    sim::SpawnRequest request;
    request.path = "/usr/libexec/second";
    uint32_t pid = 0;
    ASSERT_EQ(processes().Spawn(own(), request, pid), 0);
    // Real time, generous for a loaded machine, nothing when the other program is quick.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (processes().Asleep() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The child must be asleep, blocked on the lock the first session holds.
    ASSERT_GE(processes().Asleep(), 1);
    EXPECT_FALSE(locked);
    // The copy is taken before reset, so destroying the first handle leaves the session and its
    // lock alive.
    SCPreferences copy = *first;
    first.reset();
    EXPECT_FALSE(locked) << "a copy still holds the session";
    // Assigning an empty session drops the last handle, which releases the lock and lets the child
    // go on.
    copy = SCPreferences();
    uint32_t child = 0;
    int status = -1;
    // The wait for the child returns only after it exits; it must have locked and exited with 0,
    // and nobody holds the lock afterward.
    ASSERT_EQ(processes().Wait(own(), static_cast<int>(pid), false, child, status), 0);
    EXPECT_TRUE(locked);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stored().Holder(), 0u);
}

}  // namespace
