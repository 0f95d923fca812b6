// A full repaint of an 800 x 600 window as the product's windows paint: into a 24-bit back buffer,
// 300 solid fills (ExtTextOutW with ETO_OPAQUE, as the framework fills), 40 gradients, 20 of the
// framework's rounded frames (both corner grids, with and without fill), 80 lines of DejaVu text,
// then one copy to the window. Target: under 8 ms a repaint in a release build.
#include <benchmark/benchmark.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.text.h"
#include "host/win/messages.h"
#include "host/win/user.paint.h"
#include "host/win/windows.h"
#include "sui/win/core/Drawing.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Every message goes to the default handling.
LRESULT CALLBACK Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

void Repaint(HDC target, HDC buffer, HFONT font) {
    // A fixed seed makes each repaint draw the same shapes, so iterations compare.
    uint32_t seed = 12345;
    // A multiply-add step modulo 2^32 by unsigned wraparound; the low 8 bits are dropped and the
    // rest reduced into [0, limit).
    auto next = [&seed](uint32_t limit) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % limit;
    };
    for (int i = 0; i < 300; ++i) {
        // x reaches 699 and a width 199, so a rectangle can reach past the right edge of the
        // 800-pixel buffer.
        int x = static_cast<int>(next(kWidth - 100)), y = static_cast<int>(next(kHeight - 60));
        RECT r{x, y, x + 20 + static_cast<int>(next(180)), y + 10 + static_cast<int>(next(50))};
        SetBkColor(buffer, RGB(next(256), next(256), next(256)));
        // With ETO_OPAQUE and no characters the call only fills r with the background colour.
        ExtTextOutW(buffer, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    for (int i = 0; i < 40; ++i) {
        LONG x = static_cast<LONG>(next(kWidth - 200)), y = static_cast<LONG>(next(kHeight - 40));
        // COLOR16 channels are 16 bits wide, so a byte goes to the high half: 0x7F becomes 0x7F00.
        TRIVERTEX v[2] = {{x, y, static_cast<COLOR16>(next(256) << 8), 0x8000, 0x2000, 0},
                          {x + 200, y + 30, 0x1000, static_cast<COLOR16>(next(256) << 8), 0xFF00, 0}};
        // The one rectangle spans vertex 0 at its top left to vertex 1 at its bottom right.
        GRADIENT_RECT mesh{0, 1};
        // Even i shade left to right, odd i top to bottom.
        GradientFill(buffer, v, 2, &mesh, 1, i % 2 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    }
    for (int i = 0; i < 20; ++i) {
        int x = static_cast<int>(next(kWidth - 160)), y = static_cast<int>(next(kHeight - 100));
        Rect r{x, y, x + 40 + static_cast<int>(next(120)), y + 20 + static_cast<int>(next(80))};
        Color frame = Color::Rgb(static_cast<uint8_t>(next(256)), 0x30, 0x80);
        // i = 3, 7, 11, ... pass a default Color{} as the fill; the rest a light colour.
        Color fill = i % 4 == 3 ? Color{} : Color::Rgb(0xE0, 0xE8, static_cast<uint8_t>(next(256)));
        DrawRoundedFrame(buffer, r, frame, fill, i % 2 == 0);
    }
    // The buffer's own font comes back once the text is drawn, leaving the context as found.
    HGDIOBJ old = SelectObject(buffer, font);
    // Text is drawn over the fills without painting its own background.
    SetBkMode(buffer, TRANSPARENT);
    static const std::u16string line = u"Corvane Connect Setup: checking the router's wireless settings";
    for (int i = 0; i < 80; ++i) {
        // Two columns of 40 rows, 14 pixels apart: i = 0 gives (10, 5, 400, 20), i = 1 gives (400,
        // 5, 790, 20), i = 79 gives (400, 551, 790, 566).
        RECT r{10 + (i % 2) * 390, 5 + (i / 2) * 14, 400 + (i % 2) * 390, 20 + (i / 2) * 14};
        DrawTextW(buffer, line.c_str(), static_cast<int>(line.size()), &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    SelectObject(buffer, old);
    BitBlt(target, 0, 0, kWidth, kHeight, buffer, 0, 0, SRCCOPY);
}

void BM_GuiRepaint(benchmark::State& state) {
    // The machine lives for the whole benchmark, so every window and drawing object below is made
    // and released on it.
    sim::ScopedMachine machine;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Plain;
    windowClass.lpszClassName = u"Bench";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, u"Bench", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  nullptr, nullptr);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    HDC target = GetDC(window);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down; 24 bits a pixel, uncompressed.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC buffer = CreateCompatibleDC(target);
    HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
    LOGFONTW logFont{};
    logFont.lfHeight = -12;
    // At most LF_FACESIZE - 1 characters are copied, so the zeroed struct keeps the name's
    // terminating zero.
    std::u16string_view(u"MS Shell Dlg").copy(logFont.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&logFont);
    if (!window || !bitmap || !font) {
        state.SkipWithError("the window, its back buffer or its font could not be made");
        return;
    }
    // Only the repaints are timed; making and releasing the objects stay outside the loop.
    for (auto _ : state) Repaint(target, buffer, font);
    // The bitmap is taken out of the buffer first, since a bitmap selected into a context cannot
    // be deleted.
    SelectObject(buffer, oldBitmap);
    DeleteDC(buffer);
    DeleteObject(bitmap);
    DeleteObject(font);
    ReleaseDC(window, target);
    DestroyWindow(window);
}
BENCHMARK(BM_GuiRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
