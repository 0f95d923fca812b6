/*
 * Shows an animated image tiled or stretched over the view's bounds. A one-shot timer per step
 * advances m_currentAnimationStep and redraws. drawRect takes the step's layer and draws it into
 * each tile from the tile enumerator that meets the dirty rectangle. drawLayerInContext draws that
 * layer into the tile, or cuts the whole bitmap into nine cells when either axis uses nine-grid
 * stretching. The start, stop and reset methods share m_running, the timer and the step, and
 * stopping always sends the step back to 0.
 */
#include "sui/mac/lib/views/SUIImageView.h"

#include <cmath>

#include "host/mac/NSGraphicsContext.h"

SUIImageView::SUIImageView(NSRect frame) : NSView(frame), m_helper(new SUIViewHelper(this)) {}

SUIImageView::~SUIImageView() {
    // The timer's block refers to this view, so the timer is invalidated before the view goes.
    if (m_animationTimer) m_animationTimer->invalidate();
    m_helper->release();
}

void SUIImageView::resetCursorRects() {
    m_helper->resetCursorRects();
    NSView::resetCursorRects();
}

void SUIImageView::setAnimatedImage(SUIAnimatedImage* image) {
    if (image == m_animatedImage.get()) return;
    m_animatedImage = SUIRef<SUIAnimatedImage>(image);
    if (image) image->setWindow(window());
    // A different picture starts from its first step.
    m_currentAnimationStep = 0;
    // Only a running animation restarts. A single-step image, or none, stops the timer, which also
    // clears m_running.
    if (m_running) {
        if (image && image->steps() > 1)
            startAnimationTimer();
        else
            stopAnimationTimer();
    }
    setNeedsDisplay(true);
}

void SUIImageView::setAnimationRunning(bool running) {
    // Asking to run a still image, or no image, stops the animation instead.
    if (running && m_animatedImage && m_animatedImage->steps() > 1) {
        if (!m_running) startAnimationTimer();  // already running: the step goes on
    } else {
        stopAnimationTimer();
    }
}

void SUIImageView::startAnimationTimer() {
    // Stopping first invalidates any old timer and sends the step to 0, so each start plays from
    // the first step.
    stopAnimationTimer();
    m_running = true;
    resetAnimationTimer();
}

void SUIImageView::resetAnimationTimer() {
    if (m_animationTimer) m_animationTimer->invalidate();
    m_animationTimer.Reset();
    // Without a running animation or an image, the timer stays cleared.
    if (!m_running || !m_animatedImage) return;
    int ms = m_animatedImage->msAtStep(m_currentAnimationStep);
    if (ms <= 0) return;  // the step holds the picture
    // The timer fires once. Each firing advances one step and schedules the next with that step's
    // own delay; for example, 100 ms becomes 0.1 s.
    m_animationTimer = SUIRef<NSTimer>(NSTimer::scheduledTimerWithTimeInterval(ms / 1000.0, false, [this](NSTimer*) { advanceFrame(); }));
}

void SUIImageView::advanceFrame() {
    // After kMaxInt the step wraps to 0 instead of overflowing.
    m_currentAnimationStep = m_currentAnimationStep == SUIAnimatedImage::kMaxInt ? 0 : m_currentAnimationStep + 1;
    resetAnimationTimer();
    setNeedsDisplay(true);
}

void SUIImageView::stopAnimationTimer() {
    if (m_animationTimer) m_animationTimer->invalidate();
    m_animationTimer.Reset();
    m_running = false;
    m_currentAnimationStep = 0;
}

NSTileEnumerator* SUIImageView::tileEnumerator() const {
    // Without an image the frame size handed to the enumerator is zero.
    NSSize frameSize = m_animatedImage ? m_animatedImage->frameSize() : NSSize{};
    return NSTileEnumerator::enumeratorWithFrameSize(frameSize, bounds().size, m_horizontalStretchMode, m_verticalStretchMode);
}

void SUIImageView::drawRect(NSRect rect) {
    m_helper->drawRect(rect);
    NSGraphicsContext* graphics = NSGraphicsContext::currentContext();
    if (!graphics || !m_animatedImage) return;
    CGContextRef context = graphics->graphicsPort();
    CGContextSaveGState(context);
    // The view's opacity applies to every tile drawn below. Saving and restoring the state keeps
    // it out of later drawing.
    CGContextSetAlpha(context, m_opacity);
    if (CGLayerRef layer = m_animatedImage->getFrameLayerAtStep(m_currentAnimationStep)) {
        NSTileEnumerator* tiles = tileEnumerator();
        NSRect tile;
        // Only tiles that meet the dirty rectangle are drawn.
        while (tiles->nextObject(tile))
            if (NSIntersectsRect(tile, rect)) drawLayerInContext(context, tile, layer);
    }
    CGContextRestoreGState(context);
}

void SUIImageView::drawLayerInContext(CGContextRef context, NSRect rect, CGLayerRef layer) {
    CGImageRef whole = m_animatedImage ? m_animatedImage->image() : nullptr;
    // Sizes are truncated to whole pixels.
    const long long W = static_cast<long long>(rect.size.width), H = static_cast<long long>(rect.size.height);
    const long long w = whole ? static_cast<long long>(CGImageGetWidth(whole)) : 0;
    const long long h = whole ? static_cast<long long>(CGImageGetHeight(whole)) : 0;
    bool nineGrid = m_horizontalStretchMode == kSUIStretchNineGrid || m_verticalStretchMode == kSUIStretchNineGrid;
    // When there is no nine-grid, no bitmap, or a tile smaller than the bitmap on either axis, the
    // layer is drawn scaled into the tile.
    if (!nineGrid || !whole || W < w || H < h) {
        CGContextDrawLayerInRect(context, rect, layer);
        return;
    }
    // Corners keep their size; the middle column and row of single pixels stretch. The untinted
    // whole bitmap is cut, so tint and frames do not apply to a nine-grid. The cells are laid from
    // the tile's origin (the view's origin unless the other axis centres or tiles).
    const long long hw = w / 2, hh = h / 2, mw = W - 2 * hw, mh = H - 2 * hh;
    // Example: a 5×5 bitmap in a 20×10 tile gives hw = hh = 2, mw = 16 and mh = 6. The bitmap's
    // top-left 2×2 lands at (0, 8), source column 2 stretches to 16 points wide, and the
    // right-hand cells start at x 18. Source rows count from the bitmap's top, destination rows
    // from the tile's bottom.
    struct Slice {
        long long sx, sy, sw, sh, dx, dy, dw, dh;
    } const slices[] = {
        {0, 0, hw, hh, 0, H - hh, hw, hh},                          // nw
        {hw, 0, 1, hh, hw, H - hh, mw, hh},                         // n
        {hw + 1, 0, w - hw - 1, hh, W - hw, H - hh, hw, hh},        // ne
        {0, hh, hw, 1, 0, hh, hw, mh},                              // w
        {hw, hh, 1, 1, hw, hh, mw, mh},                             // fill
        {hw + 1, hh, w - hw - 1, 1, W - hw, hh, hw, mh},            // e
        {0, hh + 1, hw, h - hh - 1, 0, 0, hw, hh},                  // sw
        {hw, hh + 1, 1, h - hh - 1, hw, 0, mw, hh},                 // s
        {hw + 1, hh + 1, w - hw - 1, h - hh - 1, W - hw, 0, hw, hh}, // se
    };
    CGContextSaveGState(context);
    // With antialiasing off, neighbouring cells meet without blended seams.
    CGContextSetShouldAntialias(context, false);
    for (const Slice& s : slices) {
        // Empty cells are skipped; for example, a 4-pixel-wide bitmap in a 4-wide tile gives mw 0,
        // so the middle column is not drawn.
        if (s.sw <= 0 || s.sh <= 0 || s.dw <= 0 || s.dh <= 0) continue;
        CGImageRef part = CGImageCreateWithImageInRect(whole, CGRectMake(s.sx, s.sy, s.sw, s.sh));
        if (!part) continue;
        CGContextDrawImage(context, CGRectMake(rect.origin.x + s.dx, rect.origin.y + s.dy, s.dw, s.dh), part);
        CGImageRelease(part);
    }
    CGContextRestoreGState(context);
}
