#pragma once
// Every picture the framework draws for an element: one bitmap holding a horizontal strip of
// equally wide frames, the script of steps (which frame, how long), the default durations, an
// optional tint, and a cache of ready-to-draw frame layers made for the window the picture is
// shown in. A still picture is a strip of one frame. The image keeps no current step: the view
// that shows it counts the steps.
//
// A strip never has more frames than pixel columns (a frame is at least one pixel wide), so the
// layer cache stays as small as the picture. A tinted frame takes the tint's hue and saturation,
// keeps its own luminosity, and keeps exactly the coverage it had (transparent stays
// transparent).
#include <vector>

#include "host/mac/CGImage.h"
#include "host/mac/CGLayer.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSWindow.h"
#include "sui/mac/lib/util/SUIAnimationScript.h"
#include "sui/mac/lib/util/SUIRef.h"

// A drawing layer kept in an object array.
class LayerWrapper : public NSObject {
public:
    // Autoreleased.
    static LayerWrapper* wrapperWithLayer(CGLayerRef layer);
    // One reference, the caller's; the layer is retained.
    explicit LayerWrapper(CGLayerRef layer) : m_layer(CGLayerRetain(layer)) {}
    CGLayerRef layer() const { return m_layer; }

protected:
    ~LayerWrapper() override { CGLayerRelease(m_layer); }

private:
    CGLayerRef m_layer;
};

class SUIAnimatedImage : public NSObject {
public:
    static constexpr int kMaxInt = 2147483647;

    // Autoreleased.
    static SUIAnimatedImage* animatedImageWithImage(CGImageRef image, int frameCount);
    // One reference, the caller's. The bitmap (or none) is retained; counts below 1 become 1 and
    // counts above the bitmap's width become its width.
    SUIAnimatedImage(CGImageRef image, int frameCount);

    void setTintColor(NSColor* tint) { m_tint = SUIRef<NSColor>(tint); }
    NSColor* tintColor() const { return m_tint.get(); }
    void setScript(SUIAnimationScript* script) { m_script = SUIRef<SUIAnimationScript>(script); }
    SUIAnimationScript* script() const { return m_script.get(); }
    void setDefaultMsPerFrame(int msPerFrame, int msBeforeRepeat) {
        m_msPerFrame = msPerFrame;
        m_msBeforeRepeat = msBeforeRepeat;
    }
    // Frame layers made from now on are made for the window's graphics context. The image keeps
    // the context, not the window: the window holds the view that holds the image, and holding the
    // window back would keep all three alive for ever.
    void setWindow(NSWindow* window);
    NSSize frameSize() const { return m_frameSize; }
    CGImageRef image() const { return m_image; }
    int frameCount() const { return m_frameCount; }

    // 1 for a strip of one frame, otherwise MaxInt: the steps of an animation never end.
    int steps() const { return m_frameCount == 1 ? 1 : kMaxInt; }
    int canonicalStep(int step) const;
    int frameAtStep(int step) const;
    int msAtStep(int step) const;
    // The layer of the frame at that step (made on first use, kept), or null for a frame outside
    // the strip or one that cannot be made.
    CGLayerRef getFrameLayerAtStep(int step);
    // A new layer of one frame (one reference), or null without a strip or when the cut fails.
    CGLayerRef createFrame(int frame);
    CGLayerRef convertToLayer(CGImageRef bitmap);
    CGLayerRef convertToLayer(CGImageRef bitmap, NSColor* tint);

protected:
    ~SUIAnimatedImage() override { CGImageRelease(m_image); }

private:
    CGImageRef m_image;
    int m_frameCount;
    NSSize m_frameSize{};
    SUIRef<NSColor> m_tint;
    SUIRef<SUIAnimationScript> m_script;
    int m_msPerFrame = 0;
    int m_msBeforeRepeat = 0;
    SUIRef<NSGraphicsContext> m_windowContext;
    std::vector<SUIRef<LayerWrapper>> m_frameLayers;
};
