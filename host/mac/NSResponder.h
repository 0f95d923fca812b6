#pragma once
// NSResponder: the base of what takes part in the responder chain (views, windows, the
// application).
// Kept from the platform: nextResponder links the chain (a view's is its superview); a responder
// refuses first-responder status unless it says otherwise; becoming and resigning are accepted;
// an event method a responder does not take passes the event to the next responder (and ends
// quietly at the end of the chain).
// Not kept: the beep at the end of the chain, action messages, key equivalents, undo.
#include "host/mac/types.h"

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

protected:
    NSResponder() = default;
    ~NSResponder() override = default;

private:
    NSResponder* next_ = nullptr;  // not retained, as on the platform
};
