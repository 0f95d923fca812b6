#pragma once
// NSResponder: the base of what takes part in the responder chain (views, windows, the
// application).
// Kept from the platform: nextResponder links the chain (a view's is its superview); a responder
// refuses first-responder status unless it says otherwise; becoming and resigning are accepted.
// Not kept yet: event methods (they come with the event stand-in).
#include "host/mac/types.h"

#include "host/mac/NSObject.h"

class NSResponder : public NSObject {
public:
    NSResponder* nextResponder() const { return next_; }
    void setNextResponder(NSResponder* next) { next_ = next; }
    virtual bool acceptsFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

protected:
    NSResponder() = default;
    ~NSResponder() override = default;

private:
    NSResponder* next_ = nullptr;  // not retained, as on the platform
};
