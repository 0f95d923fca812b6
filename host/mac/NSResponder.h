#pragma once
// NSResponder: the base of what takes part in the responder chain (views, windows, the
// application).
// Kept from the platform: nextResponder links the chain (a view's is its superview); a responder
// refuses first-responder status unless it says otherwise; becoming and resigning are accepted;
// an event method a responder does not take passes the event to the next responder (and ends
// quietly at the end of the chain).
// Key equivalents: the key window offers each key-down to performKeyEquivalent of its views before
// the first responder gets it (NO: not taken). interpretKeyEvents turns key-downs into the key
// bindings' messages (KeyBindings.cpp): typed characters into insertText (not with Command held),
// the arrows (with Shift: AndModifySelection; with Command: to the line's ends), Delete and
// Forward Delete, Return and the keypad's Enter (insertNewline), Tab, back-tab and Escape into the
// action methods below, which pass the message on to the next responder unless one takes it.
// Not kept: the beep at the end of the chain, other action messages and bindings, undo.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/NSObject.h"

class NSEvent;

class NSResponder : public NSObject {
public:
    NSResponder* nextResponder() const { return next_; }
    void setNextResponder(NSResponder* next) { next_ = next; }
    virtual bool acceptsFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    virtual void mouseDown(NSEvent* event) { if (next_) next_->mouseDown(event); }
    virtual void mouseUp(NSEvent* event) { if (next_) next_->mouseUp(event); }
    virtual void mouseDragged(NSEvent* event) { if (next_) next_->mouseDragged(event); }
    virtual void mouseMoved(NSEvent* event) { if (next_) next_->mouseMoved(event); }
    virtual void rightMouseDown(NSEvent* event) { if (next_) next_->rightMouseDown(event); }
    virtual void rightMouseUp(NSEvent* event) { if (next_) next_->rightMouseUp(event); }
    virtual void rightMouseDragged(NSEvent* event) { if (next_) next_->rightMouseDragged(event); }
    virtual void otherMouseDown(NSEvent* event) { if (next_) next_->otherMouseDown(event); }
    virtual void otherMouseUp(NSEvent* event) { if (next_) next_->otherMouseUp(event); }
    virtual void otherMouseDragged(NSEvent* event) { if (next_) next_->otherMouseDragged(event); }
    virtual void scrollWheel(NSEvent* event) { if (next_) next_->scrollWheel(event); }
    virtual void mouseEntered(NSEvent* event) { if (next_) next_->mouseEntered(event); }
    virtual void mouseExited(NSEvent* event) { if (next_) next_->mouseExited(event); }
    virtual void keyDown(NSEvent* event) { if (next_) next_->keyDown(event); }
    virtual void keyUp(NSEvent* event) { if (next_) next_->keyUp(event); }
    virtual void flagsChanged(NSEvent* event) { if (next_) next_->flagsChanged(event); }

    // -tryToPerform:with: for an action sent to the first responder: YES when this responder took
    // it (NSApplication's sendAction walks the chain itself, so the default only answers NO).
    virtual bool tryToPerform(void (NSObject::*action)(NSObject* sender), NSObject* sender) {
        (void)action;
        (void)sender;
        return false;
    }
    virtual bool performKeyEquivalent(NSEvent* event) {
        (void)event;
        return false;
    }
    void interpretKeyEvents(const std::vector<NSEvent*>& events);
    virtual void insertText(CFStringRef text) { if (next_) next_->insertText(text); }
    virtual void insertNewline() { if (next_) next_->insertNewline(); }
    virtual void insertTab() { if (next_) next_->insertTab(); }
    virtual void insertBacktab() { if (next_) next_->insertBacktab(); }
    virtual void cancelOperation() { if (next_) next_->cancelOperation(); }
    virtual void deleteBackward() { if (next_) next_->deleteBackward(); }
    virtual void deleteForward() { if (next_) next_->deleteForward(); }
    virtual void moveLeft() { if (next_) next_->moveLeft(); }
    virtual void moveRight() { if (next_) next_->moveRight(); }
    virtual void moveUp() { if (next_) next_->moveUp(); }
    virtual void moveDown() { if (next_) next_->moveDown(); }
    virtual void moveLeftAndModifySelection() { if (next_) next_->moveLeftAndModifySelection(); }
    virtual void moveRightAndModifySelection() { if (next_) next_->moveRightAndModifySelection(); }
    virtual void moveToBeginningOfLine() { if (next_) next_->moveToBeginningOfLine(); }
    virtual void moveToEndOfLine() { if (next_) next_->moveToEndOfLine(); }
    virtual void moveToBeginningOfLineAndModifySelection() { if (next_) next_->moveToBeginningOfLineAndModifySelection(); }
    virtual void moveToEndOfLineAndModifySelection() { if (next_) next_->moveToEndOfLineAndModifySelection(); }

protected:
    NSResponder() = default;
    ~NSResponder() override = default;

private:
    NSResponder* next_ = nullptr;  // not retained, as on the platform
};
