/*
 * Holds one section at a time. The live count rises only when CreateDIBSection succeeds and falls
 * only when a held bitmap is deleted. Create starts with Destroy, so a failed Create leaves no
 * bitmap and a 0 × 0 size.
 */
#include "sui/win/elements/DibSection.h"

namespace {

int g_liveSections = 0;

}  // namespace

int DibSection::GetLiveCount() { return g_liveSections; }

bool DibSection::Create(HDC dc, int width, int height) {
    Destroy();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so the first row at bits_ is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel_);
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!bitmap_) {
        bits_ = nullptr;
        return false;
    }
    size_ = Size{width, height};
    ++g_liveSections;
    return true;
}

bool DibSection::EnsureSize(HDC dc, int width, int height) {
    // A larger bitmap is kept, so GetSize can exceed the size asked for.
    if (bitmap_ && size_.width >= width && size_.height >= height) return true;
    return Create(dc, width, height);
}

void DibSection::Destroy() {
    if (!bitmap_) return;
    DeleteObject(bitmap_);
    bitmap_ = nullptr;
    bits_ = nullptr;
    size_ = Size{};
    --g_liveSections;
}
