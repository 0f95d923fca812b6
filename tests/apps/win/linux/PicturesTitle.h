#pragma once
// A text of a picture told from its pixels: the text the manifest names, drawn as the window drew
// it, against what the picture shows in the text's box.
#include <string>

#include "host/raster/Surface.h"
#include "tests/apps/win/linux/PicturesCheck.h"

namespace setuptest {

struct TextComparison {
    int differing = 0;  // pixels of the box that differ from the drawn text
    int ink = 0;        // pixels the drawn text inks
    int pastBox = 0;    // pixels of ink past the box's right edge, on the text's rows, up to `client`'s edge
    std::string error;  // the text could not be drawn
};

// Draws the text over the picture's background in the text's box and compares.
TextComparison CompareText(const PictureText& text, const PictureBox& client, const raster::Surface& picture);

// Empty when the picture shows the text in its box, else the fault, naming the text as `what`
// ("title", "caption", "message"). With `alonePastBox` nothing may show just past the box either
// (a page's title, which the window clips: a longer one that begins alike shows there).
std::string TextFault(const std::string& what, const PictureText& text, const PictureBox& client,
                      const raster::Surface& picture, bool alonePastBox);

}  // namespace setuptest
