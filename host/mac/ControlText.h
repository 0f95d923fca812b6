#pragma once
// One line of text in a control: measured and drawn with an NSFont's face (host/raster, FreeType
// or the display's fixed font) into the current graphics context, for the cells' titles and the
// text fields. For the stand-in's own files.
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/NSGeometry.h"

class NSFont;
class NSColor;

namespace hostmac {

// The advance of each UTF-16 unit of the text (a surrogate pair's width on its first unit), in
// points; 0 for every unit without a font face.
std::vector<CGFloat> ControlTextAdvances(const NSFont* font, const std::u16string& text);
CGFloat ControlTextWidth(const NSFont* font, const std::u16string& text);
// The line's height (ascent + descent) and ascent, in points.
CGFloat ControlLineHeight(const NSFont* font);
CGFloat ControlAscent(const NSFont* font);
// Draws the text with its line's top-left corner at `topLeft` (user space of the current
// context, flipped or not), clipped to the context's clip and
// `clip`; nothing without a current context.
void DrawControlText(const NSFont* font, const std::u16string& text, NSPoint topLeft, const NSColor* colour,
                     NSRect clip);

}  // namespace hostmac
