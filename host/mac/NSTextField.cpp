/*
 * Draws a text field's cell (its bezel, then its text or bullets) and runs the field's side of an
 * editing session with the window's field editor. selectText claims the editor, has it Begin over
 * the cell's text area and makes it first responder. While editor_ is set, stringValue reads the
 * editor and drawRect leaves the text to it. The editor reports back through EditorChanged,
 * EditorReturn, EditorMove and EditorEnded, and each of these notifications goes to the delegate
 * first, then to the default center.
 */
#include "host/mac/NSTextField.h"

#include "host/mac/CGContext.h"
#include "host/mac/ControlText.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSText.h"
#include "host/mac/NSWindow.h"

const CFStringRef NSControlTextDidBeginEditingNotification = hostmac::ConstantString("NSControlTextDidBeginEditingNotification");
const CFStringRef NSControlTextDidChangeNotification = hostmac::ConstantString("NSControlTextDidChangeNotification");
const CFStringRef NSControlTextDidEndEditingNotification = hostmac::ConstantString("NSControlTextDidEndEditingNotification");

namespace {

constexpr CGFloat kTextFieldBezel = 2;      // the frame and the white margin inside it
constexpr CGFloat kTextFieldTextInset = 2;  // the text's margins inside the text area (as the editor's)
constexpr char16_t kTextFieldBullet = 0x2022;

}  // namespace

NSRect NSTextFieldCell::TextArea(NSRect frame) const {
    if (!bezeled_) return frame;
    return NSInsetRect(frame, kTextFieldBezel, kTextFieldBezel);
}

// A high surrogate and the unit after it share one bullet: a letter followed by a surrogate pair
// gives two bullets, not three.
std::u16string NSTextFieldCell::Shown(const std::u16string& text) const {
    if (!bullets_) return text;
    std::u16string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        shown.push_back(kTextFieldBullet);
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ++i;  // one bullet a character
    }
    return shown;
}

// For a bezeled field the width is the shown text's width plus 8 (two insets of 2 and a bezel of 2
// on each side), and the height is the line height plus 6.
NSSize NSTextFieldCell::cellSize() const {
    CGFloat bezel = bezeled_ ? 2 * kTextFieldBezel : 0;
    return NSMakeSize(hostmac::ControlTextWidth(font(), Shown(title()->Units())) + 2 * kTextFieldTextInset + bezel,
                      hostmac::ControlLineHeight(font()) + 2 + bezel);
}

// The shadow colour fills the whole frame and the inner fill is inset by 1, so the frame shows as
// a one-point ring; the text area, inset by 2, lies inside the inner fill.
void NSTextFieldCell::DrawBezel(NSRect frame) const {
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context || !(bezeled_ || drawsBackground_)) return;
    CGContextRef port = context->graphicsPort();
    if (bezeled_) {
        NSColor::controlShadowColor()->setFill();
        CGContextFillRect(port, frame);
        (drawsBackground_ ? NSColor::textBackgroundColor() : NSColor::controlColor())->setFill();
        CGContextFillRect(port, NSInsetRect(frame, 1, 1));
    } else {
        NSColor::textBackgroundColor()->setFill();
        CGContextFillRect(port, frame);
    }
}

void NSTextFieldCell::drawWithFrame(NSRect frame, NSView* view) {
    DrawBezel(frame);
    drawInteriorWithFrame(frame, view);
}

void NSTextFieldCell::drawInteriorWithFrame(NSRect frame, NSView* view) {
    NSRect area = TextArea(frame);
    bool flipped = view && view->isFlipped();
    // The text starts one point below the area's top, which is MinY in a flipped view and MaxY
    // otherwise.
    NSPoint topLeft = NSMakePoint(NSMinX(area) + kTextFieldTextInset, flipped ? NSMinY(area) + 1 : NSMaxY(area) - 1);
    hostmac::DrawControlText(font(), Shown(title()->Units()), topLeft,
                             isEnabled() ? NSColor::controlTextColor() : NSColor::disabledControlTextColor(), area);
}

NSTextField::NSTextField(NSRect frame, NSTextFieldCell* cell) : NSControl(frame, cell ? cell : new NSTextFieldCell) {}

NSTextField::~NSTextField() {
    if (editor_) editor_->Detach();  // no drawing marks on a view that is going
}

void NSTextField::setBezeled(bool bezeled) {
    textCell()->setBezeled(bezeled);
    setNeedsDisplay(true);
}

void NSTextField::setDrawsBackground(bool draws) {
    textCell()->setDrawsBackground(draws);
    setNeedsDisplay(true);
}

// Holding editor_ is not enough: the editor counts only while it is the window's first responder.
NSText* NSTextField::currentEditor() const {
    NSWindow* window = this->window();
    return editor_ && window && window->firstResponder() == editor_ ? editor_ : nullptr;
}

CFStringRef NSTextField::stringValue() const { return editor_ ? editor_->string() : NSControl::stringValue(); }

void NSTextField::setStringValue(CFStringRef value) {
    NSControl::setStringValue(value);
    if (editor_) editor_->setString(value);  // the caret goes to the end
    setNeedsDisplay(true);
}

void NSTextField::setEnabled(bool enabled) {
    NSControl::setEnabled(enabled);
    // Clearing the first responder makes the editor resign, and that ends the editing through
    // EditorEnded.
    if (!enabled && currentEditor()) window()->makeFirstResponder(nullptr);
}

void NSTextField::selectText(NSObject* sender) {
    (void)sender;
    NSWindow* window = this->window();
    if (!window || !isEnabled() || !isSelectable()) return;
    if (editor_) {
        editor_->selectAll();
        return;
    }
    NSText* editor = window->fieldEditor(true, this);
    if (NSTextField* other = editor->Client()) other->EditorEnded();  // the editor left a removed field
    editor_ = editor;
    // Resetting this lets the first change of the new session post the begin notification.
    changedSinceBegin_ = false;
    editor->Begin(this, textCell()->TextArea(bounds()));
    window->makeFirstResponder(editor);
    setNeedsDisplay(true);
}

bool NSTextField::becomeFirstResponder() {
    selectText(this);
    return true;
}

void NSTextField::mouseDown(NSEvent* event) {
    // Clicks reach the editor only while this field is edited.
    if (editor_) editor_->mouseDown(event);
}

void NSTextField::resizeSubviewsWithOldSize(NSSize oldSize) {
    (void)oldSize;
    // The editor is kept over the text area as the field's size changes.
    if (editor_) editor_->setFrame(textCell()->TextArea(bounds()));
}

void NSTextField::drawRect(NSRect dirtyRect) {
    (void)dirtyRect;
    if (editor_)
        textCell()->DrawBezel(bounds());  // the editor draws the text
    else
        cell()->drawWithFrame(bounds(), this);
}

// The field retains itself so that a delegate or observer that releases it cannot free it
// mid-post. Names are compared by pointer, so any name other than the first two reaches
// controlTextDidEndEditing.
void NSTextField::Post(CFStringRef name) {
    NSNotification* notification = NSNotification::notificationWithName(name, this, nullptr);
    notification->retain();  // the observers may drain pools
    retain();
    if (delegate_) {
        if (name == NSControlTextDidBeginEditingNotification) delegate_->controlTextDidBeginEditing(notification);
        else if (name == NSControlTextDidChangeNotification) delegate_->controlTextDidChange(notification);
        else delegate_->controlTextDidEndEditing(notification);
    }
    NSNotificationCenter::defaultCenter()->postNotification(notification);
    release();
    notification->release();
}

void NSTextField::EditorChanged() {
    // Because EditorReturn also clears the flag, the first change after Return posts begin again.
    if (!changedSinceBegin_) {
        changedSinceBegin_ = true;
        Post(NSControlTextDidBeginEditingNotification);
    }
    Post(NSControlTextDidChangeNotification);
}

void NSTextField::EditorReturn() {
    if (!editor_) return;
    // The editor's text is committed to the cell, but editor_ stays set, so editing goes on after
    // the action.
    cell()->setStringValue(editor_->string());
    editor_->selectAll();
    changedSinceBegin_ = false;
    Post(NSControlTextDidEndEditingNotification);
    sendAction(action(), target());
}

void NSTextField::EditorMove(bool forward) {
    NSWindow* window = this->window();
    if (!window) return;
    NSView* next = forward ? nextValidKeyView() : previousValidKeyView();
    // When the key-view loop leads nowhere or back to this field, the focus stays where it is.
    if (next && next != this) window->makeFirstResponder(next);
}

void NSTextField::EditorEnded() {
    NSText* editor = editor_;
    if (!editor) return;
    retain();
    // editor_ is cleared first so that a nested call returns at the check above and stringValue
    // reads the cell.
    editor_ = nullptr;
    NSString* text = NSString::Make(editor->Units());
    cell()->setStringValue(text);
    text->release();
    editor->End();  // the editor leaves before the delegate hears of the end
    setNeedsDisplay(true);
    Post(NSControlTextDidEndEditingNotification);
    release();
}

// The lambda builds a bullet-echoing cell before the base constructor runs.
NSSecureTextField::NSSecureTextField(NSRect frame) : NSTextField(frame, [] {
    auto* cell = new NSTextFieldCell;
    cell->setEchosBullets(true);
    return cell;
}()) {}
