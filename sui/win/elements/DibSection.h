#pragma once
// An off-screen bitmap with pixel access: a top-down device-independent section of 24 or 32 bits
// per pixel (fixed at construction), for windows and animated panels to draw into. The framework
// counts live sections (a diagnostic).
#include "host/win/gdi.h"
#include "sui/win/core/Geometry.h"

class DibSection {
public:
    explicit DibSection(int bitsPerPixel = 32) : bitsPerPixel_(bitsPerPixel == 24 ? 24 : 32) {}
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;
    ~DibSection() { Destroy(); }

    // Deletes the held bitmap, then makes one of the size against the device context (zeroed pixels).
    bool Create(HDC dc, int width, int height);
    // Makes a new one only when the held one is narrower or lower than asked.
    bool EnsureSize(HDC dc, int width, int height);
    void Destroy();
    // 0 × 0 without a bitmap.
    Size GetSize() const { return size_; }
    HBITMAP Get() const { return bitmap_; }
    void* GetBits() const { return bits_; }
    int GetBitsPerPixel() const { return bitsPerPixel_; }

    static int GetLiveCount();

private:
    const int bitsPerPixel_;
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
    Size size_;
};
