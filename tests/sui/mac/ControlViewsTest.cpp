// The control base and the thin control views: the cell-less control view fires with the target
// and action it remembers, and only for its key equivalent, the keypad's Enter or a space while
// its element has the focus; a control element over a view that is no control reports it; the
// multiline control lays its control and text out side by side.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/NSAttributedString.h"
#include "host/mac/NSButton.h"
#include "host/mac/NSEvent.h"
#include "sui/mac/lib/elements/SUIControl.h"
#include "sui/mac/lib/views/SNControlView.h"
#include "sui/mac/lib/views/SNMultilineControl.h"
#include "sui/mac/lib/views/SNProgressIndicator.h"
#include "sui/mac/lib/views/SNTextView.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// A target that counts its action calls and remembers the sender of the last one.
class FireCounter : public NSObject {
public:
    int fired = 0;
    NSObject* sender = nullptr;
    void Fire(NSObject* from) {
        ++fired;
        sender = from;
    }
};

// Builds a key-down event with the same characters, typed and unmodified, and the given repeat
// flag.
NSEvent* KeyEvent(NSWindow* window, const char* characters, bool repeat) {
    CFStringRef text = hostmac::MakeString(characters);
    NSEvent* event = NSEvent::keyEventWithType(NSKeyDown, NSPoint{}, 0, 0, window, text, text, repeat, 0);
    CFRelease(text);
    return event;
}

// A control element over the plain view: no platform control to enable.
class ViewlessControl : public SUIControl {
public:
    // Overriding the name is all it takes to get a concrete SUIControl with nothing of its own.
    const char16_t* elementName() const override { return u"ViewlessControl"; }
};

class MacControlViews : public ControlsTest {};

// forceMouseClick fires only once both a target and an action are set, and it passes the view as
// sender; target() stays null because the pair is remembered elsewhere. In the cases, a Return
// equivalent fires for Return and for "\x03" but not for a repeat or a space; "x" fires only for
// "x"; an empty equivalent fires for nothing.
TEST_F(MacControlViews, CellLessViewFiresWithTheRememberedPairOnItsKeys) {
    SUIRef<SNControlView> view = SUIRef<SNControlView>::Adopt(new SNControlView(NSMakeRect(0, 0, 80, 20)));
    SUIRef<FireCounter> counter = SUIRef<FireCounter>::Adopt(new FireCounter);
    view->forceMouseClick();
    view->setTarget(counter.get());
    view->forceMouseClick();
    EXPECT_EQ(counter->fired, 0) << "nothing fires without both a target and an action";
    view->setAction(sel(&FireCounter::Fire));
    EXPECT_EQ(view->target(), nullptr) << "a control without a cell keeps no target of its own";
    view->forceMouseClick();
    EXPECT_EQ(counter->fired, 1);
    EXPECT_EQ(counter->sender, view.get());

    struct {
        const char16_t* key;
        const char* typed;
        bool repeat;
        bool fires;
    } cases[] = {{u"\r", "\r", false, true},   {u"\r", "\x03", false, true}, {u"\r", "\r", true, false},
                 {u"\r", " ", false, false},   {u"x", "x", false, true},     {u"x", "\x03", false, false},
                 {u"", "\r", false, false}};
    for (const auto& c : cases) {
        view->setKeyEquivalent(c.key);
        counter->fired = 0;
        EXPECT_EQ(view->handleKeyEvent(KeyEvent(window, c.typed, c.repeat)), c.fires) << Utf8(c.key) << " / " << c.typed;
        EXPECT_EQ(counter->fired, c.fires ? 1 : 0);
    }
}

TEST_F(MacControlViews, AControlElementOverAPlainViewReportsIt) {
    SUIRef<ViewlessControl> control = SUIRef<ViewlessControl>::Adopt(new ViewlessControl);
    SUIRef<NSView> plain = SUIRef<NSView>::Adopt(new NSView(NSMakeRect(0, 0, 10, 10)));
    // A plain NSView is not a control, so updateView reports the failure; the element stays
    // focusable until Disabled is set.
    control->updateView(plain.get());
    EXPECT_EQ(handler->failures, (std::vector<std::string>{"the content view is not a control"}));
    EXPECT_TRUE(control->isFocusable());
    control->setValueForProperty(u"true", u"Disabled");
    EXPECT_FALSE(control->isFocusable());
}

// Even a bare progress indicator, made outside any element, carries a view helper.
TEST_F(MacControlViews, PlatformViewsCarryAHelper) {
    SUIRef<SNProgressIndicator> bar = SUIRef<SNProgressIndicator>::Adopt(new SNProgressIndicator(NSMakeRect(0, 0, 100, 10)));
    EXPECT_NE(bar->viewHelper(), nullptr);
}

// After sizeToFitWidth(120), the control moves to the origin with a height h greater than 0, and
// the text starts h in and is at most 120 - h wide. The view is h + text width wide and as tall as
// the taller of the two; the label must wrap.
TEST_F(MacControlViews, MultilineControlPutsTheTextBesideTheControl) {
    SUIRef<SNMultilineControl> view = SUIRef<SNMultilineControl>::Adopt(new SNMultilineControl(NSMakeRect(0, 0, 10, 10)));
    // The button starts off the origin and 1 x 1, so the checks show that sizeToFitWidth places
    // and sizes it.
    SUIRef<NSButton> mark = SUIRef<NSButton>::Adopt(new NSButton(NSMakeRect(5, 5, 1, 1)));
    mark->setButtonType(NSSwitchButton);
    view->setControl(mark.get());
    CFStringRef words = hostmac::MakeString("a long label that wraps over lines");
    SUIRef<NSAttributedString> title = SUIRef<NSAttributedString>::Adopt(new NSAttributedString(words, nullptr));
    CFRelease(words);
    view->setAttributedTitle(title.get());
    view->sizeToFitWidth(120);
    CGFloat h = mark->frame().size.height;
    ASSERT_GT(h, 0);
    EXPECT_EQ(mark->frame().origin.x, 0);
    EXPECT_EQ(mark->frame().origin.y, 0);
    NSRect text = view->textView()->frame();
    EXPECT_EQ(text.origin.x, h) << "the text starts one control height in";
    EXPECT_LE(text.size.width, 120 - h);
    EXPECT_EQ(view->frame().size.width, h + text.size.width);
    EXPECT_EQ(view->frame().size.height, std::max(text.origin.y + text.size.height, h));
    EXPECT_GT(text.size.height, h) << "the label wraps";
}

}  // namespace
}  // namespace suimaccontrols
