// Setup on the UI thread: the first page, the wizard properties, the page table, the routing of the
// user's events, closing, the licence, error and cancelling pages, the document links and the
// general notifications.
#include "setup/engine/Setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/SetupUI.h"
#include "setup/engine/UnpackedUpdate.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

// The asterisk line that frames each logged user event above and below.
const std::string kStars = "2 *********************************************************************************";

using setuptest::ContainsInOrder;
using setuptest::EngineTest;
using setuptest::TestSetupThread;
using setuptest::Utf8;
using SetupStrings = std::vector<std::string>;

// --- The first page --------------------------------------------------------------------------------

struct StartCase {
    // Used to name the test instance.
    const char* name;
    bool osSupported;
    bool administrator;
    // Sets the debug flag that makes an administrator count as a non-administrator.
    bool simulateNonAdministrator;
    // The error the application reports at startup; 0 means none.
    int32_t startupError;
    // The only page expected to be shown after Start.
    int32_t page;
};

class SetupStart : public EngineTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SetupStart, ChoosesTheFirstPage) {
    const StartCase& c = GetParam();
    app.osSupported = c.osSupported;
    platform::SetAdministrator(*machine, c.administrator);
    if (c.simulateNonAdministrator) app.SetDebugBool("SimulateNonAdministrator", true);
    app.startupError = c.startupError;
    host.Initialize();
    host.Start();
    EXPECT_EQ(host.PagesShown(), std::vector<int32_t>{c.page});
    // The locale list is filled only when the licence page comes first.
    EXPECT_EQ(host.Called("FillLocaleList"), c.page == SetupPage::Eula);
    // An error code is kept only when the error page is shown; otherwise it stays 0.
    EXPECT_EQ(host.LastErrorCode(), c.page == SetupPage::Error ? c.startupError : 0);
}

// The cases fix the order of the checks: an unsupported system wins over missing rights, and
// missing rights win over a startup error. For example, "UnsupportedSystemBeforeRights" fails all
// three checks and still gets the unsupported-system page.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupStart,
    ::testing::Values(StartCase{"Normal", true, true, false, 0, SetupPage::Eula},
                      StartCase{"UnsupportedSystem", false, true, false, 0, SetupPage::UnsupportedOperatingSystem},
                      StartCase{"UnsupportedSystemBeforeRights", false, false, false, S_E_NO_SSIDS_FOUND,
                                SetupPage::UnsupportedOperatingSystem},
                      StartCase{"NotAnAdministrator", true, false, false, 0, SetupPage::AdministratorRequired},
                      StartCase{"SimulatedNonAdministrator", true, true, true, 0, SetupPage::AdministratorRequired},
                      StartCase{"RightsBeforeStartupError", true, false, false, S_E_AIRPORT_DISABLED,
                                SetupPage::AdministratorRequired},
                      StartCase{"StartupError", true, true, false, S_E_AIRPORT_DISABLED, SetupPage::Error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, AFilteredAdministratorTokenNeedsTheAdministratorPage) {
    // Skipped on the Mac.
    if (platform::kIsMac) GTEST_SKIP() << "a filtered administrator token is Windows' own";
    machine->user.isElevated = false;  // Windows 7: not elevated, so not in the Administrators group
    host.Initialize();
    host.Start();
    EXPECT_EQ(host.PagesShown(), std::vector<int32_t>{SetupPage::AdministratorRequired});
}

// --- Properties, pages and controllers -------------------------------------------------------------

TEST_F(EngineTest, InitializeSetsTheWizardPropertiesBuildsTheControllersAndLoadsTheScreens) {
    host.Initialize();
    // Loading the screens is the last thing Initialize does.
    EXPECT_EQ(host.Calls().back(), "LoadScreens");
    const std::pair<const char*, const char*> expected[] = {
        {"IsPopupShowing", "false"},
        {"NextButtonEnabled", "true"},
        {"NextButtonVisible", "true"},
        {"NextButtonText", "text of IDS_NEXT"},
        {"CancelButtonEnabled", "false"},
        {"CancelButtonVisible", "true"},
        {"CancelButtonText", "text of IDS_CANCEL"},
        {"BackButtonEnabled", "false"},
        {"BackButtonVisible", "true"},
        {"AllowUserToClose", "true"},
        {"Working", "false"},
        {"ProgressUpdatingFirmware", "false"},
        {"ProgressBarProgress", "0"},
        {"ProgressBarTextVisible", "false"},
        {"ProgressBarPercentageText", ""},
        {"ProgressBarTitleText", ""},
        {"LaunchCorvaneConnect", "text of IDS_LAUNCHVELMORCONNECT"},
        {"ContinueText", "text of IDS_CONTINUE"},
        {"NextText", "text of IDS_NEXT"},
        {"ProblemStillNotFixed", "false"},
        {"FutureUnsupportedOperatingSystem", "false"},
        {"ShowUpArrowInputValidation", "false"},
        {"Require1To32CountInputValidation", "false"},
        {"Fulfilled8To63CountInputValidation", "false"},
        {"Show1To63CountInputValidation", "false"},
        {"ShowAlphabetInputValidation", "false"},
        {"RequireNumbersInputValidation", "false"},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_TRUE(host.HasProperty(name)) << name;
        EXPECT_EQ(host.StringProperty(name), value) << name;
    }
    int validationFlags = 0;
    for (const std::string& write : host.PropertyWrites())
        validationFlags += write.find("InputValidation=false") != std::string::npos;
    // Counts writes, repeats included, whose text contains "InputValidation=false"; the total is
    // pinned at 16.
    EXPECT_EQ(validationFlags, 16);

    // After Initialize, the Prepare step's controller is the current one.
    EXPECT_EQ(Utf8(host.CurrentControllerKey()), "PrepareSetupUI");
    EXPECT_EQ(host.CurrentController(), host.FindController("PrepareSetupUI"));
    EXPECT_NE(host.DefaultController(), nullptr);
    // An empty key and an unknown key both find nothing.
    EXPECT_EQ(host.FindController(""), nullptr);
    EXPECT_EQ(host.FindController("Unknown"), nullptr);
    // Each step's controller registered its pages; the default controller has none.
    const std::pair<const char*, std::pair<int32_t, int32_t>> pages[] = {
        {"PrepareSetupUI", {0, 1}},      {"WiringInstructionsUI", {2, 7}},
        {"ConnectToHotspotUI", {8, 17}}, {"ValidateHotspotSettings", {18, 18}},
        {"ConfigureWan", {19, 21}},      {"ConfigureLan", {22, 22}},
        {"FinalizeSetup", {23, 25}},
    };
    // The ranges are inclusive; for example, WiringInstructionsUI owns pages 2 to 7.
    for (const auto& [key, range] : pages)
        for (int32_t page = range.first; page <= range.second; ++page)
            EXPECT_EQ(host.ControllerForPage(page), host.FindController(key)) << key << " " << page;
    // The pages from Error up to Eula belong to no step controller.
    for (int32_t page = SetupPage::Error; page <= SetupPage::Eula; ++page)
        EXPECT_EQ(host.ControllerForPage(page), nullptr) << page;
}

TEST_F(EngineTest, AnUnknownCurrentKeyFallsBackToTheDefaultController) {
    host.Initialize();
    host.SetCurrentController("NoSuchStep");
    // A current key that matches no controller makes the default controller answer.
    EXPECT_EQ(host.CurrentController(), host.DefaultController());
}

// Every page name leads back to its page (so the names are distinct and none is empty); a few names
// are checked on their own.
TEST(SetupPages, NamesAndIndexesRoundTrip) {
    // Walks every page from 0 to Count - 1, so a duplicate or empty name would map back to the
    // wrong index.
    for (int32_t page = 0; page < SetupPage::Count; ++page) {
        const std::string name = Utf8(Setup::GetPageName(page));
        EXPECT_EQ(Setup::FindPageIndex(name.c_str()), page) << name;
    }
    EXPECT_EQ(Utf8(Setup::GetPageName(SetupPage::PrepareSetup)), "PrepareSetupPage");
    EXPECT_EQ(Utf8(Setup::GetPageName(SetupPage::WrongSsidOrPassword)), "WrongSsidOrPasswordPage");
    EXPECT_EQ(Setup::FindPageIndex("WiringInstructionsWiredUnplugFromPCPage"),
              SetupPage::WiringInstructionsWiredUnplugFromPC);
    // The licence page sits at index 30.
    EXPECT_EQ(Setup::FindPageIndex("EulaPage"), 30);
    // Indexes outside the table give an empty name.
    EXPECT_EQ(Utf8(Setup::GetPageName(SetupPage::Count)), "");
    EXPECT_EQ(Utf8(Setup::GetPageName(-1)), "");
    // Lookup is exact and case-sensitive and needs the full name with its "Page" suffix; a miss
    // gives -1.
    EXPECT_EQ(Setup::FindPageIndex("eulapage"), -1);
    EXPECT_EQ(Setup::FindPageIndex("Eula"), -1);
    EXPECT_EQ(Setup::FindPageIndex(""), -1);
}

TEST_F(EngineTest, ButtonTextsComeFromTheStringTable) {
    const char* const texts[] = {"text of IDS_CANCEL", "text of IDS_CLOSE", "text of IDS_NEXT",
                                 "text of IDS_LAUNCHVELMORCONNECT", "text of IDS_CONTINUE"};
    // Kinds 0 to 4 are, in order, cancel, close, next, launch and continue.
    for (int32_t kind = 0; kind < 5; ++kind) EXPECT_EQ(Utf8(Setup::GetButtonText(kind)), texts[kind]);
    // An out-of-range kind gives the test table's text for an empty resource id.
    EXPECT_EQ(Utf8(Setup::GetButtonText(5)), "text of ");
    EXPECT_EQ(Utf8(Setup::GetButtonText(-1)), "text of ");
    host.SetNextButtonText(ButtonTextContinue);
    host.SetCancelButtonText(ButtonTextClose);
    EXPECT_EQ(host.StringProperty("NextButtonText"), "text of IDS_CONTINUE");
    EXPECT_EQ(host.StringProperty("CancelButtonText"), "text of IDS_CLOSE");
}

// --- Routing of the user's events ------------------------------------------------------------------

// A step controller that records the events it sees and handles them as told.
class ProbeUI : public SetupUI {
public:
    // seen and handles are references into the fixture, so the test can change how events are
    // handled between calls.
    ProbeUI(::Setup* setup, SetupStrings& seen, bool& handles) : SetupUI(setup), seen_(seen), handles_(handles) {}
    // Registers page 0 under the same key as the real Prepare controller, so the probe becomes the
    // current controller after Initialize.
    void RegisterPages() override { setup_->AssociatePage("PrepareSetupUI", 0); }
    bool HandleNotification(int32_t code, void*) override { return Note("notification " + std::to_string(code)); }
    bool UpdatePage() override { return Note("update"); }
    bool HandleBack() override { return Note("back"); }
    bool HandleNext() override { return Note("next"); }
    // Accepts the close only while handles is true.
    bool HandleClose(bool* accept) override {
        if (handles_) *accept = true;
        return Note("close");
    }
    bool HandleButtonClicked(const Sxi::String& id) override { return Note("button " + Utf8(id)); }
    bool HandleCheckBoxChecked(const Sxi::String& id, bool checked) override {
        return Note("check " + Utf8(id) + (checked ? " on" : " off"));
    }
    bool HandleTextChanged(const Sxi::String& id, const Sxi::String& text) override {
        return Note("text " + Utf8(id) + "=" + Utf8(text));
    }
    bool HandleFocusChanged(const Sxi::String& id, bool gotFocus) override {
        return Note("focus " + Utf8(id) + (gotFocus ? " got" : " lost"));
    }

private:
    // Records every event whether or not it is handled; the return value tells the host whether to
    // ask the default controller as well.
    bool Note(std::string event) {
        seen_.push_back(std::move(event));
        return handles_;
    }
    SetupStrings& seen_;
    bool& handles_;
};

class SetupRouting : public EngineTest {
protected:
    void SetUp() override {
        // The factory is replaced before Initialize, so the probe is built in place of Prepare's
        // controller.
        SetupSteps::SetControllerFactory(
            SetupStep::Prepare, [this](::Setup* setup) { return std::make_unique<ProbeUI>(setup, seen, handles); });
        host.Initialize();
    }

    SetupStrings seen;
    bool handles = false;
};

TEST_F(SetupRouting, TheCurrentControllerIsAskedFirstThenTheDefaultController) {
    handles = true;
    EXPECT_TRUE(host.HandleSetupButtonClicked("ViewEula"));
    // The probe handled the click, so the default controller never opened the licence.
    EXPECT_TRUE(app.Calls().empty());  // the default controller was not asked

    handles = false;
    EXPECT_TRUE(host.HandleSetupButtonClicked("ViewEula"));
    // Once the probe declines, the default controller handles ViewEula by opening the licence.
    EXPECT_EQ(app.Calls(), SetupStrings{"OpenEula"});
    // Neither controller handles an unknown button id.
    EXPECT_FALSE(host.HandleSetupButtonClicked("Nothing"));
    EXPECT_TRUE(host.HandleSetupCheckBoxChecked("AcceptedEula", true));
    EXPECT_FALSE(host.HandleSetupCheckBoxChecked("Other", true));
    // No default handling exists for text changes.
    EXPECT_FALSE(host.HandleSetupTextChanged("NewSsid", "abc"));
    // The licence box's default handling moved the focus to Next, which the window reports too.
    EXPECT_EQ(seen, (SetupStrings{"button ViewEula", "button ViewEula", "button Nothing", "check AcceptedEula on",
                             "focus NextButton got", "check Other on", "text NewSsid=abc"}));
}

TEST_F(SetupRouting, UserEventsAreLoggedBetweenAsteriskLinesWithThePageOnScreen) {
    // Showing a page is logged as a transition, framed by asterisk lines, from '' because no page
    // was on screen before.
    host.ShowPage(SetupPage::Connecting);
    host.HandleSetupBack();
    host.HandleSetupNext();
    host.HandleSetupButtonClicked("ShowErrorDetails");
    host.HandleSetupCheckBoxChecked("AcceptedEula", false);
    // Text changes are never logged, so what the user types stays out of the log.
    host.HandleSetupTextChanged("NewSsid", "not logged");
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(),
        {kStars, "2 Transitioning from page '' to page 'ConnectingPage'", kStars, kStars,
         "2 HandleSetupBack from page 'ConnectingPage'", kStars, kStars, "2 HandleSetupNext from page 'ConnectingPage'",
         kStars, kStars, "2 HandleSetupButtonClicked clicked ShowErrorDetails from page 'ConnectingPage'", kStars,
         kStars, "2 HandleSetupCheckBoxChecked checked box AcceptedEula(false) from page 'ConnectingPage'", kStars}));
    for (const std::string& line : app.LogLines()) EXPECT_EQ(line.find("not logged"), std::string::npos);
}

TEST_F(SetupRouting, FocusingAnEditFieldRunsItsTextFirst) {
    // Gives the window an edit field holding "Home".
    host.AddEdit("NewSsid", "Home");
    // Gaining focus on an edit field first reports its current text and then the focus; losing
    // focus reports only the focus.
    host.HandleSetupFocusChanged("NewSsid", true);
    host.HandleSetupFocusChanged("NewSsid", false);
    host.HandleSetupFocusChanged("NextButton", true);
    EXPECT_EQ(seen, (SetupStrings{"text NewSsid=Home", "focus NewSsid got", "focus NewSsid lost", "focus NextButton got"}));
}

TEST_F(SetupRouting, PageUpdatesGoToTheDefaultControllerOnlyWhenTheCurrentOneDeclines) {
    host.ShowPage(SetupPage::Eula);
    // The probe declined the update, so the default controller's update ran too.
    EXPECT_EQ(seen, (SetupStrings{"update", "focus AcceptedEula got"}));  // the default update focused the box
    EXPECT_FALSE(host.BoolProperty("NextButtonEnabled"));  // the default controller set the licence page up
    handles = true;
    host.ClearRecords();
    // This time the probe handles the update, so the default controller does not move the focus to
    // Cancel.
    host.ShowPage(SetupPage::Error);
    EXPECT_FALSE(host.Called("SetFocus(CancelButton)"));
}

// --- The licence page ------------------------------------------------------------------------------

TEST_F(EngineTest, TheLicencePageEnablesNextOnlyWhileTheLicenceIsAccepted) {
    host.Initialize();
    host.Start();
    EXPECT_FALSE(host.BoolProperty("NextButtonEnabled"));
    EXPECT_FALSE(host.BoolProperty("BackButtonEnabled"));
    EXPECT_TRUE(host.BoolProperty("CancelButtonEnabled"));
    EXPECT_TRUE(host.BoolProperty("AllowUserToClose"));
    EXPECT_TRUE(host.Called("SetFocus(AcceptedEula)"));

    // The default controller handles the licence box: ticking it enables Next and moves the focus
    // there.
    EXPECT_TRUE(host.HandleSetupCheckBoxChecked("AcceptedEula", true));
    EXPECT_TRUE(host.BoolProperty("NextButtonEnabled"));
    EXPECT_EQ(host.Calls().back(), "SetFocus(NextButton)");
    EXPECT_TRUE(host.HandleSetupCheckBoxChecked("AcceptedEula", false));
    EXPECT_FALSE(host.BoolProperty("NextButtonEnabled"));
    // Ticking the box alone does not start a run.
    EXPECT_EQ(host.Thread(), nullptr);
}

TEST_F(EngineTest, AcceptingTheLicenceStartsTheRun) {
    // The locale is saved as SelectedLanguage once Next starts the run.
    app.UseLocale(1031);
    host.Initialize();
    host.Start();
    host.HandleSetupCheckBoxChecked("AcceptedEula", true);
    // Clears the records so that only Next's own effects are checked.
    host.ClearRecords();
    EXPECT_TRUE(host.HandleSetupNext());
    EXPECT_EQ(app.DebugWrites(), SetupStrings{"SelectedLanguage=1031"});
    EXPECT_EQ(host.PagesShown(), std::vector<int32_t>{SetupPage::PrepareSetup});
    EXPECT_TRUE(host.Called("StartSetupThread"));
    ASSERT_NE(host.Thread(), nullptr);
    // The thread the host exposes is the one it started.
    EXPECT_EQ(host.GetSetupThread(), host.Thread());
}

TEST_F(EngineTest, AnUnattendedRunAcceptsTheLicenceByItself) {
    app.SetDebugBool("RunSilentSetup", true);
    app.SetDebugString("SimulateSerialNumber", "SN-42");
    host.Initialize();
    host.Start();
    // The program ticks the licence box itself, through the same host call the user's click would
    // make.
    EXPECT_TRUE(host.Called("SetCheckBoxChecked(AcceptedEula,true)"));
    EXPECT_TRUE(host.Called("StartSetupThread"));
    EXPECT_EQ(host.PagesShown(), (std::vector<int32_t>{SetupPage::Eula, SetupPage::PrepareSetup}));
}

TEST_F(EngineTest, SilentSetupNeedsASimulatedSerialNumber) {
    app.SetDebugBool("RunSilentSetup", true);
    host.Initialize();
    host.Start();
    // Without SimulateSerialNumber, a silent setup does not start the thread.
    EXPECT_FALSE(host.Called("StartSetupThread"));
}

// --- Pages that only close -------------------------------------------------------------------------

TEST_F(EngineTest, TheClosingPagesOfferOnlyClosing) {
    host.Initialize();
    for (int32_t page : {SetupPage::Error, SetupPage::UnsupportedOperatingSystem, SetupPage::AdministratorRequired}) {
        // With Cancel visible, Cancel becomes the close button and takes the focus.
        host.SetCancelButtonVisible(true);
        host.SetCancelButtonText(ButtonTextCancel);
        host.ClearRecords();
        host.ShowPage(page);
        EXPECT_FALSE(host.BoolProperty("BackButtonEnabled"));
        EXPECT_TRUE(host.BoolProperty("AllowUserToClose"));
        EXPECT_FALSE(host.BoolProperty("NextButtonEnabled"));
        EXPECT_TRUE(host.BoolProperty("CancelButtonEnabled"));
        EXPECT_EQ(host.StringProperty("CancelButtonText"), "text of IDS_CLOSE");
        EXPECT_EQ(host.Calls().back(), "SetFocus(CancelButton)");

        // With Cancel hidden, Next becomes the close button instead and takes the focus.
        host.SetCancelButtonVisible(false);
        host.SetNextButtonText(ButtonTextNext);
        host.ClearRecords();
        host.ShowPage(page);
        EXPECT_TRUE(host.BoolProperty("NextButtonEnabled"));
        EXPECT_EQ(host.StringProperty("NextButtonText"), "text of IDS_CLOSE");
        EXPECT_EQ(host.Calls().back(), "SetFocus(NextButton)");
    }
}

TEST_F(EngineTest, TheCancellingPageLocksEverything) {
    host.Initialize();
    // Everything is enabled first, so the page has to actively disable it.
    host.SetNextButtonEnabled(true);
    host.SetBackButtonEnabled(true);
    host.SetCancelButtonEnabled(true);
    host.ShowPage(SetupPage::Cancelling);
    EXPECT_FALSE(host.BoolProperty("NextButtonEnabled"));
    EXPECT_FALSE(host.BoolProperty("BackButtonEnabled"));
    EXPECT_FALSE(host.BoolProperty("CancelButtonEnabled"));
    EXPECT_FALSE(host.BoolProperty("AllowUserToClose"));
}

TEST_F(EngineTest, NextOnTheErrorPageClosesTheWizard) {
    host.Initialize();
    host.ShowPage(SetupPage::Error);
    EXPECT_TRUE(host.HandleSetupNext());
    EXPECT_TRUE(host.WindowClosed());
    EXPECT_TRUE(app.IsShutdownStarted());
    // Next elsewhere is not the default controller's.
    host.ShowPage(SetupPage::Success);
    // Next on the success page is not handled by the default controller.
    EXPECT_FALSE(host.HandleSetupNext());
}

// --- Closing ---------------------------------------------------------------------------------------

class SetupCloseWithoutPrompt : public EngineTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SetupCloseWithoutPrompt, ClosesAtOnce) {
    host.Initialize();
    host.ShowPage(GetParam());
    EXPECT_TRUE(host.HandleSetupClose());
    EXPECT_EQ(host.cancelPrompts, 0);
    // Closing from these pages, outside a run, deletes the device and quits the UI without a
    // prompt.
    EXPECT_EQ(router.Calls(), SetupStrings{"DeleteDevice"});
    EXPECT_EQ(app.Calls(), SetupStrings{"QuitUi"});

    const std::string page = Utf8(Setup::GetPageName(GetParam()));
    const SetupStrings lines = app.LogLines();
    EXPECT_TRUE(ContainsInOrder(
        lines, {kStars, "2 HandleSetupClose from page '" + page + "'", kStars, kStars,
                "2 HandleSetupClose accepted from page '" + page + "'", kStars, "2 Beginning shutdown..."}));

    // Every later request is accepted at once, without asking, closing again or logging.
    host.ClearRecords();
    EXPECT_TRUE(host.HandleSetupClose());
    EXPECT_EQ(router.Count("DeleteDevice"), 1);
    EXPECT_EQ(app.Calls(), SetupStrings{"QuitUi"});
    // The log is unchanged by the second close.
    EXPECT_EQ(app.LogLines(), lines);
}

// Each instance is named after its page.
INSTANTIATE_TEST_SUITE_P(Pages, SetupCloseWithoutPrompt,
                         ::testing::Values(SetupPage::Error, SetupPage::Cancelling,
                                           SetupPage::UnsupportedOperatingSystem, SetupPage::AdministratorRequired,
                                           SetupPage::Eula),
                         [](const auto& info) { return Utf8(Setup::GetPageName(info.param)); });

// Attaches a thread that never runs to the initialized host, and detaches it in TearDown before
// the member thread is destroyed.
class SetupUIThread : public EngineTest {
protected:
    void SetUp() override {
        host.Initialize();
        host.SetSetupThread(&thread);
    }
    void TearDown() override { host.SetSetupThread(nullptr); }

    // Built from the base fixture's host, which exists already because base members are
    // constructed before derived ones.
    TestSetupThread thread{host.Queue()};
};

TEST_F(SetupUIThread, ClosingDuringTheRunAsksAndKeepsTheWindowWhenDeclined) {
    host.ShowPage(SetupPage::Connecting);
    host.cancelPromptAnswer = false;
    EXPECT_FALSE(host.HandleSetupClose());
    EXPECT_EQ(host.cancelPrompts, 1);
    // Declining leaves the thread, the page and the router untouched.
    EXPECT_FALSE(thread.IsCancelled());
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::Connecting);
    EXPECT_TRUE(router.Calls().empty());
    EXPECT_TRUE(
        ContainsInOrder(app.LogLines(), {kStars, "2 HandleSetupClose cancelled from page 'ConnectingPage'", kStars}));
}

TEST_F(SetupUIThread, ConfirmedCloseCancelsTheRunAndShowsTheCancellingPage) {
    steps.TakeNotifications(SetupStep::Prepare, {5});
    host.ShowPage(SetupPage::Connecting);
    int32_t pageRequest = 0;
    // Code 5 is now pending on the UI side, as if a step were waiting on it.
    host.HandleNotification(5, &pageRequest);
    EXPECT_EQ(host.PendingNotificationCode(), 5);
    // Returns false, so the window stays open while the run unwinds.
    EXPECT_FALSE(host.HandleSetupClose());
    EXPECT_TRUE(thread.IsCancelled());
    EXPECT_EQ(host.PendingNotificationCode(), 0);  // the waiting thread was released
    // Working is on because the thread goes on working to undo its changes.
    EXPECT_TRUE(host.BoolProperty("Working"));
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::Cancelling);
    EXPECT_FALSE(app.IsShutdownStarted());
    // Now on the cancelling page, closing is accepted at once.
    EXPECT_TRUE(host.HandleSetupClose());
    EXPECT_EQ(host.cancelPrompts, 1);
}

TEST_F(SetupUIThread, WithoutTheCancelPromptFlagCloseCancelsWithoutAsking) {
    // With the flag off, the close skips the prompt.
    host.PromptOnCancel = false;
    host.ShowPage(SetupPage::Connecting);
    host.HandleSetupClose();
    EXPECT_EQ(host.cancelPrompts, 0);
    EXPECT_TRUE(thread.IsCancelled());
}

TEST_F(SetupUIThread, BackAsksAndWhenConfirmedSendsTheThreadBack) {
    host.ShowPage(SetupPage::WanCableInstructions);
    host.backPromptAnswer = false;
    // Back counts as handled even when the user declines.
    EXPECT_TRUE(host.HandleSetupBack());
    EXPECT_FALSE(thread.IsBackRequested());
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::WanCableInstructions);
    host.backPromptAnswer = true;
    EXPECT_TRUE(host.HandleSetupBack());
    EXPECT_TRUE(thread.IsBackRequested());
    EXPECT_EQ(host.backPrompts, 2);
    // A confirmed Back also moves to the cancelling page while the thread unwinds.
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::Cancelling);
}

// --- Notifications on the UI side ------------------------------------------------------------------

TEST_F(EngineTest, ANotificationWithoutARunIsIgnored) {
    host.Initialize();
    Sxi::String key("ConfigureWan");
    // No thread is set, so the notification neither stays pending nor changes the current
    // controller.
    host.HandleNotification(SetupNotification::CurrentStep, &key);
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_EQ(Utf8(host.CurrentControllerKey()), "PrepareSetupUI");
    host.CompleteNotification();  // nothing pending: nothing happens
}

TEST_F(SetupUIThread, NotificationsArriveWhileCancelOrBackIsPendingAreCompletedAtOnce) {
    host.ShowPage(SetupPage::Connecting);
    steps.TakeNotifications(SetupStep::Prepare, {5});
    // Cancel and Back take the same path here.
    for (bool cancel : {true, false}) {
        // A fresh thread for each case, so the first case's pending request does not carry over.
        TestSetupThread unwinding(host.Queue());
        host.SetSetupThread(&unwinding);
        if (cancel)
            unwinding.Cancel();
        else
            unwinding.RequestBack();
        host.ClearRecords();
        host.SetBooleanProperty("Working", true);
        ShowPageRequest request{SetupPage::NoSsidsFound, true, 0};
        host.HandleNotification(SetupNotification::ShowPage, &request);
        int32_t record = 0;
        host.HandleNotification(5, &record);
        EXPECT_EQ(host.PendingNotificationCode(), 0);
        EXPECT_TRUE(host.PagesShown().empty());  // no page reacted
        EXPECT_TRUE(steps.ControllerNotifications(SetupStep::Prepare).empty());
        // One write from the test, then one per notification completed at once, which makes three
        // writes of Working=true.
        EXPECT_EQ(host.PropertyWrites(), (SetupStrings{"Working=true", "Working=true", "Working=true"}));
        // An answer is waiting for the thread: its next wait returns at once.
        EXPECT_EQ(unwinding.NotifyForegroundThread(99, nullptr), 0);
        // Restores the fixture's thread before this loop's thread goes out of scope.
        host.SetSetupThread(&thread);
    }
}

TEST_F(SetupUIThread, TheEndOfTheRunIsHandledEvenWhileCancelIsPending) {
    host.ShowPage(SetupPage::Cancelling);
    thread.Cancel();
    // The end notification is handled even though a cancel is pending.
    SetupResult result{S_E_OPERATION_CANCELLED_BY_USER, Sxi::String(), nullptr};
    host.HandleNotification(SetupNotification::RunEnded, &result);
    EXPECT_TRUE(host.Called("CloseWizard"));
    EXPECT_TRUE(host.WindowClosed());
    EXPECT_EQ(host.GetSetupThread(), nullptr);
    EXPECT_EQ(thread.ReleaseCount(), 1);
}

TEST_F(SetupUIThread, CurrentStepMakesTheControllerCurrentAndCompletes) {
    Sxi::String key("ConfigureWan");
    host.HandleNotification(SetupNotification::CurrentStep, &key);
    // The controller key comes from the notification payload.
    EXPECT_EQ(host.CurrentController(), host.FindController("ConfigureWan"));
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_TRUE(host.BoolProperty("Working"));
}

TEST_F(SetupUIThread, PageRequestsShowThePageOnceAndWaitOnlyWhenAsked) {
    ShowPageRequest request{SetupPage::WiringInstructions, false, 0};
    host.HandleNotification(SetupNotification::ShowPage, &request);
    EXPECT_EQ(host.PagesShown(), std::vector<int32_t>{SetupPage::WiringInstructions});
    EXPECT_EQ(host.PendingNotificationCode(), 0);

    // The page already on screen is not shown again.
    host.HandleNotification(SetupNotification::ShowPage, &request);
    EXPECT_EQ(host.PagesShown().size(), 1u);
    EXPECT_EQ(host.PendingNotificationCode(), 0);

    // With wait, the notification stays until the page's controller answers.
    ShowPageRequest problem{SetupPage::WanCableInstructions, true, 0};
    host.HandleNotification(SetupNotification::ShowPage, &problem);
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::WanCableInstructions);
    EXPECT_EQ(host.PendingNotificationCode(), SetupNotification::ShowPage);
    // Working is off while the run waits on the user.
    EXPECT_FALSE(host.BoolProperty("Working"));
    // The page's own step controller would answer it; Prepare's (the current one) does not.
    EXPECT_FALSE(host.HandleSetupNext());
    EXPECT_EQ(host.PendingNotificationCode(), SetupNotification::ShowPage);
    ShowPageRequest own{SetupPage::DownloadingUpdate, true, 0};
    // The earlier request is completed by hand first. DownloadingUpdate is answered by Prepare's
    // controller, which is current, so this time Next completes the wait.
    host.CompleteNotification();
    host.HandleNotification(SetupNotification::ShowPage, &own);
    EXPECT_TRUE(host.HandleSetupNext());
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    EXPECT_TRUE(host.BoolProperty("Working"));
}

TEST_F(SetupUIThread, TheRunsErrorPageKeepsTheRunsResultForItsDetails) {
    ShowPageRequest request{SetupPage::Error, true, S_E_WAN_CABLE_UNPLUGGED};
    host.HandleNotification(SetupNotification::ShowPage, &request);
    EXPECT_EQ(host.LastErrorCode(), S_E_WAN_CABLE_UNPLUGGED);
    host.HandleSetupButtonClicked("ShowErrorDetails");
    // The details show the kept code as eight upper-case hex digits.
    EXPECT_TRUE(host.Called("ShowErrorDetails(82BF0118)"));
    // A request without a code leaves the last one alone.
    ShowPageRequest plain{SetupPage::Connecting, false, 0};
    host.HandleNotification(SetupNotification::ShowPage, &plain);
    EXPECT_EQ(host.LastErrorCode(), S_E_WAN_CABLE_UNPLUGGED);
}

TEST_F(SetupUIThread, AStressRunResetsThePropertiesAndNamesTheRunInTheTitle) {
    host.SetNextButtonEnabled(false);
    int32_t run = 2;
    // The payload is the stress pass number, and it shows up in the title.
    host.HandleNotification(SetupNotification::StressRun, &run);
    EXPECT_TRUE(host.BoolProperty("NextButtonEnabled"));
    EXPECT_EQ(app.GlobalString("Title"), "C7000 (stress run #2)");
    EXPECT_EQ(host.PendingNotificationCode(), 0);
}

TEST_F(SetupUIThread, ProgressRequestsStartAndStopTheAnimation) {
    ProgressRequest request{10, 40, 30, "Searching"};
    host.HandleNotification(SetupNotification::ShowProgress, &request);
    EXPECT_TRUE(host.TimerRunning());
    EXPECT_EQ(host.StringProperty("ProgressBarTitleText"), "Searching");
    EXPECT_TRUE(host.BoolProperty("ProgressBarTextVisible"));
    // The request's start of 10 becomes position 100 on the bar.
    EXPECT_EQ(host.Progress().StartPosition(), 100);
    EXPECT_EQ(host.PendingNotificationCode(), 0);
    host.HandleNotification(SetupNotification::StopProgress, nullptr);
    EXPECT_FALSE(host.TimerRunning());
    EXPECT_FALSE(host.Progress().IsAttached());
    EXPECT_EQ(host.PendingNotificationCode(), 0);
}

TEST_F(SetupUIThread, TheEndOfTheRunClosesTheWizard) {
    // The finalize controller accepts the close, so the end of the run closes the wizard without a
    // prompt.
    steps.AcceptClose(SetupStep::FinalizeSetup);
    Sxi::String finalize("FinalizeSetup");
    host.HandleNotification(SetupNotification::CurrentStep, &finalize);
    host.ShowPage(SetupPage::Success);
    SetupResult result{0, Sxi::String(), nullptr};
    host.HandleNotification(SetupNotification::RunEnded, &result);
    // Any popup is dismissed and closing is allowed before the wizard closes.
    EXPECT_TRUE(host.Called("DismissPopup"));
    EXPECT_TRUE(host.BoolProperty("AllowUserToClose"));
    EXPECT_TRUE(host.Called("CloseWizard"));
    EXPECT_TRUE(host.WindowClosed());
    EXPECT_EQ(host.cancelPrompts, 0);
    EXPECT_EQ(host.GetSetupThread(), nullptr);
    EXPECT_EQ(thread.ReleaseCount(), 1);
    EXPECT_EQ(thread.NotifyForegroundThread(1, nullptr), 0);  // the thread's wait was answered
    // No relaunch.
    for (const std::string& call : app.Calls()) EXPECT_EQ(call.find("RelaunchUpdate"), std::string::npos);
}

TEST_F(SetupUIThread, ADownloadedUpdateIsRelaunchedAndTheWizardClosesWithoutPrompt) {
    const Sxi::String folder = platform::Scratch("Update");
    Sxi::Array<Sxi::String> program;
    program.Append(Sxi::String("Setup.exe"));
    // Holds the unpacked folder's program file, so a change made to it before the relaunch can be
    // detected.
    auto held = HeldUpdate::Hold(*setuptest::MakeUnpackedUpdate(folder, {{"Setup.exe", "new program"}}), program);
    ASSERT_TRUE(held);
    host.ShowPage(SetupPage::DownloadingUpdate);
    // The result carries the code, the update folder and the held files.
    SetupResult result{S_E_UPDATE_DOWNLOADED, folder, held};
    host.HandleNotification(SetupNotification::RunEnded, &result);
    EXPECT_EQ(app.Calls().front(), "RelaunchUpdate(" + Utf8(folder) + ")");
    EXPECT_FALSE(held->IsHeld()) << "let go once the update has started";
    // Cancel prompts are turned off, so closing for the relaunch does not ask.
    EXPECT_FALSE(host.PromptOnCancel);
    EXPECT_EQ(host.cancelPrompts, 0);
    EXPECT_TRUE(host.Called("CloseWizard"));
    // As on any close, the device is deleted.
    EXPECT_EQ(router.Count("DeleteDevice"), 1);
    EXPECT_TRUE(app.IsShutdownStarted());
    EXPECT_EQ(host.GetSetupThread(), nullptr);
    EXPECT_EQ(thread.ReleaseCount(), 1);
}

TEST_F(SetupUIThread, AnUpdateWhoseFilesAreNotHeldIsNotStarted) {
    host.ShowPage(SetupPage::DownloadingUpdate);
    // Without held files the update is never started; the reason is logged, and the wizard still
    // closes.
    SetupResult result{S_E_UPDATE_DOWNLOADED, "C:\\Temp\\Update", nullptr};
    host.HandleNotification(SetupNotification::RunEnded, &result);
    for (const std::string& call : app.Calls()) EXPECT_EQ(call.find("RelaunchUpdate"), std::string::npos);
    EXPECT_TRUE(ContainsInOrder(app.LogLines(),
                                {"0 Software update at \"C:\\Temp\\Update\" was not started: its files were not checked."}));
    EXPECT_TRUE(host.Called("CloseWizard"));
}

// --- Links and documents ---------------------------------------------------------------------------

TEST_F(EngineTest, TheDefaultControllerOpensTheDocumentsAndLinks) {
    host.Initialize();
    // The kept code is what ShowErrorDetails displays.
    host.SetLastErrorCode(S_E_NO_SSIDS_FOUND);
    const std::pair<const char*, const char*> clicks[] = {
        {"LaunchOSUpdate", "LaunchOsUpdate"},
        {"ViewEula", "OpenEula"},
        {"AdditionalLicenseInfo", "OpenAdditionalLicense"},
        {"VisitSupportSite", "LaunchWebBrowser(https://www.corvane.com/support/C7000?lcid=1033)"},
        {"VisitOSSupportSite", "LaunchWebBrowser(https://www.corvane.com/support/C7000?lcid=1033)"},
        {"LaunchHotspotFAQ", "OpenFaq()"},
        {"LaunchHotspotFAQWiring", "OpenFaq(Wiring)"},
        {"LaunchHotspotFAQ_PPPoE", "OpenFaq(_PPPoE)"},
    };
    SetupStrings expected;
    // Each click must be handled and must make exactly one application call, in click order.
    for (const auto& [id, call] : clicks) {
        EXPECT_TRUE(host.HandleSetupButtonClicked(id)) << id;
        expected.push_back(call);
    }
    EXPECT_EQ(app.Calls(), expected);

    EXPECT_TRUE(host.HandleSetupButtonClicked("ShowCustomerSupport"));
    EXPECT_TRUE(host.Called("ShowCustomerSupport"));
    EXPECT_TRUE(host.HandleSetupButtonClicked("ShowErrorDetails"));
    // The details show the code set above in hex.
    EXPECT_TRUE(host.Called("ShowErrorDetails(82BF010E)"));

    // Ids match exactly and case-sensitively; an empty id or an id with extra characters is not
    // handled.
    for (const char* id : {"launchHotspotFAQ", "LaunchHotspotFaq", "viewEula", "LaunchOSUpdate2", ""})
        EXPECT_FALSE(host.HandleSetupButtonClicked(id)) << id;
    // The unhandled ids made no application calls.
    EXPECT_EQ(app.Calls().size(), expected.size());
}

}  // namespace
