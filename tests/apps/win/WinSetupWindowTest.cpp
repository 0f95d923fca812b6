// The wizard window: the engine's operations over its element tree, the pop-ups it hosts, the
// notifications it accepts and the language choice.
#include "apps/win/WinSetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/win/Popup.h"
#include "apps/win/WinSetupThread.h"
#include "host/sim/Tools.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/win/user.timers.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupUI.h"
#include "sui/win/elements/DropDown.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/ListBox.h"
#include "tests/apps/win/WinAppTest.h"
#include "tests/support/RealTime.h"

namespace {

// Copies each C string into an Sxi::String in the order given, so a test can pass a list of
// hotspot names to the wizard in one expression.
Sxi::Array<Sxi::String> WinSetupTestNames(std::initializer_list<const char*> names) {
    Sxi::Array<Sxi::String> list;
    for (const char* name : names) list.Append(Sxi::String(name));
    return list;
}

// Each test starts with a wizard that is initialized and has its window created. TearDown stops
// that wizard's setup thread before deleting it.
class WinSetupWindowTest : public wintest::WinAppTest {
protected:
    // The base SetUp runs first so that the machine and app it prepares exist before the wizard is
    // made. Initialize comes before Window::Create, and Pump lets the messages queued by creation
    // be handled before the test acts.
    void SetUp() override {
        WinAppTest::SetUp();
        wizard = new WinSetup;
        wizard->Initialize();
        wizard->Window::Create(nullptr, false, true);
        ASSERT_NE(wizard->GetHwnd(), nullptr);
        Pump();
    }
    void TearDown() override {
        if (wizard) {
            // EXPECT rather than ASSERT, so that a thread that does not stop is reported and the
            // wizard is still deleted.
            EXPECT_TRUE(wizard->StopSetupThread());
            delete wizard;
        }
        WinAppTest::TearDown();
    }
    // Tests may delete this wizard and replace it with a new one; TearDown deletes whatever it
    // points to at the end.
    WinSetup* wizard = nullptr;
};

// Elements are looked up by Id. For an Id that matches nothing, setters do nothing and getters
// answer empty or false.
TEST_F(WinSetupWindowTest, ElementOperationsFindElementsByIdAndIgnoreMissingOnes) {
    wizard->SetElementText("NetworkName", "Corvane45678");
    EXPECT_EQ(wizard->GetElementText("NetworkName"), Sxi::String("Corvane45678"));
    EXPECT_TRUE(wizard->IsEditElement("NetworkName"));
    EXPECT_FALSE(wizard->IsEditElement("AcceptedEula")) << "a check box is no edit";
    EXPECT_FALSE(wizard->IsEditElement("Missing"));
    wizard->SetCheckBoxChecked("AcceptedEula", true);
    EXPECT_TRUE(wizard->IsCheckBoxChecked("AcceptedEula"));
    wizard->SetRadioButtonChecked("Dhcp", true);
    EXPECT_TRUE(wizard->IsRadioButtonChecked("Dhcp"));
    EXPECT_TRUE(wizard->IsElementVisible("Title"));
    wizard->SetElementVisible("Title", false);
    EXPECT_FALSE(wizard->IsElementVisible("Title"));
    EXPECT_FALSE(wizard->IsElementVisible("Missing"));
    // Setting text on a missing Id creates no element, so reading it back still gives an empty
    // string.
    wizard->SetElementText("Missing", "x");
    EXPECT_TRUE(wizard->GetElementText("Missing").IsEmpty());
    wizard->SetBooleanProperty("Working", true);
    EXPECT_TRUE(wizard->GetBooleanProperty("Working"));
    EXPECT_FALSE(wizard->GetBooleanProperty("NoSuchProperty"));

    // Filling the list selects the first item. A second fill replaces the three items with one
    // rather than appending to them.
    wizard->FillAvailableHotspots(WinSetupTestNames({"Corvane1", "Corvane2", "Corvane3"}));
    EXPECT_EQ(wizard->GetSelectedHotspotIndex(), 0);
    ListBox* list = wizard->FindListBox(u"AvailableHotspots");
    ASSERT_EQ(list->GetChildCount(), 3);
    wizard->FillAvailableHotspots(WinSetupTestNames({"Only"}));
    EXPECT_EQ(list->GetChildCount(), 1) << "filled anew";

    EXPECT_EQ(wizard->GetCurrentPageIndex(), 0);
    wizard->ShowPage(1);
    EXPECT_EQ(wizard->GetCurrentPageIndex(), 1);
    // Page 40 lies outside the wizard's pages, so the wizard stays on page 1.
    wizard->ShowPage(40);
    EXPECT_EQ(wizard->GetCurrentPageIndex(), 1) << "an index outside the pages changes nothing";
}

// The observer is passed as the address of a plain function with no state of its own. What it sees
// is therefore kept in this global, in the order the pop-ups were shown.
std::vector<std::u16string> winSetupTestPopupsSeen;
void WinSetupTestObservePopup(WinSetup&, const WCHAR* markupFile) { winSetupTestPopupsSeen.emplace_back(markupFile); }

TEST_F(WinSetupWindowTest, ThePopupObserverSeesEachPopupShownByItsMarkupFile) {
    winSetupTestPopupsSeen.clear();
    WinSetup::SetPopupObserver(&WinSetupTestObservePopup);
    // The destructor clears the observer even when an ASSERT leaves the test early, so later tests
    // never append to the vector.
    struct Unobserve {
        ~Unobserve() { WinSetup::SetPopupObserver(nullptr); }
    } unobserve;
    SimplePopup back(u"SetupBackPrompt.sui");
    SimplePopup refused(u"SetupCancelPrompt.sui");
    ASSERT_TRUE(wizard->ShowPopup(&back));
    // Refused because the back prompt is still shown.
    EXPECT_FALSE(wizard->ShowPopup(&refused));
    wizard->HidePopup();
    ErrorDetailsPopup details(0);
    ASSERT_TRUE(wizard->ShowPopup(&details));
    wizard->HidePopup();
    EXPECT_EQ(winSetupTestPopupsSeen, (std::vector<std::u16string>{u"SetupBackPrompt.sui", u"ErrorDetails.sui"}))
        << "a refused pop-up was never shown";
}

// The key is queued before the prompt opens, so the prompt's own message loop reads the Escape.
// The prompt answers false, and once it closes no pop-up is showing.
TEST_F(WinSetupWindowTest, PromptsAreHostedOneAtATimeAndAnswerCancelWhenTheyCannotShow) {
    // The person presses Escape in the cancel prompt, then confirms the back prompt with Enter on OK.
    ASSERT_EQ(GetForegroundWindow(), wizard->GetHwnd());
    Input().Key(VK_ESCAPE);
    EXPECT_FALSE(wizard->ShowCancelPrompt());
    EXPECT_FALSE(wizard->GetBooleanProperty("IsPopupShowing"));

    // With the flag cleared, ShowCancelPrompt answers true without showing anything.
    wizard->PromptOnCancel = false;
    EXPECT_TRUE(wizard->ShowCancelPrompt()) << "nothing asked once the engine cleared the flag";

    SimplePopup first(u"SetupBackPrompt.sui");
    SimplePopup second(u"SetupBackPrompt.sui");
    ASSERT_TRUE(wizard->ShowPopup(&first));
    EXPECT_TRUE(wizard->GetBooleanProperty("IsPopupShowing"));
    EXPECT_FALSE(wizard->ShowPopup(&second)) << "one pop-up at a time";
    EXPECT_EQ(second.ShowModal(wizard), 2) << "a prompt that cannot show is never a confirmation";
    EXPECT_EQ(wizard->GetShownPopup(), &first);
    wizard->HidePopup();
    EXPECT_EQ(wizard->GetShownPopup(), nullptr);

    // A pop-up with no host window returns 2 at once. EndModal(3) afterwards leaves the result at
    // 1, not 3.
    SimplePopup orphan(u"SetupBackPrompt.sui");
    EXPECT_EQ(orphan.ShowModal(nullptr), 2);
    orphan.EndModal(3);
    EXPECT_EQ(orphan.GetResult(), 1) << "3 is no pop-up result";

    // Ok by its Id, clicked while the pop-up's own loop runs.
    SimplePopup back(u"SetupBackPrompt.sui");
    // Static, because the window procedure below is a capture-less lambda that becomes a plain
    // function pointer. It can reach the pop-up only through this variable.
    static SimplePopup* clicked;
    clicked = &back;
    WNDCLASSEXW clickerClass{};
    clickerClass.cbSize = sizeof clickerClass;
    clickerClass.lpszClassName = u"PopupClicker";
    // On WM_USER the procedure clicks the pop-up's Ok element, which ends the pop-up's modal loop
    // with result 1.
    clickerClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER)
            if (Element* ok = clicked->FindElementWithId(u"Ok")) clicked->OnButtonClicked(ok);
        return DefWindowProcW(window, message, wParam, lParam);
    };
    RegisterClassExW(&clickerClass);
    // HWND_MESSAGE makes a message-only window: it receives posted messages but is never shown.
    HWND clicker = CreateWindowExW(0, u"PopupClicker", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Posted before ShowModal, so the message is dispatched only once the pop-up's own loop pumps
    // messages. The click therefore happens while the pop-up is up.
    PostMessageW(clicker, WM_USER, 0, 0);
    EXPECT_EQ(back.ShowModal(wizard), 1);
    DestroyWindow(clicker);
}

// The page controller that records the texts the wizard passes on.
std::vector<std::pair<Sxi::String, Sxi::String>> g_passedTexts;
// A page controller with no pages of its own. It records every element Id and text it is handed,
// and reports each one as handled.
class TextRecordingUI : public SetupUI {
public:
    using SetupUI::SetupUI;
    void RegisterPages() override {}
    bool HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) override {
        g_passedTexts.emplace_back(elementId, text);
        return true;
    }
};

// An edit's text reaches the page controller when the edit reports its change before redrawing
// (EN_UPDATE), once per change: the report after the redraw (EN_CHANGE) is not passed on again.
TEST_F(WinSetupWindowTest, AnEditsTextReachesThePageOnItsUpdateOnly) {
    // The recorder is installed as the Prepare step's factory before a fresh wizard is built. The
    // old wizard's thread is stopped before it is deleted, as in TearDown. ResetFactories runs
    // right after Initialize so later tests get the default factories, and this wizard still
    // passes texts to the recorder afterwards.
    SetupSteps::SetControllerFactory(SetupStep::Prepare,
                                     [](::Setup* setup) -> std::unique_ptr<SetupUI> { return std::make_unique<TextRecordingUI>(setup); });
    ASSERT_TRUE(wizard->StopSetupThread());
    delete wizard;
    wizard = new WinSetup;
    wizard->Initialize();
    SetupSteps::ResetFactories();
    wizard->Window::Create(nullptr, false, true);
    Pump();
    g_passedTexts.clear();
    using Passed = std::vector<std::pair<Sxi::String, Sxi::String>>;

    // A single SetElementText produces exactly one record.
    wizard->SetElementText("NetworkName", "Corvane45678");
    EXPECT_EQ(g_passedTexts, (Passed{{Sxi::String("NetworkName"), Sxi::String("Corvane45678")}})) << "once per change";
    g_passedTexts.clear();
    HWND native = wizard->FindEdit(u"NetworkName")->GetHwnd();
    ASSERT_NE(native, nullptr);
    // Sends the edit's parent a WM_COMMAND shaped like an edit's own notification. It carries
    // control id 1 in the low word, the code in the high word and the edit's handle in lParam.
    auto notify = [&](WORD code) {
        SendMessageW(GetParent(native), WM_COMMAND, MAKELONG(1, code), reinterpret_cast<LPARAM>(native));
    };
    // EN_CHANGE alone passes nothing on; only EN_UPDATE passes the text.
    notify(EN_CHANGE);
    EXPECT_TRUE(g_passedTexts.empty());
    notify(EN_UPDATE);
    EXPECT_EQ(g_passedTexts, (Passed{{Sxi::String("NetworkName"), Sxi::String("Corvane45678")}}));
}

// A pop-up comes up over the page it was asked on, drawn dimmed toward the pop-up layer's colour:
// the page itself is hidden (its fields would cover the pop-up), but the person still sees it.
TEST_F(WinSetupWindowTest, APopupShowsThePageItCameUpOnDimmedBehindIt) {
    // Deleted before the resources are rewritten, so the next wizard loads the new markup.
    delete wizard;
    std::string frame = wintest::kFrame;
    // The 15 characters replaced are exactly Id="PopupLayer". They are swapped for the same
    // attribute plus a known background colour, so the test can recognize the layer's colour in
    // the captured pixels.
    frame.replace(frame.find("Id=\"PopupLayer\""), 15, "Id=\"PopupLayer\" BackgroundColor=\"#000080\"");
    // The frame and pages are written under locale 1033. The page holds a red spot above a larger
    // empty container, and the back prompt holds only an OK button at the bottom right.
    WriteResource("lcid\\1033\\SableDialogFrame.sui", frame);
    WriteResource("lcid\\1033\\Setup.sui", R"(<SableWizard PreferredWidth="@300" PreferredHeight="@200">
  <VerticalPanel Id="PrepareSetupPage" BackgroundColor="White" FillHorizontal="true" FillVertical="true">
    <Container Id="Spot" BackgroundColor="#FF0000" MinWidth="@60" MinHeight="@30"/>
    <Container MinWidth="@240" MinHeight="@60"/>
  </VerticalPanel>
</SableWizard>)");
    WriteResource("lcid\\1033\\SetupBackPrompt.sui", R"(<Container FillHorizontal="true" FillVertical="true"
    HorizontalAlignment="Right" VerticalAlignment="Bottom"><Button Id="Ok" Text="OK"/></Container>)");
    wizard = new WinSetup;
    wizard->Initialize();
    wizard->Window::Create(nullptr, false, true);
    Pump();
    Element* spot = wizard->FindElementWithId(u"Spot");
    ASSERT_NE(spot, nullptr);
    const Rect at = spot->GetScreenBorderRect();
    RECT frameRect{};
    GetWindowRect(wizard->GetHwnd(), &frameRect);
    // x and y are the centre of the spot in window coordinates: its screen rectangle minus the
    // window's top-left corner. For example, a spot spanning 100 to 160 in a window whose left
    // edge is at 40 gives x = 130 - 40 = 90.
    const int x = (at.left + at.right) / 2 - frameRect.left, y = (at.top + at.bottom) / 2 - frameRect.top;
    // Beside the spot, on the page's white.
    const int besideX = at.right + 10 - frameRect.left;
    ASSERT_LT(besideX, frameRect.right - frameRect.left);

    SimplePopup popup(u"SetupBackPrompt.sui");
    ASSERT_TRUE(wizard->ShowPopup(&popup));
    // Pump and UpdateWindow finish the pending painting before the window's pixels are captured.
    Pump();
    UpdateWindow(wizard->GetHwnd());
    auto pixels = hostwin::WindowPixels(wizard->GetHwnd());
    ASSERT_NE(pixels, nullptr);
    // The mask keeps only the 24 colour bits, so the three expectations below compare RGB alone.
    const raster::Pixel spotSeen = pixels->PixelAt(x, y) & 0xFFFFFF, pageSeen = pixels->PixelAt(besideX, y) & 0xFFFFFF;
    // Together these show a blend: the spot's pixel is not the layer's colour, not the undimmed
    // red, and not the same as the white page beside it.
    EXPECT_NE(spotSeen, 0x000080u) << "the layer's colour alone hides the page";
    EXPECT_NE(spotSeen, 0xFF0000u) << "the page is not dimmed";
    EXPECT_NE(spotSeen, pageSeen) << "the page's content shows under the pop-up";
    wizard->HidePopup();
    Pump();
    UpdateWindow(wizard->GetHwnd());
    pixels = hostwin::WindowPixels(wizard->GetHwnd());
    // With the pop-up hidden, the spot is drawn in its pure red again.
    EXPECT_EQ(pixels->PixelAt(x, y) & 0xFFFFFF, 0xFF0000u) << "the page itself is back";
}

// The message carries this window's registered notification number, with wParam 2 and a pointer to
// a local in lParam. No thread is waiting, so it is swallowed and the pending code stays 0.
TEST_F(WinSetupWindowTest, OnlyTheAwaitedNotificationIsActedOn) {
    int record = 0;
    // A message with this window's registered number but no thread waiting for it is swallowed.
    SendMessageW(wizard->GetHwnd(), GetSetupNotificationMessage(), 2, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(wizard->PendingNotificationCode(), 0);
}

TEST_F(WinSetupWindowTest, ALanguageChoiceActsWhenTheListClosesOnItOrLosesTheFocus) {
    // An empty strings file for 1031 makes a second language appear in the list.
    WriteResource("lcid\\1031\\Strings.sus", "");
    // A simulated tool at the installed program's path exits with 0. Starting the program again in
    // the chosen language is therefore recorded in the tool log rather than run.
    machine->State<sim::Tools>().Register("C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe",
                                          [](sim::ToolRun&) { return 0u; });
    wizard->FillLocaleList();
    DropDown* list = wizard->FindDropDown(u"LocaleList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildCount(), 2) << "English and German";
    EXPECT_FALSE(list->GetCollapsed());
    EXPECT_EQ(wizard->GetSelectedLcid().Lcid(), 1033u) << "the UI language is selected";

    // An arrow key on the closed list: nothing yet.
    wizard->SetFocus("LocaleList");
    Pump();
    // The 1031 item is selected by its LCID property while the list keeps the focus. Selecting
    // alone starts nothing, as the next check shows.
    for (int i = 0; i < list->GetChildCount(); ++i) {
        auto* item = static_cast<DropDownItem*>(list->GetChild(i));
        if (item->GetExpressionPropertyNumber(u"LCID", 0) == 1031) list->SetSelectedItem(item);
    }
    EXPECT_FALSE(app->IsShutdownStarted());
    // The focus moves on: the choice counts.
    wizard->SetFocus("NetworkName");
    Pump();
    EXPECT_TRUE(app->IsShutdownStarted());
    // The launch is polled for in the tool log rather than checked at once.
    testsupport::WaitUntil([&] { return !machine->State<sim::Tools>().Log().empty(); });
    const auto started = machine->State<sim::Tools>().Log();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"-lcid", "1031"}));
}

// In the open list the arrows select at once, but each is only a step: nothing starts until the
// list closes on the language (Enter), however long it stays open.
TEST_F(WinSetupWindowTest, ArrowsInTheOpenLanguageListWaitForTheListToClose) {
    // A manual clock that advances whenever code sleeps, so the list's opening slide finishes
    // without real waiting. Each step below then advances it by another 200.
    machine->clock().UseManual(/*advanceOnSleep=*/true);  // the list slides open
    WriteResource("lcid\\1031\\Strings.sus", "");
    machine->State<sim::Tools>().Register("C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe",
                                          [](sim::ToolRun&) { return 0u; });
    wizard->FillLocaleList();
    DropDown* list = wizard->FindDropDown(u"LocaleList");
    ASSERT_NE(list, nullptr);
    wizard->SetFocus("LocaleList");
    list->OpenList();
    Pump();
    ASSERT_TRUE(list->IsListOpen());
    // Each key moves the selection while the list stays open. The final Home leaves the first item
    // selected, which is the 1031 one.
    for (UINT key : {VK_HOME, VK_END, VK_HOME}) {
        list->OnKeyDown(key, ModifierKeys{}, list);
        machine->clock().Advance(200);
        Pump();
        EXPECT_FALSE(app->IsShutdownStarted()) << "an arrow in the open list is no choice";
    }
    EXPECT_EQ(wizard->GetSelectedLcid().Lcid(), 1031u) << "Deutsch sorts first";
    // Enter closes the list on its selection, and only that makes the choice act.
    list->OnKeyDown(VK_RETURN, ModifierKeys{}, list);
    EXPECT_FALSE(list->IsListOpen());
    machine->clock().Advance(200);
    Pump();
    EXPECT_TRUE(app->IsShutdownStarted());
    testsupport::WaitUntil([&] { return !machine->State<sim::Tools>().Log().empty(); });
    const auto started = machine->State<sim::Tools>().Log();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"-lcid", "1031"}));
}

}  // namespace
