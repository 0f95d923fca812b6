// The resources the program ships (apps/win/resources), read by the program itself: every page of
// the engine's page table in its place, every element the steps and pop-ups act on with the class
// the action needs, and every pop-up loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/win/Popup.h"
#include "apps/win/WinSetup.h"
#include "apps/win/WinSetupThread.h"
#include "host/win/user.position.h"
#include "host/win/wide.h"
#include "sui/win/elements/DropDown.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/ListBox.h"
#include "sui/win/elements/ToggleButtons.h"
#include "sui/win/elements/Button.h"
#include "tests/apps/win/WinAppTest.h"

namespace {

// SetUp copies every file under the source tree's apps/win/resources onto the simulated machine's
// disk, below wintest::kResources. It then starts the UI framework, registers the element classes
// and loads the UI resources of a TestApplication. TearDown undoes these steps in reverse order:
// the application first, then the framework.
class ShippedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The simulated clock is switched to manual before anything in the program can read it.
        machine->clock().UseManual();
        const std::filesystem::path shipped = std::filesystem::path(SXI_SOURCE_DIR) / "apps/win/resources";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
            if (!entry.is_regular_file()) continue;
            std::string relative = std::filesystem::relative(entry.path(), shipped).string();
            // The directory walk yields '/' separators, while the simulated disk takes Windows
            // paths. For example, "lcid/1033/ErrorDetails.sui" becomes
            // "lcid\1033\ErrorDetails.sui", the same form that PopupTest writes.
            for (char& c : relative)
                if (c == '/') c = '\\';
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            machine->disk().WriteFile(std::string(wintest::kResources) + "\\" + relative, bytes.str());
        }
        // The framework must be up and the elements registered before the application loads its
        // resources. A failed ASSERT here ends SetUp.
        ASSERT_TRUE(SuiInitialize(false));
        ASSERT_TRUE(RegisterSuiElements());
        app = std::make_unique<wintest::TestApplication>();
        ASSERT_EQ(app->InitializeUiResources(), 0);
    }
    // The application is released while the framework it loaded into is still running.
    void TearDown() override {
        app.reset();
        SuiUninitialize();
    }
    sim::ScopedMachine machine;
    std::unique_ptr<wintest::TestApplication> app;
};

TEST_F(ShippedResourcesTest, EveryPageAndEveryElementTheProgramActsOnIsThere) {
    WinSetup wizard;
    wizard.Initialize();
    // The wizard must hold exactly SetupPage::Count pages. Each page's root must carry the id that
    // Setup::GetPageName gives for its index.
    ASSERT_EQ(wizard.GetPageCount(), SetupPage::Count);
    for (int32_t page = 0; page < SetupPage::Count; ++page) {
        const Sxi::String name = Setup::GetPageName(page);
        ASSERT_NE(wizard.GetPage(page), nullptr);
        EXPECT_TRUE(wizard.GetPage(page)->HasId(name.Units())) << "page " << page;
    }
    // Each list below looks its ids up through the finder of the class the program uses on them:
    // edits, check boxes, plain elements, then buttons.
    for (const char16_t* id : {u"ConfigureLanSsid", u"ConfigureLanWirelessPassword", u"ConfigureLanRouterPassword",
                               u"PppoeUsername", u"PppoePassword", u"WrongRouterPasswordPassword",
                               u"WrongSsidOrPasswordSsid", u"WrongSsidOrPasswordWirelessPassword"})
        EXPECT_NE(wizard.FindEdit(id), nullptr) << hostwin::ToUtf8(id);
    for (const char16_t* id : {u"AcceptedEula", u"DeclinedAccountCreation", u"NoHotspotSsidsFoundAlreadyConfigured",
                               u"SkipPppoeCredentials", u"SkipWanConnection", u"SuccessEnableAutomaticUpdates"})
        EXPECT_NE(wizard.FindCheckBox(id), nullptr) << hostwin::ToUtf8(id);
    // For these ids only their presence is checked, through the untyped lookup.
    for (const char16_t* id : {u"ConfigureLanSsidInputValidation", u"ConfigureLanWirelessPasswordInputValidation",
                               u"ConfigureLanRouterPasswordInputValidation", u"PppoeUsernameInputValidation",
                               u"PppoePasswordInputValidation", u"WrongPasswordInputValidation",
                               u"WrongRouterPasswordInputValidation", u"WrongSsidInputValidation", u"MainLayer",
                               u"PopupLayer"})
        EXPECT_NE(wizard.FindElementWithId(id), nullptr) << hostwin::ToUtf8(id);
    for (const char16_t* id : {u"NextButton", u"BackButton", u"CancelButton", u"ViewEula", u"ShowErrorDetails",
                               u"ShowCustomerSupport", u"LaunchOSUpdate", u"VisitOSSupportSite", u"LaunchDisableWireless"})
        EXPECT_NE(wizard.FindElementAs<Button>(id), nullptr) << hostwin::ToUtf8(id);
    EXPECT_NE(wizard.FindDropDown(u"LocaleList"), nullptr);
    EXPECT_NE(wizard.FindListBox(u"AvailableHotspots"), nullptr);
    // The pop-ups are placed into PopupContainer, which is looked up as a Container.
    EXPECT_NE(wizard.FindElementAs<Container>(u"PopupContainer"), nullptr);
}

TEST_F(ShippedResourcesTest, EveryPopUpLoadsWithItsButtons) {
    // All three prompts share the SimplePopup class, and each must have an Ok and a Cancel button.
    for (const char16_t* file : {u"SetupCancelPrompt.sui", u"SetupBackPrompt.sui", u"ViewEula.sui"}) {
        SimplePopup prompt(file);
        EXPECT_TRUE(prompt.IsLoaded()) << hostwin::ToUtf8(file);
        EXPECT_NE(prompt.FindElementAs<Button>(u"Ok"), nullptr);
        EXPECT_NE(prompt.FindElementAs<Button>(u"Cancel"), nullptr);
    }
    CustomerSupportPopup support;
    EXPECT_TRUE(support.IsLoaded());
    EXPECT_NE(support.FindElementAs<Button>(u"VisitSupportSite"), nullptr);
    EXPECT_NE(support.FindElementAs<Button>(u"LaunchHotspotFAQ_Power"), nullptr);
    // The copied details must contain the code in the same hex form that PopupTest expects.
    ErrorDetailsPopup details(static_cast<int32_t>(0x82BF0104u));
    EXPECT_TRUE(details.IsLoaded());
    EXPECT_NE(details.FindElementWithId(u"DetailsGrid"), nullptr);
    EXPECT_NE(details.FindElementAs<Button>(u"CopyDetails"), nullptr);
    EXPECT_NE(hostwin::ToUtf8(std::u16string(details.DetailsText().c_str())).find("0x82BF0104"), std::string::npos);
}

// The page's fields are windows of their own, which stay on top of whatever the wizard draws over
// them: while a pop-up is up they must be hidden, or they cover its text.
TEST_F(ShippedResourcesTest, ThePageFieldsAreHiddenWhileAPopUpIsShown) {
    WinSetup wizard;
    wizard.Initialize();
    // The window is created so that the fields get windows of their own. Each pump below drains
    // every queued message of this thread without waiting, so a show or hide has taken effect
    // before visibility is checked.
    wizard.Window::Create(nullptr, false, true);
    ASSERT_NE(wizard.GetHwnd(), nullptr);
    auto pump = [] {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    };
    pump();
    wizard.ShowPage(SetupPage::ConfigureLan);
    pump();
    Edit* field = wizard.FindEdit(u"ConfigureLanSsid");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetHwnd(), nullptr);
    EXPECT_TRUE(IsWindowVisible(field->GetHwnd()));

    // Showing the pop-up must hide the field's window, and HidePopup must show it again.
    SimplePopup prompt(u"SetupCancelPrompt.sui");
    ASSERT_TRUE(wizard.ShowPopup(&prompt));
    pump();
    EXPECT_FALSE(IsWindowVisible(field->GetHwnd()));
    wizard.HidePopup();
    pump();
    EXPECT_TRUE(IsWindowVisible(field->GetHwnd())) << "the page's fields come back with the page";
    // Stopping the setup thread must report success before the wizard goes out of scope.
    EXPECT_TRUE(wizard.StopSetupThread());
}

}  // namespace

namespace {

TEST_F(ShippedResourcesTest, TheTextsTheProgramAsksForAreInTheEnglishTable) {
    for (const char* id : {"IDS_NEXT", "IDS_CANCEL", "IDS_CLOSE", "IDS_CONTINUE", "IDS_LAUNCHVELMORCONNECT",
                           "IDS_DETAILS_COPIED_MESSAGE", "IDS_ERROR_DETAILS_TITLE", "IDS_NO_PDFVIEWER_ERROR",
                           "IDS_PROGRESS_CONNECTING", "IDS_SUCCESS_SSID_TITLE"})
        EXPECT_FALSE(app->GetLocalizedString(id).IsEmpty()) << id;
    // An unknown id gives an empty string, so each non-empty result above means the English table
    // holds that entry.
    EXPECT_TRUE(app->GetLocalizedString("IDS_NOT_THERE").IsEmpty());
}

// A run that cannot start shows the error page at once; its details describe the code in the
// person's language. Every way a start fails, in English and in German (the build's tree holds the
// German screens and table, which the sources keep only as translations of the master table).
TEST_F(ShippedResourcesTest, ARunThatCannotStartDescribesItsCodeInEveryLanguage) {
    // The German files are copied flat into lcid\1031 on the simulated disk, alongside the English
    // files that SetUp placed.
    const std::filesystem::path german = std::filesystem::path(SHIPPED_RESOURCE_TREE) / "Setup.app/Contents/Resources/lcid/1031";
    for (const auto& entry : std::filesystem::directory_iterator(german)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        machine->disk().WriteFile(std::string(wintest::kResources) + "\\lcid\\1031\\" + entry.path().filename().string(),
                                  bytes.str());
    }
    const struct {
        const char* failing;  // the call that fails, with no memory left
        HRESULT code;
    } starts[] = {
        {"CreateThread", HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)},  // the system's code of the thread
        {"CreateEventW", E_OUTOFMEMORY},                                // the thread's answer event
    };
    // The table here must match kSetupThreadStartFailures one for one and in the same order. Each
    // code is checked against its entry.
    ASSERT_EQ(std::size(starts), std::size(kSetupThreadStartFailures));
    for (size_t i = 0; i < std::size(starts); ++i) {
        EXPECT_EQ(starts[i].code, kSetupThreadStartFailures[i]);
        std::map<uint32_t, std::string> described;
        for (const uint32_t lcid : {1033u, 1031u}) {
            SCOPED_TRACE(std::string(starts[i].failing) + " in " + std::to_string(lcid));
            // The locale is set and the resources reloaded before the wizard is built, so that the
            // wizard and the pop-up read that language's screens and table.
            app->SetLocale(Sxi::Locale(lcid));
            ASSERT_EQ(app->InitializeUiResources(), 0);
            WinSetup wizard;
            wizard.Initialize();
            wizard.Window::Create(nullptr, false, true);
            // The named call fails with ERROR_NOT_ENOUGH_MEMORY. Per the table, CreateThread's
            // failure reaches the wizard as HRESULT_FROM_WIN32 of it, and CreateEventW's as
            // E_OUTOFMEMORY.
            machine->failures().Fail(starts[i].failing, ERROR_NOT_ENOUGH_MEMORY, 1);
            wizard.StartSetupThread();
            // StartSetupThread moves to the error page itself, with no message pump between the
            // start and this check.
            EXPECT_EQ(wizard.GetCurrentPageIndex(), SetupPage::Error);
            EXPECT_EQ(wizard.LastErrorCode(), starts[i].code);
            ErrorDetailsPopup details(wizard.LastErrorCode());
            ASSERT_TRUE(details.IsLoaded());
            // The description is kept per language, must not be empty, and must also appear in the
            // text that Copy would take.
            described[lcid] = hostwin::ToUtf8(std::u16string(details.GetExpressionPropertyString(u"ErrorDescription", u"").c_str()));
            EXPECT_FALSE(described[lcid].empty());
            EXPECT_NE(hostwin::ToUtf8(std::u16string(details.DetailsText().c_str())).find(described[lcid]), std::string::npos)
                << "the details show it";
            EXPECT_TRUE(wizard.StopSetupThread());
        }
        // The two languages are compared so that a silent fallback to the English table fails the
        // test.
        EXPECT_NE(described[1031], described[1033]) << "German, not the English text";
    }
}

}  // namespace
