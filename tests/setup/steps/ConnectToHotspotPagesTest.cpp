// The connect-to-router step's page controller on the UI thread: the notifications of the worker
// are handed to the recording host as the wizard window hands them, the scripted user answers, and
// the tests read what reached the worker's record.
#include "setup/steps/ConnectToHotspotUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/steps/StepNotifications.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::Utf8;
using Strings = std::vector<std::string>;

// Element names of page 14's name field, key field and their two validation hints; the fixture
// registers both fields as empty edits under the first two names.
constexpr char kConnectToHotspotPagesSsid[] = "WrongSsidOrPasswordSsid";
constexpr char kConnectToHotspotPagesKey[] = "WrongSsidOrPasswordWirelessPassword";
constexpr char kConnectToHotspotPagesSsidHint[] = "WrongSsidInputValidation";
constexpr char kConnectToHotspotPagesKeyHint[] = "WrongPasswordInputValidation";

// Returns count copies of c; the typed-text table uses it to build names and keys just inside and
// just past the 32- and 63-character limits.
std::string ConnectToHotspotPagesRepeat(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// Fixture for one page controller on the UI thread: the recording host shows pages, holds the
// pending notification record and plays the user, while the test thread only supplies flags such
// as whether the router is already configured.
class ConnectPages : public setuptest::EngineTest {
protected:
    // thread is built on the host's queue; host belongs to the base class, so it exists before
    // this member is initialized.
    ConnectPages() : thread(host.Queue()) {
        // Replaces the connect step's controller factory with one that builds the real
        // ConnectToHotspotUI for the given setup object.
        SetupSteps::SetControllerFactory(SetupStep::ConnectToHotspot,
                                         [](::Setup* setup) { return std::make_unique<ConnectToHotspotUI>(setup); });
        host.Initialize();
        host.AddEdit(kConnectToHotspotPagesSsid, "");
        host.AddEdit(kConnectToHotspotPagesKey, "");
        // The button test's Back state follows this thread's router flag, so the host holds the
        // thread before any page is shown.
        host.SetSetupThread(&thread);
        host.SetCurrentController("ConnectToHotspotUI");
    }
    // Detaches the thread in the body, which runs before the member thread is destroyed, so the
    // host in the base class does not keep a pointer to a destroyed thread.
    ~ConnectPages() override { host.SetSetupThread(nullptr); }

    // The worker's notification reaches the controller; true when it is still pending (the page
    // waits for the user).
    bool Notify(int32_t code, void* record) {
        // When the controller takes the record and waits for the user, the host keeps it pending
        // under this same code; a code the controller does not take is released at once, leaving 0
        // (see the last test).
        host.HandleNotification(code, record);
        return host.PendingNotificationCode() == code;
    }
    // The worker's problem page (notification 2, waiting).
    void ShowProblemPage(int32_t page) {
        // The true member marks the request as waiting, so it stays pending until Next answers it,
        // as a problem page sent by the worker does.
        ShowPageRequest request{page, true, 0};
        host.HandleNotification(SetupNotification::ShowPage, &request);
    }
    bool Next() { return host.BoolProperty("NextButtonEnabled"); }

    // Not started: the controller only reads its flags and releases it.
    setuptest::TestSetupThread thread;
};

// --- Buttons of every page -------------------------------------------------------------------------

struct PageCase {
    // Index of the page shown directly through the host, with no worker record behind it.
    int32_t page;
    // Expected Next state; not checked for page 14, whose Next depends on the typed texts.
    bool nextEnabled;
    const char* focus;  // empty: the page leaves the focus alone
    int32_t errorCode;  // what the error details show; 0: unchanged
};

class ConnectPageButtons : public ConnectPages, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ConnectPageButtons, EachPageSetsItsButtonsAndBackFollowsTheRouterState) {
    const PageCase& c = GetParam();
    // Each page runs twice so Back can be seen to follow only the router flag: enabled when not
    // configured, disabled when configured.
    for (bool configured : {false, true}) {
        thread.SetRouterConfigured(configured);
        // Focus and error code are reset before each showing, so a page that leaves them alone is
        // seen leaving "Elsewhere" and 0.
        host.SetFocus("Elsewhere");
        host.SetLastErrorCode(0);
        host.ShowPage(c.page);
        // Page 14's Next state follows the validity of its two fields, which the typed-text tests
        // check.
        if (c.page != SetupPage::WrongSsidOrPassword) {
            EXPECT_EQ(Next(), c.nextEnabled);
        }
        EXPECT_EQ(host.BoolProperty("BackButtonEnabled"), !configured) << "Back only for a router not yet configured";
        EXPECT_TRUE(host.BoolProperty("CancelButtonEnabled"));
        EXPECT_TRUE(host.BoolProperty("AllowUserToClose"));
        // An empty focus string in the case means the focus must still be on the element set
        // above.
        EXPECT_EQ(host.FocusedElement(), *c.focus ? c.focus : "Elsewhere");
        EXPECT_EQ(host.LastErrorCode(), c.errorCode);
    }
}

// Test names come from each page's name in UTF-8; page 16 is the one page here whose Next is
// enabled while its focus is left alone, and pages without an error code leave the details at 0.
INSTANTIATE_TEST_SUITE_P(
    Pages, ConnectPageButtons,
    ::testing::Values(PageCase{SetupPage::Connecting, false, "CancelButton", 0},
                      PageCase{SetupPage::NoUsableAdaptersFound, true, "NextButton", S_E_NO_USABLE_ADAPTERS_FOUND},
                      PageCase{SetupPage::NativeWiFiDisabled, true, "NextButton", 0},
                      PageCase{SetupPage::AirportDisabled, true, "NextButton", 0},
                      PageCase{SetupPage::NoSsidsFound, true, "NextButton", S_E_NO_SSIDS_FOUND},
                      PageCase{SetupPage::NoHotspotSsidsFound, true, "NextButton", S_E_NO_FACTORY_RESET_SSIDS_FOUND},
                      PageCase{SetupPage::WrongSsidOrPassword, false, "", 0},
                      PageCase{SetupPage::ConnectedToMultipleNetworks, true, "NextButton",
                               S_E_CONNECTED_TO_MULTIPLE_NETWORKS},
                      PageCase{SetupPage::MultipleFactoryResetHotspotsFound, true, "", 0},
                      PageCase{SetupPage::LanCableInstructions, true, "NextButton", 0}),
    [](const auto& info) { return Utf8(Setup::GetPageName(info.param.page)); });

TEST_F(ConnectPages, PagesOfOtherStepsAreLeftToTheDefaultController) {
    // The Error page is none of the connect step's pages, so the default controller's set-up
    // applies.
    host.ShowPage(SetupPage::Error);
    EXPECT_EQ(host.FocusedElement(), "CancelButton") << "the error page's own set-up";
    EXPECT_FALSE(host.BoolProperty("BackButtonEnabled"));
    EXPECT_TRUE(host.BoolProperty("WrongSsidOrPasswordWrongSsid")) << "set when the pages were registered";
}

TEST_F(ConnectPages, NextOnAProblemPageReleasesTheWorker) {
    ShowProblemPage(SetupPage::NoSsidsFound);
    ASSERT_EQ(host.PendingNotificationCode(), SetupNotification::ShowPage);
    // Next on a waiting problem page returns true and releases the show-page request, which lets
    // the worker go on.
    EXPECT_TRUE(host.UserClicksNext());
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    // The launch button is still taken after the release; its one recorded effect is a single
    // application call.
    EXPECT_TRUE(host.HandleSetupButtonClicked("LaunchDisableWireless"));
    EXPECT_EQ(app.Calls(), Strings{"OpenDisableThirdPartyWireless"});
}

// --- Page 13: no factory network -------------------------------------------------------------------

TEST_F(ConnectPages, TheAlreadyConfiguredBoxShowsAndSetsTheRequest) {
    // The request starts with the box unticked; each tick or untick writes straight into this
    // pending record, not only at Next.
    NoHotspotSsidsRequest request;
    ASSERT_TRUE(Notify(StepNotification::NoHotspotSsids, &request));
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::NoHotspotSsidsFound);
    EXPECT_FALSE(host.IsChecked("NoHotspotSsidsFoundAlreadyConfigured"));
    host.HandleSetupCheckBoxChecked("NoHotspotSsidsFoundAlreadyConfigured", true);
    EXPECT_TRUE(request.alreadyConfigured);
    host.HandleSetupCheckBoxChecked("NoHotspotSsidsFoundAlreadyConfigured", false);
    EXPECT_FALSE(request.alreadyConfigured);
    host.HandleSetupCheckBoxChecked("NoHotspotSsidsFoundAlreadyConfigured", true);
    // Next leaves the last value, true, in the record and releases it.
    EXPECT_TRUE(host.UserClicksNext());
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_TRUE(request.alreadyConfigured);

    // The next prompt shows the user's last answer.
    ASSERT_TRUE(Notify(StepNotification::NoHotspotSsids, &request));
    EXPECT_TRUE(host.IsChecked("NoHotspotSsidsFoundAlreadyConfigured"));
}

// --- Page 14: the network's name and key -----------------------------------------------------------

TEST_F(ConnectPages, TheFirstPromptFocusesTheNameAndLocksTheKeyUntilTheNameIsValid) {
    WrongSsidOrPasswordRequest request;
    // ssidNotFound set: the page marks the name as the wrong part and puts the focus on the name
    // field.
    request.ssidNotFound = true;
    ASSERT_TRUE(Notify(StepNotification::WrongSsidOrPassword, &request));
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::WrongSsidOrPassword);
    EXPECT_FALSE(host.BoolProperty("ProblemStillNotFixed"));
    EXPECT_TRUE(host.BoolProperty("WrongSsidOrPasswordWrongSsid"));
    EXPECT_EQ(host.FocusedElement(), kConnectToHotspotPagesSsid);
    // Each hint carries its count rule: 1 to 32 characters for the name, 8 to 63 for the key.
    EXPECT_TRUE(host.ElementProperty(kConnectToHotspotPagesSsidHint, "Show1To32CountInputValidation"));
    EXPECT_TRUE(host.ElementProperty(kConnectToHotspotPagesSsidHint, "Require1To32CountInputValidation"));
    EXPECT_TRUE(host.ElementProperty(kConnectToHotspotPagesKeyHint, "Show8To63CountInputValidation"));
    EXPECT_TRUE(host.ElementProperty(kConnectToHotspotPagesKeyHint, "Require8To63CountInputValidation"));
    // The focus ran the name's check: its hint shows, the key waits, Next too.
    EXPECT_TRUE(host.IsVisible(kConnectToHotspotPagesSsidHint));
    EXPECT_FALSE(host.IsVisible(kConnectToHotspotPagesKeyHint));
    EXPECT_TRUE(host.IsDisabled(kConnectToHotspotPagesKey));
    EXPECT_FALSE(Next());
    // UserTypes returns false for a disabled field, so typing into the locked key is refused.
    EXPECT_FALSE(host.UserTypes(kConnectToHotspotPagesKey, "abcdefgh"));

    // A 4-character name meets the 1-to-32 rule, which unlocks the key; Next still waits for a
    // valid key.
    ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesSsid, "Home"));
    EXPECT_TRUE(host.ElementProperty(kConnectToHotspotPagesSsidHint, "Fulfilled1To32CountInputValidation"));
    EXPECT_FALSE(host.IsDisabled(kConnectToHotspotPagesKey));
    EXPECT_FALSE(Next()) << "no key yet";
    // A 7-character key fails the 8-to-63 rule: its hint shows, and while the key is invalid the
    // name field is locked, just as an invalid name locks the key.
    ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesKey, "1234567"));
    EXPECT_FALSE(host.IsVisible(kConnectToHotspotPagesSsidHint)) << "the name was left valid";
    EXPECT_TRUE(host.IsVisible(kConnectToHotspotPagesKeyHint));
    EXPECT_FALSE(host.ElementProperty(kConnectToHotspotPagesKeyHint, "Fulfilled8To63CountInputValidation"));
    EXPECT_TRUE(host.IsDisabled(kConnectToHotspotPagesSsid));
    EXPECT_FALSE(host.UserClicksNext());
    ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesKey, "12345678"));
    EXPECT_TRUE(host.ElementProperty(kConnectToHotspotPagesKeyHint, "Fulfilled8To63CountInputValidation"));
    EXPECT_FALSE(host.IsDisabled(kConnectToHotspotPagesSsid));
    // Next copies the checked texts into the record and releases it.
    EXPECT_TRUE(host.UserClicksNext());
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_EQ(Utf8(request.ssid), "Home");
    EXPECT_EQ(Utf8(request.password), "12345678");
}

TEST_F(ConnectPages, ARepeatedPromptKeepsTheTypedTextsAndFocusesTheKey) {
    WrongSsidOrPasswordRequest request;
    // firstRequest false makes the page say the problem is still there; ssidNotFound false blames
    // the key, so the focus goes to the key field.
    request.ssidNotFound = false;
    request.firstRequest = false;
    request.ssid = "Home";
    request.password = "wrong-key";
    // Locking the name first shows that a new prompt unlocks it.
    host.SetElementDisabled(kConnectToHotspotPagesSsid, true);  // left locked by the previous visit
    ASSERT_TRUE(Notify(StepNotification::WrongSsidOrPassword, &request));
    EXPECT_TRUE(host.BoolProperty("ProblemStillNotFixed"));
    EXPECT_FALSE(host.BoolProperty("WrongSsidOrPasswordWrongSsid"));
    EXPECT_EQ(host.FocusedElement(), kConnectToHotspotPagesKey);
    // The texts come from the record, so the user sees what was typed on the previous visit.
    EXPECT_EQ(host.Text(kConnectToHotspotPagesSsid), "Home");
    EXPECT_EQ(host.Text(kConnectToHotspotPagesKey), "wrong-key");
    EXPECT_FALSE(host.IsDisabled(kConnectToHotspotPagesSsid));
    EXPECT_TRUE(Next()) << "both texts are valid";
    // The key has the focus, so its hint is the one shown.
    EXPECT_TRUE(host.IsVisible(kConnectToHotspotPagesKeyHint));
    EXPECT_FALSE(host.IsVisible(kConnectToHotspotPagesSsidHint));

    // Leaving a field keeps its hint only while its text is invalid.
    ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesKey, "short"));
    // Moving the focus to Next leaves the key field and runs its check again.
    ASSERT_TRUE(host.UserFocuses("NextButton"));
    EXPECT_TRUE(host.IsVisible(kConnectToHotspotPagesKeyHint));
    ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesKey, "right-key"));
    ASSERT_TRUE(host.UserFocuses("NextButton"));
    EXPECT_FALSE(host.IsVisible(kConnectToHotspotPagesKeyHint));
}

struct TypedCase {
    const char* name;
    std::string ssid;
    std::string key;  // typed only when the name leaves the key field open
    bool next;
    // Whether each hint's Fulfilled property is set, that is, whether the count rule alone is met.
    bool ssidFulfilled;
    bool keyFulfilled;
    bool keyLocked;   // the key field is disabled
    bool ssidLocked;  // the name field is disabled
};

TEST_F(ConnectPages, TypedTextsAreTrimmedThenChecked) {
    // Trimming comes before counting: two blanks, 33 letters and one blank count as 33 and fail.
    // The count rule and Next can disagree: a tab or non-ASCII letter in the name meets 1 to 32
    // yet still locks the key, and a slash in the key meets 8 to 63 yet locks the name and keeps
    // Next off.
    const TypedCase cases[] = {
        {"trimmed 33-character name", "  " + ConnectToHotspotPagesRepeat('n', 33) + " ", "", false, false, false, true, false},
        {"trimmed 32-character name", " " + ConnectToHotspotPagesRepeat('n', 32) + " ", "abcdefgh", true, true, true, false, false},
        {"blank name", "   ", "", false, false, false, true, false},
        {"name with a tab", "Home\tNet", "", false, true, false, true, false},
        {"name with a non-ASCII letter", "Caf\xC3\xA9", "", false, true, false, true, false},
        {"7-character key", "Home", "1234567", false, true, false, false, true},
        {"7-character key between blanks", "Home", "  1234567  ", false, true, false, false, true},
        {"8-character key between blanks", "Home", " 12345678 ", true, true, true, false, false},
        {"63-character key", "Home", ConnectToHotspotPagesRepeat('k', 63), true, true, true, false, false},
        {"64-character key", "Home", ConnectToHotspotPagesRepeat('k', 64), false, true, false, false, true},
        {"key with a slash", "Home", "abcd/efgh", false, true, true, false, true},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        WrongSsidOrPasswordRequest request;
        request.ssidNotFound = true;
        ASSERT_TRUE(Notify(StepNotification::WrongSsidOrPassword, &request));
        ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesSsid, c.ssid));
        // A locked key field cannot be typed into, so the key is skipped for those cases.
        if (!c.keyLocked) {
            ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesKey, c.key));
        }
        EXPECT_EQ(Next(), c.next);
        EXPECT_EQ(host.ElementProperty(kConnectToHotspotPagesSsidHint, "Fulfilled1To32CountInputValidation"), c.ssidFulfilled);
        if (!c.keyLocked) {
            EXPECT_EQ(host.ElementProperty(kConnectToHotspotPagesKeyHint, "Fulfilled8To63CountInputValidation"), c.keyFulfilled);
        }
        EXPECT_EQ(host.IsDisabled(kConnectToHotspotPagesKey), c.keyLocked);
        EXPECT_EQ(host.IsDisabled(kConnectToHotspotPagesSsid), c.ssidLocked);
        EXPECT_EQ(host.UserClicksNext(), c.next);
        if (c.next) {
            // The worker gets the checked texts, without the blanks around them.
            EXPECT_EQ(request.ssid.Length(), static_cast<int32_t>(c.ssid.find_last_not_of(' ') - c.ssid.find_first_not_of(' ') + 1));
            EXPECT_NE(Utf8(request.password).front(), ' ');
        }
        // Ends the pending notification whether or not Next released it, so the next case's Notify
        // starts with none pending.
        host.CompleteNotification();
    }
}

TEST_F(ConnectPages, TheTypedKeyIsASecretThatNoLogOrDebugValueHolds) {
    WrongSsidOrPasswordRequest request;
    request.ssidNotFound = true;
    ASSERT_TRUE(Notify(StepNotification::WrongSsidOrPassword, &request));
    ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesSsid, "Home"));
    ASSERT_TRUE(host.UserTypes(kConnectToHotspotPagesKey, "sup3r-s3cret-key"));
    ASSERT_TRUE(host.UserClicksNext());
    EXPECT_EQ(Utf8(request.password), "sup3r-s3cret-key");
    // The only debug value written is the existing name; the key reaches the record but neither
    // the debug values nor any log line.
    EXPECT_EQ(app.DebugWrites(), Strings{"ExistingSsid=Home"});
    for (const std::string& line : app.LogLines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

// --- Page 16: several factory networks -------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    int32_t userRow;    // -2: the user leaves the list as it was filled
    int32_t preset;     // the request's index before the prompt
    // selectedIndex the record must hold after Next.
    int32_t expected;
};

TEST_F(ConnectPages, TheChosenRowReachesTheRequestAndNoSelectionKeepsItsIndex) {
    const ChoiceCase cases[] = {
        {"the first row, selected when filled", -2, 0, 0},
        {"the second row", 1, 0, 1},
        {"no selection keeps the request's index", -1, 0, 0},
        {"no selection keeps an index the worker chose", -1, 1, 1},
        {"a selection replaces it", 0, 1, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        HotspotChoiceRequest request;
        request.names.Append("A1B2C");
        request.names.Append("X9Y8Z");
        request.selectedIndex = c.preset;
        // Working is set so the test can see the prompt clear it.
        host.SetBooleanProperty("Working", true);
        ASSERT_TRUE(Notify(StepNotification::HotspotChoice, &request));
        EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::MultipleFactoryResetHotspotsFound);
        EXPECT_EQ(host.HotspotRows(), (Strings{"A1B2C", "X9Y8Z"}));
        // The list always starts on row 0, even when the record's index is 1; a deselection (-1)
        // then leaves the record's index as it was, while a row the user picks replaces it.
        EXPECT_EQ(host.GetSelectedHotspotIndex(), 0) << "filled with its first row selected";
        EXPECT_FALSE(host.BoolProperty("Working"));
        EXPECT_EQ(host.FocusedElement(), "AvailableHotspots");
        if (c.userRow != -2) host.UserSelectsHotspot(c.userRow);
        ASSERT_TRUE(host.UserClicksNext());
        EXPECT_EQ(host.PendingNotificationCode(), 0);
        EXPECT_EQ(request.selectedIndex, c.expected);
    }
}

// --- Page 17: the cable ----------------------------------------------------------------------------

TEST_F(ConnectPages, TheCablePageSaysWhetherTheProblemIsStillThere) {
    // The first cable prompt does not say the problem is still there; the same record sent again
    // with firstRequest false does.
    WiredConnectionRequest request;
    ASSERT_TRUE(Notify(StepNotification::WiredConnection, &request));
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::LanCableInstructions);
    EXPECT_FALSE(host.BoolProperty("ProblemStillNotFixed"));
    ASSERT_TRUE(host.UserClicksNext());
    request.firstRequest = false;
    ASSERT_TRUE(Notify(StepNotification::WiredConnection, &request));
    EXPECT_TRUE(host.BoolProperty("ProblemStillNotFixed"));
}

TEST_F(ConnectPages, OtherNotificationsAndUnknownElementsAreNotTaken) {
    int32_t record = 0;
    host.HandleNotification(9, &record);  // another step's code: nobody takes it, so it is released
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_FALSE(host.HandleSetupButtonClicked("SomethingElse"));
    EXPECT_FALSE(host.HandleSetupCheckBoxChecked("SomethingElse", true));
    // Next without a pending record of the page's kind answers nothing but does not fail.
    host.ShowPage(SetupPage::MultipleFactoryResetHotspotsFound);
    // HandleSetupNext still returns true when no HotspotChoice record is pending.
    EXPECT_TRUE(host.HandleSetupNext());
}

}  // namespace
