#pragma once
// The off-screen bitmap a window paints into before copying to the screen: one top-down section
// that is kept while it is at least as large as asked and made anew otherwise. The framework
// counts the live sections it made.
#include "host/win/gdi.h"

class BackBuffer {
public:
    explicit BackBuffer(int bitsPerPixel) : bitsPerPixel_(bitsPerPixel) {}
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    ~BackBuffer() { Free(); }

    // Keeps the held bitmap when it is at least width × height; otherwise frees it and makes a
    // section of exactly that size. Empty when that fails.
    void Ensure(HDC dc, int width, int height);
    void Free();

    HBITMAP GetBitmap() const { return bitmap_; }
    void* GetBits() const { return bits_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // How many sections were made over the buffer's life (a re-made buffer counts again).
    int GetCreationCount() const { return creations_; }

    static int GetLiveBitmapCount();

private:
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
    int bitsPerPixel_;
    int width_ = 0;
    int height_ = 0;
    int creations_ = 0;
};
