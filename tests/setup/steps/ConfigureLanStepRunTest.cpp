// Whole runs with the real LAN step (worker and page 22) and every other step scripted: what the
// page is offered, and that without random proposals the step stops before the router is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/crypt.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/steps/ConfigureLanUI.h"
#include "setup/steps/ConfigureLanWorker.h"
#include "setup/steps/StepNotifications.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::Utf8;
using Pages = std::vector<int32_t>;

// Each word list starts with a UTF-8 byte-order mark before its single word.
constexpr char kBomUtf8[] = "\xEF\xBB\xBF";

class LanStepRun : public setuptest::EngineTest {
protected:
    // Only the LAN step is real. The handlers below drive the EULA page, the error page and page
    // 22.
    LanStepRun() {
        SetupSteps::SetWorkerFactory(SetupStep::ConfigureLan,
                                     [](SetupThread* thread) { return std::make_unique<ConfigureLanWorker>(thread); });
        SetupSteps::SetControllerFactory(SetupStep::ConfigureLan,
                                         [](::Setup* setup) { return std::make_unique<ConfigureLanUI>(setup); });
        host.OnPage(SetupPage::Eula, [this] {
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
        host.OnPage(SetupPage::Error, [this] { host.HandleSetupNext(); });
        // The user looks at page 22 and leaves: nothing is written to the router.
        host.OnPage(SetupPage::ConfigureLan, [this] {
            // The handler can run without a pending request. It records values only when the LAN
            // settings wait, then closes, so the run ends cancelled by the user.
            if (host.PendingNotificationCode() != StepNotification::LanSettings) return;
            offered = {host.Text("ConfigureLanSsid"), host.Text("ConfigureLanWirelessPassword"),
                       host.Text("ConfigureLanRouterPassword")};
            host.HandleSetupClose();
        });
    }

    // Every list holds the one word "Word", so the proposed name is "WordWord".
    void PutWordLists() {
        const char* const lists[] = {"ssid.first.words.dict", "ssid.second.words.dict",
                                     "guest.password.first.words.dict", "guest.password.second.words.dict"};
        for (const char* name : lists)
            machine->disk().WriteFile(Utf8(app.GetLocaleResourceFile(name)), std::string(kBomUtf8) + "Word\n");
    }

    // RunUntilDone returns false when the run hangs.
    void Run() {
        host.Initialize();
        host.Start();
        ASSERT_TRUE(host.RunUntilDone()) << "the run hung";
        host.StopThreads();
    }
    int32_t Result() { return host.Thread()->RunResult(); }
    bool PageShown(int32_t page) {
        for (int32_t shown : host.PagesShown())
            if (shown == page) return true;
        return false;
    }

    std::vector<std::string> offered;
};

TEST_F(LanStepRun, ThePageOffersFreshProposalsOrTheDeveloperOverrides) {
    PutWordLists();
    Run();
    EXPECT_EQ(Result(), S_E_OPERATION_CANCELLED_BY_USER);
    ASSERT_EQ(offered.size(), 3u);
    // The name joins one word from each of the two name lists.
    EXPECT_EQ(offered[0], "WordWord");
    EXPECT_EQ(offered[1].size(), 10u);
    EXPECT_EQ(offered[2].size(), 10u);
    // Both secrets are ten characters long and are drawn separately, so they should differ.
    EXPECT_NE(offered[1], offered[2]) << "drawn independently";
    for (const std::string& line : app.LogLines()) {
        // A proposed secret must never appear in any log line.
        EXPECT_EQ(line.find(offered[1]), std::string::npos) << "a proposed key was logged: " << line;
        EXPECT_EQ(line.find(offered[2]), std::string::npos) << "a proposed password was logged: " << line;
    }
}

TEST_F(LanStepRun, DeveloperOverridesReplaceTheProposals) {
    PutWordLists();
    app.SetDebugString("SimulateNewSsid", "Lab Net");
    app.SetDebugString("SimulateNewWirelessPassword", "lab-key-123");
    app.SetDebugString("SimulateNewRouterPassword", "lab-admin");
    Run();
    // With all three overrides set, the page shows them instead of drawn values.
    EXPECT_EQ(offered, (std::vector<std::string>{"Lab Net", "lab-key-123", "lab-admin"}));
}

TEST_F(LanStepRun, WithoutWordListsTheStepFailsBeforeThePage) {
    Run();
    // Without word lists, the worker fails before showing page 22. The error page shows this code,
    // and the log names the cause.
    EXPECT_EQ(host.LastErrorCode(), static_cast<int32_t>(0x80004005u)) << "shown on the error page";
    EXPECT_TRUE(offered.empty());
    EXPECT_FALSE(PageShown(SetupPage::ConfigureLan));
    EXPECT_TRUE(PageShown(SetupPage::Error));
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 GetUserLanSettings: could not propose the new network settings "
                                                 "(random source or word lists)"}));
}

TEST_F(LanStepRun, ARandomSourceFailureStopsTheStepBeforeThePage) {
    PutWordLists();
    // Making CryptGenRandom fail yields the same error code and the same pages as missing word
    // lists.
    machine->failures().Fail("CryptGenRandom", NTE_FAIL, 1);
    Run();
    EXPECT_EQ(host.LastErrorCode(), static_cast<int32_t>(0x80004005u)) << "shown on the error page";
    EXPECT_TRUE(offered.empty());
    EXPECT_FALSE(PageShown(SetupPage::ConfigureLan));
    EXPECT_TRUE(PageShown(SetupPage::Error));
}

}  // namespace
