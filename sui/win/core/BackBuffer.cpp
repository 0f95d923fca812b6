/*
 * Keeps one top-down DIB section per buffer and a process-wide count of live sections: Ensure
 * reuses the held section when it already covers the asked size, else frees it and makes one. If
 * making it fails, the buffer stays empty.
 */
#include "sui/win/core/BackBuffer.h"

namespace {
int g_liveBitmaps = 0;
}  // namespace

int BackBuffer::GetLiveBitmapCount() { return g_liveBitmaps; }

void BackBuffer::Ensure(HDC dc, int width, int height) {
    if (bitmap_ && width_ >= width && height_ >= height) return;
    Free();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so the first row of bits is the top of the
    // image.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel_);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return;
    bitmap_ = bitmap;
    bits_ = bits;
    width_ = width;
    height_ = height;
    ++creations_;
    ++g_liveBitmaps;
}

void BackBuffer::Free() {
    bits_ = nullptr;
    width_ = height_ = 0;
    // The live count drops only when a section was actually held, so calling Free twice leaves it
    // unchanged.
    if (!bitmap_) return;
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
    --g_liveBitmaps;
}
