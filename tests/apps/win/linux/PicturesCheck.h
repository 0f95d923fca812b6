#pragma once
// The check of a run's pictures (Setup --pages DIR): every picture the manifest "pictures.tsv"
// lists is read back and must be a picture of what it is named after: not blank, no black band
// where the window grew and was not painted, and, for the wizard's pages and pop-ups, the wizard as
// large as on every other page (the pages measure one size). Which picture it is, is told from the
// picture alone, by the texts the manifest gives: the check draws each in the font, colour and
// format the manifest gives, over the picture's own background in the text's box, and compares
// that with the picture's pixels there. A page or pop-up is told by its title (its first text),
// and nothing of a longer title may show past the title's box; the rest of the page is not
// compared, so the right title over an earlier state of the same page's body passes. A message
// box is told by both its caption and its message. So a picture of another page, pop-up or message
// box (the page before, or one pictured only once) gives itself away.
#include <string>
#include <vector>

#include "host/raster/Surface.h"

namespace setuptest {

struct PictureBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// How the window drew a text: the fields of its LOGFONTW, its colour and its DrawTextExW format.
struct TextFont {
    int height = 0, weight = 0, italic = 0, underline = 0, quality = 0;
    std::string face;
};

// A picture's pixel without its alpha (0xRRGGBB).
inline raster::Pixel RgbAt(const raster::Surface& s, int x, int y) { return s.PixelAt(x, y) & 0x00FFFFFFu; }

// A text the picture shows, as the window drew it; an empty text when there is none.
struct PictureText {
    std::string text;
    PictureBox box;
    TextFont font;
    uint32_t colour = 0;  // 0xRRGGBB
    unsigned format = 0;
};

// One line of the manifest.
struct PictureEntry {
    std::string file, kind, name;
    PictureText title;  // a page's or pop-up's first text, a message box's caption
    PictureText body;   // a message box's message; empty for a page or pop-up
    PictureBox client;
    // "FILE (KIND NAME)", how the check's faults name the picture.
    std::string What() const { return file + " (" + kind + " " + name + ")"; }
};

// The entries of the folder's manifest; a line that is not an entry is a problem, and so is a
// missing manifest.
std::vector<PictureEntry> ReadManifest(const std::string& folder, std::vector<std::string>& problems);

// What is wrong with `picture` as the picture of `entry`, judged from that picture alone; empty
// when it shows what the entry names. Needs a current simulated machine (the title is drawn
// through the Windows stand-in's GDI).
std::string PictureFault(const PictureEntry& entry, const raster::Surface& picture);

// The faults found in the folder, one line each, each naming the picture; empty when every
// picture is good. `count` says how many were checked.
std::vector<std::string> CheckPictures(const std::string& folder, int& count);

}  // namespace setuptest
