// Dialog and wizard frames: routing of markup into the frame, page changes, and a whole wizard
// run driven only through the input stream.
#include "sui/win/core/SableDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/elements/Button.h"
#include "sui/win/elements/Text.h"
#include "tests/sui/win/core/WindowTestSupport.h"

namespace {

// The three Containers become pages in document order, and the Buttons move into the frame's
// DialogButtons element; the &amp; before a letter marks the access key, so b answers to Back.
constexpr const char* kPages = R"(<SableWizard>
  <Container Id="PageOne"><Text Text="One"/></Container>
  <Container Id="PageTwo"><Text Text="Two"/></Container>
  <Container Id="PageThree"><Text Text="Three"/></Container>
  <Button Id="Back" Text="&amp;Back" KnownButton="Back"/>
  <Button Id="Next" Text="&amp;Next" KnownButton="Next" IsDefaultButton="true"/>
  <Button Id="Cancel" Text="Cancel" KnownButton="Cancel"/>
</SableWizard>)";

// Records its page hooks, the focus after each key and the keys that bubble up to it; can queue
// input once it is laid out.
class RecordingWizard : public SableWizard {
public:
    explicit RecordingWizard(const WCHAR* pages, const WCHAR* frame = nullptr) : SableWizard(pages, frame) {}
    // Each hook records the index current at the time of the call: "leave 0" is recorded before
    // the page changes and "shown 2" after it.
    void OnLeavingPage() override { hooks.push_back("leave " + std::to_string(GetCurrentPageIndex())); }
    int OnPageShown() override {
        hooks.push_back("shown " + std::to_string(GetCurrentPageIndex()));
        return 0;
    }
    // onReady runs once the wizard is initialized and laid out, so the input it queues and the
    // positions from CentreOf match the final layout.
    void OnAfterInitialized() override {
        if (onReady) onReady(*this);
    }
    // Records on WM_KEYUP, before the base handler, so each entry shows where that key's key-down
    // left focus.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        if (message == WM_KEYUP) {
            Element* focused = GetFocusedElement();
            focus.push_back(focused ? suitest::Utf8(focused->GetId()) : "");
        }
        return SableWizard::HandleMessage(message, wParam, lParam, handled);
    }
    // Claims every key that bubbles up, so the Escape test can read the first entry of
    // bubbledKeys.
    bool OnKeyDown(UINT key, ModifierKeys, Element*) override {
        bubbledKeys.push_back(key);
        return true;
    }
    bool OnChar(WCHAR c, Element*) override {
        chars.push_back(c);
        return true;
    }
    // The centre of the element's border rectangle in screen coordinates, which is what
    // Input().Click takes.
    POINT CentreOf(const WCHAR* id) {
        Rect r = FindElementWithId(id)->GetScreenBorderRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    std::vector<std::string> hooks;
    std::vector<std::string> focus;
    std::vector<UINT> bubbledKeys;
    std::u16string chars;
    std::function<void(RecordingWizard&)> onReady;
};

class SableWizardTest : public suitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Written before each test so that every wizard constructor can load Pages.sui.
        WriteResource("Pages.sui", kPages);
    }
};

TEST_F(SableWizardTest, PagesAndButtonsLandInTheFrame) {
    RecordingWizard wizard(u"Pages.sui");
    EXPECT_EQ(wizard.GetPageCount(), 3);
    EXPECT_EQ(wizard.FindPageIndex(u"PageThree"), 2);
    // Page ids are matched case-sensitively, and a miss gives -1.
    EXPECT_EQ(wizard.FindPageIndex(u"pagethree"), -1);
    // After loading, only the first page is visible.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wizard.GetPage(i)->GetVisible(), i == 0) << "page " << i;
    Element* buttons = wizard.FindElementWithId(u"DialogButtons");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->GetChildCount(), 3);
    EXPECT_EQ(wizard.FindElementWithId(u"Next")->GetParent(), buttons);

    wizard.GoToPage(0);
    EXPECT_TRUE(wizard.hooks.empty()) << "the current page: no hook";
    wizard.GoToPage(7);
    wizard.Back();
    // Going to the current page, going past the last page, and going Back from the first page all
    // change nothing, so no hook runs.
    EXPECT_TRUE(wizard.hooks.empty()) << "beyond the last and before the first: nothing";
    wizard.GoToPage(2);
    // Jumping from page 0 to page 2 skips page 1: only page 0's leave hook and page 2's shown hook
    // run.
    EXPECT_EQ(wizard.hooks, (std::vector<std::string>{"leave 0", "shown 2"}));

    // Loading again replaces the pages and buttons instead of adding to them: there are 3 pages,
    // not 6, and the current index returns to 0.
    EXPECT_TRUE(wizard.LoadPages(u"Pages.sui"));
    EXPECT_EQ(wizard.GetPageCount(), 3) << "the first set went";
    EXPECT_EQ(wizard.GetCurrentPageIndex(), 0);
    EXPECT_TRUE(wizard.GetPage(0)->GetVisible());
    EXPECT_EQ(buttons->GetChildCount(), 3) << "the old buttons went too";
}

TEST_F(SableWizardTest, FrameSettingsReachTheirParts) {
    RecordingWizard wizard(u"Pages.sui");
    // SetProperty returns 0 on success; "@400" sets both the minimum and maximum width of
    // DialogContent to -400.
    EXPECT_EQ(wizard.SetProperty(u"SableDialogContentWidth", u"@400"), 0);
    Element* content = wizard.FindElementWithId(u"DialogContent");
    EXPECT_EQ(content->GetMinWidth(), -400);
    EXPECT_EQ(content->GetMaxWidth(), -400);
    SuiString value;
    EXPECT_FALSE(wizard.GetProperty(u"SableDialogContentWidth", value)) << "write-only";
    EXPECT_EQ(wizard.SetProperty(u"SableDialogTitle", u"Set up your router"), 0);
    EXPECT_EQ(suitest::U16Text(SuiString(wizard.FindElementAs<Text>(u"DialogTitle")->GetText())), u"Set up your router");
    EXPECT_EQ(wizard.SetProperty(u"SableDialogCobrandTarget", u"https://example.invalid/"), 0);
    // Setting a cobrand target makes the DialogCobrandLink element visible.
    EXPECT_TRUE(wizard.FindElementWithId(u"DialogCobrandLink")->GetVisible());
}

TEST_F(SableWizardTest, BadPagesAndAMissingFrame) {
    // The Container is never closed, so this markup cannot load.
    WriteResource("Broken.sui", "<SableWizard><Container></SableWizard>");
    RecordingWizard wizard(u"Pages.sui");
    EXPECT_FALSE(wizard.LoadPages(u"Broken.sui"));
    EXPECT_TRUE(wizard.LoadPages(u"Pages.sui")) << "the wizard stays usable";
    EXPECT_EQ(wizard.GetPageCount(), 3);

    // The frame file does not exist, so there is no content until a child is added, and AddChild
    // then makes that child the content.
    SableDialog frameless(nullptr, u"Missing.sui");
    EXPECT_EQ(frameless.GetContent(), nullptr);
    auto* text = new Text;
    EXPECT_EQ(frameless.AddChild(text), 0) << "content becomes the dialog's one child";
    EXPECT_EQ(frameless.GetContent(), text);
    EXPECT_EQ(frameless.SetProperty(u"SableDialogTitle", u"x"), 0) << "a missing part is no error";
    auto* button = new Button;
    // Without a frame, AddDialogButton returns 7 rather than 0, and the test keeps the button and
    // deletes it.
    EXPECT_EQ(frameless.AddDialogButton(button), 7);
    delete button;
}

TEST_F(SableWizardTest, AWholeRunThroughTheInputStream) {
    RecordingWizard wizard(u"Pages.sui");
    wizard.onReady = [this](RecordingWizard& w) {
        // Tab cycles focus through Back, Next and Cancel, and Shift+Tab goes the other way;
        // Shift's own key-up also records an entry, which is why Cancel is listed twice in a row.
        Input().Key(VK_TAB);
        Input().Key(VK_TAB);
        Input().Key(VK_TAB);
        Input().KeyDown(VK_SHIFT);
        Input().Key(VK_TAB);
        Input().KeyUp(VK_SHIFT);
        Input().Key(VK_TAB);  // back on Back
        Input().Key(VK_RETURN);
        POINT next = w.CentreOf(u"Next");
        Input().Click(next.x, next.y);
        Input().Key(VK_RETURN);
        Input().Key(VK_RETURN);
    };
    // Enter on Back at page 0 does nothing; the click on Next moves to page 1, the next Enter with
    // Next focused moves to page 2, and the last Enter on page 2 ends the run with 1.
    EXPECT_EQ(wizard.RunModal(nullptr), 1) << "Next on the last page";
    // The last Enter's key-up finds the wizard gone.
    EXPECT_EQ(wizard.focus, (std::vector<std::string>{"Next", "Cancel", "Back", "Cancel", "Cancel", "Back", "Back", "Next"}));
    EXPECT_EQ(wizard.hooks, (std::vector<std::string>{"leave 0", "shown 1", "leave 1", "shown 2"}))
        << "Enter on Back at page 0 called nothing; the click and Enter turned the pages";
}

TEST_F(SableWizardTest, EscapeCancelsUnlessItsActionIsNone) {
    {
        RecordingWizard wizard(u"Pages.sui");
        wizard.onReady = [this](RecordingWizard&) { Input().Key(VK_ESCAPE); };
        // With the default action, Escape ends the run with 2, the same value the Cancel button
        // gives below.
        EXPECT_EQ(wizard.RunModal(nullptr), 2);
    }
    RecordingWizard wizard(u"Pages.sui");
    // With the action set to None, Escape no longer ends the run: the key bubbles to OnKeyDown and
    // its character reaches OnChar.
    wizard.SetProperty(u"EscapeKeyAction", u"None");
    wizard.onReady = [this](RecordingWizard& w) {
        Input().Key(VK_ESCAPE);
        Input().Type(u"ab");
        POINT cancel = w.CentreOf(u"Cancel");
        Input().Click(cancel.x, cancel.y);
    };
    EXPECT_EQ(wizard.RunModal(nullptr), 2) << "ended by the Cancel button";
    EXPECT_EQ(wizard.bubbledKeys.front(), static_cast<UINT>(VK_ESCAPE)) << "Escape reached the focused element";
    EXPECT_EQ(wizard.chars, u"\x1b" u"a") << "Escape's own character, then a; b is Back's access key";
    EXPECT_TRUE(wizard.hooks.empty()) << "Back on page 0";
}

}  // namespace
