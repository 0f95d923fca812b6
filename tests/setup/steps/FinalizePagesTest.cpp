// The finalize step's page controller (pages 23 to 25) and the text of the desktop settings file.
#include "setup/steps/FinalizeSetupUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/steps/FinalizeSetupWorker.h"
#include "setup/steps/StepNotifications.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::Utf8;

// DesktopSettingsText takes a title, three labels and three values, and returns wide text. Utf8
// turns it into narrow bytes so the expected text can be compared byte for byte. Lines end in
// CRLF, and the text ends with the address without a final line break.
TEST(DesktopSettingsText, ValuesStartInOneColumnAndTheTitleIsRuled) {
    const std::string text = Utf8(DesktopSettingsText("Router settings", "Wi-Fi: ", "Wi-Fi key:  ",
                                                      "Router password", "Home", "key-1", "admin-1"));
    // Labels of 7, 12 and 15 characters: the values start at column 21.
    auto column21 = [](std::string label) { return label + std::string(20 - label.size(), ' '); };
    // column21 pads each label to 20 characters, which is the longest label (15) plus five blanks.
    // The title sits between two rules of 15 '=' each, one per title character. A blank line
    // follows the title block and another follows the last value.
    EXPECT_EQ(text, "===============\r\nRouter settings\r\n===============\r\n\r\n" + column21("Wi-Fi: ") + "Home\r\n" +
                        column21("Wi-Fi key:  ") + "key-1\r\n" + column21("Router password") + "admin-1\r\n\r\n" +
                        "https://skyport.corvane.com/");
    // Every label and value is empty here, so only the title's length drives the layout.
    const std::string short14 = Utf8(DesktopSettingsText("Fourteen chars", "", "", "", "", "", ""));
    // The 14-character title gives rules of 14 '=' each. Three lines of 14 characters plus CRLF
    // come to 3 × 16 = 48 characters, which is what the prefix covers.
    EXPECT_EQ(short14.substr(0, 48), "==============\r\nFourteen chars\r\n==============\r\n");
    // With every label empty, the longest label is 0, so each label pads to 0 + 5 blanks. An empty
    // value then yields a line of exactly five blanks.
    EXPECT_NE(short14.find("\r\n     \r\n"), std::string::npos) << "empty labels pad to five blanks";
}

// The fixture runs only the finalize step's page controller against the engine test host. No
// worker runs here; each test plays the worker's part by sending notifications itself.
class FinalizePages : public setuptest::EngineTest {
protected:
    // The factory is registered before host.Initialize(), so the host builds this step's
    // controller and its properties when it initializes. The setup thread is built on the host's
    // queue.
    FinalizePages() : thread(host.Queue()) {
        SetupSteps::SetControllerFactory(SetupStep::FinalizeSetup,
                                         [](::Setup* setup) { return std::make_unique<FinalizeSetupUI>(setup); });
        host.Initialize();
        host.SetSetupThread(&thread);
        host.SetCurrentController("FinalizeSetup");
    }
    // thread is a member of this class, so it is destroyed before the base fixture's host.
    // Clearing the host's pointer first keeps the host from holding a destroyed thread.
    ~FinalizePages() override { host.SetSetupThread(nullptr); }

    // Returns true when the notification is still pending after the controller handled it, meaning
    // the page is waiting for the user. It returns false when the controller answered at once.
    bool Notify(int32_t code, void* record) {
        host.HandleNotification(code, record);
        return host.PendingNotificationCode() == code;
    }
    // Clears the host's records before asking, so the answer reflects only this close request.
    bool MayClose() {
        host.ClearRecords();
        return host.HandleSetupClose();
    }

    setuptest::TestSetupThread thread;
};

// Only the constructor has run here, yet the summary flags already exist and read false, and the
// router password reads empty.
TEST_F(FinalizePages, RegistrationClearsTheSummaryProperties) {
    for (const char* flag : {"InternetConnected", "IsHotspotAlreadyConfigured", "IsHotspotSecured",
                             "SuccessSecondTimeShown", "SupportsLocalUI"}) {
        EXPECT_TRUE(host.HasProperty(flag)) << flag;
        EXPECT_FALSE(host.BoolProperty(flag)) << flag;
    }
    EXPECT_TRUE(host.HasProperty("SuccessRouterPassword"));
    EXPECT_EQ(host.StringProperty("SuccessRouterPassword"), "");
}

// The start notification is answered at once, which is why Notify returns false. Closing and Back
// stay disabled for the rest of the step.
TEST_F(FinalizePages, TheStartOfTheStepForbidsClosingAndBackAndReleasesAtOnce) {
    EXPECT_FALSE(Notify(StepNotification::FinalizeStarted, nullptr));
    EXPECT_TRUE(host.Called("DismissPopup"));
    EXPECT_FALSE(host.BoolProperty("AllowUserToClose"));
    EXPECT_FALSE(host.BoolProperty("BackButtonEnabled"));
}

TEST_F(FinalizePages, TheSummaryThenTheClosingPage) {
    SuccessPageRequest request;
    request.firstShow = true;
    request.internetConnected = true;
    request.wirelessSecured = true;
    request.desktopSettingsSaved = true;
    request.ssid = "AmberFalcon";
    request.wirelessPassword = "k7Hm3pQx9z";
    request.routerPassword = "Rt4bN8cWv2";
    // firstShow marks the summary's first showing. A later show with firstShow false turns the
    // same page into the closing page.
    ASSERT_TRUE(Notify(StepNotification::SuccessPage, &request));
    EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::Success);
    EXPECT_TRUE(host.BoolProperty("InternetConnected"));
    EXPECT_FALSE(host.BoolProperty("IsHotspotAlreadyConfigured"));
    EXPECT_TRUE(host.BoolProperty("IsHotspotSecured"));
    EXPECT_TRUE(host.BoolProperty("DesktopSettingsSaved"));
    EXPECT_FALSE(host.BoolProperty("SuccessSecondTimeShown"));
    EXPECT_EQ(host.StringProperty("SuccessSsid"), "AmberFalcon");
    EXPECT_EQ(host.StringProperty("SuccessRouterPassword"), "Rt4bN8cWv2");
    // The test host renders a string resource as "text of " followed by its identifier.
    EXPECT_EQ(host.StringProperty("SuccessSsidTitle"), "text of IDS_SUCCESS_SSID_TITLE");
    EXPECT_EQ(host.FocusedElement(), "NextButton");
    EXPECT_FALSE(host.BoolProperty("BackButtonVisible"));
    EXPECT_FALSE(host.BoolProperty("CancelButtonVisible"));
    EXPECT_TRUE(host.BoolProperty("NextButtonEnabled"));
    EXPECT_FALSE(MayClose()) << "the summary cannot be closed";

    // On the first show, Next copies the check box into request.automaticFirmwareUpdate and into
    // the app's debug value of the same name.
    host.SetCheckBoxChecked("SuccessEnableAutomaticUpdates", true);
    ASSERT_TRUE(host.UserClicksNext());
    EXPECT_TRUE(request.automaticFirmwareUpdate);
    EXPECT_TRUE(app.GetDebugBool("AutomaticFirmwareUpdate"));

    // The same request is shown again, the way the worker shows it after the account page.
    request.firstShow = false;
    ASSERT_TRUE(Notify(StepNotification::SuccessPage, &request));
    EXPECT_TRUE(host.BoolProperty("SuccessSecondTimeShown"));
    EXPECT_EQ(host.StringProperty("NextButtonText"), "text of IDS_CLOSE");
    EXPECT_TRUE(host.BoolProperty("AllowUserToClose"));
    host.SetCheckBoxChecked("SuccessEnableAutomaticUpdates", false);
    ASSERT_TRUE(host.UserClicksNext());
    // The box was unchecked before this Next, but the flag keeps its first-show value true.
    EXPECT_TRUE(request.automaticFirmwareUpdate) << "only the first show reads the box";
    EXPECT_TRUE(MayClose());
}

// With routerAlreadyConfigured set, a checked box still leaves automaticFirmwareUpdate false.
TEST_F(FinalizePages, AConfiguredRouterKeepsItsFirmwarePolicy) {
    SuccessPageRequest request;
    request.firstShow = true;
    request.routerAlreadyConfigured = true;
    ASSERT_TRUE(Notify(StepNotification::SuccessPage, &request));
    EXPECT_TRUE(host.BoolProperty("IsHotspotAlreadyConfigured"));
    host.SetCheckBoxChecked("SuccessEnableAutomaticUpdates", true);
    ASSERT_TRUE(host.UserClicksNext());
    EXPECT_FALSE(request.automaticFirmwareUpdate);
}

// Nothing is discovered on the router object in this fixture, so local UI support reads false and
// Next carries the launch text.
TEST_F(FinalizePages, WithoutRemoteManagementNextLaunchesTheCloudSite) {
    SuccessPageRequest request;
    request.firstShow = true;
    ASSERT_TRUE(Notify(StepNotification::SuccessPage, &request));
    EXPECT_FALSE(host.BoolProperty("SupportsLocalUI")) << "a router object without facts offers no service";
    EXPECT_EQ(host.StringProperty("NextButtonText"), "text of IDS_LAUNCHVELMORCONNECT");
}

// Each pass builds a fresh request, so the second pass cannot inherit the first one's answer.
TEST_F(FinalizePages, TheAccountPageTakesTheDecline) {
    for (bool declined : {false, true}) {
        CreateAccountRequest request;
        ASSERT_TRUE(Notify(StepNotification::CreateAccount, &request));
        EXPECT_EQ(host.GetCurrentPageIndex(), SetupPage::CreateAccount);
        EXPECT_EQ(host.StringProperty("NextButtonText"), "text of IDS_CONTINUE");
        EXPECT_EQ(host.FocusedElement(), "NextButton");
        EXPECT_FALSE(host.BoolProperty("AllowUserToClose"));
        host.SetCheckBoxChecked("DeclinedAccountCreation", declined);
        ASSERT_TRUE(host.UserClicksNext());
        EXPECT_EQ(request.declined, declined);
    }
}

TEST_F(FinalizePages, TheFirmwarePageShowsItsProgress) {
    host.ShowPage(SetupPage::FirmwareUpdate);
    EXPECT_TRUE(host.BoolProperty("ProgressUpdatingFirmware"));
}

// With RunSilentSetup on, the controller answers both notifications without waiting for a click.
// Notify therefore returns false for each.
TEST_F(FinalizePages, AnUnattendedRunPassesBothPagesByItself) {
    app.SetDebugBool("RunSilentSetup", true);
    app.SetDebugString("SimulateSerialNumber", "19A10C345678");
    SuccessPageRequest success;
    success.firstShow = true;
    EXPECT_FALSE(Notify(StepNotification::SuccessPage, &success));
    CreateAccountRequest account;
    EXPECT_FALSE(Notify(StepNotification::CreateAccount, &account));
}

}  // namespace
