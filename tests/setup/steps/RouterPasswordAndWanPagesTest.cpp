// The page controllers of the router-password step (page 18) and the WAN step (pages 19 to 21): the
// worker's records reach the pages through the recording host, the scripted user types, checks and
// presses Next, and the tests read what reached the worker's record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/steps/ConfigureWanUI.h"
#include "setup/steps/StepNotifications.h"
#include "setup/steps/ValidateHotspotSettingsUI.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::Utf8;

// The names of the page elements: the router-password field and its hint on page 18, the PPPoE
// user-name and password fields and their hints on page 21, and the two skip check boxes.
constexpr char kRouterPassword[] = "WrongRouterPasswordPassword";
constexpr char kRouterPasswordHint[] = "WrongRouterPasswordInputValidation";
constexpr char kUser[] = "PppoeUsername";
constexpr char kPassword[] = "PppoePassword";
constexpr char kUserHint[] = "PppoeUsernameInputValidation";
constexpr char kPasswordHint[] = "PppoePasswordInputValidation";
constexpr char kSkipPppoe[] = "SkipPppoeCredentials";
constexpr char kSkipWan[] = "SkipWanConnection";

// Builds a string of count copies of c, used to probe the length limit: 63 passes and 64 fails.
std::string RouterPasswordAndWanPagesRepeat(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// A page controller of one step made current in the recording host, with a setup thread that only
// holds the run's flags.
class StepPages : public setuptest::EngineTest {
protected:
    // thread can be built on host's queue because the base fixture, and so host, is constructed
    // before this member.
    StepPages() : thread(host.Queue()) {
        // Registers the real controllers of both steps, the ones the subclasses make current by
        // step name.
        SetupSteps::SetControllerFactory(SetupStep::ValidateHotspotSettings,
                                         [](::Setup* setup) { return std::make_unique<ValidateHotspotSettingsUI>(setup); });
        SetupSteps::SetControllerFactory(SetupStep::ConfigureWan,
                                         [](::Setup* setup) { return std::make_unique<ConfigureWanUI>(setup); });
        host.Initialize();
        // The three edit fields exist, empty, before any page is shown, so typing into them and
        // reading their text both work.
        for (const char* field : {kRouterPassword, kUser, kPassword}) host.AddEdit(field, "");
        // The pages read the run's flags from this thread; SetRouterConfigured on it decides
        // whether Back is offered.
        host.SetSetupThread(&thread);
    }
    // thread is destroyed before the base fixture's host, so the host is detached from it first.
    ~StepPages() override { host.SetSetupThread(nullptr); }

    // Next and Back read the button states as the page controller last set them.
    bool Next() { return host.BoolProperty("NextButtonEnabled"); }
    // The user clicks a check box: it takes the focus, the window changes it, then tells the
    // engine.
    void UserChecks(const char* box, bool checked) {
        host.UserFocuses(box);
        host.SetCheckBoxChecked(box, checked);
        host.HandleSetupCheckBoxChecked(box, checked);
    }
    bool Back() { return host.BoolProperty("BackButtonEnabled"); }

    setuptest::TestSetupThread thread;
};

// --- Page 18 ---------------------------------------------------------------------------------------

class RouterPasswordPage : public StepPages {
protected:
    RouterPasswordPage() { host.SetCurrentController("ValidateHotspotSettings"); }
    // The worker asks; true while the page waits for the user.
    bool Ask(RouterPasswordRequest& request) {
        // The request goes by pointer; the page fills it in place, and the tests read it after
        // Next.
        host.HandleNotification(StepNotification::RouterPassword, &request);
        // While the page holds the request, the pending code stays RouterPassword; answering it
        // leaves 0.
        return host.PendingNotificationCode() == StepNotification::RouterPassword;
    }
};

TEST_F(RouterPasswordPage, TheLastEntryIsShownAndCheckedAtOnce) {
    // The request's first member is the entry of an earlier try, which the page puts into the
    // field.
    RouterPasswordRequest request{"earlier-try"};
    ASSERT_TRUE(Ask(request));
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::WrongRouterPassword);
    EXPECT_EQ(host.Text(kRouterPassword), "earlier-try");
    EXPECT_EQ(host.FocusedElement(), kRouterPassword);
    EXPECT_TRUE(host.IsVisible(kRouterPasswordHint)) << "the focus delivered the text-changed event";
    // The hint shows, requires and, for the 11 characters of "earlier-try", meets the 1-to-63
    // length rule.
    EXPECT_TRUE(host.ElementProperty(kRouterPasswordHint, "Fulfilled1To63CountInputValidation"));
    EXPECT_TRUE(host.ElementProperty(kRouterPasswordHint, "Show1To63CountInputValidation"));
    EXPECT_TRUE(host.ElementProperty(kRouterPasswordHint, "Require1To63CountInputValidation"));
    EXPECT_TRUE(Next());
    // Cancel and closing the window stay allowed while the page waits.
    EXPECT_TRUE(host.BoolProperty("CancelButtonEnabled"));
    EXPECT_TRUE(host.BoolProperty("AllowUserToClose"));
}

TEST_F(RouterPasswordPage, EntriesAreCheckedTrimmedAndByLength) {
    // Length is counted after trimming: three spaces trim to nothing and fail, and 63 letters
    // padded with two spaces each side pass. The characters are checked apart from the length, so
    // the accented entry meets the length but keeps Next off.
    const struct {
        std::string typed;
        bool lengthFulfilled, next;
    } cases[] = {
        {"", false, false},
        {"   ", false, false},
        {"a", true, true},
        {RouterPasswordAndWanPagesRepeat('p', 63), true, true},
        {RouterPasswordAndWanPagesRepeat('p', 64), false, false},
        {"  " + RouterPasswordAndWanPagesRepeat('p', 63) + "  ", true, true},
        {"</>", true, true},
        {"Caf\xc3\xa9", true, false},  // the length is fine, the character is not
    };
    RouterPasswordRequest request;
    ASSERT_TRUE(Ask(request));
    // Each case replaces the whole text; the hint stays visible while typing, whether or not the
    // entry is valid.
    for (const auto& c : cases) {
        ASSERT_TRUE(host.UserTypes(kRouterPassword, c.typed));
        EXPECT_TRUE(host.IsVisible(kRouterPasswordHint)) << c.typed;
        EXPECT_EQ(host.ElementProperty(kRouterPasswordHint, "Fulfilled1To63CountInputValidation"), c.lengthFulfilled)
            << c.typed;
        EXPECT_EQ(Next(), c.next) << c.typed;
    }
}

TEST_F(RouterPasswordPage, BackFollowsTheRouterStateAndTheHintWaits) {
    // Showing the page alone shows no hint. Back is offered only while the router is not known to
    // be configured.
    for (bool configured : {false, true}) {
        thread.SetRouterConfigured(configured);
        host.ShowPage(SetupPage::WrongRouterPassword);
        EXPECT_EQ(Back(), !configured);
        EXPECT_FALSE(host.IsVisible(kRouterPasswordHint));
    }
}

TEST_F(RouterPasswordPage, LeavingTheFieldKeepsTheHintOnlyWhileInvalid) {
    RouterPasswordRequest request;
    ASSERT_TRUE(Ask(request));
    ASSERT_TRUE(host.UserTypes(kRouterPassword, RouterPasswordAndWanPagesRepeat('p', 64)));
    // Losing focus on the page's own field returns true; the hint stays for 64 letters and hides
    // once the entry is valid.
    EXPECT_TRUE(host.HandleSetupFocusChanged(kRouterPassword, false));
    EXPECT_TRUE(host.IsVisible(kRouterPasswordHint));
    ASSERT_TRUE(host.UserTypes(kRouterPassword, "fine"));
    EXPECT_TRUE(host.HandleSetupFocusChanged(kRouterPassword, false));
    EXPECT_FALSE(host.IsVisible(kRouterPasswordHint));
    // Events for an element the page does not handle return false.
    EXPECT_FALSE(host.HandleSetupTextChanged("SomethingElse", "x"));
}

TEST_F(RouterPasswordPage, NextHandsTheEntryAsTypedAndKeepsItOutOfTheDebugStore) {
    RouterPasswordRequest request;
    ASSERT_TRUE(Ask(request));
    // The leading and trailing spaces are trimmed for the check but not in the answer.
    ASSERT_TRUE(host.UserTypes(kRouterPassword, " Chosen-1 "));
    ASSERT_TRUE(host.UserClicksNext());
    // Next releases the request, so nothing is pending afterwards.
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_EQ(Utf8(request.password), " Chosen-1 ");
    // The typed password is not kept under ExistingRouterPassword in the app's debug values.
    EXPECT_FALSE(app.HasDebugValue("ExistingRouterPassword"));
}

TEST_F(RouterPasswordPage, AnUnattendedRunAnswersAtOnce) {
    // Both debug values together make the run unattended, which the assert confirms.
    app.SetDebugBool("RunSilentSetup", true);
    app.SetDebugString("SimulateSerialNumber", "19A10C345678");
    ASSERT_TRUE(app.IsUnattended());
    RouterPasswordRequest request{"kept"};
    // The page hands the request back at once and leaves its password as it came.
    EXPECT_FALSE(Ask(request)) << "released at once";
    EXPECT_EQ(Utf8(request.password), "kept");
}

// --- Pages 19 to 21 --------------------------------------------------------------------------------

class WanPages : public StepPages {
protected:
    WanPages() { host.SetCurrentController("ConfigureWan"); }
    // Page 21 is shown before the request arrives; the result is true while the page waits.
    bool AskCredentials(PppCredentialsRequest& request) {
        host.ShowPage(SetupPage::PppoeCredentials);
        host.HandleNotification(StepNotification::PppCredentials, &request);
        return host.PendingNotificationCode() == StepNotification::PppCredentials;
    }
    // U stands for a visible user-name hint and P for a visible password hint, with "-" for a
    // hidden one; "U-" means only the user-name hint shows.
    std::string Hints() {
        return std::string(host.IsVisible(kUserHint) ? "U" : "-") + (host.IsVisible(kPasswordHint) ? "P" : "-");
    }
};

// Pages 19 and 20 keep Next, Cancel and closing on, put the focus on Next and offer Back only for
// an unconfigured router. Page 21, shown without a request, shows no hint but sets both hints to
// the 1-to-63 rule.
TEST_F(WanPages, TheInstructionPagesOfferNextAndBackUnlessTheRouterWasConfigured) {
    for (bool configured : {false, true}) {
        thread.SetRouterConfigured(configured);
        for (int32_t page : {SetupPage::WanCableInstructions, SetupPage::WanConnectionInstructions}) {
            host.ShowPage(page);
            EXPECT_TRUE(Next()) << page;
            EXPECT_EQ(Back(), !configured) << page;
            EXPECT_TRUE(host.BoolProperty("CancelButtonEnabled")) << page;
            EXPECT_TRUE(host.BoolProperty("AllowUserToClose")) << page;
            EXPECT_EQ(host.FocusedElement(), "NextButton") << page;
        }
        host.ShowPage(SetupPage::PppoeCredentials);
        EXPECT_EQ(Back(), !configured);
        EXPECT_EQ(Hints(), "--");
        for (const char* hint : {kUserHint, kPasswordHint}) {
            EXPECT_TRUE(host.ElementProperty(hint, "Show1To63CountInputValidation"));
            EXPECT_TRUE(host.ElementProperty(hint, "Require1To63CountInputValidation"));
        }
    }
}

TEST_F(WanPages, TheCredentialsPageShowsThePreviousEntriesAndSaysWhetherItAsksAgain) {
    for (bool first : {true, false}) {
        // The members are the previous user name and password, whether this is the first attempt,
        // and skip. ProblemStillNotFixed is set only when it is not the first attempt.
        PppCredentialsRequest request{"user@isp", "wrong", first, false};
        ASSERT_TRUE(AskCredentials(request));
        EXPECT_EQ(host.BoolProperty("ProblemStillNotFixed"), !first);
        EXPECT_EQ(host.Text(kUser), "user@isp");
        EXPECT_EQ(host.Text(kPassword), "wrong");
        EXPECT_FALSE(host.IsChecked(kSkipPppoe));
        EXPECT_EQ(host.FocusedElement(), kUser);
        EXPECT_EQ(Hints(), "U-") << "the focus checked the user name";
        EXPECT_TRUE(Next());
        // The focus moves to Next before the click, as with a real click.
        host.UserFocuses("NextButton");
        ASSERT_TRUE(host.UserClicksNext());
        // The user name comes back as shown, since nothing was retyped.
        EXPECT_EQ(Utf8(request.username), "user@isp");
    }
}

TEST_F(WanPages, EachFieldIsCheckedWhileTyped) {
    // Each field is trimmed and must hold 1 to 63 characters. An invalid field disables the other
    // field and Next, only the typed field's hint shows, and non-ASCII letters pass in the user
    // name. That name is split into two literals so the "e" is not read into the \x9f escape.
    const struct {
        const char* field;
        std::string typed;
        const char* hints;
        bool fulfilled, otherDisabled, next;
    } cases[] = {
        // The user name first (the password field holds "pw").
        {kUser, "", "U-", false, true, false},
        {kUser, "   ", "U-", false, true, false},
        {kUser, "u", "U-", true, false, true},
        {kUser, RouterPasswordAndWanPagesRepeat('u', 63), "U-", true, false, true},
        {kUser, RouterPasswordAndWanPagesRepeat('u', 64), "U-", false, true, false},
        {kUser, " " + RouterPasswordAndWanPagesRepeat('u', 63) + " ", "U-", true, false, true},
        {kUser, "Gr\xc3\xbc\xc3\x9f" "e@isp", "U-", true, false, true},
        // Then the password (the user name is the last valid one).
        {kPassword, "", "-P", false, true, false},
        {kPassword, RouterPasswordAndWanPagesRepeat('p', 64), "-P", false, true, false},
        {kPassword, RouterPasswordAndWanPagesRepeat('p', 63), "-P", true, false, true},
    };
    // An empty user name with "pw" as password starts with Next off and the password field locked.
    PppCredentialsRequest request{"", "pw", true, false};
    ASSERT_TRUE(AskCredentials(request));
    EXPECT_FALSE(Next()) << "an empty user name";
    EXPECT_TRUE(host.IsDisabled(kPassword)) << "an empty user name locks the password";
    for (const auto& c : cases) {
        // Labels each case by field and text for failure messages.
        const std::string name = std::string(c.field) + " '" + c.typed + "'";
        ASSERT_TRUE(host.UserTypes(c.field, c.typed)) << name;
        EXPECT_EQ(Hints(), c.hints) << name;
        // Picks the hint that belongs to the field just typed into.
        EXPECT_EQ(host.ElementProperty(c.field == std::string(kUser) ? kUserHint : kPasswordHint,
                                       "Fulfilled1To63CountInputValidation"),
                  c.fulfilled)
            << name;
        EXPECT_EQ(host.IsDisabled(c.field == std::string(kUser) ? kPassword : kUser), c.otherDisabled) << name;
        EXPECT_EQ(Next(), c.next) << name;
        // After an invalid entry the field is set to "ok", so the other field is unlocked for the
        // next case.
        if (!c.fulfilled) {
            ASSERT_TRUE(host.UserTypes(c.field, "ok")) << "unlock the other field";
        }
    }
}

TEST_F(WanPages, LeavingAFieldKeepsItsHintOnlyWhileInvalid) {
    PppCredentialsRequest request{"user", "pw", true, false};
    ASSERT_TRUE(AskCredentials(request));
    ASSERT_TRUE(host.UserTypes(kPassword, RouterPasswordAndWanPagesRepeat('p', 64)));
    EXPECT_TRUE(host.HandleSetupFocusChanged(kPassword, false));
    EXPECT_TRUE(host.IsVisible(kPasswordHint));
    ASSERT_TRUE(host.UserTypes(kPassword, "pw"));
    EXPECT_TRUE(host.HandleSetupFocusChanged(kPassword, false));
    EXPECT_FALSE(host.IsVisible(kPasswordHint));
    // Gaining focus on the user-name field also returns true, and no hint is left on either field.
    EXPECT_TRUE(host.HandleSetupFocusChanged(kUser, true));
    EXPECT_FALSE(host.HandleSetupTextChanged("SomethingElse", "x"));
    EXPECT_EQ(Hints(), "--");
}

TEST_F(WanPages, TheSkipBoxLocksTheFieldsAndTellsTheWorker) {
    // Values put in the debug store beforehand; Next with skip checked removes both.
    app.SetDebugString("NewPppUsername", "old");
    app.SetDebugString("NewPppPassword", "old");
    PppCredentialsRequest request{"", "", true, false};
    ASSERT_TRUE(AskCredentials(request));
    EXPECT_FALSE(Next());
    // Checking skip locks both fields, hides the hints and turns Next on although both fields are
    // empty.
    UserChecks(kSkipPppoe, true);
    EXPECT_TRUE(host.IsDisabled(kUser));
    EXPECT_TRUE(host.IsDisabled(kPassword));
    EXPECT_EQ(Hints(), "--");
    EXPECT_TRUE(Next());

    // Unchecking unlocks the fields, moves the focus to the user name and checks it again.
    UserChecks(kSkipPppoe, false);
    EXPECT_FALSE(host.IsDisabled(kUser));
    EXPECT_EQ(host.FocusedElement(), kUser);
    EXPECT_FALSE(Next()) << "the empty user name is checked again";

    UserChecks(kSkipPppoe, true);
    // Next with skip checked reports skip and removes both debug values.
    ASSERT_TRUE(host.UserClicksNext());
    EXPECT_TRUE(request.skip);
    EXPECT_FALSE(app.HasDebugValue("NewPppUsername"));
    EXPECT_FALSE(app.HasDebugValue("NewPppPassword"));
}

TEST_F(WanPages, NextHandsTheCredentialsAsTypedAndKeepsThemOutOfTheDebugStore) {
    PppCredentialsRequest request{"", "", true, false};
    ASSERT_TRUE(AskCredentials(request));
    // The spaces around the user name stay in the answer, as on page 18.
    ASSERT_TRUE(host.UserTypes(kUser, " user@isp "));
    ASSERT_TRUE(host.UserTypes(kPassword, "isp secret"));
    ASSERT_TRUE(host.UserClicksNext());
    EXPECT_FALSE(request.skip);
    EXPECT_EQ(Utf8(request.username), " user@isp ");
    EXPECT_EQ(Utf8(request.password), "isp secret");
    EXPECT_FALSE(app.HasDebugValue("NewPppUsername"));
    EXPECT_FALSE(app.HasDebugValue("NewPppPassword"));
}

TEST_F(WanPages, TheTroubleshootingPageTellsTheWorkerWhetherTheUserSkips) {
    for (bool skip : {false, true}) {
        // firstAttempt is false only in the skip round, so ProblemStillNotFixed shows only then.
        // Each round sets the WAN skip box to match skip, checked or not, and Next reports that
        // state.
        InternetTroubleshootingRequest request;
        request.firstAttempt = !skip;
        // The troubleshooting request is answered on page 20.
        host.ShowPage(SetupPage::WanConnectionInstructions);
        host.HandleNotification(StepNotification::InternetTroubleshooting, &request);
        ASSERT_EQ(host.PendingNotificationCode(), StepNotification::InternetTroubleshooting);
        EXPECT_EQ(host.BoolProperty("ProblemStillNotFixed"), skip);
        UserChecks(kSkipWan, skip);
        ASSERT_TRUE(host.UserClicksNext());
        EXPECT_EQ(request.skip, skip);
    }
}

TEST_F(WanPages, AnUnattendedRunSendsTheCredentialsAtOnce) {
    app.SetDebugBool("RunSilentSetup", true);
    app.SetDebugString("SimulateSerialNumber", "19A10C345678");
    // In an unattended run the given user name and password pass through unchanged and nothing
    // waits.
    PppCredentialsRequest request{"user@isp", "isp-secret", true, false};
    EXPECT_FALSE(AskCredentials(request)) << "released at once";
    EXPECT_EQ(Utf8(request.username), "user@isp");
    EXPECT_EQ(Utf8(request.password), "isp-secret");
}

}  // namespace
