#pragma once
// A memory device context with a device-independent section selected, for the GDI tests: its
// pixels can be read straight from memory. Cleaned up with the object.
#include <cstdint>
#include <cstring>

#include "host/win/gdi.h"
#include "host/win/syscolor.h"

namespace testing_support {

// A system colour as the pixels hold it (0xRRGGBB).
inline uint32_t SystemPixel(int index) {
    COLORREF c = GetSysColor(index);
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

class DibCanvas {
public:
    DibCanvas(int width, int height, int bits = 32, bool topDown = true) : width_(width), height_(height), bits_(bits) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1,
                                          static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        topDown_ = topDown;
    }
    ~DibCanvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    uint8_t* memory() const { return pixels_; }
    size_t Stride() const { return (static_cast<size_t>(width_) * static_cast<size_t>(bits_) + 31) / 32 * 4; }
    // The bytes of pixel (x, y), y counted from the top.
    uint8_t* At(int x, int y) const {
        int row = topDown_ ? y : height_ - 1 - y;
        return pixels_ + static_cast<size_t>(row) * Stride() + static_cast<size_t>(x) * static_cast<size_t>(bits_ / 8);
    }
    // 0xAARRGGBB of a 32-bit pixel, 0x00RRGGBB of a 24-bit one.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = At(x, y);
        uint32_t alpha = bits_ == 32 ? p[3] : 0;
        return (alpha << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }

private:
    int width_, height_, bits_;
    bool topDown_ = true;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint8_t* pixels_ = nullptr;
};

}  // namespace testing_support
