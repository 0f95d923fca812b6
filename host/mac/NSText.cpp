/*
 * A one-line field editor: a view lent to an NSTextField between Begin and End, keeping its own
 * copy of the text plus a selection and its anchor. Every edit goes through Replace, which changes
 * the text, puts the caret after the change and tells the field through EditorChanged. Return and
 * Tab are handed to the field rather than inserted. Select alone sets the selection and takes its
 * first argument as the anchor; extending moves and drags pass the anchor back in and restore it
 * afterwards. Hit-testing and drawing measure the text as the field's cell shows it, such as
 * bullets, not as stored.
 */
#include "host/mac/NSText.h"

#include <algorithm>

#include "host/mac/CGContext.h"
#include "host/mac/ControlText.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSPasteboard.h"
#include "host/mac/NSTextField.h"
#include "host/mac/NSWindow.h"

namespace {

// The inset is also where the first character starts for hit-testing and for the caret.
constexpr CGFloat kFieldEditorInset = 2;  // the text's left margin and top margin
constexpr CGFloat kFieldEditorTop = 1;

}  // namespace

NSText* hostmac::MakeFieldEditor() { return new NSText; }

CFStringRef NSText::string() const {
    // Make's reference is balanced by autorelease, so the caller does not own the result.
    NSString* text = NSString::Make(text_);
    text->autorelease();
    return text;
}

void NSText::setString(CFStringRef text) {
    // nil clears the text. The caret then sits at the end with nothing selected.
    text_ = text ? text->Units() : std::u16string();
    Select(text_.size(), text_.size());
    setNeedsDisplay(true);
}

void NSText::setSelectedRange(NSRange range) {
    // The range is clamped to the text: with 5 units, {3,10} becomes {3,2} and {9,1} becomes
    // {5,0}.
    NSUInteger start = std::min<NSUInteger>(range.location, text_.size());
    NSUInteger end = std::min<NSUInteger>(start + std::min<NSUInteger>(range.length, text_.size()), text_.size());
    Select(start, end);
}

void NSText::Select(NSUInteger anchor, NSUInteger caret) {
    anchor_ = anchor;
    // Either order works: Select(5,2) keeps anchor 5 and selects {2,3}.
    selection_ = NSMakeRange(std::min(anchor, caret), std::max(anchor, caret) - std::min(anchor, caret));
    // The moving end of the selection is the caret; the anchor stays where the extension began.
    setNeedsDisplay(true);
}

void NSText::selectAll() { Select(0, text_.size()); }

void NSText::Replace(NSRange range, const std::u16string& with) {
    // The range must lie within the text, which every caller takes from the selection or clamps.
    text_.replace(range.location, range.length, with);
    NSUInteger caret = range.location + with.size();
    Select(caret, caret);
    if (client_) client_->EditorChanged();
}

void NSText::insertText(CFStringRef text) {
    // Inserting nil or empty text does nothing, so it never deletes a selection.
    if (text && !text->Units().empty()) Replace(selection_, text->Units());
}

void NSText::deleteBackward() {
    if (selection_.length > 0) {
        Replace(selection_, u"");
    } else if (selection_.location > 0) {
        // A surrogate pair goes as one character.
        NSUInteger at = selection_.location;
        // A low surrogate preceded by a high surrogate goes with it. For "a" followed by U+D83D
        // U+DE00, a caret at 3 removes {1,2}.
        bool pair = at >= 2 && text_[at - 1] >= 0xDC00 && text_[at - 1] < 0xE000 && text_[at - 2] >= 0xD800 && text_[at - 2] < 0xDC00;
        NSUInteger count = pair ? 2 : 1;
        Replace(NSMakeRange(selection_.location - count, count), u"");
    }
}

void NSText::deleteForward() {
    if (selection_.length > 0) {
        Replace(selection_, u"");
    } else if (selection_.location < text_.size()) {
        NSUInteger at = selection_.location;
        // A high surrogate at the caret with a unit after it takes that unit along.
        NSUInteger count = at + 1 < text_.size() && text_[at] >= 0xD800 && text_[at] < 0xDC00 ? 2 : 1;
        Replace(NSMakeRange(at, count), u"");
    }
}

void NSText::moveLeft() {
    if (selection_.length > 0) {
        // With a selection, left collapses to its start and right to its end; without one, the
        // caret moves by one UTF-16 unit.
        Select(selection_.location, selection_.location);
    } else if (selection_.location > 0) {
        Select(selection_.location - 1, selection_.location - 1);
    }
}

void NSText::moveRight() {
    if (selection_.length > 0) {
        Select(NSMaxRange(selection_), NSMaxRange(selection_));
    } else if (selection_.location < text_.size()) {
        Select(selection_.location + 1, selection_.location + 1);
    }
}

namespace {

// The moving end of a selection: the end away from its anchor.
NSUInteger FieldEditorCaret(NSRange selection, NSUInteger anchor) {
    // When the selection starts at the anchor, the caret is its far end: anchor 2 with {2,3} gives
    // 5, and anchor 5 with {2,3} gives 2. An empty selection has its caret at the anchor.
    return selection.location == anchor ? NSMaxRange(selection) : selection.location;
}

}  // namespace

void NSText::moveLeftAndModifySelection() {
    // The caret moves and the anchor stays: anchor 2 and caret 5 becomes {2,2}, and one more step
    // gives caret 1, selecting {1,1}. At index 0 nothing changes.
    NSUInteger caret = FieldEditorCaret(selection_, anchor_);
    NSUInteger anchor = anchor_;
    if (caret > 0) Select(anchor, caret - 1);
    anchor_ = anchor;
}

void NSText::moveRightAndModifySelection() {
    NSUInteger caret = FieldEditorCaret(selection_, anchor_);
    NSUInteger anchor = anchor_;
    if (caret < text_.size()) Select(anchor, caret + 1);
    anchor_ = anchor;
}

void NSText::moveToBeginningOfLine() { Select(0, 0); }
void NSText::moveToEndOfLine() { Select(text_.size(), text_.size()); }
// These extend from the anchor to the start or the end of the text.
void NSText::moveToBeginningOfLineAndModifySelection() { Select(anchor_, 0); }
void NSText::moveToEndOfLineAndModifySelection() { Select(anchor_, text_.size()); }

void NSText::insertNewline() {
    if (client_) client_->EditorReturn();
}

void NSText::insertTab() {
    if (client_) client_->EditorMove(true);
}

void NSText::insertBacktab() {
    if (client_) client_->EditorMove(false);
}

void NSText::copy() {
    // Nothing is copied when the selection is empty or the field shows bullets, so a secure
    // field's text never reaches the pasteboard.
    if (selection_.length == 0 || (client_ && client_->textCell()->echosBullets())) return;
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->clearContents();
    NSString* text = NSString::Make(text_.substr(selection_.location, selection_.length));
    pasteboard->setString(text, NSPasteboardTypeString);
    // Make's reference is given up once the pasteboard has been handed the string.
    text->release();
}

void NSText::cut() {
    // Cut refuses in the same cases as copy, so text that could not be copied is not deleted
    // either.
    if (selection_.length == 0 || (client_ && client_->textCell()->echosBullets())) return;
    copy();
    Replace(selection_, u"");
}

void NSText::paste() {
    NSString* text = NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString);
    if (!text) return;
    std::u16string units = text->Units();
    // Each break character becomes a space, so a CRLF becomes two spaces.
    std::replace(units.begin(), units.end(), u'\r', u' ');  // one line: breaks become spaces
    std::replace(units.begin(), units.end(), u'\n', u' ');
    // An empty pasteboard string leaves the text and the selection unchanged.
    if (!units.empty()) Replace(selection_, units);
}

// interpretKeyEvents turns the keys into the action methods of this class.
void NSText::keyDown(NSEvent* event) { interpretKeyEvents({event}); }

bool NSText::performKeyEquivalent(NSEvent* event) {
    NSWindow* window = this->window();
    // Shortcuts act only while this editor has the focus and the key has characters.
    if (!window || window->firstResponder() != this || !event->charactersIgnoringModifiers()) return false;
    NSUInteger flags = event->modifierFlags() & (NSCommandKeyMask | NSControlKeyMask | NSAlternateKeyMask);
    // Command must be the only one of Command, Control and Option held.
    if (flags != NSCommandKeyMask) return false;
    const std::u16string& key = event->charactersIgnoringModifiers()->Units();
    if (key == u"a") selectAll();
    else if (key == u"c") copy();
    else if (key == u"x") cut();
    else if (key == u"v") paste();
    else return false;
    return true;
}

bool NSText::resignFirstResponder() {
    // Losing the focus always ends the field's editing, and the editor never refuses to let the
    // focus go.
    if (NSTextField* field = client_) field->EditorEnded();
    return true;
}

std::u16string NSText::Shown() const {
    // Without a client the stored text is shown as it is.
    return client_ ? client_->textCell()->Shown(text_) : text_;
}

NSUInteger NSText::IndexAt(CGFloat x) const {
    std::u16string shown = Shown();
    std::vector<CGFloat> advances = hostmac::ControlTextAdvances(client_ ? client_->font() : nullptr, shown);
    CGFloat pen = kFieldEditorInset;
    for (size_t i = 0; i < advances.size(); ++i) {
        // A point left of a character's midpoint lands before that character. With advances 6 and
        // 6 from x = 2, x = 4 gives 0, x = 6 gives 1, and anything past the last character gives
        // the text length.
        if (x < pen + advances[i] / 2) return i;
        pen += advances[i];
    }
    return text_.size();
}

void NSText::mouseDown(NSEvent* event) {
    NSUInteger at = IndexAt(convertPointFromView(event->locationInWindow(), nullptr).x);
    // Shift-click extends the selection from the anchor; a plain click places the caret and a new
    // anchor.
    if (event->modifierFlags() & NSShiftKeyMask)
        Select(anchor_, at);
    else
        Select(at, at);
}

void NSText::mouseDragged(NSEvent* event) {
    // A drag keeps the anchor set by the mouse down and moves only the caret.
    NSUInteger anchor = anchor_;
    Select(anchor, IndexAt(convertPointFromView(event->locationInWindow(), nullptr).x));
    anchor_ = anchor;
}

void NSText::drawRect(NSRect dirtyRect) {
    (void)dirtyRect;
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    // Without a current context nothing is drawn.
    if (!context) return;
    CGContextRef port = context->graphicsPort();
    NSFont* font = client_ ? client_->font() : nullptr;
    std::u16string shown = Shown();
    std::vector<CGFloat> advances = hostmac::ControlTextAdvances(font, shown);
    // A unit index's x is the inset plus the advances of the units before it.
    auto xAt = [&](NSUInteger index) {
        CGFloat x = kFieldEditorInset;
        for (NSUInteger i = 0; i < index && i < advances.size(); ++i) x += advances[i];
        return x;
    };
    CGFloat line = hostmac::ControlLineHeight(font);
    NSWindow* window = this->window();
    bool focused = window && window->firstResponder() == this;
    if (selection_.length > 0) {
        NSColor::selectedTextBackgroundColor()->setFill();
        // The selection background is filled before the text so the text is drawn over it.
        CGContextFillRect(port, NSMakeRect(xAt(selection_.location), kFieldEditorTop, xAt(NSMaxRange(selection_)) - xAt(selection_.location), line));
    }
    hostmac::DrawControlText(font, shown, NSMakePoint(kFieldEditorInset, kFieldEditorTop), NSColor::textColor(), bounds());
    // The one-point caret shows only when nothing is selected and the editor has the focus.
    if (selection_.length == 0 && focused) {
        NSColor::textColor()->setFill();
        CGContextFillRect(port, NSMakeRect(xAt(selection_.location), kFieldEditorTop, 1, line));
    }
}

void NSText::Begin(NSTextField* field, NSRect textArea) {
    client_ = field;
    // The editor takes the cell's current text, fits itself to the text area inside the field and
    // starts with all of it selected.
    text_ = field->cell()->stringValue()->Units();
    setFrame(textArea);
    field->addSubview(this);
    selectAll();
}

void NSText::End() {
    // The client is cleared first, so nothing the removal sets off reaches the field.
    client_ = nullptr;
    retain();  // the window keeps the editor; the field lets it go
    removeFromSuperview();
    release();
}
