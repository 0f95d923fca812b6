/*
 * Support for the router tests. TestThread counts its sleeps on the simulated machine's clock and
 * raises cancel or back when the count reaches a configured number. ServedRouter gives its router
 * time functions that read the current machine's clock, then serves it. RouterTest sets up the
 * clock, the process rights and the hotspot's thread. Serve must come before Connect, which uses
 * the served router. Connect also sets the mark that NewLogLines and CountLogLines read from.
 */
#include "tests/setup/router/support/RouterTest.h"

#if SXI_PLATFORM_MAC
#include "host/sim/MacProcesses.h"
#include "host/sim/Processes.h"
#endif

namespace routertest {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochSeconds = 11644473600ull;

}  // namespace

// The count rises before the clock moves and before the checks, so with cancelAtSleep = 3 the
// third call sets cancel. A trigger of 0 never matches, because sleeps starts at 1.
int32_t TestThread::Sleep(int32_t milliseconds) {
    ++sleeps;
    sim::Machine::Current().clock().Sleep(static_cast<uint64_t>(milliseconds));
    if (cancelAtSleep && sleeps == cancelAtSleep) cancel = true;
    if (backAtSleep && sleeps == backAtSleep) back = true;
    return 0;
}

ServedRouter::ServedRouter(const std::string& address, routersim::RouterConfig config)
    : router([&config] {
          // The lambda keeps the clock's pointer rather than the machine, so both functions keep
          // reading the clock of the machine that was current at construction.
          sim::Clock* clock = &sim::Machine::Current().clock();
          config.elapsedMs = [clock] { return clock->TickCountMs(); };
          // File time counts 100 ns units from 1601. Dividing by 10^7 gives seconds, and
          // subtracting the epoch gap gives Unix seconds; for example, 116444736000000000 becomes
          // 0.
          config.now = [clock] { return static_cast<int64_t>(clock->UtcFileTime() / 10000000 - kUnixEpochSeconds); };
          return config;
      }()),
      server(router) {
    // The constructor does not throw on a failed bind, so callers must check Error().
    if (!server.Start(address, Hotspot::kPort)) error_ = server.BindError();
}

std::vector<routersim::RequestRecord> ServedRouter::Requests(const std::string& action) const {
    std::vector<routersim::RequestRecord> found;
    for (const routersim::RequestRecord& record : router.Requests()) {
        // Records keep the router's order, and an empty action keeps every record.
        if (action.empty() || record.action == action) found.push_back(record);
    }
    return found;
}

RouterTest::RouterTest() {
    // With advance-on-sleep, TestThread::Sleep moves simulated time forward instead of waiting.
    machine->clock().UseManual(/*advanceOnSleep=*/true);
#if SXI_PLATFORM_MAC
    // The router object changes adapters directly; on the Mac that takes root, as the daemon has.
    sim::MacProcesses& processes = machine->State<sim::MacProcesses>();
    const uint32_t own = machine->State<sim::Processes>().OwnId();
    sim::MacProcessFacts facts = processes.Facts(own);
    facts.uid = facts.euid = 0;
    facts.gid = facts.egid = 0;
    facts.groups = {0};
    processes.SetFacts(own, facts);
#endif
    // Serve calls Reset and then sets the thread again.
    hotspot.SetSetupThread(&thread);
}

::testing::AssertionResult RouterTest::Serve(const std::string& address, routersim::RouterConfig config) {
    address_ = address;
    hotspot.Reset();
    hotspot.SetSetupThread(&thread);
    // A second Serve replaces the earlier router and server.
    served = std::make_unique<ServedRouter>(address, std::move(config));
    if (!served->Error().empty()) return ::testing::AssertionFailure() << served->Error();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RouterTest::Connect() {
    const int32_t result = hotspot.DiscoverAt(Address());
    // Requests and the log mark are reset even when discovery fails, so later Count, Requests and
    // NewLogLines never include the discovery traffic.
    served->router.ClearRequests();
    logMark_ = app.LogLines().size();
    if (result < 0) return ::testing::AssertionFailure() << "discovery failed with " << std::hex << result;
    return ::testing::AssertionSuccess();
}

std::vector<std::string> RouterTest::NewLogLines() {
    std::vector<std::string> lines = app.LogLines();
    // min keeps the start in range if the log is now shorter than the mark; the result is then
    // empty.
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(logMark_, lines.size())),
                                    lines.end());
}

int RouterTest::CountLogLines(const std::string& part) {
    int count = 0;
    // A line counts once, however often part occurs in it.
    for (const std::string& line : NewLogLines()) count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace routertest
