// Text input: the change filter (the keystroke offer, the length limit, allowed characters,
// printable ASCII, the host's veto) with refused changes undone whole, literal texts, the masked
// field swapped keeping text, caret and focus, focus reports of plain and masked fields, and Return
// clicking the default button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/mac/NSPasteboard.h"
#include "host/mac/NSText.h"
#include "sui/mac/lib/elements/SUIEdit.h"
#include "sui/mac/lib/views/SNTextField.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// Helpers over the controls fixture: finding an edit, reading its text two ways, giving it the
// focus with the caret at the end, and pasting through the general pasteboard.
class MacEdit : public ControlsTest {
protected:
    SUIEdit* Edit(const char16_t* id) { return dynamic_cast<SUIEdit*>(Find(id)); }
    // TextOf reads the element's Text property and Shown reads what the current field displays;
    // the tests compare both so the element and the field must agree. A null field string reads as
    // "".
    std::string TextOf(const char16_t* id) { return Utf8(Find(id)->stringValueForProperty(u"Text")); }
    std::string Shown(const char16_t* id) {
        CFStringRef text = Edit(id)->currentField()->stringValue();
        return text ? static_cast<const NSString*>(text)->UTF8String() : "";
    }
    void Focus(const char16_t* id) {
        // The click goes to the current field, which is the masked or the plain one, depending on
        // MaskCharacters.
        ClickView(Edit(id)->currentField());
        Key(0x23);  // End: the caret after the text
    }
    void Paste(const std::u16string& text) {
        NSPasteboard* board = NSPasteboard::generalPasteboard();
        // The pasteboard is cleared before writing so that nothing from an earlier paste remains
        // beside the new string.
        board->clearContents();
        board->setString(SUIMakeNSStringForTest(text), NSPasteboardTypeString);
        // Command is held down only around the V key, as a user's Command-V would be, and the run
        // loop settles afterwards.
        Input().KeyDown(kKeyCommand);
        Input().Key('V');
        Input().KeyUp(kKeyCommand);
        Settle();
    }
    static CFStringRef SUIMakeNSStringForTest(const std::u16string& text) {
        // The cast treats the char16_t units as UniChar units, both 16 bits wide; the length
        // passed is counted in those units, not in characters.
        return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size());
    }
};

TEST_F(MacEdit, LimitsRefuseChangesWhole) {
    Show("<VerticalPanel><Edit Id='max' MaxCharacters='8'/><Edit Id='digits' AllowedCharacters='0123456789'/>"
         "<Edit Id='ascii' AllowUnicodeCharacters='false'/><Edit Id='negative' MaxCharacters='-1'/></VerticalPanel>");
    Focus(u"max");
    // Nine characters typed one at a time into a limit of 8: the first eight are kept and only the
    // ninth is refused.
    Type(u"abcdefghi");
    EXPECT_EQ(TextOf(u"max"), "abcdefgh") << "the ninth character is refused";
    EXPECT_EQ(Shown(u"max"), "abcdefgh");
    // The text is emptied first so the 20-character paste starts from nothing; even so it exceeds
    // the limit of 8 and is refused whole.
    Find(u"max")->setValueForProperty(u"", u"Text");
    Paste(u"01234567890123456789");
    EXPECT_EQ(TextOf(u"max"), "") << "a paste beyond the limit is refused whole, not cut";

    Focus(u"digits");
    // Typed one by one, only the x is refused; pasted as one change, "45a" is refused whole
    // because of the a, leaving "123".
    Type(u"12x3");
    EXPECT_EQ(TextOf(u"digits"), "123");
    Paste(u"45a");
    EXPECT_EQ(TextOf(u"digits"), "123");

    Focus(u"negative");
    // A negative MaxCharacters sets no limit here: all eight characters are kept.
    Type(u"no limit");
    EXPECT_EQ(TextOf(u"negative"), "no limit");

    auto* ascii = Edit(u"ascii");
    struct {
        const char16_t* text;
        bool refused;
    } cases[] = {{u"caf\u00e9", true}, {u" word ", false}, {u"\tabc", false}, {u"a\tb", true}, {u"plain ascii ~!", false},
                 {u"\u00a0lead", false}, {u"", false}};
    for (const auto& c : cases) EXPECT_EQ(ascii->rejectByUnicode(c.text), c.refused) << Utf8(c.text);
    // Once Unicode is allowed, the same accented text passes.
    Find(u"ascii")->setValueForProperty(u"true", u"AllowUnicodeCharacters");
    EXPECT_FALSE(ascii->rejectByUnicode(u"caf\u00e9"));
}

TEST_F(MacEdit, HostSeesKeystrokesAndMayVetoOrSwallowThem) {
    Show("<VerticalPanel><Edit Id='name'/><Edit Id='veto'/><Edit Id='eat' Text='ac'/></VerticalPanel>");
    // vetoText and consumeKeys name the elements whose changes the host refuses and whose
    // keystrokes it swallows.
    controls.vetoText = "veto";
    controls.consumeKeys = "eat";
    Focus(u"name");
    controls.reports.clear();
    controls.textChanges.clear();
    Type(u"ab");
    // For each character the keystroke is offered first, then the host is asked about the whole
    // new text.
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"handleKeystroke:inElement: \"a\" name", "canElement:changeTextTo: name \"a\"",
                                                          "handleKeystroke:inElement: \"b\" name", "canElement:changeTextTo: name \"ab\""}));
    EXPECT_EQ(controls.textChanges, (std::vector<std::string>{"name", "name"})) << "each change tells the host";
    Focus(u"veto");
    Type(u"x");
    EXPECT_EQ(controls.textChanges.back(), "veto") << "a refused change too";
    EXPECT_EQ(TextOf(u"veto"), "");
    EXPECT_EQ(Shown(u"veto"), "") << "the previous text goes back into the field";

    // Swallowing applies only at the end of the text: d at the end is dropped, but after Left
    // moves the caret between a and c, b is not offered and goes in, giving "abc".
    Focus(u"eat");
    Type(u"d");
    EXPECT_EQ(TextOf(u"eat"), "ac") << "swallowed at the end";
    Key(0x25);  // Left
    Type(u"b");
    EXPECT_EQ(TextOf(u"eat"), "abc") << "typing inside the text is not offered";
}

TEST_F(MacEdit, RunTimeTextsAreLiteralAndCaretReadsZeroWithoutEditing) {
    Show("<VerticalPanel><Edit Id='e'/></VerticalPanel>");
    // A text set at run time is kept literally, tilde included.
    Find(u"e")->setValueForProperty(u"~x", u"Text");
    EXPECT_EQ(TextOf(u"e"), "~x");
    EXPECT_EQ(Shown(u"e"), "~x");
    // Before the field is being edited the caret reads 0 and cannot be moved; after Focus, setting
    // it to 1 holds.
    EXPECT_EQ(Find(u"e")->intValueForProperty(u"CaretPosition"), 0);
    EXPECT_FALSE(Edit(u"e")->setCaretPosition(1));
    Focus(u"e");
    Find(u"e")->setValueForProperty(u"1", u"CaretPosition");
    EXPECT_EQ(Find(u"e")->intValueForProperty(u"CaretPosition"), 1);
}

TEST_F(MacEdit, MaskSwitchKeepsTextCaretAndFocus) {
    Show("<VerticalPanel><PasswordEdit Id='pw'/><Edit Id='plain'/></VerticalPanel>");
    SUIEdit* pw = Edit(u"pw");
    // A PasswordEdit starts out with the secure field.
    EXPECT_NE(dynamic_cast<SNSecureTextField*>(pw->currentField()), nullptr);
    Focus(u"pw");
    EXPECT_EQ(controls.reports.front(), "handleFocusChanged: pw YES") << "the masked field reports its focus at once";
    Type(u"secret");
    // Two Lefts from the end of "secret" (6 characters) leave the caret at 4.
    Key(0x25);
    Key(0x25);
    ASSERT_EQ(pw->caretPosition(), 4u);
    // Unmasking swaps in a plain field at once, carrying over the text, the focus and the caret:
    // typing X at 4 gives "secrXet".
    pw->setValueForProperty(u"false", u"MaskCharacters");
    EXPECT_NE(dynamic_cast<SNTextField*>(pw->currentField()), nullptr) << "swapped at once";
    EXPECT_EQ(Shown(u"pw"), "secret");
    EXPECT_TRUE(pw->editIsFocused());
    EXPECT_EQ(pw->caretPosition(), 4u);
    Type(u"X");
    EXPECT_EQ(TextOf(u"pw"), "secrXet");

    controls.reports.clear();
    Focus(u"plain");
    // Moving to the plain edit reports the masked one losing the focus before the plain one gains
    // it.
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"handleFocusChanged: pw NO", "handleFocusChanged: plain YES"}));
}

TEST_F(MacEdit, AFieldBeingTypedInIsTheFocusedElement) {
    Show("<VerticalPanel><Edit Id='first'/><Edit Id='second'/></VerticalPanel>");
    SUIElement* root = shown.get();
    EXPECT_EQ(root->focusedChild(), nullptr);
    Focus(u"second");
    Type(u"ab");
    // The keys go to the field editor rather than the field itself, yet the element still counts
    // as focused and is the root's focused child.
    ASSERT_NE(window->firstResponder(), Edit(u"second")->currentField()) << "the field editor holds the keys";
    SUIElement* second = Find(u"second");
    EXPECT_TRUE(second->isFocused());
    EXPECT_FALSE(Find(u"first")->isFocused());
    EXPECT_EQ(root->focusedChild(), second);
}

// Every road of Return and Enter to the default button clicks it once: the element's own
// forceDefaultButton, Return with no control taking it, Return typed in an edit, and the edit's field
// sending its action (Return reaching the field when no key equivalent took it). None ever comes
// back to the field.
TEST_F(MacEdit, ReturnAndEnterClickTheDefaultButtonOnce) {
    // Five frames of 80 by 24 for the button's picture, which the default button draws from.
    Picture("button.png", StripPng({0xFF000000, 0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444}, 80, 24));
    Show("<VerticalPanel><Edit Id='e'/><Button Id='next' IsDefaultButton='true'>Next</Button></VerticalPanel>");
    struct Case {
        const char* road;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"forceDefaultButton", [&] { Find(u"e")->forceDefaultButton(); }},
        {"Return with the focus in no control", [&] {
             // Removing the first responder leaves no control to take Return, so the window's
             // default-button handling gets it.
             window->makeFirstResponder(nullptr);
             Settle();
             controls.reports.clear();
             Key(kKeyReturn);
         }},
        {"Return in the edit", [&] {
             Focus(u"e");
             controls.reports.clear();
             Key(kKeyReturn);
         }},
        {"the edit's field sends its action", [&] {
             NSTextField* field = Edit(u"e")->currentField();
             // The field's action is sent to its target directly, as when Return reaches the field
             // with no key equivalent taking it.
             field->sendAction(field->action(), field->target());
         }},
    };
    for (const Case& c : cases) {
        controls.reports.clear();
        c.press();
        Settle();
        // Exactly one report per road: a second controlHit or a report from the field would fail
        // the comparison.
        EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: next"})) << c.road;
    }

    // The button stops being the default; settling and a layout pass let that reach the window
    // before the same roads are tried again.
    Find(u"next")->setValueForProperty(u"false", u"IsDefaultButton");
    Settle();
    Relayout();
    for (const Case& c : cases) {
        controls.reports.clear();
        c.press();
        Settle();
        EXPECT_TRUE(controls.reports.empty()) << c.road << ": without a default button nothing is clicked (and nothing loops)";
    }
}

// The field fills its element's view whenever the view's size changes, also when the change comes
// after the view was updated in the same layout pass (as when a page is first shown and its
// fields' widths are settled only then).
TEST_F(MacEdit, TheFieldFollowsItsViewsSize) {
    // The edit starts only 20 wide, far narrower than its text, and is then widened to 260 and
    // narrowed to 120.
    Show("<VerticalPanel><Edit Id='e' MinWidth='20' MaxWidth='20' Text='a long suggested name'/></VerticalPanel>");
    SUIEdit* edit = Edit(u"e");
    ASSERT_NE(edit, nullptr);
    for (const char16_t* width : {u"260", u"120"}) {
        edit->setValueForProperty(width, u"MinWidth");
        edit->setValueForProperty(width, u"MaxWidth");
        Relayout();
        const NSRect bounds = edit->view()->bounds();
        // The view's width must equal the number set, for example 260, and the field's frame must
        // cover the view's bounds exactly.
        EXPECT_EQ(bounds.size.width, std::stof(Utf8(width)));
        EXPECT_TRUE(NSEqualRects(edit->currentField()->frame(), bounds))
            << Utf8(width) << ": the field is " << edit->currentField()->frame().size.width << " wide";
    }
}

}  // namespace
}  // namespace suimaccontrols
