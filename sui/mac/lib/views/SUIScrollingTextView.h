#pragma once
// The RTF viewer's view: a bezel-bordered scroll view with a vertical scroller around a read-only
// text view (SNTextView, its document view) as wide as the scroll view's content and as tall as
// its text (at least the content's height), so that a long document scrolls.
#include "host/mac/NSAttributedString.h"
#include "host/mac/NSScrollView.h"
#include "sui/mac/lib/views/SNTextView.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SUIScrollingTextView : public NSScrollView, public SUIView {
public:
    // [[SUIScrollingTextView alloc] initWithFrame:]: one reference, the caller's.
    explicit SUIScrollingTextView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return helper_; }
    SNTextView* textView() const { return textView_; }
    // Replaces the text view's contents.
    void setAttributedString(const NSAttributedString* text);
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;
    void resizeSubviewsWithOldSize(NSSize oldSize) override;

protected:
    ~SUIScrollingTextView() override;

private:
    // The text view at the content's width and the text's height.
    void FitTextView();

    SUIViewHelper* helper_;  // retained
    SNTextView* textView_;   // retained
};
