#pragma once
// The view of a BackgroundImage element: the platform's image view with a view helper. The helper
// paints the background and border first, then the image view draws its picture (centred, shrunk
// to fit). It is not editable and does not take the keyboard focus.
#include "host/mac/NSImageView.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SNBackgroundImageView : public NSImageView, public SUIView {
public:
    // [[SNBackgroundImageView alloc] initWithFrame:]: one reference, the caller's.
    explicit SNBackgroundImageView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }
    bool acceptsFirstResponder() override { return false; }
    void drawRect(NSRect rect) override;
    void resetCursorRects() override;

protected:
    ~SNBackgroundImageView() override;

private:
    SUIViewHelper* m_helper;  // retained
};
