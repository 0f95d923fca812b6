// gdi-demo OUT [--scene FILE]: draws scene.json's picture in a window through the Windows
// stand-in's GDI (rectangles, a rounded region, an alpha blend, gradients, a stretched bitmap,
// the framework's rounded frames with both corner grids, DejaVu and fixed-font text) into a 24-bit
// back buffer, as the product's windows paint, and writes OUT/window.png and OUT/screen.png.
// reference.py draws the same scene with PIL. Exit 0 when both are written and no GDI object is
// left; 1 otherwise, with one line on standard error for a scene that cannot be read or drawn (the
// file and why) or a folder OUT that cannot be made.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/input/InputFile.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.regions.h"
#include "host/win/gdi.text.h"
#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/win/windows.h"
#include "sui/win/core/Drawing.h"
#include "tools/gdi-demo/SceneCheck.h"
#include "tools/support/CommandLine.h"

namespace {

using nlohmann::json;

// main parses this from the scene file and SceneFault checks it before the window exists. The
// window procedure and every Draw function read it from here, taking its shape for granted. It is
// non-const, so indexing an absent optional list adds a null, and a null iterates as empty, so
// that list draws nothing.
json scene;

const char kGdiDemoUsage[] =
    "usage: gdi-demo OUT [--scene FILE]\n"
    "Exit status: 0 drawn and written, no GDI object left; 1 otherwise (a scene that cannot be read or\n"
    "drawn, or a folder OUT that cannot be made, is one line naming it and why); 2 a command line it\n"
    "cannot take.\n";

// Skips the '#' and reads the six hex digits as 0xRRGGBB. For "#3366CC" the shifts with their BYTE
// casts give red 0x33, green 0x66 and blue 0xCC to RGB. stoul would throw on any other form, which
// SceneFault keeps out.
COLORREF Colour(const json& text) {
    unsigned long value = std::stoul(text.get<std::string>().substr(1), nullptr, 16);
    return RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
}

RECT RectOf(const json& r) { return RECT{r[0].get<LONG>(), r[1].get<LONG>(), r[2].get<LONG>(), r[3].get<LONG>()}; }

TRIVERTEX Vertex(LONG x, LONG y, COLORREF c) {
    // TRIVERTEX channels are 16 bits, so each byte moves to the high byte, and 0xCC becomes
    // 0xCC00. Alpha stays 0.
    return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) << 8), static_cast<COLOR16>(GetGValue(c) << 8),
                     static_cast<COLOR16>(GetBValue(c) << 8), 0};
}

// Each channel (w * a + (255 - w) * b) / 255.
COLORREF Mix(COLORREF a, COLORREF b, int w) {
    // w is a's share out of 255, truncated. w = 255 gives a and w = 0 gives b; w = 128 with a =
    // 255 and b = 0 gives 32640 / 255 = 128.
    auto channel = [w](int x, int y) { return static_cast<BYTE>((w * x + (255 - w) * y) / 255); };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)), channel(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    // The brush lives only for this call, so none stays for the GDI count at the end of main.
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

HBITMAP Section(HDC dc, int width, int height, int bits, void** pixels) {
    BITMAPINFO info{};
    // The negative height makes a top-down section, so the first row in pixels is the top row, as
    // DrawAlphaBlend's filling loop assumes.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, pixels, nullptr, 0);
}

void DrawGradients(HDC dc) {
    for (const json& g : scene["gradients"]) {
        RECT r = RectOf(g["rect"]);
        COLORREF from = Colour(g["from"]), to = Colour(g["to"]);
        std::string direction = g["direction"];
        if (direction != "diagonal") {
            // Horizontal and vertical gradients need only the top-left and bottom-right vertices,
            // running from from to to.
            TRIVERTEX v[2] = {Vertex(r.left, r.top, from), Vertex(r.right, r.bottom, to)};
            GRADIENT_RECT mesh{0, 1};
            GradientFill(dc, v, 2, &mesh, 1, direction == "horizontal" ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
            continue;
        }
        // The corners of a diagonal gradient: the start and end colours at two opposite corners,
        // the others mixed by the height's share of the diagonal.
        int64_t h = r.bottom - r.top, w = r.right - r.left;
        // weight is the height's share h² / (h² + w²) out of 255, computed in 64 bits so the
        // squares cannot overflow. For a rectangle 100 wide and 50 tall it is 255 · 2500 / 12500 =
        // 51. The top-right corner is then one fifth from and four fifths to, and the bottom-left
        // the reverse; SceneCheck keeps the divisor above zero.
        int weight = static_cast<int>(255 * h * h / (h * h + w * w));
        TRIVERTEX v[4] = {Vertex(r.left, r.top, from), Vertex(r.right, r.top, Mix(from, to, weight)),
                          Vertex(r.right, r.bottom, to), Vertex(r.left, r.bottom, Mix(to, from, weight))};
        // The two triangles share the top-left to bottom-right diagonal and together cover the
        // rectangle.
        GRADIENT_TRIANGLE mesh[2] = {{0, 1, 2}, {0, 3, 2}};
        GradientFill(dc, v, 4, mesh, 2, GRADIENT_FILL_TRIANGLE);
    }
}

void DrawStretch(HDC dc) {
    const json& s = scene["stretch"];
    void* bits = nullptr;
    // A 2×2 24-bit source is filled pixel by pixel from the scene's [row][column] colours, then
    // stretched to a size-by-size square at the at point.
    HBITMAP source = Section(dc, 2, 2, 24, &bits);
    HDC sourceDc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(sourceDc, source);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) SetPixelV(sourceDc, x, y, Colour(s["pixels"][y][x]));
    int size = s["size"];
    StretchBlt(dc, s["at"][0], s["at"][1], size, size, sourceDc, 0, 0, 2, 2, SRCCOPY);
    // The bitmap is selected out before the memory DC and the bitmap are deleted, so both are
    // freed before the final count.
    SelectObject(sourceDc, old);
    DeleteDC(sourceDc);
    DeleteObject(source);
}

void DrawAlphaBlend(HDC dc) {
    const json& a = scene["alphaBlend"];
    const int width = a["width"], height = a["height"];
    const COLORREF colour = Colour(a["color"]);
    void* bits = nullptr;
    HBITMAP source = Section(dc, width, height, 32, &bits);
    if (!source) return;
    // A premultiplied source whose alpha rises from 0 at the left to 255 at the right.
    auto* pixel = static_cast<uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += 4) {
            // alpha runs from 0 at x = 0 to 255 at x = width − 1, so width 5 gives 0, 63, 127,
            // 191, 255. SceneCheck requires width ≥ 2, so the divisor is never zero.
            int alpha = x * 255 / (width - 1);
            // c · alpha / 255 rounded to nearest, as (2 · c · alpha + 255) / 510. For c = 200 and
            // alpha = 127 this gives 51055 / 510 = 100, where truncation would give 99. The bytes
            // are stored blue, green, red, alpha, the order of a 32-bit BI_RGB pixel.
            auto premultiply = [alpha](int c) { return static_cast<uint8_t>((c * alpha * 2 + 255) / 510); };
            pixel[0] = premultiply(GetBValue(colour));
            pixel[1] = premultiply(GetGValue(colour));
            pixel[2] = premultiply(GetRValue(colour));
            pixel[3] = static_cast<uint8_t>(alpha);
        }
    HDC sourceDc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(sourceDc, source);
    // The scene's alpha scales the whole source on top of its per-pixel alpha, which AC_SRC_ALPHA
    // tells AlphaBlend to use.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(a["alpha"].get<int>()), AC_SRC_ALPHA};
    AlphaBlend(dc, a["at"][0], a["at"][1], width, height, sourceDc, 0, 0, width, height, blend);
    SelectObject(sourceDc, old);
    DeleteDC(sourceDc);
    DeleteObject(source);
}

// A colour of the scene for the framework's drawing: null is transparent.
Color FrameworkColour(const json& text) {
    if (text.is_null()) return Color{};
    COLORREF c = Colour(text);
    return Color::Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void DrawRoundedFrames(HDC dc) {
    for (const json& f : scene["roundedFrames"]) {
        RECT r = RectOf(f["rect"]);
        DrawRoundedFrame(dc, Rect{r.left, r.top, r.right, r.bottom}, FrameworkColour(f["frame"]), FrameworkColour(f["fill"]),
                         f["antialiased"].get<bool>());
    }
}

HFONT Font(const json& t) {
    LOGFONTW font{};
    // Height and weight go straight from the scene; a face left out falls back to "MS Shell Dlg".
    font.lfHeight = t["height"];
    font.lfWeight = t["weight"];
    std::string face = t.value("face", "MS Shell Dlg");
    // Each byte is widened to one WCHAR and at most LF_FACESIZE − 1 are copied, so the zeroed last
    // element ends the name.
    for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = static_cast<WCHAR>(face[i]);
    return CreateFontIndirectW(&font);
}

// One char16_t per byte, with no UTF-8 decoding.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void DrawText(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    for (const json& t : scene["dejavuText"]) {
        HFONT font = Font(t);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, Colour(t["color"]));
        RECT box = RectOf(t["box"]);
        std::u16string text = Wide(t["text"]);
        // DT_VCENTER takes effect only with DT_SINGLELINE; the text stays left-aligned in the box.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // The built-in fixed font stands in for every face while the display asks for it.
    auto& display = sim::Machine::Current().State<sim::Display>();
    display.Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    for (const json& t : scene["fixedText"]) {
        HFONT font = Font(t);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, Colour(t["color"]));
        std::u16string text = Wide(t["text"]);
        TextOutW(dc, t["at"][0], t["at"][1], text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // Set back to DejaVu afterwards, not to whatever mode held before the switch, and only after
    // every boxed text has been drawn.
    display.Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::DejaVu; });
}

void DrawScene(HDC dc, int width, int height) {
    // Drawn in this order, each part over the ones before it: background, rectangles, frames,
    // rounded region, gradients, stretched bitmap, alpha blend, rounded frames, text.
    Fill(dc, RECT{0, 0, width, height}, Colour(scene["window"]["background"]));
    for (const json& r : scene["rectangles"]) Fill(dc, RectOf(r["rect"]), Colour(r["color"]));
    for (const json& f : scene["frames"]) {
        HBRUSH brush = CreateSolidBrush(Colour(f["color"]));
        RECT r = RectOf(f["rect"]);
        FrameRect(dc, &r, brush);
        DeleteObject(brush);
    }
    // The rounded region of five bands, as the product's windows make their rounded corners.
    const json& rr = scene["roundedRegion"];
    RECT r = RectOf(rr["rect"]);
    // Each band is {left, top, right, bottom} insets into the rectangle, and their union is the
    // rectangle less stair-stepped corners. For {0, 0, 100, 50} the first band covers x 0–100, y
    // 5–45, and the last x 5–95, y 0–50.
    const int bands[5][4] = {{0, 5, 0, 5}, {1, 3, 1, 3}, {2, 2, 2, 2}, {3, 1, 3, 1}, {5, 0, 5, 0}};
    // The region starts empty; each band is ORed into it and then deleted.
    HRGN rounded = CreateRectRgn(0, 0, 0, 0);
    for (const auto& b : bands) {
        HRGN band = CreateRectRgn(r.left + b[0], r.top + b[1], r.right - b[2], r.bottom - b[3]);
        CombineRgn(rounded, rounded, band, RGN_OR);
        DeleteObject(band);
    }
    HBRUSH brush = CreateSolidBrush(Colour(rr["color"]));
    FillRgn(dc, rounded, brush);
    DeleteObject(brush);
    DeleteObject(rounded);
    DrawGradients(dc);
    DrawStretch(dc);
    DrawAlphaBlend(dc);
    DrawRoundedFrames(dc);
    DrawText(dc);
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Painted off-screen into a 24-bit back buffer, then copied, as the product's windows paint.
    void* bits = nullptr;
    // The client rectangle's left and top are 0, so right and bottom are its width and height.
    HBITMAP buffer = Section(dc, client.right, client.bottom, 24, &bits);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, buffer);
    DrawScene(memory, client.right, client.bottom);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(buffer);
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // scenePath starts at the build's GDI_DEMO_SCENE. --scene replaces it, and a later --scene
    // wins.
    std::string out, scenePath = GDI_DEMO_SCENE;
    auto mistake = [](const std::string& what) { return toolsupport::UsageMistake("gdi-demo", what); };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (toolsupport::IsHelpOption(arg)) return toolsupport::PrintUsage(kGdiDemoUsage);
        if (arg == "--scene") {
            if (i + 1 >= argc) return mistake("--scene needs a value");
            scenePath = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return mistake("unknown option '" + arg + "'");
        } else if (!out.empty()) {
            return mistake("unexpected argument '" + arg + "'");
        } else {
            out = arg;
        }
    }
    if (out.empty()) return mistake("no OUT folder given");
    std::string sceneText, why;
    if (!hostinput::ReadInputFile(scenePath, sceneText, why)) {
        std::fprintf(stderr, "gdi-demo: %s\n", hostinput::CannotRead(scenePath, why).c_str());
        return 1;
    }
    // Parsed with exceptions off, so text that is not JSON comes back as a discarded value instead
    // of throwing.
    scene = json::parse(sceneText, nullptr, false);
    if (scene.is_discarded()) {
        std::fprintf(stderr, "gdi-demo: %s is not JSON\n", scenePath.c_str());
        return 1;
    }
    if (std::string fault = gdidemo::SceneFault(scene); !fault.empty()) {
        std::fprintf(stderr, "gdi-demo: %s: %s\n", scenePath.c_str(), fault.c_str());
        return 1;
    }
    std::error_code made;
    std::filesystem::create_directories(out, made);
    // is_directory also covers the case where nothing failed yet OUT is no folder, reported as a
    // file in its place.
    if (made || !std::filesystem::is_directory(out, made)) {
        std::fprintf(stderr, "gdi-demo: cannot make the folder %s: %s\n", out.c_str(),
                     made ? made.message().c_str() : "a file is in its place");
        return 1;
    }

    sim::ScopedMachine machine;
    machine->clock().UseManual();
    const json& screen = scene["screen"];
    machine->State<sim::Display>().Change([&](sim::DisplaySettings& s) {
        // The display keeps colours as 0xRRGGBB integers, not in COLORREF's 0x00BBGGRR order, so
        // the digits are read again here instead of through Colour.
        auto rgb = [](const json& c) { return static_cast<uint32_t>(std::stoul(c.get<std::string>().substr(1), nullptr, 16)); };
        s.colors["background"] = rgb(screen["desktop"]);
        s.colors["btnFace"] = rgb(screen["taskbarFace"]);
        s.colors["btnHighlight"] = rgb(screen["taskbarLine"]);
        const int width = screen["width"], height = screen["height"], taskbar = screen["taskbarHeight"];
        // One monitor given as two rectangles, the second stopping taskbarHeight rows short of the
        // bottom. For 1024 × 768 with taskbar 30 that is 0, 0, 1024, 738.
        s.monitors = {{{0, 0, width, height}, {0, 0, width, height - taskbar}}};
    });

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DemoProc;
    windowClass.lpszClassName = u"GdiDemo";
    // Failing to register the class or create the window exits with 1 and no message.
    if (!RegisterClassExW(&windowClass)) return 1;
    const json& w = scene["window"];
    HWND window = CreateWindowExW(0, u"GdiDemo", u"GDI demo", WS_POPUP | WS_VISIBLE, w["x"], w["y"], w["width"], w["height"],
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window) return 1;
    // PeekMessageW never waits: the loop dispatches whatever is queued and stops at the first
    // empty queue, and the PNGs are taken after it.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);

    // && skips screen.png when window.png fails. Either way the window is destroyed and the class
    // unregistered before the result is acted on.
    bool written = hostwin::WriteWindowPng(window, out + "/window.png") && hostwin::WriteScreenPng(out + "/screen.png");
    DestroyWindow(window);
    UnregisterClassW(u"GdiDemo", nullptr);
    if (!written) return 1;
    // Counted after the window and class are gone: any GDI object still alive makes the exit
    // status 1 even with both files written.
    hostwin::GdiCounts left = hostwin::CountGdiObjects();
    std::printf("wrote %s/window.png and %s/screen.png; GDI objects left: %d\n", out.c_str(), out.c_str(), left.total);
    return left.total == 0 ? 0 : 1;
}
