/*
 * Decodes image bytes by trying GIF and then PNG, bounds the reported frame count by the bitmap's
 * width, and turns a 32-bit result without alpha into a 24-bit one. CreateDib makes the top-down
 * DIB sections these steps produce.
 */
#include "sui/win/elements/ImageDecoding.h"

#include <algorithm>

#include "host/win/gdi.draw.h"
#include "host/win/user.paint.h"
#include "sui/win/core/DrawingScopes.h"

namespace {

// An opaque 32-bit picture is kept with 24 bits, so that it is copied rather than blended.
HBITMAP WithoutAlpha(HBITMAP bitmap) {
    BITMAP info{};
    // A bitmap of another depth, or a handle GetObjectW cannot read, is returned as it is.
    if (!GetObjectW(bitmap, sizeof info, &info) || info.bmBitsPixel != 32) return bitmap;
    HBITMAP copy = CreateDib(info.bmWidth, info.bmHeight, 24, nullptr);
    // On any failure the 32-bit original is returned and still belongs to the caller.
    if (!copy) return bitmap;
    {
        // The inner block ends both selections before DeleteObject, since GDI does not delete a
        // bitmap that is still selected into a device context. The scopes are declared after the
        // DCs, so they are undone before the DCs go.
        MemoryDC source, target;
        if (!source.Create() || !target.Create()) {
            DeleteObject(copy);
            return bitmap;
        }
        SelectObjectScope from(source.Get(), bitmap), to(target.Get(), copy);
        BitBlt(target.Get(), 0, 0, info.bmWidth, info.bmHeight, source.Get(), 0, 0, SRCCOPY);
    }
    // On success the caller receives the copy in place of the original.
    DeleteObject(bitmap);
    return copy;
}

}  // namespace

HBITMAP CreateDib(int width, int height, int bitsPerPixel, void** bits) {
    // Cleared first, so a failed call leaves no stale pointer.
    if (bits) *bits = nullptr;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (screen) ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP DecodeImage(const uint8_t* data, const uint8_t* end, DecodedImageFacts& facts) {
    facts = DecodedImageFacts{};
    if (!data || !end || end <= data) return nullptr;
    HBITMAP bitmap = DecodeGif(data, end, facts);
    if (!bitmap) {
        // Facts are reset before each decoder, so a failed GIF attempt cannot pass partial facts
        // on to PNG or to the caller.
        facts = DecodedImageFacts{};
        bitmap = DecodePng(data, end, facts);
    }
    if (!bitmap) {
        facts = DecodedImageFacts{};
        return nullptr;
    }
    BITMAP info{};
    // If GetObjectW fails, the width reads 0 and the frame count becomes 1. Example: width 10 and
    // a reported count of 50 give 10. The max with 1 keeps clamp's upper bound at or above its
    // lower one.
    GetObjectW(bitmap, sizeof info, &info);
    // A strip has at least one frame and no more frames than columns.
    facts.frameCount = std::clamp(facts.frameCount, int32_t{1}, std::max<int32_t>(info.bmWidth, 1));
    return facts.hasAlpha ? bitmap : WithoutAlpha(bitmap);
}
