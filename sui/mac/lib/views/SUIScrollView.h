#pragma once
// The framework's scroll view (the list box's view): an NSScrollView with a view helper, without a
// focus ring of its own and with the legacy scrollers where the system offers scroller styles.
#include "host/mac/NSScrollView.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SUIScrollView : public NSScrollView, public SUIView {
public:
    // One reference, the caller's.
    explicit SUIScrollView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return helper_; }
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;

protected:
    ~SUIScrollView() override;

private:
    SUIViewHelper* helper_;  // retained
};
