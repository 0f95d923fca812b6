#pragma once
// The view of an image element: it draws the current step's frame of its picture centred,
// stretched, tiled or as a nine-grid, at its opacity, and runs the frame timer that advances the
// step on the machine's clock. The view is not flipped (y up).
//
// The step counter is the view's: it restarts at 0 when the animation stops or the view gets a
// different picture, and keeps running while the same picture is asked to run again (a layout or
// refresh of a running image keeps its frame). A step whose duration is 0 or less leaves the
// picture on that step (an animation without durations does not spin).
#include "host/mac/NSTimer.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/util/SUIAnimatedImage.h"
#include "sui/mac/lib/views/NSTileEnumerator.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SUIImageView : public NSView, public SUIView {
public:
    // [[SUIImageView alloc] initWithFrame:]: one reference, the caller's.
    explicit SUIImageView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }
    void resetCursorRects() override;

    void setAnimatedImage(SUIAnimatedImage* image);
    SUIAnimatedImage* animatedImage() const { return m_animatedImage.get(); }
    // These and setAnimatedImage mark the view for drawing when what it shows changes.
    void setOpacity(float opacity) {
        if (opacity == m_opacity) return;
        m_opacity = opacity;
        setNeedsDisplay(true);
    }
    float opacity() const { return m_opacity; }
    void setStretchModeHorizontal(int horizontal, int vertical) {
        if (horizontal == m_horizontalStretchMode && vertical == m_verticalStretchMode) return;
        m_horizontalStretchMode = horizontal;
        m_verticalStretchMode = vertical;
        setNeedsDisplay(true);
    }
    void setAnimationRunning(bool running) override;
    bool animationRunning() const { return m_running; }
    int currentAnimationStep() const { return m_currentAnimationStep; }

    void startAnimationTimer();
    void stopAnimationTimer();
    void advanceFrame();
    void resetAnimationTimer();

    void drawRect(NSRect rect) override;
    NSTileEnumerator* tileEnumerator() const;
    void drawLayerInContext(CGContextRef context, NSRect rect, CGLayerRef layer);

protected:
    ~SUIImageView() override;

private:
    SUIViewHelper* m_helper;  // retained
    SUIRef<SUIAnimatedImage> m_animatedImage;
    float m_opacity = 1;
    int m_horizontalStretchMode = kSUIStretchCenter, m_verticalStretchMode = kSUIStretchCenter;
    int m_currentAnimationStep = 0;
    SUIRef<NSTimer> m_animationTimer;
    bool m_running = false;  // asked to run, even while a step holds the picture
};
