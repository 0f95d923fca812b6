// The scripted user against a wizard, through accessibility and the input stream only: on the UI
// thread with a modeless wizard, and from a thread of its own while the wizard runs modally.
#include "tools/scripted-user/ScriptedUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/sync.h"
#include "host/win/user.position.h"
#include "host/win/wide.h"
#include "host/win/windows.h"
#include "sui/win/core/SableDialog.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/SuiElements.h"
#include "tests/tools/scripted-user/TestEdit.h"

namespace {

using scripted::Accessible;
using scripted::ScriptedUser;

// Reads a file from the source tree whole. A file that cannot be opened yields an empty string,
// which then fails the comparison that uses it.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Two pages, the first with a TestEdit named Name. Back and Next carry access keys, and Next is
// the default button.
constexpr const char* kPages = R"(<SableWizard>
  <Container Id="PageOne"><VerticalPanel><Text Text="Page 1"/><TestEdit Id="Name"/></VerticalPanel></Container>
  <Container Id="PageTwo"><Text Text="Page 2"/></Container>
  <Button Id="Back" Text="&amp;Back" KnownButton="Back" MinWidth="@75"/>
  <Button Id="Next" Text="&amp;Next" KnownButton="Next" IsDefaultButton="true" MinWidth="@75"/>
  <Button Id="Cancel" Text="Cancel" KnownButton="Cancel" MinWidth="@75"/>
</SableWizard>)";

class ScriptedUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual();
        ASSERT_TRUE(SuiInitialize(false));
        ASSERT_TRUE(RegisterSuiElements());
        ASSERT_TRUE(RegisterTestEdit());
        // Resources are read from C:\Setup on the simulated machine's disk, so both the dialog
        // frame copied from the source tree and the pages are written there first.
        SuiSetAllowFileResources(true);
        SuiSetResourceFolder(u"C:\\Setup");
        machine->disk().WriteFile("C:\\Setup\\SableDialogFrame.sui", ReadSource("sui/win/data/SableDialogFrame.sui"));
        machine->disk().WriteFile("C:\\Setup\\Pages.sui", kPages);
        // Construction alone opens no window; each test either creates the wizard modelessly or
        // runs it modally.
        wizard = std::make_unique<SableWizard>(u"Pages.sui", nullptr);
        wizard->SetTitle(u"Test Wizard");
    }
    void TearDown() override {
        wizard.reset();
        SuiUninitialize();
    }

    sim::ScopedMachine machine;
    std::unique_ptr<SableWizard> wizard;
};

TEST_F(ScriptedUserTest, OnTheUiThreadItFindsReadsAndRefuses) {
    // A modeless window, so the script can run on the UI thread itself.
    wizard->Window::Create(nullptr, false, true);
    ScriptedUser user(*machine, 0, std::chrono::milliseconds(200));
    std::optional<Accessible> window = user.FindWindow(u"Test Wizard");
    ASSERT_TRUE(window) << user.LastError();
    EXPECT_EQ(window->Role(), ROLE_SYSTEM_DIALOG);
    // The dump is taken only once the window is idle, so it matches the stored text.
    user.WaitIdle();
    EXPECT_EQ(user.Dump(*window), ReadSource("tests/tools/scripted-user/WizardDump.txt"));

    wizard->FindElementWithId(u"Back")->SetDisabled(true);
    std::optional<Accessible> back = user.Find(*window, u"Back", ROLE_SYSTEM_PUSHBUTTON);
    ASSERT_TRUE(back) << user.LastError();
    EXPECT_FALSE(user.Click(*back));
    EXPECT_EQ(user.LastError(), "'Back' (push button) is unavailable");

    // A window over Next: the click would land on it.
    std::optional<Accessible> next = user.Find(*window, u"Next", ROLE_SYSTEM_PUSHBUTTON);
    ASSERT_TRUE(next);
    scripted::Box box = next->Location();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"Cover";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // A topmost popup exactly over Next's box, so the hit test at Next's centre finds Cover
    // instead.
    HWND cover = CreateWindowExW(WS_EX_TOPMOST, u"Cover", u"Cover", WS_POPUP | WS_VISIBLE, box.left, box.top, box.width,
                                 box.height, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(user.Click(*next));
    EXPECT_EQ(user.LastError(), "'Next' (push button) is covered by 'Cover' (client)");
    DestroyWindow(cover);
    // The class is unregistered once its only window is gone.
    UnregisterClassW(u"Cover", nullptr);

    // A search that fails says what there is.
    wizard->FindElementWithId(u"Next")->SetVisible(false);
    EXPECT_FALSE(user.Find(*window, u"Next", ROLE_SYSTEM_PUSHBUTTON));
    EXPECT_EQ(user.LastError(),
              "no push button named 'Next' in 'Test Wizard'; found: 'Back' (push button), 'Cancel' (push button)");
    EXPECT_FALSE(user.Find(*window, u"Page 9", ROLE_SYSTEM_LINK));
    EXPECT_EQ(user.LastError().rfind("no link named 'Page 9' in 'Test Wizard'; found: ", 0), 0u) << user.LastError();
    // With no link at all, the list falls back to every named element, so page text appears too.
    EXPECT_NE(user.LastError().find("'Page 1' (text)"), std::string::npos) << "every named element, as no link was";
    wizard->FindElementWithId(u"Next")->SetVisible(true);
    // The Accessible found before Next was hidden still clicks it once it is visible again; the
    // wizard then shows page index 1.
    EXPECT_TRUE(user.Click(*next));
    EXPECT_EQ(wizard->GetCurrentPageIndex(), 1);
}

// The whole script from a thread of its own; the UI thread sits in the wizard's modal run.
TEST_F(ScriptedUserTest, FromAnotherThreadWhileTheWizardRunsModally) {
    // Taken on the UI thread before the script thread starts, so the script's user knows whose
    // input and windows it drives.
    DWORD uiThread = GetCurrentThreadId();
    std::vector<std::string> failures;
    std::u16string typed;
    int pageAfterClick = -1;
    std::atomic<bool> modalRunEnded{false};
    // Each `return fail(...)` ends the script at the first step that a later step depends on; the
    // other checks only record and carry on.
    auto runScript = [&] {
        auto fail = [&](const std::string& what) { failures.push_back(what); };
        ScriptedUser user(*machine, uiThread);
        std::optional<Accessible> window = user.FindWindow(u"Test Wizard");
        if (!window) return fail(user.LastError());
        if (window->Role() != ROLE_SYSTEM_DIALOG) fail("the window is not a dialog");
        std::optional<Accessible> next = user.Find(*window, u"Next", ROLE_SYSTEM_PUSHBUTTON);
        if (!next) return fail(user.LastError());
        if (next->State() & STATE_SYSTEM_UNAVAILABLE) fail("Next is unavailable");

        std::optional<Accessible> name = user.Find(*window, u"Name", ROLE_SYSTEM_TEXT);
        if (!name) return fail(user.LastError());
        if (!user.Focus(*name)) fail(user.LastError());
        if (!(name->State() & STATE_SYSTEM_FOCUSED)) fail("accSelect did not move the focus");
        user.Type(u"hello");
        typed = name->Value();

        if (!user.Click(*next)) fail(user.LastError());
        std::optional<Accessible> page = user.Find(*window, u"Page 2", ROLE_SYSTEM_STATICTEXT);
        if (!page) fail(user.LastError());
        pageAfterClick = page ? 1 : 0;

        std::optional<Accessible> cancel = user.Find(*window, u"Cancel", ROLE_SYSTEM_PUSHBUTTON);
        // Cancel ends the modal run with result 2.
        if (!cancel || !user.Click(*cancel)) fail(user.LastError());
    };
    std::thread script([&] {
        runScript();
        // A script that stopped early must not leave the wizard running for ever: close it.
        while (!modalRunEnded) {
            // WM_CLOSE is posted every 50 ms until RunModal returns, so a script that failed early
            // still ends the test.
            if (HWND open = FindWindowW(nullptr, u"Test Wizard")) PostMessageW(open, WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    int result = wizard->RunModal(nullptr);
    // Set only after RunModal returns, which stops the close loop. The join follows before the
    // shared vectors and strings are read.
    modalRunEnded = true;
    script.join();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
    EXPECT_EQ(typed, u"hello");
    EXPECT_EQ(pageAfterClick, 1);
    EXPECT_EQ(result, 2) << "cancelled";
}


// Typing into the framework's own Edit, focused through accessibility from the person's thread
// while the wizard runs modally: every character reaches the field, none of them the wizard's access
// keys (the n of "Fernweh" is Next's).
TEST_F(ScriptedUserTest, TypedCharactersReachTheFocusedEdit) {
    // Each Edit is found through the Text placed before it, which gives its accessible name.
    machine->disk().WriteFile("C:\\Setup\\Fields.sui", R"(<SableWizard>
  <Container Id="PageOne"><VerticalPanel><Text Text="Network name"/><Edit Id="Ssid"/>
    <Text Text="Network key"/><Edit Id="Key"/></VerticalPanel></Container>
  <Container Id="PageTwo"><Text Text="Page 2"/></Container>
  <Button Id="Back" Text="&amp;Back" KnownButton="Back" MinWidth="@75"/>
  <Button Id="Next" Text="&amp;Next" KnownButton="Next" IsDefaultButton="true" MinWidth="@75"/>
  <Button Id="Cancel" Text="Cancel" KnownButton="Cancel" MinWidth="@75"/>
</SableWizard>)");
    SableWizard fields(u"Fields.sui", nullptr);
    fields.SetTitle(u"Fields");
    struct Typing {
        const char16_t* field;
        const char16_t* id;
        const char16_t* text;
    };
    // "Fernweh" holds an n and "nebel2000" starts with one, so a leak to Next's access key would
    // change the page.
    const Typing typings[] = {{u"Network name", u"Ssid", u"Fernweh"}, {u"Network key", u"Key", u"nebel2000"}};
    std::vector<std::string> failures;
    std::vector<int> pages;
    std::vector<std::u16string> typed;
    std::atomic<bool> modalRunEnded{false};
    DWORD uiThread = GetCurrentThreadId();
    std::thread script([&] {
        ScriptedUser user(*machine, uiThread);
        if (std::optional<Accessible> window = user.FindWindow(u"Fields")) {
            for (const Typing& typing : typings) {
                std::optional<Accessible> field = user.Find(*window, typing.field, ROLE_SYSTEM_TEXT);
                if (!field || !user.Focus(*field)) {
                    failures.push_back(user.LastError());
                    break;
                }
                user.Press(VK_END);
                // End and then 16 backspaces empty any field holding up to 16 characters before
                // typing.
                for (int i = 0; i < 16; ++i) user.Press(VK_BACK);
                user.Type(typing.text);
                typed.push_back(field->Value());
                // The page is recorded after each field; anything other than 0 means an access key
                // reached the wizard.
                pages.push_back(fields.GetCurrentPageIndex());
            }
        } else {
            failures.push_back(user.LastError());
        }
        while (!modalRunEnded) {
            if (HWND open = FindWindowW(nullptr, u"Fields")) PostMessageW(open, WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    fields.RunModal(nullptr);
    modalRunEnded = true;
    script.join();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
    EXPECT_EQ(typed, (std::vector<std::u16string>{u"Fernweh", u"nebel2000"}));
    EXPECT_EQ(pages, (std::vector<int>{0, 0})) << "no access key fired";
}

}  // namespace
