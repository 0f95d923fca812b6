// The sheets: the tree they build around a prompt file, the controls that close each kind and what
// it answers, the default button Return answers, the wizard's routing of buttons, the wizard
// disabled yet in sight meanwhile, the size limit from the wizard's window, the details copied to
// the pasteboard, and content files that do not load.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheetKinds.h"
#include "host/mac/CFNumber.h"
#include "host/mac/NSPasteboard.h"
#include "host/mac/NSView.h"
#include "host/mac/WindowServer.h"
#include "host/sim/InputStream.h"
#include "host/mac/ScreenCoordinates.h"
#include "host/raster/Png.h"
#include "tests/apps/mac/sheets/SheetTestSupport.h"

namespace sheettest {
namespace {

// A null element gives an empty list; otherwise the ids are listed in child order.
std::vector<std::string> ChildIds(SUIElement* element) {
    std::vector<std::string> ids;
    if (element)
        for (SUIElement* child : element->children()) ids.push_back(Utf8(child->elementId()));
    return ids;
}

// Converting to a nil view gives window coordinates, so rects of elements in the same sheet can be
// compared.
NSRect InWindow(SUIElement* element) {
    NSView* view = static_cast<SUIBaseElement*>(element)->outermostView();
    return view->convertRectToView(view->bounds(), nullptr);
}

// How many pixels of a picture have that colour (RGB).
long PixelsOfColour(const std::string& png, uint32_t rgb) {
    std::string error;
    std::shared_ptr<raster::Surface> picture = raster::ReadPng(png, &error);
    EXPECT_TRUE(picture) << error;
    long count = 0;
    for (int y = 0; picture && y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) count += (picture->PixelAt(x, y) & 0xFFFFFF) == rgb;
    return count;
}

// Gives "" when the pasteboard has no string, so comparisons never read a null.
std::string PasteboardText() {
    NSString* text = NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString);
    return text ? text->UTF8String() : "";
}

// The SableDialog's buttons are moved into SheetHorizontal and its other children into
// SheetVertical, in that order inside SheetContent.
TEST_F(SheetTest, ASableDialogPutsItsButtonsInARowAtTheBottomRightAndItsOtherChildrenAbove) {
    Place("Dialog.sui", R"(<SableDialog>
  <Text Id="Question" Text="Shall the router be set up now?"/>
  <Button Id="Yes" Text="Yes"/>
  <Button Id="No" Text="No"/>
</SableDialog>)");
    bool checked = false;
    During([&] {
        SUIElement* content = InSheet(u"SheetContent");
        EXPECT_EQ(ChildIds(content), (std::vector<std::string>{"SheetVertical", "SheetHorizontal"}));
        EXPECT_EQ(ChildIds(InSheet(u"SheetVertical")), (std::vector<std::string>{"Question"}));
        EXPECT_EQ(ChildIds(InSheet(u"SheetHorizontal")), (std::vector<std::string>{"Yes", "No"}));
        NSRect question = InWindow(InSheet(u"Question")), yes = InWindow(InSheet(u"Yes")), no = InWindow(InSheet(u"No"));
        NSRect row = InWindow(InSheet(u"SheetHorizontal"));
        EXPECT_LE(NSMaxY(yes), NSMinY(question)) << "the buttons sit below the text (y-up)";
        EXPECT_LE(NSMaxX(yes), NSMinX(no));
        EXPECT_NEAR(NSMaxX(no), NSMaxX(row), 1.0) << "right-aligned in the row";
        // The first button starts more than 10 points in, so the row is packed from the right and
        // not from the left.
        EXPECT_GT(NSMinX(yes), NSMinX(row) + 10);
        EXPECT_EQ(row.size.width, InWindow(InSheet(u"SheetVertical")).size.width) << "the row fills the sheet's width";
        EXPECT_EQ(CorvaneConnectSheet::runningSheet()->window()->sheetParent(), window);
        checked = true;
        Hit(InSheet(u"Yes"));
    });
    // A simple sheet answers with the id of the control that closed it.
    NSString* answer = SimpleSheet::runSimpleSheet(Sxi::String("Dialog.sui"));
    EXPECT_TRUE(checked);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer->UTF8String(), "Yes");
}

TEST_F(SheetTest, ASimpleSheetClosesOnAControlWithAnIdAndAnswersIt) {
    std::vector<std::string> steps;
    During([&] {
        EXPECT_TRUE(WizardDisabled());
        EXPECT_FALSE(PopupLayerCollapsed());
        EXPECT_TRUE(CorvaneConnectSheet::runningSheet()->window()->isVisible());
        // The title text has no id: nothing closes and nothing is answered.
        SUIElement* title = InSheet(u"SheetContent")->childAtIndex(0)->childAtIndex(0)->childAtIndex(0);
        EXPECT_EQ(Utf8(title->elementName()), "Text");
        Hit(title);
        steps.push_back(CorvaneConnectSheet::runningSheet()->isLoaded() ? "still running" : "closed");
        EXPECT_EQ(CorvaneConnectSheet::runningSheet()->returnValue(), nullptr);
        Hit(InSheet(u"Ok"));
    });
    NSString* answer = SimpleSheet::runSimpleSheet(Sxi::String("SetupBackPrompt.sui"));
    EXPECT_EQ(steps, (std::vector<std::string>{"still running"}));
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer->UTF8String(), "Ok");
    // routed records the hits offered to the wizard before the sheet handles them.
    EXPECT_EQ(routed, (std::vector<std::string>{"Ok"})) << "a button is offered to the wizard first";
    EXPECT_FALSE(WizardDisabled());
    EXPECT_TRUE(PopupLayerCollapsed());
    EXPECT_EQ(CorvaneConnectSheet::runningSheet(), nullptr);
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

// Each case queues its hit for the sheet's modal loop and then runs a fresh cancel sheet.
TEST_F(SheetTest, TheCancelSheetAnswersTrueExactlyForOk) {
    struct Case {
        const char16_t* hit;
        bool answer;
    } cases[] = {{u"Cancel", false}, {u"Ok", true}};
    for (const Case& c : cases) {
        During([&] { Hit(InSheet(c.hit)); });
        EXPECT_EQ(CancelSheet::runCancelSheet(), c.answer) << Utf8(c.hit);
    }
}

// Return answers the button the prompt gives the first focus (the one the Windows pop-up answers
// Enter with), which the sheet makes its default; a prompt without such a button has none.
TEST_F(SheetTest, ReturnAnswersThePromptsFirstFocusButtonTheSheetsDefault) {
    struct Case {
        const char* file;
        const char* answer;  // null: no default button
    } cases[] = {
        {"SetupCancelPrompt.sui", "Cancel"}, {"SetupBackPrompt.sui", "Cancel"}, {"ErrorDetails.sui", "Cancel"},
        {"CustomerSupport.sui", "Cancel"},   {"ViewEula.sui", "Ok"},  // the licence's "I accept"
    };
    // runningSheet is read inside the loop, so each case checks the sheet its own file built.
    for (const Case& c : cases) {
        std::string defaultButton = "<none>";
        During([&] {
            SUIElement* found = CorvaneConnectSheet::runningSheet()->rootElement()->findDefaultButton();
            if (found) defaultButton = Utf8(found->elementId());
            if (!c.answer) {
                Hit(InSheet(u"Cancel"));
                return;
            }
            // Sends Return as a key through the simulated input, so it reaches the sheet the same
            // way a typed key would.
            machine->State<sim::InputStream>().Key(0x0D);
            // A Return that clicked nothing would leave the sheet running: ended after a while.
            performSelectorAfterDelay(window, [] {
                ADD_FAILURE() << "Return left the sheet running";
                CorvaneConnectSheet::runningSheet()->abortSheet();
            }, 5, {kCFRunLoopCommonModes});
        });
        NSString* answer = SimpleSheet::runSimpleSheet(Sxi::String(c.file));
        // Removes the pending watchdog, so it cannot fire during the next case's sheet.
        cancelPreviousPerformRequestsWithTarget(window);
        EXPECT_EQ(defaultButton, c.answer ? c.answer : "<none>") << c.file;
        // Where no default is expected the test hits Cancel, which is why "Cancel" is the expected
        // answer then.
        EXPECT_EQ(answer ? answer->UTF8String() : "<nil>", std::string(c.answer ? c.answer : "Cancel")) << c.file;
    }
}

// While the sheet runs the wizard shows beside it (its header's colour), under no slate of the
// pop-up layer's colour.
TEST_F(SheetTest, TheWizardStaysInSightUnderItsSheet) {
    // The picture is taken inside the modal loop, while the sheet is attached, and the file is
    // removed at the end.
    const std::string path = testing::TempDir() + "/wizard-under-sheet-" + std::to_string(getpid()) + ".png";
    long header = -1, slate = -1;
    During([&] {
        if (hostmac::WriteWindowPng(window, path)) {
            header = PixelsOfColour(path, 0x203A80);
            slate = PixelsOfColour(path, 0x8090A8);
        }
        Hit(InSheet(u"Cancel"));
    });
    EXPECT_FALSE(CancelSheet::runCancelSheet());
    EXPECT_GT(header, 0) << "the wizard's header shows";
    EXPECT_EQ(slate, 0) << "the pop-up layer's colour covers none of it";
    std::remove(path.c_str());
}

// The replacement cancel prompt has a NextButton: the wizard is offered it, the sheet keeps
// running, and Ok then closes the sheet with true.
TEST_F(SheetTest, NextButtonInsideTheCancelSheetGoesToTheWizardAndTheSheetStays) {
    Place("SetupCancelPrompt.sui", R"(<VerticalPanel>
  <Button Id="NextButton" Text="Next"/>
  <Button Id="Ok" Text="Stop"/>
  <Button Id="Cancel" Text="Go on"/>
</VerticalPanel>)");
    bool stayed = false;
    During([&] {
        Hit(InSheet(u"NextButton"));
        stayed = CorvaneConnectSheet::runningSheet()->isLoaded() && CorvaneConnectSheet::runningSheet()->window()->isVisible();
        Hit(InSheet(u"Ok"));
    });
    EXPECT_TRUE(CancelSheet::runCancelSheet());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(routed, (std::vector<std::string>{"NextButton", "Ok"}));
}

// Aborting goes through the sheet's Cancel, so the cancel sheet answers false without a routed
// hit.
TEST_F(SheetTest, AbortingTheRunningSheetFinishesItThroughCancelOrWithoutAnAnswer) {
    During([] { CorvaneConnectSheet::abortRunningSheet(); });
    EXPECT_FALSE(CancelSheet::runCancelSheet());
    EXPECT_FALSE(WizardDisabled());
    EXPECT_TRUE(PopupLayerCollapsed());
    EXPECT_TRUE(routed.empty()) << "an abort is no hit the wizard should hear of";

    // Without a "Cancel" element the sheet just ends: no answer.
    Place("NoCancel.sui", R"(<Container><Button Id="Ok" Text="Ok"/></Container>)");
    // Here the abort has no Cancel to go through, so runSimpleSheet returns null.
    During([] { CorvaneConnectSheet::abortRunningSheet(); });
    EXPECT_EQ(SimpleSheet::runSimpleSheet(Sxi::String("NoCancel.sui")), nullptr);
    EXPECT_EQ(CorvaneConnectSheet::runningSheet(), nullptr);
    CorvaneConnectSheet::abortRunningSheet();  // none running: nothing happens
}

// Against a 600×400 window the limits come out 20 smaller in width and 10 smaller in height:
// 580×390.
TEST_F(SheetTest, TheWizardWindowLimitsTheSheetAndThePanelFollowsTheSheetsSize) {
    ASSERT_EQ(window->frame().size.width, 600);
    ASSERT_EQ(window->frame().size.height, 400);
    Place("Wide.sui", R"(<VerticalPanel>
  <Text Id="Wide" Text="x" MinWidth="900" MinHeight="700"/>
  <Button Id="Cancel" Text="Close"/>
</VerticalPanel>)");
    SUIRef<SimpleSheet> sheet = SUIRef<SimpleSheet>::Adopt(static_cast<SimpleSheet*>((new SimpleSheet)->initWithContentFileName(Sxi::String("Wide.sui"))));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rootElement()->intValueForProperty(u"MaxWidth"), 580);
    EXPECT_EQ(sheet->rootElement()->intValueForProperty(u"MaxHeight"), 390);
    NSSize shown{}, grown{};
    During([&] {
        shown = sheet->window()->frame().size;
        EXPECT_LE(shown.width, 580);
        EXPECT_LE(shown.height, 390);
        // A change inside the sheet is laid out on the next turn, inside the modal loop, and the
        // panel takes the new size with its top edge kept.
        CGFloat top = NSMaxY(sheet->window()->frame());
        // Lowering the maxima below the earlier minima, together with smaller minima, makes the
        // sheet shrink.
        InSheet(u"Wide")->setValueForProperty(u"200", u"MaxWidth");
        InSheet(u"Wide")->setValueForProperty(u"120", u"MaxHeight");
        InSheet(u"Wide")->setValueForProperty(u"120", u"MinWidth");
        InSheet(u"Wide")->setValueForProperty(u"100", u"MinHeight");
        // The nested During runs on a later turn, after the relayout, and the captured top is
        // compared with the new frame.
        During([&, top] {
            grown = sheet->window()->frame().size;
            EXPECT_EQ(NSMaxY(sheet->window()->frame()), top);
            Hit(InSheet(u"Cancel"));
        });
    });
    // The sheet built above runs modally here, and the queued block ends it through Cancel.
    sheet->runSheet();
    EXPECT_LT(grown.width, shown.width);
    EXPECT_LT(grown.height, shown.height);
    EXPECT_EQ(grown.width, static_cast<SUIBaseElement*>(sheet->rootElement())->view()->frame().size.width);
}

// The gallery builds a state's sheet before the state's page has sized the window: the sheet takes
// the window's size when it is shown, never wider than the window it lies on.
TEST_F(SheetTest, AWindowThatChangedAfterTheSheetWasBuiltLimitsItWhenShown) {
    Place("Wide.sui", R"(<VerticalPanel><Text Text="x" MinWidth="900" MinHeight="700"/><Button Id="Cancel" Text="Close"/></VerticalPanel>)");
    SUIRef<SimpleSheet> sheet = SUIRef<SimpleSheet>::Adopt(static_cast<SimpleSheet*>((new SimpleSheet)->initWithContentFileName(Sxi::String("Wide.sui"))));
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rootElement()->intValueForProperty(u"MaxWidth"), 580);
    // The window shrinks to 500×300 after the sheet was built at 580; when shown, the sheet takes
    // the same margins from the new size, 480×290.
    window->setFrame(NSMakeRect(100, 200, 500, 300), false);
    NSSize shown{};
    During([&] {
        shown = sheet->window()->frame().size;
        Hit(InSheet(u"Cancel"));
    });
    sheet->runSheet();
    EXPECT_EQ(shown.width, 480);
    EXPECT_EQ(shown.height, 290);
}

TEST_F(SheetTest, CopyDetailsPutsALineForEachRowOfTwoCellsOnThePasteboard) {
    // Only rows with exactly two cells give a line, "label value". A container cell gives the text
    // of its visible, non-collapsed child ("Model 7" over its own "own text") and falls back to
    // its own Text when it has none ("fallback").
    Place("ErrorDetails.sui", R"(<VerticalPanel>
  <RowGridPanel Id="DetailsGrid">
    <Row><Text Text="Error code"/><Text Text="0x82BF0101"/></Row>
    <Row><Text Text="Three"/><Text Text="cells"/><Text Text="skipped"/></Row>
    <Row><Text Text="One cell, skipped"/></Row>
    <Row><Text Text="Router"/><VerticalPanel Text="own text"><Text Text="hidden" Visible="false"/><Text Text="collapsed" Collapsed="true"/><Text Text="Model 7"/></VerticalPanel></Row>
    <Row><Text Text="Internet"/><VerticalPanel Text="fallback"><Text Text="gone" Visible="false"/></VerticalPanel></Row>
  </RowGridPanel>
  <Button Id="CopyDetails" Text="Copy"/>
  <Button Id="Cancel" Text="Close"/>
</VerticalPanel>)");
    bool stayed = false;
    During([&] {
        Hit(InSheet(u"CopyDetails"));
        stayed = CorvaneConnectSheet::runningSheet()->isLoaded();
        Hit(InSheet(u"Cancel"));
    });
    ErrorDetailsSheet::runErrorDetailsSheet();
    EXPECT_TRUE(stayed) << "copying does not close the sheet";
    // Lines are joined by "\n" with no newline after the last one.
    EXPECT_EQ(PasteboardText(), "Error code 0x82BF0101\nRouter Model 7\nInternet fallback");
    EXPECT_EQ(routed, (std::vector<std::string>{"Cancel"})) << "the sheet keeps CopyDetails to itself";
}

TEST_F(SheetTest, TheShippedErrorDetailsCopyTheValuesTheWizardSet) {
    // host.names supplies the values the shipped ErrorDetails.sui binds, so the copy shows exactly
    // what was set here.
    host.names[u"ErrorCode"] = SUIRef<NSObject>(suimactest::Text(u"0x82BF0101"));
    host.names[u"ErrorDescription"] = SUIRef<NSObject>(suimactest::Text(u"S_E_TIMEOUT"));
    During([&] {
        Hit(InSheet(u"CopyDetails"));
        Hit(InSheet(u"Cancel"));
    });
    ErrorDetailsSheet::runErrorDetailsSheet();
    std::string copied = PasteboardText();
    EXPECT_NE(copied.find("Error code 0x82BF0101\n"), std::string::npos) << copied;
    EXPECT_NE(copied.find("Description S_E_TIMEOUT"), std::string::npos) << copied;
}

TEST_F(SheetTest, AContentFileThatDoesNotLoadShowsNoSheetAndAnswersTheEmptyValue) {
    // Three ways content can fail: truncated markup, a file that does not exist, and a cancel
    // prompt that is not markup at all.
    Place("Broken.sui", "<Container><Button Id=\"Ok\"");
    Place("SetupCancelPrompt.sui", "not markup at all");
    struct Case {
        const char* what;
        std::function<bool()> run;  // true when the kind's empty value came back
    } cases[] = {
        {"broken", [] { return SimpleSheet::runSimpleSheet(Sxi::String("Broken.sui")) == nullptr; }},
        {"missing", [] { return SimpleSheet::runSimpleSheet(Sxi::String("Missing.sui")) == nullptr; }},
        {"broken cancel prompt", [] { return !CancelSheet::runCancelSheet(); }},
    };
    for (const Case& c : cases) {
        // Had a sheet been shown, this would end its modal loop; it must find none.
        bool sawSheet = false;
        During([&] { sawSheet = CorvaneConnectSheet::runningSheet() != nullptr; });
        EXPECT_TRUE(c.run()) << c.what;
        // One non-blocking turn of the run loop fires the queued block when no modal loop ran, so
        // sawSheet reflects the call that just returned.
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        EXPECT_FALSE(sawSheet) << c.what;
        EXPECT_FALSE(WizardDisabled()) << c.what;
        EXPECT_EQ(window->attachedSheet(), nullptr) << c.what;
    }
}

TEST_F(SheetTest, AClickOnTheSheetsButtonEndsItAndTheWizardRefusedInputMeanwhile) {
    During([&] {
        SUIElement* ok = InSheet(u"Ok");
        ASSERT_NE(ok, nullptr);
        NSWindow* panel = CorvaneConnectSheet::runningSheet()->window();
        NSView* view = static_cast<SUIBaseElement*>(ok)->outermostView();
        NSRect inPanel = view->convertRectToView(view->bounds(), nullptr);
        // The rect in the panel is shifted by the panel's origin to screen coordinates and then
        // turned into display coordinates for the simulated mouse.
        NSRect onScreen = NSOffsetRect(inPanel, panel->frame().origin.x, panel->frame().origin.y);
        sim::DisplayRect r = hostmac::DisplayRectFromScreen(machine->State<sim::Display>().Settings(), onScreen);
        sim::InputStream& input = machine->State<sim::InputStream>();
        // A press on the wizard's window outside the sheet first: refused while the sheet runs.
        NSRect wizardOnScreen = window->frame();
        // The wizard's click lands 5 points inside its left and bottom edges, a spot outside the
        // sheet.
        sim::DisplayRect w = hostmac::DisplayRectFromScreen(machine->State<sim::Display>().Settings(), wizardOnScreen);
        input.Click(w.left + 5, w.bottom - 5, sim::MouseButton::Left, 501);
        // Clicks the middle of Ok as the same user id as the first click; this click closes the
        // sheet with true.
        input.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2, sim::MouseButton::Left, 501);
    });
    // The refused-event counter is read before the sheet runs, so only refusals during the sheet
    // count.
    int refusedBefore = hostmac::RefusedEvents();
    EXPECT_TRUE(CancelSheet::runCancelSheet());
    EXPECT_GT(hostmac::RefusedEvents(), refusedBefore);
}

}  // namespace
}  // namespace sheettest
