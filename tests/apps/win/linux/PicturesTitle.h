#pragma once
// The title of a picture told from its pixels: the title the manifest names, drawn as the window
// drew it, against what the picture shows in the title's box.
#include <string>

#include "host/raster/Surface.h"
#include "tests/apps/win/linux/PicturesCheck.h"

namespace setuptest {

struct TitleComparison {
    int differing = 0;  // pixels of the box that differ from the drawn title
    int ink = 0;        // pixels the drawn title inks
    int pastBox = 0;    // pixels of ink past the box's right edge, on the title's rows
    std::string error;  // the title could not be drawn
};

// Draws the entry's title over the picture's background in the title's box and compares.
TitleComparison CompareTitle(const PictureEntry& entry, const raster::Surface& picture);

// Empty when the picture shows the entry's title in its box, else the fault.
std::string TitleFault(const PictureEntry& entry, const raster::Surface& picture);

}  // namespace setuptest
