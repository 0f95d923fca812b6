// The Windows program's internet check against the simulated internet (a loopback HTTP server whose
// root page answers as a test tells it): one probe when the answer comes, two probes with a DNS
// flush after each when it does not, and the answer found however the body is split.
#include "setup/engine/InternetCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "setup/win/WinSetupPlatform.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/ScriptedSteps.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tools/routersim/lib/InternetServer.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::Utf8;
using Strings = std::vector<std::string>;

// The registry key, under the local machine root, whose "InternetCheckHostOverride" string PointAt
// writes; when that value is set, the check goes to the host it names instead of its built-in one.
constexpr char kDebugKey[] = "Software\\Corvane\\Corvane Connect Setup Debug";
// The simulated internet binds to this loopback address; Serve asks for port 0, so the server
// picks a free port and Host() reports the address with that port.
constexpr char kAddress[] = "127.1.18.42";

// Pieces are fed in order into one scanner, so the phrase must be matched across Feed calls; the
// cases show the match is exact and case-sensitive, extra spaces between pieces break it, and an
// empty piece in the middle does not.
TEST(InternetAnswerScanner, FindsTheAnswerHoweverTheBodyIsSplit) {
    const struct {
        const char* name;
        Strings pieces;
        bool found;
    } cases[] = {
        {"one piece", {"The answer is 42"}, true},
        {"split in two", {"The answer", " is 42"}, true},
        {"split into single characters", {"T", "h", "e", " ", "a", "n", "s", "w", "e", "r", " ", "i", "s", " ", "4", "2"}, true},
        {"followed by more body", {"<p>The answer is 42</p>", "<footer>more</footer>"}, true},
        {"split and followed by more", {"xxThe answer i", "s 42", "", "tail"}, true},
        {"at the end of a long body", {std::string(5000, 'x'), std::string(3000, 'y') + "The answer is 4", "2"}, true},
        {"nothing", {}, false},
        {"another answer", {"The answer is 43"}, false},
        {"a gap between the pieces' text", {"The answer is", "  42"}, false},
        {"only the start", {"The answer is 4"}, false},
        {"case matters", {"the answer is 42"}, false},
    };
    for (const auto& c : cases) {
        InternetAnswerScanner scanner;
        // Each case has its own scanner, and an empty piece is fed with size 0.
        for (const std::string& piece : c.pieces) scanner.Feed(piece.data(), piece.size());
        EXPECT_EQ(scanner.Found(), c.found) << c.name;
    }
}

// Cached system facts are cleared on both sides of the library's Initialize/Uninitialize, so no
// test sees facts cached by another.
class InternetCheck : public ::testing::Test {
protected:
    // The members, the simulated machine first, are built before this body runs, so the library
    // starts on a machine that already exists.
    InternetCheck() {
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
    }
    // This body runs before the members are destroyed, so the library stops while the server and
    // the machine are still there.
    ~InternetCheck() override {
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }

    // The simulated internet on its loopback address, and the check pointed at it.
    void Serve(int rootStatus, Strings rootBody) {
        routersim::InternetConfig config;
        config.address = kAddress;
        config.port = 0;
        config.rootStatus = rootStatus;
        config.rootBody = std::move(rootBody);
        // Replacing the pointer destroys any earlier server before this one is kept.
        internet = std::make_unique<routersim::InternetServer>(config);
        ASSERT_TRUE(internet->Start()) << internet->BindError();
        // Host() carries the chosen port, so the override sends the check to exactly this server.
        PointAt(internet->Host());
    }
    void PointAt(const std::string& host) {
        machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine, kDebugKey,
                                                  "InternetCheckHostOverride", host);
    }
    // The flushes asked of the router object.
    int Flushes() { return router.Count("FlushDnsCache"); }
    // Only requests for the root page count; with no server started, as when a test never calls
    // Serve, there are no probes.
    int Probes() { return internet ? static_cast<int>(internet->Requests("/").size()) : 0; }

    sim::ScopedMachine machine;
    setuptest::TestApplication app;
    // The fake router records each call by name; Flushes counts its "FlushDnsCache" calls.
    setuptest::FakeRouter router;
    std::unique_ptr<routersim::InternetServer> internet;
};

// A result of 0 means connected and 1 means not; a 404 is no internet even though its body holds
// the answer, so the status is judged before the body.
TEST_F(InternetCheck, AnswersByTheRootPage) {
    const struct {
        const char* name;
        int status;
        Strings body;
        int32_t result;
        int probes, flushes;
        Strings log;
    } cases[] = {
        {"200 with the answer", 200, {"The answer is 42"}, 0, 1, 0,
         {"2 HasInternetConnection : Internet Connected = true", "2 HasInternetConnection : internet connection found"}},
        {"the answer split across two pieces", 200, {"The answer", " is 42"}, 0, 1, 0,
         {"2 HasInternetConnection : Internet Connected = true"}},
        {"the answer followed by more body", 200, {"The answer is 42", "\n<!-- cached -->"}, 0, 1, 0,
         {"2 HasInternetConnection : Internet Connected = true"}},
        {"200 without the answer", 200, {"Welcome to the hotel portal"}, 1, 2, 2,
         {"2 HasInternetConnection : Internet Connected = false",
          "2 HasInternetConnection : Retrying internet check after flushing DNS cache",
          "2 HasInternetConnection : Internet Connected = false",
          "2 HasInternetConnection : Retrying internet check after flushing DNS cache",
          "2 HasInternetConnection - internet connection not found"}},
        {"404", 404, {"The answer is 42"}, 1, 2, 2,
         {"0 HasInternetConnection : failed with HTTP status 404.", "2 HasInternetConnection - internet connection not found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.status, c.body);
        // The router and the log live for the whole test, so each case takes marks and compares
        // only what it added itself.
        const int flushesBefore = Flushes();
        const size_t logMark = app.LogLines().size();
        EXPECT_EQ(WinSetupPlatform::Instance().HasInternetConnection(), c.result);
        EXPECT_EQ(Probes(), c.probes);
        EXPECT_EQ(Flushes() - flushesBefore, c.flushes);
        const Strings lines = app.LogLines();
        // The log is cut at the mark, so ContainsInOrder sees only this case's lines.
        EXPECT_TRUE(ContainsInOrder(Strings(lines.begin() + static_cast<long>(logMark), lines.end()), c.log));
        // Each case gets a new server, so Probes counts only that case's requests.
        internet->Stop();
        internet.reset();
    }
}

// Nothing listens on port 9 of this address, so each probe fails to connect; it still gets the
// same two probes and two flushes as a page without the answer.
TEST_F(InternetCheck, ARefusedConnectionIsNoInternet) {
    PointAt("127.1.18.43:9");  // nothing listens there
    EXPECT_EQ(WinSetupPlatform::Instance().HasInternetConnection(), 1);
    EXPECT_EQ(Flushes(), 2);
    const Strings lines = app.LogLines();
    int curlFailures = 0;
    // rfind at position 0 tests whether the line starts with the text, and each true adds 1.
    for (const std::string& line : lines) curlFailures += line.rfind("0 HasInternetConnection : failed with CURL error 7 (", 0) == 0;
    EXPECT_EQ(curlFailures, 2) << "one per probe";
}

// SimulateNoInternetConnection takes the failing path with both flushes; once SkipInternetCheck is
// set too, the result is 0 while the other switch is still on, so Skip decides first, and zero
// probes over the whole test show that neither switch reached the server.
TEST_F(InternetCheck, TheDebugSwitchesDecideWithoutAsking) {
    Serve(200, {"The answer is 42"});
    app.SetDebugBool("SimulateNoInternetConnection", true);
    EXPECT_EQ(WinSetupPlatform::Instance().HasInternetConnection(), 1);
    EXPECT_EQ(Flushes(), 2);
    app.SetDebugBool("SkipInternetCheck", true);
    EXPECT_EQ(WinSetupPlatform::Instance().HasInternetConnection(), 0);
    EXPECT_EQ(Probes(), 0);
}

// Without an override the built-in host is used; with one, the override string is returned exactly
// as written, port included.
TEST_F(InternetCheck, TheHostIsTheMakersUnlessOverridden) {
    EXPECT_EQ(Utf8(GetInternetCheckHost()), "connectcheck.corvane.com");
    PointAt("127.1.18.44:8080");
    EXPECT_EQ(Utf8(GetInternetCheckHost()), "127.1.18.44:8080");
}

}  // namespace
