#pragma once
// NSText: the window's field editor, the one text view through which a window's text fields are
// edited (NSWindow::fieldEditor; NSTextField.h says how a field hands itself to it).
// Kept from the platform: while a field is edited the editor lies over the field's text area as its
// subview and is the window's first responder; keys go through interpretKeyEvents: typed text
// replaces the selection, Delete and Forward Delete take the selection or the unit before or after
// the caret, Left and Right move the caret (collapsing a selection to its edge; with Shift they
// extend it from its anchor; with Command they go to the line's ends), Up and Down go to the
// beginning and the end (one line), Return and the keypad's Enter end the entry (the field sends its
// action), Tab and back-tab move to the next or previous key view; Command-A selects all, Command-C
// copies, Command-X cuts and Command-V pastes the general pasteboard's text (NSPasteboard.h), line
// breaks turned into spaces; a click puts the caret at the nearest unit boundary and a drag selects;
// every change of the text is reported to the field (controlTextDidChange); resigning first responder
// ends the editing; a secure field's editor draws one bullet per unit.
// Not kept: undo, the spelling checker, input methods, words and double clicks, scrolling of text
// wider than the field (it is clipped), rich text.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFString.h"
#include "host/mac/NSRange.h"
#include "host/mac/NSView.h"

class NSTextField;

class NSText : public NSView {
public:
    // One reference, the caller's.
    NSText() : NSView(NSRect{}) {}
    CFStringRef string() const;  // autoreleased
    void setString(CFStringRef text);
    NSRange selectedRange() const { return selection_; }
    // Clamped to the text.
    void setSelectedRange(NSRange range);
    bool isFieldEditor() const { return true; }
    // The field being edited (the platform's delegate of a field editor); nil between editings.
    NSTextField* delegate() const { return client_; }
    void selectAll();
    void copy();
    void cut();
    void paste();

    bool acceptsFirstResponder() override { return true; }
    bool resignFirstResponder() override;
    bool isFlipped() const override { return true; }
    void keyDown(NSEvent* event) override;
    bool performKeyEquivalent(NSEvent* event) override;
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void drawRect(NSRect dirtyRect) override;

    void insertText(CFStringRef text) override;
    void insertNewline() override;
    void insertTab() override;
    void insertBacktab() override;
    void cancelOperation() override {}
    void deleteBackward() override;
    void deleteForward() override;
    void moveLeft() override;
    void moveRight() override;
    void moveUp() override { moveToBeginningOfLine(); }
    void moveDown() override { moveToEndOfLine(); }
    void moveLeftAndModifySelection() override;
    void moveRightAndModifySelection() override;
    void moveToBeginningOfLine() override;
    void moveToEndOfLine() override;
    void moveToBeginningOfLineAndModifySelection() override;
    void moveToEndOfLineAndModifySelection() override;

    // The stand-in's own, for the text field: editing starts (the editor joins the field) or ends.
    void Begin(NSTextField* field, NSRect textArea);
    void End();
    // The field goes while edited: the editor forgets it (and leaves with the field's subviews).
    void Detach() { client_ = nullptr; }
    NSTextField* Client() const { return client_; }
    const std::u16string& Units() const { return text_; }

private:
    void Replace(NSRange range, const std::u16string& with);
    void Select(NSUInteger anchor, NSUInteger caret);
    NSUInteger IndexAt(CGFloat x) const;
    std::u16string Shown() const;

    NSTextField* client_ = nullptr;  // not retained: the field ends the editing before it goes
    std::u16string text_;
    NSRange selection_{};
    NSUInteger anchor_ = 0;  // the fixed end of a selection being extended
};

namespace hostmac {

// A new field editor: one reference, the caller's (NSWindow keeps it).
NSText* MakeFieldEditor();

}  // namespace hostmac
