#pragma once
// The pop-up button of a DropDown: a Cocoa pop-up button with a view helper and without the
// platform focus ring.
#include "host/mac/NSPopUpButton.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SNPopUpButton : public NSPopUpButton, public SUIView {
public:
    // One reference, the caller's.
    explicit SNPopUpButton(NSRect frame) : NSPopUpButton(frame), m_helper(new SUIViewHelper(this)) {
        setFocusRingType(NSFocusRingTypeNone);
    }
    SUIViewHelper* viewHelper() const override { return m_helper; }
    void drawRect(NSRect rect) override {
        m_helper->drawRect(rect);
        NSPopUpButton::drawRect(rect);
    }
    // The helper's focus ring comes and goes with the focus.
    bool becomeFirstResponder() override {
        m_helper->focusChanged();
        return NSPopUpButton::becomeFirstResponder();
    }
    bool resignFirstResponder() override {
        m_helper->focusChanged();
        return NSPopUpButton::resignFirstResponder();
    }
    void resetCursorRects() override {
        m_helper->resetCursorRects();
        NSPopUpButton::resetCursorRects();
    }

protected:
    ~SNPopUpButton() override { m_helper->release(); }

private:
    SUIViewHelper* m_helper;  // retained
};
