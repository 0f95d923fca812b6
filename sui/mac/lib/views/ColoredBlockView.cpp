/*
 * Each new block takes the palette entry at one file-wide index shared by every instance, and that
 * index then advances modulo the palette's size. Drawing fills the whole bounds with the colour
 * before the base view draws over it.
 */
#include "sui/mac/lib/views/ColoredBlockView.h"

#include <vector>

#include "host/mac/NSBezierPath.h"

namespace {

// Shared by all ColoredBlockView instances; resetPaletteIndex is the only other writer.
size_t g_coloredBlockIndex = 0;

const std::vector<const NSColor*>& ColoredBlockPalette() {
    // Built once, on first use, as a function-local static.
    static const std::vector<const NSColor*> palette = {
        NSColor::redColor(),    NSColor::greenColor(), NSColor::blueColor(),  NSColor::orangeColor(), NSColor::purpleColor(),
        NSColor::yellowColor(), NSColor::brownColor(), NSColor::blackColor(), NSColor::darkGrayColor()};
    return palette;
}

}  // namespace

ColoredBlockView::ColoredBlockView(NSRect frame) : SNView(frame) {
    const auto& palette = ColoredBlockPalette();
    color_ = const_cast<NSColor*>(palette[g_coloredBlockIndex]);
    // With nine colours, the tenth block wraps back to index 0 and is red again.
    g_coloredBlockIndex = (g_coloredBlockIndex + 1) % palette.size();
}

void ColoredBlockView::resetPaletteIndex() { g_coloredBlockIndex = 0; }

void ColoredBlockView::drawRect(NSRect rect) {
    if (color_) {
        color_->set();
        NSRectFill(bounds());
    }
    SNView::drawRect(rect);
}
