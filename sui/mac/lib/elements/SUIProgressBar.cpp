/*
 * Implements the progress bar as an overlap panel with two generated Image children, a track and a
 * fill, cut from the halves of the picture named by ProgressImageId. redraw calls
 * ensureImageLoaded, which builds them on demand, so the bar has no children until a picture
 * loads. PlaceFill then sizes the fill from Progress out of ProgressRange, or from the sweep frame
 * that the timer advances. A change of ProgressRange starts or stops the timer, and a change of
 * ProgressImageId drops the children so that the next redraw loads again.
 */
#include "sui/mac/lib/elements/SUIProgressBar.h"

#include <algorithm>
#include <cmath>

#include "host/mac/NSImage.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sxi/core/Trace.h"
#include "sui/mac/lib/util/SUIPictureLoading.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

// The width of the sweeping block and the pixels it moves per frame, shared by PlaceFill and
// advanceFrame.
constexpr int kProgressBarSweepBlock = 80;
constexpr int kProgressBarSweepStep = 5;

}  // namespace

SUIDefaults* SUIProgressBar::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        // Built once; with a range of 100, a bar shows progress unless ProgressRange is set to 0.
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"100", u"ProgressRange"}});
        made->setName(u"ProgressBar");
        return made;
    }();
    return defaults;
}

// The timer's block points at this bar, so the timer must stop before the bar goes.
SUIProgressBar::~SUIProgressBar() { stopAnimationTimer(); }

void SUIProgressBar::updateView(NSView* view) {
    SUIOverlapPanel::updateView(view);
    // Every view update also retries loading the picture and resizes the fill.
    redraw();
}

bool SUIProgressBar::handlePropertyChanged(const char16_t* name) {
    bool result = SUIOverlapPanel::handlePropertyChanged(name);
    // A null name is treated as empty and matches nothing.
    std::u16string changed = name ? name : u"";
    if (changed == u"ProgressRange") {
        progressRangeUpdated();
        return true;
    }
    if (changed == u"ProgressImageId") {
        progressImageIdUpdated();
        return true;
    }
    return result;
}

void SUIProgressBar::releaseCachedObjects() {
    // Only the source halves are dropped. Because ensureImageLoaded checks them, the next redraw
    // rebuilds both children.
    m_backgroundSourceImage.Reset();
    m_progressSourceImage.Reset();
}

bool SUIProgressBar::ensureImageLoaded() {
    if (m_backgroundSourceImage && m_progressSourceImage) return true;
    SUIRef<NSImage> image = SUIRef<NSImage>::Adopt(SUICopyPicture(host(), stringValueForProperty(u"ProgressImageId")));
    // With no picture, the bar stays without children and shows nothing.
    if (!image) return false;
    int width = static_cast<int>(image->size().width), height = static_cast<int>(image->size().height);
    // The picture must split into two equal halves. The message is logged once until a usable
    // picture resets the flag.
    if (width % 2 != 0) {
        if (!m_loggedOdd) Sxi::Trace(1, "%1", Sxi::String::FromUtf8("ProgressBar image is not divisible by 2!"));
        m_loggedOdd = true;
        return false;
    }
    m_loggedOdd = false;
    CGImageRef bitmap = image->CGImageForProposedRect(nullptr, nullptr, nullptr);
    if (!bitmap) return false;
    // Old children are removed first so that repeated loads do not stack images.
    removeAllChildren();
    int half = width / 2;
    auto cut = [&](int x) {
        // A 40 x 10 picture gives half = 20: the track is cut from x 0 and the fill from x 20,
        // each 20 x 10. The cut image is released once wrapped.
        CGImageRef part = CGImageCreateWithImageInRect(bitmap, CGRectMake(x, 0, half, height));
        SUIRef<SUIAnimatedImage> made = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(part, 1));
        CGImageRelease(part);
        return made;
    };
    m_backgroundSourceImage = cut(0);
    m_progressSourceImage = cut(half);
    SUIParser* parser = SUIParser::parserWithHost(host());
    auto makeImage = [&](SUIAnimatedImage* picture) {
        SUIRef<SUIImage> made = SUIRef<SUIImage>::Adopt(static_cast<SUIImage*>(parser->createElement(u"Image")));
        made->setAnimatedImage(picture);
        // NineGrid stretching in both directions lets each half cover any size of bar.
        made->setValueForProperty(u"NineGrid", u"HorizontalStretchMode");
        made->setValueForProperty(u"NineGrid", u"VerticalStretchMode");
        return made;
    };
    m_backgroundImage = makeImage(m_backgroundSourceImage.get());
    // The track takes on the bar's size limits, so it covers the whole bar.
    for (const char16_t* size : {u"MinWidth", u"MaxWidth", u"MinHeight", u"MaxHeight"})
        m_backgroundImage->setValueForProperty(SUIDecimal(intValueForProperty(size)).c_str(), size);
    addChild(m_backgroundImage.get());
    m_progressImage = makeImage(m_progressSourceImage.get());
    // The fill starts at zero width; PlaceFill sets its real width.
    m_progressImage->setValueForProperty(u"0", u"MinWidth");
    m_progressImage->setValueForProperty(u"0", u"MaxWidth");
    for (const char16_t* size : {u"MinHeight", u"MaxHeight"})
        m_progressImage->setValueForProperty(SUIDecimal(intValueForProperty(size)).c_str(), size);
    addChild(m_progressImage.get());
    // With the images ready, the timer is started or stopped to match the current range.
    progressRangeUpdated();
    return true;
}

void SUIProgressBar::redraw() {
    // Nothing happens while the picture is missing or the bar is hidden.
    if (!ensureImageLoaded() || !boolValueForProperty(u"Visible") || !m_progressImage) return;
    PlaceFill(layoutRect().size.width);
    // In progress mode the fill is made visible again if it was hidden.
    if (intValueForProperty(u"ProgressRange") != 0 && !m_progressImage->boolValueForProperty(u"Visible"))
        m_progressImage->setValueForProperty(u"true", u"Visible");
}

bool SUIProgressBar::PlaceFill(CGFloat barWidth) {
    SUIImage* fill = m_progressImage.get();
    if (!fill) return false;
    long long width = 0, left = 0;
    if (int range = intValueForProperty(u"ProgressRange"); range != 0) {
        // Kept within the bar: a value past the range fills it, a negative one leaves it empty.
        double wanted = std::floor(barWidth * intValueForProperty(u"Progress") / static_cast<double>(range));
        width = static_cast<long long>(std::clamp(wanted, 0.0, std::max<double>(barWidth, 0)));
    } else {
        // Here reach is the right edge of the block and left its left edge. On a bar of 200: frame
        // 10 gives left 0 and width 50; frame 30 gives left 70 and width 80; frame 44 gives left
        // 140 and width min(200,220)−140 = 60.
        int reach = m_animationFrame * kProgressBarSweepStep;
        left = std::max(reach - kProgressBarSweepBlock, 0);
        width = std::max(static_cast<int>(std::min<double>(barWidth, reach)) - left, 0LL);
    }
    // An unchanged fill answers false, so arrangeChildrenInRect skips measuring it again.
    if (fill->intValueForProperty(u"MaxWidth") == width && fill->intValueForProperty(u"MinWidth") == width &&
        fill->intValueForProperty(u"PaddingLeft") == left)
        return false;
    SUISetIntPropertyIfChanged(fill, u"MaxWidth", width);
    SUISetIntPropertyIfChanged(fill, u"MinWidth", width);
    // The left padding moves the sweep's block along the bar; in progress mode it is 0.
    SUISetIntPropertyIfChanged(fill, u"PaddingLeft", left);
    return true;
}

void SUIProgressBar::arrangeChildrenInRect(NSRect rect) {
    // The fill's width follows the bar's, which is known only here: a bar laid out anew (its page
    // shown again) would otherwise keep the fill it got at its old width until progress moves.
    // The fill is measured again at once, so that it is placed at its new size in this pass.
    if (PlaceFill(rect.size.width)) m_progressImage->updateElementSizeWithMax(rect.size);
    SUIOverlapPanel::arrangeChildrenInRect(rect);
}

void SUIProgressBar::startAnimationTimer() {
    stopAnimationTimer();
    // The timer's block holds the bar without a reference: the bar stops the timer when it goes.
    m_animationTimer = SUIRef<NSTimer>(NSTimer::scheduledTimerWithTimeInterval(0.05, true, [this](NSTimer*) { advanceFrame(); }));
}

void SUIProgressBar::stopAnimationTimer() {
    if (m_animationTimer) {
        m_animationTimer->invalidate();
        m_animationTimer.Reset();
    }
    // Stopping also resets the frame, so a restarted sweep begins at the left edge.
    m_animationFrame = 0;
}

void SUIProgressBar::advanceFrame() {
    // Ticks are ignored once the bar shows progress.
    if (intValueForProperty(u"ProgressRange") != 0) return;
    ++m_animationFrame;
    // The sweep wraps once the block's left edge reaches the bar's width. On a bar of 200, frame
    // 56 gives 280−80 = 200, so it starts over.
    if (m_animationFrame * kProgressBarSweepStep - kProgressBarSweepBlock >= layoutRect().size.width) m_animationFrame = 0;
    redraw();
}

void SUIProgressBar::progressRangeUpdated() {
    // startAnimationTimer stops any running timer first, so a range of 0 always restarts the sweep
    // from frame 0.
    if (intValueForProperty(u"ProgressRange") != 0) stopAnimationTimer();
    else startAnimationTimer();
}

void SUIProgressBar::progressImageIdUpdated() {
    // The old picture's track and fill go too, so that a missing new picture leaves the bar empty.
    removeAllChildren();
    m_backgroundSourceImage.Reset();
    m_progressSourceImage.Reset();
    m_backgroundImage.Reset();
    m_progressImage.Reset();
    // The redraw loads the new picture, or leaves the bar empty if there is none.
    redraw();
}
