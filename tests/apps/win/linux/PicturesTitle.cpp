/*
 * Checks that a screenshot shows a given text in its box by drawing that text again with the same
 * GDI text drawing and comparing the two pixel by pixel. `CompareText` first takes the box's most
 * common colour as the background and fills a canvas of the box's size with it. It then draws the
 * text there in its font, colour and format, and counts inked pixels and pixels that differ from
 * the picture. It also counts non-background pixels in a strip just right of the box. `TextFault`
 * turns that count into a message, or an empty string when the picture passes.
 */
#include "tests/apps/win/linux/PicturesTitle.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "host/win/gdi.h"
#include "host/win/gdi.text.h"
#include "host/win/wide.h"
#include "tests/support/DibCanvas.h"

namespace setuptest {

namespace {

// Two pixels alike: no channel further apart than this. The check draws with the program's own
// text drawing, so a picture of the text matches to the bit; the margin only forgives a
// background that is not quite even.
constexpr int kTolerance = 40;

// Compares only the three low bytes of each pixel and ignores the top byte. For example, 0x102030
// against 0x102060 differs by 0x30 = 48 in the low byte, which is more than 40, so the two are not
// alike.
bool Alike(raster::Pixel a, raster::Pixel b) {
    // Shifts 0, 8 and 16 pick the blue, green and red bytes of a 0xRRGGBB pixel.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kTolerance) return false;
    return true;
}

// The colour most pixels of the box have: what the text is drawn over.
raster::Pixel Background(const raster::Surface& s, const PictureBox& box) {
    // Counts every exact colour in the box, with no tolerance, so a gradient spreads its count
    // over many colours.
    std::unordered_map<raster::Pixel, int> counts;
    // The top-left pixel is the starting guess and only holds until some colour is counted.
    raster::Pixel most = RgbAt(s, box.left, box.top);
    int mostCount = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const raster::Pixel p = RgbAt(s, x, y);
            // A strict "greater than" means that, on a tie, the colour that first reaches the top
            // count in row-major order wins.
            if (int n = ++counts[p]; n > mostCount) most = p, mostCount = n;
        }
    return most;
}

LOGFONTW LogFont(const TextFont& font) {
    // Zero-initialising sets every unset field to its default and leaves the face name
    // NUL-terminated.
    LOGFONTW logFont{};
    logFont.lfHeight = font.height;
    logFont.lfWeight = font.weight;
    logFont.lfItalic = static_cast<BYTE>(font.italic);
    logFont.lfUnderline = static_cast<BYTE>(font.underline);
    logFont.lfQuality = static_cast<BYTE>(font.quality);
    const std::u16string face = hostwin::FromUtf8(font.face);
    // Copies at most LF_FACESIZE - 1 characters, so a longer face name is cut short and the last
    // zeroed slot ends the string.
    face.copy(logFont.lfFaceName, LF_FACESIZE - 1);
    return logFont;
}

}  // namespace

TextComparison CompareText(const PictureText& text, const PictureBox& client, const raster::Surface& picture) {
    TextComparison result;
    const PictureBox& box = text.box;
    // The background is measured in the picture itself, so the redrawn text sits on the same
    // colour as the real one.
    const raster::Pixel background = Background(picture, box);
    testing_support::DibCanvas canvas(box.Width(), box.Height());
    for (int y = 0; y < box.Height(); ++y)
        for (int x = 0; x < box.Width(); ++x) {
            uint8_t* p = canvas.At(x, y);
            // Bytes are written low byte first, so p[0] takes the low (blue) byte of the 0xRRGGBB
            // background, and alpha is made opaque.
            p[0] = static_cast<uint8_t>(background), p[1] = static_cast<uint8_t>(background >> 8);
            p[2] = static_cast<uint8_t>(background >> 16), p[3] = 0xFF;
        }
    const LOGFONTW logFont = LogFont(text.font);
    HFONT font = CreateFontIndirectW(&logFont);
    // A font that cannot be made ends the comparison, and the returned result has zero counts and
    // only `error` filled.
    if (!font) {
        result.error = "its font '" + text.font.face + "' cannot be made: " + hostwin::LastFontError();
        return result;
    }
    HGDIOBJ before = SelectObject(canvas.dc(), font);
    // Transparent mode leaves the background-filled canvas showing between the glyph strokes.
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextAlign(canvas.dc(), TA_LEFT);
    // `text.colour` is read as 0xRRGGBB and split into the bytes RGB() expects.
    SetTextColor(canvas.dc(), RGB(static_cast<BYTE>(text.colour >> 16), static_cast<BYTE>(text.colour >> 8),
                                  static_cast<BYTE>(text.colour)));
    std::u16string wide = hostwin::FromUtf8(text.text);
    RECT rect{0, 0, box.Width(), box.Height()};
    // DT_MODIFYSTRING is cleared so DrawTextExW never writes the shortened string back into
    // `wide`. The -1 length makes it stop at the terminating NUL.
    DrawTextExW(canvas.dc(), wide.data(), -1, &rect, text.format & ~static_cast<unsigned>(DT_MODIFYSTRING), nullptr);
    // The old object is selected back before the font is deleted, because a GDI font must not be
    // deleted while a DC still has it selected.
    SelectObject(canvas.dc(), before);
    DeleteObject(font);

    for (int y = 0; y < box.Height(); ++y)
        for (int x = 0; x < box.Width(); ++x) {
            // The canvas's alpha byte is masked off so the pixel has the same 0xRRGGBB form as the
            // picture's.
            const raster::Pixel drawn = canvas.Pixel(x, y) & 0x00FFFFFFu;
            if (!Alike(drawn, background)) ++result.ink;
            // Box coordinates are offset by box.left and box.top to reach the matching picture
            // pixel.
            if (!Alike(drawn, RgbAt(picture, box.left + x, box.top + y))) ++result.differing;
        }
    // A text that begins as this one does and goes on: where the window clips it to the box, on its
    // rows just past the box there is only background.
    const int pastEnd = std::min({box.right + box.Height(), client.right, picture.width()});
    // The strip is at most as wide as the box is high and is clipped by the client and the
    // picture. For example, with box.right 300, height 20 and client.right 310, it scans columns
    // 300 to 309.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.right; x < pastEnd; ++x)
            if (!Alike(RgbAt(picture, x, y), background)) ++result.pastBox;
    return result;
}

std::string TextFault(const std::string& what, const PictureText& text, const PictureBox& client,
                      const raster::Surface& picture, bool alonePastBox) {
    // Faults are checked in order: a drawing error first, then a mismatch inside the box, then ink
    // past the box, which is checked only when `alonePastBox` is set.
    const TextComparison compared = CompareText(text, client, picture);
    if (!compared.error.empty()) return "its " + what + " '" + text.text + "': " + compared.error;
    if (compared.differing > 0)
        return "does not show its " + what + " '" + text.text + "' in the " + what + "'s box: " +
               std::to_string(compared.differing) + " pixels differ from the " + what + " drawn in its font (" +
               std::to_string(compared.ink) + " pixels of ink)";
    if (alonePastBox && compared.pastBox > 0)
        return "shows more than its " + what + " '" + text.text + "': " + std::to_string(compared.pastBox) +
               " pixels of ink just past the " + what + "'s box";
    return {};
}

}  // namespace setuptest
