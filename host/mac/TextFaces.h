#pragma once
// The raster faces (host/raster) that measure and draw the Mac's text: the face of an NSFont at its
// point size (one pixel a point), or the display's fixed font when the machine asks for it, so
// that layouts can be known to the pixel. A face, once opened, is kept for the life of the
// machine: the controls measure their titles on every layout pass, and opening a face file is by
// far the dearest part of a measurement. For the stand-in's own files.
#include <memory>

class NSFont;

namespace raster {
class Font;
}

namespace hostmac {

// The face of a font (the system font for null); null when its face file cannot be read. Sizes are
// rounded to whole pixels and held to 1..4096.
std::shared_ptr<raster::Font> TextFace(const NSFont* font);

}  // namespace hostmac
