// NSControl, NSCell, NSButton and NSMatrix: target and action, enabled state, natural sizes, key
// equivalents (the default button, the keypad's Enter, held keys), clicks with the mouse and the
// drawing hooks; and NSProgressIndicator's fill.
#include <gtest/gtest.h>

#include "host/mac/NSButton.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSProgressIndicator.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/raster/Surface.h"
#include "host/sim/InputStream.h"
#include "tests/host/mac/ControlsFixture.h"

namespace {

// Truncates both sides to int and joins them as "WxH", so one string comparison checks a whole
// size, for example "38x21".
std::string ControlsSizeText(NSSize size) { return std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height)); }

// A target that notes each action it gets, with the sender's name.
class ActionLog : public NSObject {
public:
    // Pushes name only when the sender is the object set in named, otherwise "other". Entries
    // follow the order in which actions arrived.
    void hit(NSObject* sender) { log.push_back(sender == named ? name : "other"); }
    std::vector<std::string> log;
    NSObject* named = nullptr;
    std::string name;
};

class MacControls : public mactest::ControlWindowTest {
protected:
    // A button of the content view at (10, 10, 80, 30): on the display x 110..189, y 260..289.
    NSButton* AddButton(ActionLog& log, const char* name) {
        // The frame is in the content view's coordinates; the comment above gives where it lands
        // on the display.
        auto* button = new NSButton(NSMakeRect(10, 10, 80, 30));
        button->setTitle(hostmac::ConstantString(name));
        button->setTarget(&log);
        button->setAction(sel(&ActionLog::hit));
        log.named = button;
        log.name = name;
        window->contentView()->addSubview(button);
        // The content view keeps the button after this release, so the returned pointer stays
        // usable while the window's view holds it.
        button->release();
        return button;
    }
};

TEST_F(MacControls, TargetAndActionLiveInTheCellAndADisabledControlSendsNothing) {
    ActionLog log;
    auto* cellless = new NSControl(NSMakeRect(0, 0, 10, 10), nullptr);
    cellless->setTarget(&log);
    cellless->setAction(sel(&ActionLog::hit));
    // NSControl stores target and action in its cell; with a null cell the setters have nowhere to
    // keep them.
    EXPECT_EQ(cellless->target(), nullptr) << "a control without a cell keeps no target";
    EXPECT_EQ(cellless->action(), nullptr);
    // Fails because the stored action is null.
    EXPECT_FALSE(cellless->sendAction(cellless->action(), cellless->target()));
    // log.named is still null here, so this action from cellless is logged as "other", the log's
    // first entry.
    EXPECT_TRUE(cellless->sendAction(sel(&ActionLog::hit), &log)) << "an explicit pair is performed";
    cellless->setEnabled(false);
    EXPECT_FALSE(cellless->isEnabled());
    EXPECT_FALSE(cellless->acceptsFirstResponder());
    cellless->release();

    auto* button = new NSButton(NSMakeRect(0, 0, 80, 20));
    log.named = button;
    log.name = "button";
    button->setTarget(&log);
    button->setAction(sel(&ActionLog::hit));
    EXPECT_EQ(button->cell()->target(), &log);
    EXPECT_TRUE(button->acceptsFirstResponder());
    // Logs "button". The performClick after disabling adds nothing, so the log ends with exactly
    // two entries.
    button->performClick(nullptr);
    button->setEnabled(false);
    EXPECT_FALSE(button->cell()->isEnabled());
    EXPECT_FALSE(button->acceptsFirstResponder()) << "Tab skips a disabled control";
    button->performClick(nullptr);
    EXPECT_EQ(log.log, (std::vector<std::string>{"other", "button"}));
    button->release();
}

TEST_F(MacControls, CellSizesAreTheNaturalSizeWithinTheBoundsGiven) {
    auto* text = new NSCell(hostmac::ConstantString("abc"));
    auto* push = new NSButtonCell(hostmac::ConstantString("OK"));
    auto* square = new NSButtonCell(hostmac::ConstantString("OK"));
    square->setBezelStyle(NSShadowlessSquareBezelStyle);
    auto* bare = new NSButtonCell(hostmac::ConstantString("OK"));
    bare->setBordered(false);
    auto* check = new NSButtonCell(hostmac::ConstantString("Yes"));
    check->setButtonType(NSSwitchButton);
    auto* radio = new NSButtonCell(hostmac::ConstantString(""));
    radio->setButtonType(NSRadioButton);
    struct Case {
        NSCell* cell;
        NSRect bounds;
        const char* expected;
    };
    const Case cases[] = {
        {text, NSRect{}, "25x15"},                                // 3 x 7 + margins, a line + 2
        {text, NSMakeRect(0, 0, 10, 100), "10x15"},               // no wider than the bounds
        {text, NSMakeRect(0, 0, 1000, 5), "25x5"},                // no taller
        {push, NSRect{}, "38x21"},                                // a rounded push button: 12 each side, 21 high
        {square, NSRect{}, "18x17"},                              // a square bezel: 2 all round
        {bare, NSRect{}, "14x13"},                                // no border: the title alone
        {check, NSRect{}, "41x18"},                               // the 18-point mark, 2 apart, the title
        {radio, NSRect{}, "18x18"},                               // the mark alone
    };
    // The title goes into the failure message to show which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(ControlsSizeText(c.cell->cellSizeForBounds(c.bounds)), c.expected) << hostmac::Utf8(c.cell->title());
    for (NSCell* cell : {text, static_cast<NSCell*>(push), static_cast<NSCell*>(square), static_cast<NSCell*>(bare),
                         static_cast<NSCell*>(check), static_cast<NSCell*>(radio)})
        cell->release();

    auto* button = new NSButton(NSMakeRect(0, 0, 5, 5));
    button->setTitle(hostmac::ConstantString("Next"));
    // "Next" is 4 x 7 = 28 wide; the push button's 12 on each side make 52, and its height is 21.
    // Both replace the 5x5 frame.
    button->sizeToFit();
    EXPECT_EQ(ControlsSizeText(button->frame().size), "52x21");
    button->release();
}

// The window's own keyDown (the end of the responder chain, or an Enter sent to it directly) gives
// Return and Enter to the default button too, and they go no further.
TEST_F(MacControls, TheDefaultButtonAnswersReturnAndTheKeypadEnterOnceAndAFocusedButtonAnswersEachSpace) {
    MakeKeyWindow();
    ActionLog log;
    NSButton* button = AddButton(log, "default");
    // A Return key equivalent makes this button the window's default button.
    button->setKeyEquivalent(hostmac::ConstantString("\r"));
    // A responder after the window, as a window controller is: it must never see them.
    class After : public NSResponder {
    public:
        void keyDown(NSEvent*) override { ++keys; }
        int keys = 0;
    } after;
    // after follows the window in the responder chain; its count must stay 0, showing the window's
    // keyDown never passes a key on.
    window->setNextResponder(&after);
    // Builds an input step that skips the input stream and calls the window's keyDown directly
    // with the given characters. "\x03" is the character the keypad Enter types, as the key-note
    // test below shows.
    auto toWindow = [&](const char* typed) {
        return [this, typed](sim::InputStream&) {
            CFStringRef characters = hostmac::MakeString(typed);
            window->keyDown(NSEvent::keyEventWithType(NSKeyDown, NSPoint{}, 0, 0, window, characters, characters, false, 0));
            CFRelease(characters);
        };
    };
    struct Case {
        const char* what;
        std::function<void(sim::InputStream&)> keys;
        std::function<void()> before;
        size_t clicks;
    };
    // Cases run in order and their before steps last: the focus set for the held space stays, and
    // the button stays disabled until the hidden case enables and hides it. A hold of 700 with
    // {500, 60} gives the press plus repeats at 500, 560, 620 and 680, five key-downs: the focused
    // button takes each one, while the default button fires only on the first.
    const Case cases[] = {
        {"Return", [](sim::InputStream& in) { in.Key(0x0D); }, [] {}, 1},
        {"keypad Enter", [](sim::InputStream& in) { in.Key(sim::kKeypadEnterKey); }, [] {}, 1},
        {"Return held past three repeats", [](sim::InputStream& in) { in.Hold(0x0D, 700, {500, 60}); }, [] {}, 1},
        {"another key", [](sim::InputStream& in) { in.Key('A'); }, [] {}, 0},
        {"Enter sent to the window", toWindow("\x03"), [] {}, 1},
        {"Return sent to the window", toWindow("\r"), [] {}, 1},
        {"another key sent to the window", toWindow("a"), [] {}, 0},
        {"space without the focus", [](sim::InputStream& in) { in.Key(0x20); }, [] {}, 0},
        {"space held on the focused button", [](sim::InputStream& in) { in.Hold(0x20, 700, {500, 60}); },
         [&] { window->makeFirstResponder(button); }, 5},
        {"Return on a disabled button", [](sim::InputStream& in) { in.Key(0x0D); }, [&] { button->setEnabled(false); }, 0},
        {"Enter sent to the window, the button disabled", toWindow("\x03"), [] {}, 0},
        {"Return on a hidden button", [](sim::InputStream& in) { in.Key(0x0D); },
         [&] {
             button->setEnabled(true);
             button->setHidden(true);
         },
         0},
        {"Enter sent to the window, the button hidden", toWindow("\x03"), [] {}, 0},
    };
    for (const Case& c : cases) {
        // Cleared per case, so clicks counts only this case's actions.
        log.log.clear();
        c.before();
        c.keys(input());
        Drain();
        EXPECT_EQ(log.log.size(), c.clicks) << c.what;
    }
    EXPECT_EQ(after.keys, 0) << "the window's keyDown ends the chain";
    // Unlinks the stack object before it goes out of scope.
    window->setNextResponder(nullptr);
}

TEST_F(MacControls, AButtonHighlightsWhilePressedInsideAndFiresOnlyOnAReleaseInside) {
    MakeKeyWindow();
    ActionLog log;
    NSButton* button = AddButton(log, "b");
    struct Step {
        const char* what;
        std::function<void(sim::InputStream&)> input;
        bool highlighted;
        size_t clicks;
    };
    // The button spans display x 110..189 and y 260..289, so (150, 275) and (120, 265) are inside
    // and (250, 220) is outside. The highlight follows the pointer while the button is down; only
    // a release inside fires.
    const Step steps[] = {
        {"press inside", [](sim::InputStream& in) { in.MoveTo(150, 275); in.ButtonDown(); }, true, 0},
        {"dragged out", [](sim::InputStream& in) { in.MoveTo(250, 220); }, false, 0},
        {"back in", [](sim::InputStream& in) { in.MoveTo(120, 265); }, true, 0},
        {"out and released", [](sim::InputStream& in) { in.MoveTo(250, 220); in.ButtonUp(); }, false, 0},
        {"a click inside", [](sim::InputStream& in) { in.Click(150, 275); }, false, 1},
    };
    for (const Step& s : steps) {
        s.input(input());
        Drain();
        EXPECT_EQ(button->buttonCell()->isHighlighted(), s.highlighted) << s.what;
        EXPECT_EQ(log.log.size(), s.clicks) << s.what;
    }
    button->setEnabled(false);
    input().Click(150, 275);
    Drain();
    EXPECT_EQ(log.log.size(), 1u) << "a disabled button ignores the mouse";
}

TEST_F(MacControls, ButtonTypesMoveTheStateAsAClickDoes) {
    struct Case {
        NSButtonType type;
        std::vector<NSInteger> states;  // after each of three clicks
    };
    // Momentary types keep no state, switch and toggle flip on each click, and a radio button
    // stays on once it is set.
    const Case cases[] = {
        {NSMomentaryPushInButton, {0, 0, 0}},
        {NSSwitchButton, {1, 0, 1}},
        {NSRadioButton, {1, 1, 1}},
        {NSToggleButton, {1, 0, 1}},
        {NSMomentaryChangeButton, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto* button = new NSButton(NSMakeRect(0, 0, 20, 20));
        button->setButtonType(c.type);
        std::vector<NSInteger> states;
        for (int i = 0; i < 3; ++i) {
            button->performClick(nullptr);
            states.push_back(button->state());
        }
        EXPECT_EQ(states, c.states) << c.type;
        button->release();
    }
}

TEST_F(MacControls, AOneCellMatrixClicksItsCellAndSendsTheCellsActionWithTheMatrixAsSender) {
    MakeKeyWindow();
    ActionLog log;
    // One row and one column of NSButtonCell in highlight mode.
    auto* matrix = new NSMatrix(NSMakeRect(10, 10, 20, 20), NSHighlightModeMatrix, NSCellClassOf<NSButtonCell>(), 1, 1);
    // With autosizing the single cell takes the matrix's whole 20x20, as the cellSize check shows.
    matrix->setAutosizesCells(true);
    auto* cell = static_cast<NSButtonCell*>(matrix->cellAtRow(0, 0));
    cell->setButtonType(NSSwitchButton);
    cell->setTitle(hostmac::ConstantString("Remember me"));  // the value is the state, not the title
    cell->setTarget(&log);
    cell->setAction(sel(&ActionLog::hit));
    log.named = matrix;
    log.name = "matrix";
    window->contentView()->addSubview(matrix);
    matrix->release();
    EXPECT_EQ(ControlsSizeText(matrix->cellSize()), "20x20");
    // Within 100x100 the natural size is the 18-point mark, a gap of 2 and "Remember me" at 11 x 7
    // = 77, so 97 wide and 18 high.
    EXPECT_EQ(ControlsSizeText(cell->cellSizeForBounds(NSMakeRect(0, 0, 100, 100))), "97x18");

    // On the display the matrix spans x 110..129 and y 270..289.
    std::vector<NSInteger> values;
    // Each click flips the switch cell, 1 then 0; intValue reports the cell's state.
    for (int i = 0; i < 2; ++i) {
        input().Click(120, 280);
        Drain();
        values.push_back(matrix->intValue());
    }
    // Pressed inside, dragged out and released outside: the state stays 0 and no action is sent.
    input().MoveTo(120, 280);  // pressed inside, released outside: nothing
    input().ButtonDown();
    input().MoveTo(200, 280);
    input().ButtonUp();
    Drain();
    values.push_back(matrix->intValue());
    // Space on the focused matrix flips the state to 1 and sends the action. That makes three log
    // entries in all, each with the matrix as sender.
    window->makeFirstResponder(matrix);
    input().Key(0x20);
    Drain();
    values.push_back(matrix->intValue());
    EXPECT_EQ(values, (std::vector<NSInteger>{1, 0, 0, 1}));
    EXPECT_EQ(log.log, (std::vector<std::string>{"matrix", "matrix", "matrix"}));
    EXPECT_EQ(matrix->selectedCell(), cell);

    // Disabling the matrix disables its cell too, and the matrix stops taking the focus.
    matrix->setEnabled(false);
    EXPECT_FALSE(cell->isEnabled());
    EXPECT_FALSE(matrix->acceptsFirstResponder());
    input().Click(120, 280);
    Drain();
    EXPECT_EQ(log.log.size(), 3u) << "a disabled matrix ignores clicks";
}

// A cell whose drawing hooks note what they were asked to draw.
class HookedCell : public NSButtonCell {
public:
    // Notes the frame it was given, then calls the base class so the image is still drawn.
    void drawImage(NSImage* image, NSRect frame, NSView* view) override {
        drawn.push_back("image " + ControlsSizeText(frame.size) + " at " + std::to_string(static_cast<int>(frame.origin.x)));
        NSButtonCell::drawImage(image, frame, view);
    }
    NSRect drawTitle(CFStringRef title, NSRect frame, NSView* view) override {
        drawn.push_back("title " + hostmac::Utf8(title) + " at " + std::to_string(static_cast<int>(frame.origin.x)));
        return NSButtonCell::drawTitle(title, frame, view);
    }
    std::vector<std::string> drawn;
};

TEST_F(MacControls, TheCellDrawsItsImageAndTitleThroughItsHooksAndTheBezelOnlyWhenBordered) {
    MakeKeyWindow();
    int token = 0;
    auto* image = reinterpret_cast<NSImage*>(&token);  // only ever handed to the hooks
    std::vector<std::string> hooked;
    struct HooksReset {  // the hooks are the process's: they go with the test, failed or not
        ~HooksReset() { hostmac::SetButtonImageHooks({}); }
    } reset;
    // The four hooks in order: retain, release, size (16x16 for any image) and draw. The draw hook
    // notes "draw" only for this test's image.
    hostmac::SetButtonImageHooks({[&](NSImage*) { hooked.push_back("retain"); }, [&](NSImage*) { hooked.push_back("release"); },
                                  [](NSImage*) { return NSMakeSize(16, 16); },
                                  [&](NSImage* drawnImage, NSRect, bool) { hooked.push_back(drawnImage == image ? "draw" : "?"); }});
    auto* cell = new HookedCell;
    cell->setTitle(hostmac::ConstantString("Go"));
    cell->setBordered(false);
    cell->setImage(image);
    auto* button = new NSButton(NSMakeRect(10, 10, 80, 30), cell);
    window->contentView()->addSubview(button);
    button->release();
    window->display();
    // Without a border the image sits at x 0 and the title at 18, 2 past the 16-point image.
    // cellSize is 16 + 2 + 14 = 32 wide and 16 high, the image being taller than the 13-point
    // line.
    EXPECT_EQ(cell->drawn, (std::vector<std::string>{"image 16x16 at 0", "title Go at 18"}));
    EXPECT_EQ(ControlsSizeText(cell->cellSize()), "32x16");

    auto surface = window->Surface();
    ASSERT_TRUE(surface);
    // Content y 10..39 is surface rows 22 + 60 .. 22 + 89; a pixel beside the title, inside the button.
    auto pixel = [&] { return surface->PixelAt(10 + 70, 22 + 100 - 12) & 0xFFFFFF; };
    // x 80 lies inside the button's x 10..89, to the right of the short title. The pixel is read
    // once before the border and the highlight are set.
    uint32_t unbordered = pixel();
    button->setBordered(true);
    button->highlight(true);
    window->display();
    const NSColor* lit = NSColor::selectedControlColor();
    // Rounds each component to the nearest 0..255 and packs them as 0xRRGGBB, to match the pixel
    // masked to its low 24 bits.
    uint32_t expected = (static_cast<uint32_t>(lit->redComponent() * 255 + 0.5) << 16) |
                        (static_cast<uint32_t>(lit->greenComponent() * 255 + 0.5) << 8) | static_cast<uint32_t>(lit->blueComponent() * 255 + 0.5);
    // Shows the pixel did not already have the lit colour, so the next check proves the change.
    EXPECT_NE(unbordered, expected);
    EXPECT_EQ(pixel(), expected) << "a pressed bordered button is lit";

    // setImage took the image through the retain hook; clearing it calls the release hook last.
    cell->setImage(nullptr);
    EXPECT_EQ(hooked.front(), "retain");
    EXPECT_EQ(hooked.back(), "release") << "the cell lets its image go";
    EXPECT_NE(std::find(hooked.begin(), hooked.end(), "draw"), hooked.end());
}

}  // namespace

namespace {

// A view that notes each key-down: its key code, its characters in hex, the numeric-pad flag and
// the repeat flag.
class KeyNotes : public NSView {
public:
    KeyNotes() : NSView(NSMakeRect(0, 0, 10, 10)) {}
    bool acceptsFirstResponder() override { return true; }
    void keyDown(NSEvent* event) override {
        char text[64];
        const std::u16string& units = event->characters()->Units();
        // Writes the key code in decimal and the first UTF-16 unit as four hex digits, 0 when
        // there are none, then the pad and repeat flags.
        snprintf(text, sizeof text, "%d %04x%s%s", event->keyCode(), units.empty() ? 0 : units[0],
                 (event->modifierFlags() & NSNumericPadKeyMask) ? " pad" : "", event->isARepeat() ? " repeat" : "");
        notes.push_back(text);
    }
    std::vector<std::string> notes;
};

TEST_F(MacControls, AHeldKeyRepeatsAndTheKeypadEnterTypesEnterWithItsOwnKeyCode) {
    MakeKeyWindow();
    auto* view = new KeyNotes;
    window->contentView()->addSubview(view);
    view->release();
    window->makeFirstResponder(view);
    // A 600 hold with {500, 60} gives the press and repeats at 500 and 560, three notes of key
    // code 36. The keypad Enter that follows reports key code 76, character 0003 and the
    // numeric-pad flag.
    input().Hold(0x0D, 600, {500, 60});
    input().Key(sim::kKeypadEnterKey);
    Drain();
    EXPECT_EQ(view->notes, (std::vector<std::string>{"36 000d", "36 000d repeat", "36 000d repeat", "76 0003 pad"}));
}

}  // namespace

namespace {

TEST_F(MacControls, AProgressBarsFillStaysInsideTheBar) {
    struct Case {
        double min, max, value;
        bool indeterminate;
        CGFloat fill;
    };
    const Case cases[] = {
        {0, 200, 50, false, 50},    // a quarter of 200 points
        {0, 100, 150, false, 200},  // past the maximum: full, not wider
        {0, 100, -20, false, 0},    // below the minimum: empty, never negative
        {50, 50, 50, false, 0},     // an empty range fills nothing
        {0, 100, 50, true, 0},      // indeterminate: no fill
    };
    for (const Case& c : cases) {
        // A fresh 200-wide bar per case. The fill is (value - min) / (max - min) of 200, kept
        // within 0..200: 50 of 0..200 gives 50, and a range of width 0 gives 0.
        auto* bar = new NSProgressIndicator(NSMakeRect(0, 0, 200, 20));
        EXPECT_TRUE(bar->isIndeterminate()) << "indeterminate at first";
        bar->setMinValue(c.min);
        bar->setMaxValue(c.max);
        bar->setDoubleValue(c.value);
        // Set after the value; indeterminate gives no fill, yet doubleValue still returns the
        // value as given.
        bar->setIndeterminate(c.indeterminate);
        EXPECT_EQ(bar->FillWidth(), c.fill) << c.value;
        EXPECT_EQ(bar->doubleValue(), c.value) << "the value is kept as given";
        bar->release();
    }
}

}  // namespace
