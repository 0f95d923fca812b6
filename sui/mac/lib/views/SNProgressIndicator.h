#pragma once
// The Cocoa progress indicator with a view helper: the helper draws and adds its cursor rectangle
// first, then the indicator. No element makes one (the ProgressBar element draws its own skin); it
// stays for screens that want the platform's bar.
#include "host/mac/NSProgressIndicator.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SNProgressIndicator : public NSProgressIndicator, public SUIView {
public:
    // One reference, the caller's.
    explicit SNProgressIndicator(NSRect frame) : NSProgressIndicator(frame), m_helper(new SUIViewHelper(this)) {}
    SUIViewHelper* viewHelper() const override { return m_helper; }
    void drawRect(NSRect rect) override {
        m_helper->drawRect(rect);
        NSProgressIndicator::drawRect(rect);
    }
    void resetCursorRects() override {
        m_helper->resetCursorRects();
        NSProgressIndicator::resetCursorRects();
    }

protected:
    ~SNProgressIndicator() override { m_helper->release(); }

private:
    SUIViewHelper* m_helper;  // retained
};
