#pragma once
// The markup element "ProgressBar": a skinned bar cut from one picture whose left half is the
// track and right half the fill. The track is an Image stretched over the bar, the fill an Image
// on top whose width the bar sets (MinWidth = MaxWidth). ProgressRange above 0 shows Progress out
// of ProgressRange, the fill kept within the bar; ProgressRange 0 sweeps a block of up to 80
// pixels from left to right, 5 pixels a step, on a 50 ms timer. ProgressRange defaults to 100.
// A picture of odd width is refused (logged) and the bar shows nothing; loading is retried at
// every redraw.
#include "host/mac/NSTimer.h"
#include "sui/mac/lib/elements/SUIPanel.h"
#include "sui/mac/lib/util/SUIAnimatedImage.h"

class SUIImage;

class SUIProgressBar : public SUIOverlapPanel {
public:
    SUIProgressBar() = default;
    const char16_t* elementName() const override { return u"ProgressBar"; }
    SUIDefaults* elementDefaults() const override;
    void updateView(NSView* view) override;
    void arrangeChildrenInRect(NSRect rect) override;
    bool handlePropertyChanged(const char16_t* name) override;
    void releaseCachedObjects() override;

    bool ensureImageLoaded();
    void redraw();
    void startAnimationTimer();
    void stopAnimationTimer();
    void advanceFrame();
    void progressRangeUpdated();
    void progressImageIdUpdated();

    // Open to tests.
    int animationFrame() const { return m_animationFrame; }
    bool animationRunning() const { return m_animationTimer.get() != nullptr; }
    SUIImage* backgroundImage() const { return m_backgroundImage.get(); }
    SUIImage* progressImage() const { return m_progressImage.get(); }

protected:
    ~SUIProgressBar() override;

private:
    // Sizes the fill for a bar of that width (Progress out of ProgressRange, or the sweep's block
    // at its frame); true when that changed it.
    bool PlaceFill(CGFloat barWidth);

    SUIRef<SUIAnimatedImage> m_backgroundSourceImage;
    SUIRef<SUIImage> m_backgroundImage;
    SUIRef<SUIAnimatedImage> m_progressSourceImage;
    SUIRef<SUIImage> m_progressImage;
    int m_animationFrame = 0;
    SUIRef<NSTimer> m_animationTimer;
    bool m_loggedOdd = false;
};

