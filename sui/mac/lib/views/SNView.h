#pragma once
// The framework's plain view: an NSView with a view helper, used as every element's border view and
// as the content view of panels. It draws the helper's background, border and focus ring, answers
// the helper's opacity, and lets the helper add its cursor rectangle.
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SNView : public NSView, public SUIView {
public:
    // [[SNView alloc] initWithFrame:]: one reference, the caller's.
    explicit SNView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return helper_; }
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;
    bool isOpaque() const override { return helper_->isOpaque(); }

protected:
    ~SNView() override;

private:
    SUIViewHelper* helper_;  // retained
};
