/*
 * Cuts a horizontal strip bitmap into equally wide frames and hands each one out as a CGLayer,
 * made on first request and cached per frame. The script maps a step to a frame and a duration.
 * canonicalStep wraps any step into the script, and getFrameLayerAtStep turns the frame into a
 * layer through createFrame and convertToLayer. Layers are made for the context of the window
 * given to setWindow, or for a scratch bitmap context before that, and are tinted on the way when
 * a tint is set.
 */
#include "sui/mac/lib/util/SUIAnimatedImage.h"

#include <algorithm>
#include <string>

#include "host/mac/NSGraphicsContext.h"
#include "sui/mac/lib/util/SUIAssert.h"

namespace {

constexpr const char* kAnimatedImageSource = "lib/util/SUIAnimatedImage";

}  // namespace

LayerWrapper* LayerWrapper::wrapperWithLayer(CGLayerRef layer) {
    return static_cast<LayerWrapper*>((new LayerWrapper(layer))->autorelease());
}

SUIAnimatedImage* SUIAnimatedImage::animatedImageWithImage(CGImageRef image, int frameCount) {
    return static_cast<SUIAnimatedImage*>((new SUIAnimatedImage(image, frameCount))->autorelease());
}

SUIAnimatedImage::SUIAnimatedImage(CGImageRef image, int frameCount) : m_image(CGImageRetain(image)) {
    // Counts below 1 become 1 before the width cap, so the division below never divides by zero.
    // Without a bitmap the frame size stays zero.
    m_frameCount = std::max(frameCount, 1);
    if (m_image) {
        int width = static_cast<int>(CGImageGetWidth(m_image));
        // A frame is at least one pixel column: more frames than columns would be frames of no width.
        m_frameCount = std::min(m_frameCount, std::max(width, 1));
        // A width of 100 with 3 frames reports the failure and goes on with frames 33 pixels wide,
        // leaving the last column unused.
        if (width % m_frameCount != 0)
            SUI_ASSERT_FAILED(this, kAnimatedImageSource, "Image width is not an integral multiple of frame count");
        m_frameSize = NSMakeSize(width / m_frameCount, CGImageGetHeight(m_image));
    }
    m_frameLayers.resize(static_cast<size_t>(m_frameCount));
    // The default script plays every frame once in order: 4 frames give "0-3", which is steps 0,
    // 1, 2 and 3, and one frame gives "0-0", a single step.
    m_script = SUIRef<SUIAnimationScript>::Adopt(new SUIAnimationScript(u"0-" + [&] {
        std::string last = std::to_string(m_frameCount - 1);
        return std::u16string(last.begin(), last.end());
    }()));
}

void SUIAnimatedImage::setWindow(NSWindow* window) {
    m_windowContext = SUIRef<NSGraphicsContext>(window ? window->GraphicsContext() : nullptr);
}

int SUIAnimatedImage::canonicalStep(int step) const {
    int count = m_script ? m_script->numberOfSteps() : 0;
    // With no script, or an empty one, every step maps to 0. Otherwise negatives become 0 and
    // larger steps wrap, so step 7 in a script of 3 steps is 1.
    if (count <= 0) return 0;
    return std::max(step, 0) % count;
}

int SUIAnimatedImage::frameAtStep(int step) const { return m_script ? m_script->frameAtStep(canonicalStep(step)) : -1; }

int SUIAnimatedImage::msAtStep(int step) const {
    int canonical = canonicalStep(step);
    // steps() is 1 only for a one-frame strip, so only that strip's wrapped step 0 gets the
    // longest wait.
    if (steps() == canonical + 1) return kMaxInt;  // a still picture never changes
    int own = m_script ? m_script->msAtStep(canonical) : 0;
    // A step's own milliseconds win. A step without any (0, or -1 outside the script) takes the
    // default, which is m_msBeforeRepeat on the script's last step, the pause before the script
    // starts over.
    if (own > 0) return own;
    int last = m_script ? m_script->numberOfSteps() - 1 : 0;
    return canonical == last ? m_msBeforeRepeat : m_msPerFrame;
}

CGLayerRef SUIAnimatedImage::getFrameLayerAtStep(int step) {
    int frame = frameAtStep(step);
    if (frame < 0 || frame >= m_frameCount) return nullptr;
    SUIRef<LayerWrapper>& cached = m_frameLayers[static_cast<size_t>(frame)];
    if (!cached) {
        CGLayerRef layer = createFrame(frame);
        if (!layer) return nullptr;  // tried again on the next request
        // The wrapper retains the layer, so the reference from createFrame is released once the
        // wrapper holds it.
        cached = SUIRef<LayerWrapper>::Adopt(new LayerWrapper(layer));
        CGLayerRelease(layer);
    }
    return cached->layer();
}

CGLayerRef SUIAnimatedImage::createFrame(int frame) {
    if (!m_image) return nullptr;
    // The last frame at most: a frame past the strip would be cut from nothing.
    frame = std::clamp(frame, 0, m_frameCount - 1);
    CGImageRef cut = CGImageCreateWithImageInRect(
        m_image, CGRectMake(frame * m_frameSize.width, 0, m_frameSize.width, m_frameSize.height));
    if (!cut) return nullptr;
    CGLayerRef layer = m_tint ? convertToLayer(cut, m_tint.get()) : convertToLayer(cut);
    CGImageRelease(cut);
    return layer;
}

CGLayerRef SUIAnimatedImage::convertToLayer(CGImageRef bitmap) {
    if (!bitmap) return nullptr;
    CGSize size = CGSizeMake(CGImageGetWidth(bitmap), CGImageGetHeight(bitmap));
    CGContextRef reference = m_windowContext ? m_windowContext->graphicsPort() : nullptr;
    CGContextRef scratch = nullptr;
    if (!reference) {
        // Not shown in a window yet: the layer is made for a context of its own kind.
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        // A 1 by 1 pixel bitmap is enough because it only gives the layer its kind of context; it
        // is released right after the layer is made.
        scratch = CGBitmapContextCreate(nullptr, 1, 1, 8, 4, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        reference = scratch;
    }
    CGLayerRef layer = reference ? CGLayerCreateWithContext(reference, size, nullptr) : nullptr;
    CGContextRelease(scratch);
    if (!layer) return nullptr;
    CGContextDrawImage(CGLayerGetContext(layer), CGRectMake(0, 0, size.width, size.height), bitmap);
    return layer;
}

CGLayerRef SUIAnimatedImage::convertToLayer(CGImageRef bitmap, NSColor* tint) {
    if (!bitmap || !tint) return nullptr;
    size_t width = CGImageGetWidth(bitmap), height = CGImageGetHeight(bitmap);
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    // Alpha first in 32-bit little-endian words: each pixel's fourth byte is its alpha.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    if (!context) return nullptr;
    CGRect whole = CGRectMake(0, 0, width, height);
    CGContextDrawImage(context, whole, bitmap);
    // What the frame covers, kept before the blend paints every pixel: 0 paints, 255 hides.
    std::string mask(width * height, '\0');
    const auto* pixels = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    size_t stride = CGBitmapContextGetBytesPerRow(context);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) mask[y * width + x] = static_cast<char>(255 - pixels[y * stride + x * 4 + 3]);
    // The color blend mode gives each pixel the fill's hue and saturation and keeps its
    // luminosity. It also paints pixels that were transparent, which the mask then removes.
    CGContextSetBlendMode(context, kCGBlendModeColor);
    CGContextSetRGBFillColor(context, tint->redComponent(), tint->greenComponent(), tint->blueComponent(), tint->alphaComponent());
    CGContextFillRect(context, whole);
    CGImageRef tinted = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    CGDataProviderRef provider = CGDataProvider::Make(std::move(mask));
    CGImageRef maskImage = CGImageMaskCreate(width, height, 8, 8, width, provider, nullptr, false);
    CGDataProviderRelease(provider);
    CGImageRef covered = tinted && maskImage ? CGImageCreateWithMask(tinted, maskImage) : nullptr;
    CGImageRelease(maskImage);
    CGImageRelease(tinted);
    // The masked image goes through the plain overload, so a tinted frame is made for the same
    // reference context as an untinted one.
    CGLayerRef layer = convertToLayer(covered);
    CGImageRelease(covered);
    return layer;
}
