// NSTextField and NSSecureTextField edited through the window's field editor: typing, deleting,
// the selection and the caret, the pasteboard, the delegate's notes, sizes and masked drawing; and
// the key bindings that interpretKeyEvents sends.
#include <gtest/gtest.h>

#include "host/mac/NSTextField.h"

#include <string>
#include <vector>

#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSPasteboard.h"
#include "host/mac/NSText.h"
#include "host/raster/Surface.h"
#include "tests/host/mac/ControlsFixture.h"

namespace {

constexpr int kTextVkBack = 0x08, kTextVkLeft = 0x25, kTextVkRight = 0x27, kTextVkDelete = 0x2E, kTextVkShift = 0x10,
              kTextVkCommand = 0x5B, kTextVkTab = 0x09, kTextVkReturn = 0x0D, kTextVkUp = 0x26, kTextVkDown = 0x28;

// Notes what the fields tell their delegate and target: "begin A", "change A abc", "end A", "action A".
class FieldLog : public NSObject, public NSTextFieldDelegate {
public:
    // The begin, change and end notes name the field through Name; a change note also carries the
    // field's text at that moment.
    void controlTextDidBeginEditing(NSNotification* n) override { log.push_back("begin " + Name(n)); }
    void controlTextDidChange(NSNotification* n) override {
        log.push_back("change " + Name(n) + " " + hostmac::Utf8(static_cast<NSTextField*>(n->object())->stringValue()));
    }
    void controlTextDidEndEditing(NSNotification* n) override { log.push_back("end " + Name(n)); }
    // Any sender other than field A is logged as "B".
    void fired(NSObject* sender) { log.push_back("action " + (sender == a ? std::string("A") : "B")); }
    std::string Name(NSNotification* n) const { return n->object() == a ? "A" : "B"; }
    std::vector<std::string> log;
    NSTextField* a = nullptr;
    NSTextField* b = nullptr;
};

// Formats a range as "location+length"; for example, a caret after three characters reads "3+0".
std::string TextRange(NSRange r) { return std::to_string(r.location) + "+" + std::to_string(r.length); }

class MacTextFields : public mactest::ControlWindowTest {
protected:
    // Field A at (10, 60, 150, 20) and the secure field B at (10, 20, 150, 20) of the content, A's
    // next key view B: on the display A spans x 110..259, y 220..239, and B y 260..279.
    void MakeFields() {
        MakeKeyWindow();
        // Both fields are made with new. The release in the loop leaves the content view's
        // reference as the only one holding them.
        log.a = new NSTextField(NSMakeRect(10, 60, 150, 20));
        log.b = new NSSecureTextField(NSMakeRect(10, 20, 150, 20));
        for (NSTextField* field : {log.a, log.b}) {
            field->setDelegate(&log);
            field->setTarget(&log);
            // Both fields send their action to the same log object, which tells them apart by
            // sender.
            field->setAction(sel(&FieldLog::fired));
            window->contentView()->addSubview(field);
            field->release();
        }
        // With B as A's next key view, Tab from A moves the focus to B.
        log.a->setNextKeyView(log.b);
    }
    std::string Text(NSTextField* field) { return hostmac::Utf8(field->stringValue()); }
    // Command is held down around a single key, so that Command-V and similar shortcuts reach the
    // focused editor as one chord.
    void Command(char letter) {
        input().KeyDown(kTextVkCommand);
        input().Key(letter);
        input().KeyUp(kTextVkCommand);
    }
    FieldLog log;
};

TEST_F(MacTextFields, AFocusedFieldEditsThroughTheWindowsFieldEditor) {
    MakeFields();
    log.a->setStringValue(hostmac::ConstantString("xy"));
    // A field has no editor until it becomes first responder.
    EXPECT_EQ(log.a->currentEditor(), nullptr);
    ASSERT_TRUE(window->makeFirstResponder(log.a));
    NSText* editor = log.a->currentEditor();
    ASSERT_NE(editor, nullptr);
    // The editor is the window's shared field editor, the same object that fieldEditor returns.
    EXPECT_EQ(editor, window->fieldEditor(false, nullptr));
    EXPECT_EQ(window->firstResponder(), editor) << "the editor, not the field, takes the keys";
    EXPECT_EQ(editor->delegate(), log.a);
    EXPECT_EQ(TextRange(editor->selectedRange()), "0+2") << "the whole text selected";

    // Each step sends its keys, drains the queue, then checks the field's text and the editor's
    // selection. The steps run in order on the same editor, so each one starts from the state the
    // previous one left.
    struct Step {
        const char* what;
        std::function<void()> keys;
        const char* text;
        const char* selection;
    };
    // Tracing the steps: "xy" starts fully selected, so "abc" replaces it. Two lefts move the
    // caret from 3 to 1. Shift-right selects "b". Back deletes it, leaving "ac" with the caret at
    // 1. Forward delete removes "c". The remaining steps only move the caret within "a".
    const Step steps[] = {
        {"typing replaces the selection", [&] { input().Type(u"abc"); }, "abc", "3+0"},
        {"two lefts", [&] { input().Key(kTextVkLeft); input().Key(kTextVkLeft); }, "abc", "1+0"},
        {"shift-right selects",
         [&] {
             input().KeyDown(kTextVkShift);
             input().Key(kTextVkRight);
             input().KeyUp(kTextVkShift);
         },
         "abc", "1+1"},
        {"delete takes the selection", [&] { input().Key(kTextVkBack); }, "ac", "1+0"},
        {"forward delete", [&] { input().Key(kTextVkDelete); }, "a", "1+0"},
        {"delete at the start does nothing", [&] { input().Key(kTextVkLeft); input().Key(kTextVkBack); }, "a", "0+0"},
        {"down goes to the end", [&] { input().Key(kTextVkDown); }, "a", "1+0"},
        {"up goes to the start", [&] { input().Key(kTextVkUp); }, "a", "0+0"},
        {"shift-command-right extends to the end", [&] {
             input().KeyDown(kTextVkShift); input().KeyDown(kTextVkCommand); input().Key(kTextVkRight);
             input().KeyUp(kTextVkCommand); input().KeyUp(kTextVkShift); }, "a", "0+1"},
    };
    for (const Step& s : steps) {
        s.keys();
        Drain();
        EXPECT_EQ(Text(log.a), s.text) << s.what;
        EXPECT_EQ(TextRange(editor->selectedRange()), s.selection) << s.what;
    }
    // "begin A" comes before the first change note, and each typed character makes its own change
    // note. Moves, and a delete that does nothing, add no entry.
    EXPECT_EQ(log.log, (std::vector<std::string>{"begin A", "change A a", "change A ab", "change A abc", "change A ac",
                                                 "change A a"}));

    // The selection set by code is clamped; the caret moves with it.
    editor->setSelectedRange(NSMakeRange(5, 3));
    // Location 5 in a one-character text is held to the text's end, 1, with a length of 0.
    EXPECT_EQ(TextRange(editor->selectedRange()), "1+0");
    // A click puts the caret at the nearest boundary: the text starts 4 points into the field.
    log.a->setStringValue(hostmac::ConstantString("abcd"));
    // With 7-point characters, the boundary after "b" is at 110 + 4 + 14 = 128 and the one after
    // "c" at 135. A click at 130 is nearer 128, so the caret goes to 2.
    input().Click(110 + 4 + 7 * 2 + 2, 230);
    Drain();
    EXPECT_EQ(TextRange(editor->selectedRange()), "2+0");
    EXPECT_EQ(window->firstResponder(), editor);
}

TEST_F(MacTextFields, PasteTakesTheGeneralPasteboardsTextOnOneLineAndASecureFieldCopiesNothing) {
    MakeFields();
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    // The count is read first so the test can check that clearContents raises it by exactly one.
    NSInteger changes = pasteboard->changeCount();
    pasteboard->clearContents();
    EXPECT_EQ(pasteboard->changeCount(), changes + 1);
    EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString), nullptr);
    // The string is stored under the older type name and read back later under
    // NSPasteboardTypeString. Its newline arrives in the one-line field as a space.
    ASSERT_TRUE(pasteboard->setString(hostmac::ConstantString("one\ntwo"), NSStringPboardType));
    window->makeFirstResponder(log.a);
    Command('V');
    Drain();
    EXPECT_EQ(Text(log.a), "one two");
    // The last note already holds the whole pasted text, so a paste is not reported one character
    // at a time.
    EXPECT_EQ(log.log.back(), "change A one two") << "a paste is one change";

    input().Key(kTextVkLeft);  // caret before "o" of "two"
    input().Key(kTextVkLeft);
    input().KeyDown(kTextVkShift);
    // Shift-right selects the "w" of "two", and Command-X then cuts it both from the field and
    // onto the pasteboard.
    input().Key(kTextVkRight);
    input().KeyUp(kTextVkShift);
    Command('X');
    Drain();
    EXPECT_EQ(Text(log.a), "one to");
    EXPECT_EQ(hostmac::Utf8(pasteboard->stringForType(NSPasteboardTypeString)), "w");
    // Command-A selects all of "one to", so the following copy puts the whole text on the
    // pasteboard.
    Command('A');
    Command('C');
    Drain();
    EXPECT_EQ(hostmac::Utf8(pasteboard->stringForType(NSPasteboardTypeString)), "one to");

    window->makeFirstResponder(log.b);
    // B starts empty, so after typing, B holds exactly "secret".
    input().Type(u"secret");
    Command('A');
    Command('C');
    Command('X');
    Drain();
    EXPECT_EQ(Text(log.b), "secret") << "nothing cut from a secure field";
    // The pasteboard still holds what the copy from field A put there.
    EXPECT_EQ(hostmac::Utf8(pasteboard->stringForType(NSPasteboardTypeString)), "one to") << "nor copied";

    // Once the failure is armed, the next setString call reports failure.
    machine->failures().Fail("NSPasteboard setString", 0, 1);
    EXPECT_FALSE(pasteboard->setString(hostmac::ConstantString("x"), NSPasteboardTypeString));
}

TEST_F(MacTextFields, ReturnEndsTheEntryAndSendsTheActionTabMovesOnAndEndsTheEditing) {
    MakeFields();
    window->makeFirstResponder(log.a);
    input().Type(u"hi");
    input().Key(kTextVkReturn);
    Drain();
    NSText* editor = log.a->currentEditor();
    ASSERT_NE(editor, nullptr) << "the field stays first responder after Return";
    // After Return, the field stays focused with its whole text selected.
    EXPECT_EQ(TextRange(editor->selectedRange()), "0+2");
    // Keypad Enter ends the entry and sends the action just as Return does. Tab then ends the
    // editing a last time and moves the focus to B.
    input().Key(sim::kKeypadEnterKey);
    input().Key(kTextVkTab);
    Drain();
    EXPECT_EQ(log.a->currentEditor(), nullptr);
    EXPECT_EQ(Text(log.a), "hi") << "the field keeps the text it was left with";
    ASSERT_NE(log.b->currentEditor(), nullptr);
    EXPECT_EQ(editor->superview(), log.b) << "one editor serves the window's fields";
    // Each of Return and keypad Enter gives an "end A" followed by "action A", and Tab adds a
    // final "end A". None of them changes the text.
    EXPECT_EQ(log.log, (std::vector<std::string>{"begin A", "change A h", "change A hi", "end A", "action A", "end A",
                                                 "action A", "end A"}));

    // Disabling the edited field ends the editing; setting its text while edited goes to the editor.
    log.log.clear();
    // B is being edited at this point, so the new text goes to the shared editor, with the caret
    // placed after it at "2+0".
    log.b->setStringValue(hostmac::ConstantString("pw"));
    EXPECT_EQ(hostmac::Utf8(editor->string()), "pw");
    EXPECT_EQ(TextRange(editor->selectedRange()), "2+0");
    // Disabling B ends its editing with a single "end B" and hands first responder back to the
    // window.
    log.b->setEnabled(false);
    EXPECT_EQ(log.b->currentEditor(), nullptr);
    EXPECT_EQ(window->firstResponder(), window);
    EXPECT_EQ(log.log, std::vector<std::string>{"end B"});
    EXPECT_FALSE(log.b->acceptsFirstResponder());
}

TEST_F(MacTextFields, TheEditorLeavesTheFieldBeforeTheDelegateHearsTheEnd) {
    MakeFields();
    std::vector<std::string> seen;
    // Watcher records two things when the end note arrives: whether the field still has an editor,
    // and whether the shared editor is first responder and still bound to this field.
    struct Watcher : public NSObject, public NSTextFieldDelegate {
        std::vector<std::string>* seen = nullptr;
        NSWindow* window = nullptr;
        void controlTextDidEndEditing(NSNotification* n) override {
            auto* field = static_cast<NSTextField*>(n->object());
            seen->push_back(field->currentEditor() ? "editing" : "not editing");
            seen->push_back(window->firstResponder() == window->fieldEditor(false, nullptr) &&
                                    static_cast<NSText*>(window->firstResponder())->delegate() == field
                                ? "focused"
                                : "not focused");
        }
    } watcher;
    watcher.seen = &seen;
    watcher.window = window;
    log.a->setDelegate(&watcher);
    window->makeFirstResponder(log.a);
    // Moving the focus to B ends A's editing. By the time A's delegate hears of it, the editor has
    // already left A.
    window->makeFirstResponder(log.b);
    EXPECT_EQ(seen, (std::vector<std::string>{"not editing", "not focused"}));
}

TEST_F(MacTextFields, SizeToFitFitsTheTextAndTheBezelAndASecureFieldDrawsBullets) {
    struct Case {
        bool secure;
        bool bezeled;
        const char16_t* text;
        const char* size;
    };
    const Case cases[] = {
        {false, true, u"abcd", "36x19"},   // 4 x 7, the text's margins 2 + 2, the bezel 2 + 2; a line of 13 + 2 + 4
        {false, false, u"abcd", "32x15"},
        {false, true, u"", "8x19"},        // an empty field keeps a line's height
        {true, true, u"ab\U0001F600", "29x19"},  // one bullet a character
    };
    for (const Case& c : cases) {
        // The 5x5 starting frame is arbitrary, since sizeToFit replaces the size.
        NSTextField* field = c.secure ? new NSSecureTextField(NSMakeRect(0, 0, 5, 5)) : new NSTextField(NSMakeRect(0, 0, 5, 5));
        field->setBezeled(c.bezeled);
        NSString* text = NSString::Make(c.text);
        field->setStringValue(text);
        // The field holds the text from here on, so the local reference is released.
        text->release();
        field->sizeToFit();
        NSSize size = field->frame().size;
        EXPECT_EQ(std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height)), c.size);
        field->release();
    }

    // With real glyphs two texts look alike only when masked.
    sim::DisplaySettings display = machine->State<sim::Display>().Settings();
    // Real DejaVu glyphs are needed so that "ab" and "xy" draw differently when shown plainly.
    display.fontMode = sim::FontMode::DejaVu;
    machine->State<sim::Display>().SetSettings(display);
    MakeKeyWindow();
    auto draw = [&](bool secure, const char* text) {
        NSRect frame = NSMakeRect(10, 20, 150, 20);
        NSTextField* field = secure ? new NSSecureTextField(frame) : new NSTextField(frame);
        field->setStringValue(hostmac::ConstantString(text));
        window->contentView()->addSubview(field);
        window->display();
        auto surface = window->Surface();
        std::vector<uint32_t> pixels;
        // Every draw samples the same 150 × 20 patch of the window's surface, so the pixel vectors
        // can be compared directly.
        for (int y = 22 + 60; y < 22 + 80; ++y)
            for (int x = 10; x < 160; ++x) pixels.push_back(surface->PixelAt(x, y));
        field->removeFromSuperview();
        field->release();
        return pixels;
    };
    EXPECT_NE(draw(false, "ab"), draw(false, "xy"));
    EXPECT_EQ(draw(true, "ab"), draw(true, "xy"));
    // The mask hides which characters were typed but not how many: three bullets differ from two.
    EXPECT_NE(draw(true, "ab"), draw(true, "abc"));
}

// A view that notes the messages its key-downs are bound to.
class BoundKeys : public NSView {
public:
    BoundKeys() : NSView(NSMakeRect(0, 0, 50, 50)) {}
    bool acceptsFirstResponder() override { return true; }
    // The key-down is handed to interpretKeyEvents, which turns it into a bound message such as
    // moveUp, or into insertText for plain typing.
    void keyDown(NSEvent* event) override { interpretKeyEvents({event}); }
    void moveUp() override { heard.push_back("moveUp"); }
    void moveDown() override { heard.push_back("moveDown"); }
    void insertNewline() override { heard.push_back("insertNewline"); }
    void insertText(CFStringRef text) override { heard.push_back("insertText " + hostmac::Utf8(text)); }
    std::vector<std::string> heard;
};

// Its superview, which gets what the view does not take.
class BoundKeysParent : public NSView {
public:
    BoundKeysParent() : NSView(NSMakeRect(0, 0, 100, 100)) {}
    // BoundKeys does not override deleteBackward, so the message goes up the responder chain to
    // this parent.
    void deleteBackward() override { heard->push_back("parent deleteBackward"); }
    std::vector<std::string>* heard = nullptr;
};

TEST_F(MacTextFields, InterpretKeyEventsSendsTheBoundMessagesUpTheResponderChain) {
    MakeKeyWindow();
    auto* parent = new BoundKeysParent;
    auto* view = new BoundKeys;
    // The parent writes into the child's vector, so the messages heard by both views end up in one
    // ordered list.
    parent->heard = &view->heard;
    parent->addSubview(view);
    window->contentView()->addSubview(parent);
    // The parent holds the view and the content view holds the parent, so the local references can
    // go.
    view->release();
    parent->release();
    window->makeFirstResponder(view);
    input().Key(kTextVkUp);
    input().Key(kTextVkDown);
    input().Key(kTextVkReturn);
    input().Key(sim::kKeypadEnterKey);
    input().Type(u"q");
    input().KeyDown(kTextVkCommand);
    input().Key('K');  // no key equivalent takes it: nothing typed
    input().KeyUp(kTextVkCommand);
    input().Key(kTextVkBack);
    Drain();
    // Return and keypad Enter both bind to insertNewline. Command-K adds nothing, and Back reaches
    // only the parent.
    EXPECT_EQ(view->heard, (std::vector<std::string>{"moveUp", "moveDown", "insertNewline", "insertNewline", "insertText q",
                                                     "parent deleteBackward"}));
}

}  // namespace
