/*
 * Copies a stretched bitmap area, writing pixels directly when the source is one pixel and both
 * device contexts hold 24- or 32-bit sections. StretchBltSafe offers a 1 x 1 SRCCOPY copy to
 * FillFromSinglePixel first and otherwise calls StretchBlt. On Windows 9x, when StretchBlt fails
 * with ERROR_INVALID_PARAMETER, it splits the copy into left and right halves recursively.
 * FillFromSinglePixel reads both sections' memory through SectionBits. It clips the destination in
 * device coordinates to the clip box and the bitmap, then writes the one source pixel into every
 * covered pixel.
 */
#include "sui/win/core/StretchCopy.h"

#include <algorithm>
#include <cstdint>

#include "host/win/gdi.regions.h"
#include "sui/win/core/OsVersion.h"

namespace {

// The pixels of the section selected into a device context.
struct SectionBits {
    uint8_t* bits = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    bool topDown = false;

    // Each row of a device-independent bitmap is padded to a multiple of 4 bytes: a width of 3 at
    // 3 bytes per pixel is 9 bytes, rounded up to 12.
    size_t Stride() const {
        size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
        return (row + 3) & ~size_t{3};
    }
    uint8_t* At(int x, int y) const {
        // A bottom-up section (positive height) stores the last picture row first, so picture row
        // y lies at memory row height-1-y. Callers must keep x and y inside width and height.
        size_t row = static_cast<size_t>(topDown ? y : height - 1 - y);
        return bits + row * Stride() + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
    }
};

// A 24- or 32-bit section with reachable pixels, or nothing.
bool SectionOf(HDC dc, SectionBits& out) {
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a section, so a plain device-dependent bitmap
    // fails the size test and is declined.
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return false;
    int bits = section.dsBm.bmBitsPixel;
    if (!section.dsBm.bmBits || (bits != 24 && bits != 32)) return false;
    out.bits = static_cast<uint8_t*>(section.dsBm.bmBits);
    out.width = section.dsBm.bmWidth;
    out.height = std::abs(section.dsBmih.biHeight);
    // A negative biHeight marks a top-down section, and its magnitude is the row count.
    out.topDown = section.dsBmih.biHeight < 0;
    out.bytesPerPixel = bits / 8;
    return out.width > 0 && out.height > 0;
}

}  // namespace

bool FillFromSinglePixel(HDC dc, int x, int y, int w, int h, HDC srcDc, int xSrc, int ySrc) {
    SectionBits target, source;
    if (w <= 0 || h <= 0 || !SectionOf(dc, target) || !SectionOf(srcDc, source)) return false;
    if (xSrc < 0 || ySrc < 0 || xSrc >= source.width || ySrc >= source.height) return false;

    POINT origin{0, 0};
    GetViewportOrgEx(dc, &origin);
    // The viewport origin moves the rectangle into bitmap coordinates. The 64-bit sums keep x +
    // origin + w from overflowing int.
    int64_t left = int64_t{x} + origin.x, top = int64_t{y} + origin.y;
    int64_t right = left + w, bottom = top + h;
    // The clip box when the device context has a clip region; always the bitmap itself.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 1 when a clip region exists, 0 when none exists and -1 on error. Only
    // that answer is used, so the region is deleted at once.
    int hasClip = clip ? GetClipRgn(dc, clip) : -1;
    if (clip) DeleteObject(clip);
    if (hasClip == -1) return false;
    if (hasClip == 1) {
        RECT box{};
        // GetClipBox answers logical coordinates, so the viewport origin is added to it just as it
        // was to the rectangle.
        GetClipBox(dc, &box);
        left = std::max<int64_t>(left, int64_t{box.left} + origin.x);
        top = std::max<int64_t>(top, int64_t{box.top} + origin.y);
        right = std::min<int64_t>(right, int64_t{box.right} + origin.x);
        bottom = std::min<int64_t>(bottom, int64_t{box.bottom} + origin.y);
    }
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, target.width);
    bottom = std::min<int64_t>(bottom, target.height);
    // An empty intersection paints nothing but still counts as done, so the caller does not fall
    // back to GDI.
    if (left >= right || top >= bottom) return true;

    const uint8_t* from = source.At(xSrc, ySrc);
    // A 24-bit source has no fourth byte, so the fill pixel takes 255 there. A 24-bit target
    // copies only the first three bytes.
    const uint8_t pixel[4] = {from[0], from[1], from[2], source.bytesPerPixel == 4 ? from[3] : uint8_t{255}};
    for (int row = static_cast<int>(top); row < bottom; ++row) {
        uint8_t* to = target.At(static_cast<int>(left), row);
        for (int64_t column = left; column < right; ++column, to += target.bytesPerPixel)
            std::copy_n(pixel, target.bytesPerPixel, to);
    }
    return true;
}

BOOL StretchBltSafe(HDC dc, int xDest, int yDest, int wDest, int hDest, HDC srcDc, int xSrc, int ySrc, int wSrc,
                    int hSrc, DWORD rop) {
    // When FillFromSinglePixel declines, the ordinary StretchBlt below still runs.
    if (wSrc == 1 && hSrc == 1 && rop == SRCCOPY && FillFromSinglePixel(dc, xDest, yDest, wDest, hDest, srcDc, xSrc, ySrc))
        return TRUE;
    if (StretchBlt(dc, xDest, yDest, wDest, hDest, srcDc, xSrc, ySrc, wSrc, hSrc, rop)) return TRUE;
    // Windows 9x refuses stretches beyond its limits; halves of the copy may pass.
    if (GetLastError() != ERROR_INVALID_PARAMETER || !IsWin9x() || wSrc < 2) return FALSE;
    // An odd width puts the extra column in the right half: wDest 5 and wSrc 3 give 2 and 1 on the
    // left, and 3 and 2 on the right. Recursion ends when a part succeeds or its wSrc is below 2.
    int leftDest = wDest / 2, leftSrc = wSrc / 2;
    BOOL left = StretchBltSafe(dc, xDest, yDest, leftDest, hDest, srcDc, xSrc, ySrc, leftSrc, hSrc, rop);
    BOOL right = StretchBltSafe(dc, xDest + leftDest, yDest, wDest - leftDest, hDest, srcDc, xSrc + leftSrc, ySrc,
                                wSrc - leftSrc, hSrc, rop);
    // Both halves are always tried, and the result is TRUE only when both succeeded.
    return left && right;
}
