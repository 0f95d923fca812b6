// The LAN step's page controller (page 22) and its guest-network name rule: the worker's proposals
// reach the page through the recording host, the scripted user types, and the tests read what
// reached the worker's record.
#include "setup/steps/ConfigureLanUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/steps/ConfigureLanWorker.h"
#include "setup/steps/StepNotifications.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::Utf8;

// These are the page's element names: the three edit fields and, for each, its hint element.
constexpr char kSsid[] = "ConfigureLanSsid";
constexpr char kKey[] = "ConfigureLanWirelessPassword";
constexpr char kAdmin[] = "ConfigureLanRouterPassword";
constexpr char kSsidHint[] = "ConfigureLanSsidInputValidation";
constexpr char kKeyHint[] = "ConfigureLanWirelessPasswordInputValidation";
constexpr char kAdminHint[] = "ConfigureLanRouterPasswordInputValidation";

std::string Repeat(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// Each row fixes the cut. Thirty name characters with a ten-character suffix keep 22, since 22 +
// 10 = 32. When the suffix alone is 30 or 40 characters, the expected values shorten the suffix as
// well: 5 + 27 and 3 + 29. An empty name leaves only the suffix, and an empty suffix keeps a
// 32-character name whole.
TEST(GuestNetworkName, TheNameIsCutBeforeTheSuffix) {
    const struct {
        std::string ssid, suffix, expected;
    } cases[] = {
        {"Home", "-Guest", "Home-Guest"},
        {Repeat('n', 26), "-Guest", Repeat('n', 26) + "-Guest"},  // exactly 32
        {Repeat('n', 30), Repeat('s', 10), Repeat('n', 22) + Repeat('s', 10)},
        {Repeat('n', 10), Repeat('s', 30), Repeat('n', 5) + Repeat('s', 27)},
        {"abc", Repeat('s', 40), "abc" + Repeat('s', 29)},
        {Repeat('n', 32), "", Repeat('n', 32)},
        {"", "-Guest", "-Guest"},
    };
    for (const auto& c : cases) {
        const Sxi::String guest = MakeGuestSsid(c.ssid.c_str(), c.suffix.c_str());
        // Printing both lengths identifies the failing row, because the rows share no label.
        EXPECT_EQ(Utf8(guest), c.expected) << c.ssid.size() << " + " << c.suffix.size();
        // No row may produce more than 32 characters.
        EXPECT_LE(guest.Length(), 32);
    }
}

class LanPage : public setuptest::EngineTest {
protected:
    // The thread is built on the host's queue before the body runs, so it exists before
    // SetSetupThread takes its address.
    LanPage() : thread(host.Queue()) {
        // The factory must be registered before Initialize, so that the host builds ConfigureLanUI
        // for the step.
        SetupSteps::SetControllerFactory(SetupStep::ConfigureLan,
                                         [](::Setup* setup) { return std::make_unique<ConfigureLanUI>(setup); });
        host.Initialize();
        // The three edits start empty; the proposals and the user's typing fill them later.
        for (const char* field : {kSsid, kKey, kAdmin}) host.AddEdit(field, "");
        host.SetSetupThread(&thread);
        host.SetCurrentController("ConfigureLan");
    }
    // The thread is a member of this class, so it is destroyed before the base fixture's host.
    // Detaching it first keeps the host from holding its address during its own teardown.
    ~LanPage() override { host.SetSetupThread(nullptr); }

    // The worker's proposals reach the page; true while the page waits for the user.
    bool Propose(LanSettingsRequest& request) {
        // The notification stays pending while the page waits for the user. An unattended run
        // releases it at once, so this then returns false.
        host.HandleNotification(StepNotification::LanSettings, &request);
        return host.PendingNotificationCode() == StepNotification::LanSettings;
    }
    bool Next() { return host.BoolProperty("NextButtonEnabled"); }
    // Which of the three hints show, as "ssid key admin" flags.
    std::string Hints() {
        // For example, "-K-" means only the key's hint is visible.
        return std::string(host.IsVisible(kSsidHint) ? "S" : "-") + (host.IsVisible(kKeyHint) ? "K" : "-") +
               (host.IsVisible(kAdminHint) ? "A" : "-");
    }

    setuptest::TestSetupThread thread;
};

TEST_F(LanPage, TheProposalsFillThePageAndTheNameIsCheckedAtOnce) {
    LanSettingsRequest request{"AmberFalcon", "k7Hm3pQx9z", "Rt4bN8cWv2"};
    ASSERT_TRUE(Propose(request));
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::ConfigureLan);
    EXPECT_EQ(host.Text(kSsid), "AmberFalcon");
    EXPECT_EQ(host.Text(kKey), "k7Hm3pQx9z");
    EXPECT_EQ(host.Text(kAdmin), "Rt4bN8cWv2");
    EXPECT_EQ(host.FocusedElement(), kSsid);
    // Focusing the name field fires its text-changed event, so the name hint shows before any
    // keystroke.
    EXPECT_EQ(Hints(), "S--") << "the focus delivered the name's text-changed event";
    EXPECT_TRUE(host.ElementProperty(kSsidHint, "Fulfilled1To32CountInputValidation"));
    EXPECT_TRUE(Next());
    EXPECT_TRUE(host.BoolProperty("ShowUpArrowInputValidation"));
    EXPECT_TRUE(host.BoolProperty("CancelButtonEnabled"));
    EXPECT_TRUE(host.BoolProperty("AllowUserToClose"));
    EXPECT_TRUE(host.ElementProperty(kSsidHint, "Require1To32CountInputValidation"));
    for (const char* hint : {kKeyHint, kAdminHint}) {
        EXPECT_TRUE(host.ElementProperty(hint, "ShowAlphabetInputValidation"));
        EXPECT_TRUE(host.ElementProperty(hint, "ShowNumbersInputValidation"));
        // The letter and digit rules are shown as advice but are not required.
        EXPECT_FALSE(host.ElementProperty(hint, "RequireAlphabetInputValidation")) << "advice only";
        EXPECT_FALSE(host.ElementProperty(hint, "RequireNumbersInputValidation"));
    }
    EXPECT_TRUE(host.ElementProperty(kKeyHint, "Require8To63CountInputValidation"));
    EXPECT_TRUE(host.ElementProperty(kAdminHint, "Require1To63CountInputValidation"));
}

TEST_F(LanPage, BackFollowsTheRouterState) {
    for (bool configured : {false, true}) {
        thread.SetRouterConfigured(configured);
        host.ShowPage(SetupPage::ConfigureLan);
        // Back is enabled only while the router is not yet configured.
        EXPECT_EQ(host.BoolProperty("BackButtonEnabled"), !configured);
        EXPECT_EQ(Hints(), "---") << "hints wait for the first keystroke";
    }
}

TEST_F(LanPage, AnInvalidValueLocksTheOthersAndNext) {
    LanSettingsRequest request{"AmberFalcon", "k7Hm3pQx9z", "Rt4bN8cWv2"};
    ASSERT_TRUE(Propose(request));

    // Seven characters are below the key's minimum of 8. The key's hint shows, and the other
    // fields and Next are locked.
    ASSERT_TRUE(host.UserTypes(kKey, "abcdefg"));  // 7 characters
    EXPECT_EQ(Hints(), "-K-");
    EXPECT_FALSE(host.ElementProperty(kKeyHint, "Fulfilled8To63CountInputValidation"));
    EXPECT_TRUE(host.IsDisabled(kSsid));
    EXPECT_TRUE(host.IsDisabled(kAdmin));
    EXPECT_FALSE(Next());
    // UserTypes returns false for a disabled field.
    EXPECT_FALSE(host.UserTypes(kSsid, "Other")) << "locked";

    ASSERT_TRUE(host.UserTypes(kKey, "abcdefgh"));
    EXPECT_TRUE(host.ElementProperty(kKeyHint, "Fulfilled8To63CountInputValidation"));
    EXPECT_TRUE(host.ElementProperty(kKeyHint, "FulfilledAlphabetInputValidation"));
    EXPECT_FALSE(host.ElementProperty(kKeyHint, "FulfilledNumbersInputValidation"));
    EXPECT_FALSE(host.IsDisabled(kSsid));
    EXPECT_FALSE(host.IsDisabled(kAdmin));
    // "abcdefgh" has no digits, yet Next is enabled, because only the length and character rules
    // block.
    EXPECT_TRUE(Next()) << "letters and digits never decide";

    // Three blanks trim to an empty password, which fails the 1-to-63 count.
    ASSERT_TRUE(host.UserTypes(kAdmin, "   "));
    EXPECT_EQ(Hints(), "--A");
    EXPECT_FALSE(host.ElementProperty(kAdminHint, "Fulfilled1To63CountInputValidation")) << "blanks trimmed";
    EXPECT_FALSE(Next());
    ASSERT_TRUE(host.UserTypes(kAdmin, "9"));
    EXPECT_TRUE(host.ElementProperty(kAdminHint, "FulfilledNumbersInputValidation"));
    EXPECT_FALSE(host.ElementProperty(kAdminHint, "FulfilledAlphabetInputValidation"));
    EXPECT_TRUE(Next());

    // Thirty-three characters exceed the 32 allowed for the name, which locks the key field.
    ASSERT_TRUE(host.UserTypes(kSsid, Repeat('n', 33)));
    EXPECT_EQ(Hints(), "S--");
    EXPECT_FALSE(host.ElementProperty(kSsidHint, "Fulfilled1To32CountInputValidation"));
    EXPECT_TRUE(host.IsDisabled(kKey));
    EXPECT_FALSE(Next());
    // This name is within 32 characters but contains a non-ASCII character. The count check passes
    // while Next stays off.
    ASSERT_TRUE(host.UserTypes(kSsid, "Caf\xc3\xa9"));
    EXPECT_TRUE(host.ElementProperty(kSsidHint, "Fulfilled1To32CountInputValidation")) << "the length is fine";
    EXPECT_FALSE(Next()) << "but not the character";
}

TEST_F(LanPage, LeavingAFieldKeepsItsHintOnlyWhileInvalid) {
    LanSettingsRequest request{"AmberFalcon", "k7Hm3pQx9z", "Rt4bN8cWv2"};
    ASSERT_TRUE(Propose(request));
    ASSERT_TRUE(host.UserTypes(kKey, "has/slash"));
    // Losing focus keeps the hint visible while the slash makes the key invalid. After a valid
    // value the same event hides it.
    EXPECT_TRUE(host.HandleSetupFocusChanged(kKey, false));
    EXPECT_TRUE(host.IsVisible(kKeyHint));
    ASSERT_TRUE(host.UserTypes(kKey, "no-slash-here"));
    EXPECT_TRUE(host.HandleSetupFocusChanged(kKey, false));
    EXPECT_FALSE(host.IsVisible(kKeyHint));
    EXPECT_TRUE(host.HandleSetupFocusChanged(kAdmin, true)) << "gaining focus is handled and changes nothing";
    // A text change on an element the controller does not know is left unhandled.
    EXPECT_FALSE(host.HandleSetupTextChanged("SomethingElse", "x"));
}

TEST_F(LanPage, NextHandsTheTrimmedValuesToTheWorkerAndKeepsSecretsOutOfTheDebugStore) {
    LanSettingsRequest request{"AmberFalcon", "k7Hm3pQx9z", "Rt4bN8cWv2"};
    ASSERT_TRUE(Propose(request));
    ASSERT_TRUE(host.UserTypes(kSsid, "  My Home  "));
    ASSERT_TRUE(host.UserTypes(kKey, " secret-key-1 "));
    ASSERT_TRUE(host.UserTypes(kAdmin, "\tadmin-pass\t"));
    ASSERT_TRUE(host.UserClicksNext());
    // A code of 0 shows that Next released the pending notification.
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_EQ(Utf8(request.ssid), "My Home");
    EXPECT_EQ(Utf8(request.wirelessPassword), "secret-key-1");
    EXPECT_EQ(Utf8(request.routerPassword), "admin-pass");
    // The debug store receives the trimmed name, but both passwords stay empty there.
    EXPECT_EQ(Utf8(app.GetDebugString("NewSsid")), "My Home");
    EXPECT_TRUE(app.GetDebugString("NewWirelessPassword").IsEmpty());
    EXPECT_TRUE(app.GetDebugString("NewRouterPassword").IsEmpty());
}

TEST_F(LanPage, AnUnattendedRunTakesTheProposals) {
    app.SetDebugBool("RunSilentSetup", true);
    app.SetDebugString("SimulateSerialNumber", "19A10C345678");
    // This fixture reaches unattended mode through both debug settings set above.
    ASSERT_TRUE(app.IsUnattended());
    LanSettingsRequest request{"AmberFalcon", "k7Hm3pQx9z", "Rt4bN8cWv2"};
    // The request keeps the worker's proposals unchanged.
    EXPECT_FALSE(Propose(request)) << "released at once";
    EXPECT_EQ(Utf8(request.ssid), "AmberFalcon");
    EXPECT_EQ(Utf8(request.routerPassword), "Rt4bN8cWv2");
}

TEST_F(LanPage, OtherPagesAreLeftToTheDefaultController) {
    host.ShowPage(SetupPage::Error);
    // The error page's focus comes from the default controller.
    EXPECT_EQ(host.FocusedElement(), "CancelButton") << "the error page's own set-up";
    EXPECT_FALSE(host.UserClicksNext()) << "nothing pending, and not this controller's page";
}

}  // namespace
