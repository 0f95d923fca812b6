/*
 * Measures and draws a single line of control text with the face that TextFace picks for an
 * NSFont. Measuring walks the UTF-16 units and asks the face for each code point's advance.
 * Drawing maps the top-left point through the context's transform into device pixels, then hands
 * the run to the raster glyph drawer, clipped to the visible rectangle. Without a face, widths
 * fall back to zero and line metrics to fixed values.
 */
#include "host/mac/ControlText.h"

#include <algorithm>
#include <cmath>

#include "host/mac/CGContext.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/TextFaces.h"
#include "host/raster/Font.h"
#include "host/raster/Region.h"
#include "host/raster/Surface.h"

namespace {

raster::Pixel ControlTextPixel(const NSColor* colour) {
    auto byte = [](CGFloat v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    if (!colour) return raster::MakePixel(0xFF, 0, 0, 0);
    return raster::MakePixel(0xFF, byte(colour->redComponent()), byte(colour->greenComponent()), byte(colour->blueComponent()));
}

}  // namespace

namespace hostmac {

std::vector<CGFloat> ControlTextAdvances(const NSFont* font, const std::u16string& text) {
    std::vector<CGFloat> advances(text.size(), 0);
    std::shared_ptr<raster::Font> face = hostmac::TextFace(font);
    if (!face) return advances;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        // A high surrogate followed by a low one is combined into one code point, so D83D DE00
        // gives 0x1F600. Its advance goes on the first unit, and the second unit stays 0. An
        // unpaired surrogate falls through and is measured as it stands.
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            advances[i] = face->Glyph(0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00)).advance;
            ++i;
            continue;
        }
        advances[i] = face->Glyph(point).advance;
    }
    return advances;
}

CGFloat ControlTextWidth(const NSFont* font, const std::u16string& text) {
    CGFloat width = 0;
    for (CGFloat advance : ControlTextAdvances(font, text)) width += advance;
    return width;
}

CGFloat ControlLineHeight(const NSFont* font) {
    std::shared_ptr<raster::Font> face = hostmac::TextFace(font);
    // Without a face, 16 points is the fallback line height, and 12 points is the fallback ascent
    // below.
    return face ? face->Metrics().Height() : 16;
}

CGFloat ControlAscent(const NSFont* font) {
    std::shared_ptr<raster::Font> face = hostmac::TextFace(font);
    return face ? face->Metrics().ascent : 12;
}

void DrawControlText(const NSFont* font, const std::u16string& text, NSPoint topLeft, const NSColor* colour,
                     NSRect clip) {
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context || text.empty()) return;
    CGContextRef port = context->graphicsPort();
    std::shared_ptr<raster::Surface> surface = ContextSurface(port);
    std::shared_ptr<raster::Font> face = hostmac::TextFace(font);
    if (!surface || !face) return;
    // The given clip is reduced to the context's clip in device pixels, and an empty result draws
    // nothing.
    raster::Rect shown = ClippedDeviceRect(port, clip);
    if (shown.Empty()) return;
    CGAffineTransform ctm = CGContextGetCTM(port);
    const int height = surface->height();
    CGPoint device = CGPointApplyAffineTransform(topLeft, ctm);
    int x = static_cast<int>(std::lround(device.x));
    // Device y counts up from the bottom while the surface's rows count down from the top, so the
    // top row is the height minus y: y 580 on a 600-row surface is row 20.
    int top = height - static_cast<int>(std::lround(device.y));
    // The glyph run is placed by its baseline, one ascent below the line's top.
    raster::DrawGlyphRun(*surface, raster::Region(shown), *face, x, top + face->Metrics().ascent, raster::CodePoints(text), nullptr,
                         ControlTextPixel(colour), raster::MaskMode::Over);
}

}  // namespace hostmac
