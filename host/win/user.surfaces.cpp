// The pixels of top-level windows, their frames, layered windows and the composed screen of the
// Windows stand-in.
#include "host/win/user.screen.h"

#include <cstdio>

#include "host/raster/Paint.h"
#include "host/raster/Png.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/cursors.h"
#include "host/win/gdi.internal.h"
#include "host/win/gdi.regions.h"
#include "host/win/gdi.text.h"
#include "host/win/inject.h"
#include "host/win/user.internal.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"

namespace hostwin {

namespace {

// Turns a system colour into a pixel with a zero top byte. That is also how the colour key is
// built in Compose.
raster::Pixel UserSurfacesColour(int index) {
    COLORREF c = SystemColour(index);
    return raster::MakePixel(0, GetRValue(c), GetGValue(c), GetBValue(c));
}

// Follows the Windows convention for system-colour brushes: a colour index plus one, given where a
// brush handle is expected.
HBRUSH Brush(int index) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)); }

// What composing needs of one window, taken under the window table's lock.
struct Layer {
    // The window's own drawn pixels. pixels holds those given by UpdateLayeredWindow, which
    // replace the surface when the window is composed.
    std::shared_ptr<raster::Surface> surface;
    RECT rect{};
    std::optional<raster::Region> shape;
    bool layered = false;
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    std::shared_ptr<raster::Surface> pixels;
    BYTE pixelsAlpha = 255;
};

void Compose(raster::Surface& screen, int left, int top, const Layer& layer) {
    // Converts the window's rectangle from virtual-screen coordinates to the screen surface's. For
    // example, with the virtual screen starting at x = -1280, a window at x = 100 lands at 1380.
    const raster::Rect at{layer.rect.left - left, layer.rect.top - top, layer.rect.right - left, layer.rect.bottom - top};
    raster::Region clip(at.Intersect(screen.Bounds()));
    if (layer.shape) {
        raster::Region shape = *layer.shape;
        shape.Translate(at.left, at.top);
        clip = clip.Intersect(shape);
    }
    // The order of precedence is: UpdateLayeredWindow pixels first, then the colour key, then the
    // constant alpha, and otherwise a plain copy.
    if (layer.pixels) {
        raster::Blend(screen, clip, at, *layer.pixels, layer.pixels->Bounds(), layer.pixelsAlpha, true);
        return;
    }
    if (!layer.surface) return;
    if (layer.layered && (layer.flags & LWA_COLORKEY)) {
        const raster::Pixel key = raster::MakePixel(0, GetRValue(layer.key), GetGValue(layer.key), GetBValue(layer.key));
        for (const raster::Rect& r : clip.View())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    // Masking off the top byte makes the comparison with the key depend only on
                    // red, green and blue.
                    raster::Pixel p = layer.surface->PixelAt(x - at.left, y - at.top) & 0x00FFFFFFu;
                    if (p != key) screen.SetPixelAt(x, y, p);
                }
        return;
    }
    // An alpha of 255 falls through to the plain copy, which gives the same pixels.
    if (layer.layered && (layer.flags & LWA_ALPHA) && layer.alpha != 255) {
        raster::Blend(screen, clip, at, *layer.surface, layer.surface->Bounds(), layer.alpha, false);
        return;
    }
    raster::Copy(screen, clip, at.left, at.top, *layer.surface, 0, 0, at.Width(), at.Height());
}

// How the frame draws a window's title: beside the small icon, clear of the caption buttons, in bold
// Tahoma, cut short with an ellipsis.
DrawnText CaptionTextOf(const WindowRecord& record, const FrameLayout& layout) {
    DrawnText drawn;
    drawn.text = record.title;
    drawn.box = layout.caption;
    // The title starts 2 pixels in from the caption's left edge, or 2 pixels past the small icon
    // when one is drawn.
    drawn.box.left += 2;
    if (record.smallIcon && !IsRectEmpty(&layout.icon)) drawn.box.left = layout.icon.right + 2;
    for (const RECT* button : {&layout.minimize, &layout.close})
        if (!IsRectEmpty(button)) drawn.box.right = std::min(drawn.box.right, button->left - 2);
    // A negative lfHeight asks for an 11-pixel character height, leaving out the internal leading.
    drawn.font.lfHeight = -11;
    drawn.font.lfWeight = FW_BOLD;
    // Copying at most LF_FACESIZE - 1 characters into the zeroed font keeps the face name
    // terminated.
    std::u16string_view(u"Tahoma").copy(drawn.font.lfFaceName, LF_FACESIZE - 1);
    drawn.colour = SystemColour(record.activeFrame ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    drawn.format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    return drawn;
}

}  // namespace

bool CaptionText(HWND window, DrawnText& drawn) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    // Child windows have no caption, and an empty caption rectangle means a window without one.
    if (!record || record->Child()) return false;
    const FrameLayout layout = FrameLayoutOf(*data, *record);
    if (IsRectEmpty(&layout.caption)) return false;
    drawn = CaptionTextOf(*record, layout);
    return true;
}

// Runs with the window table locked. It takes the GDI table's lock inside it, because windows'
// surfaces are drawn under that lock. The other functions here release the window lock before they
// take the GDI one.
void SizeSurfaceLocked(WindowData&, WindowRecord& record) {
    if (record.Child() || record.messageOnly) return;
    const int width = record.rect.right - record.rect.left, height = record.rect.bottom - record.rect.top;
    // A surface that already has the window's size is kept as it is.
    if (record.surface && record.surface->width() == width && record.surface->height() == height) return;
    if (record.style & WS_MINIMIZE) return;  // keeps its pixels for the restore
    auto& table = gdi::TheTable();
    std::lock_guard lock(table.mutex);
    std::shared_ptr<raster::Surface> made =
        width > 0 && height > 0 ? raster::Surface::Create(raster::Format::Bgrx32, width, height) : nullptr;
    // The old pixels are kept at the top-left, clipped to the smaller of the two sizes. What the
    // window draws next covers the new part.
    if (made && record.surface) {
        raster::Region all(made->Bounds());
        raster::Copy(*made, all, 0, 0, *record.surface, 0, 0, std::min(width, record.surface->width()),
                     std::min(height, record.surface->height()));
    }
    record.surface = made;
}

void PaintFrame(HWND window) {
    WindowRecord copy;
    RECT client{};
    FrameLayout layout;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return;
        copy = *record;  // read without the lock while painting
        client = data->ClientInWindow(*record);
        layout = FrameLayoutOf(*data, *record);
    }
    // A minimised window is not on the screen, and its pixels are those of its restored self, kept
    // for the restore: its small frame is not drawn into them.
    if (copy.style & WS_MINIMIZE) return;
    // The frame's insets come from the style. A menu counts only for a window that is not a child.
    const RECT insets = FrameInsets(copy.style, copy.exStyle, copy.menu && !(copy.style & WS_CHILD));
    if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) return;
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    // The client area is kept out of the clip, so the frame never draws over what the window
    // painted there.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    RECT r{0, 0, copy.rect.right - copy.rect.left, copy.rect.bottom - copy.rect.top};
    const bool thick = copy.style & WS_THICKFRAME;
    const bool dialog = (copy.style & WS_DLGFRAME) || (copy.exStyle & WS_EX_DLGMODALFRAME);
    if (thick || dialog) {
        // BF_ADJUST shrinks r past the raised edge. The remaining frame width minus 2 is then
        // drawn as 1-pixel rings: for example, a frame metric of 4 gives two rings.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        int rest = GetSystemMetrics(thick ? SM_CXFRAME : SM_CXDLGFRAME) - 2;
        for (int i = 0; i < rest; ++i) {
            FrameRect(dc, &r, Brush(thick ? COLOR_ACTIVEBORDER : COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    } else if (copy.style & WS_BORDER) {
        FrameRect(dc, &r, Brush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (copy.exStyle & WS_EX_CLIENTEDGE) {
        RECT edge{client.left - 2, client.top - 2, client.right + 2, client.bottom + 2};
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    if (!IsRectEmpty(&layout.caption)) {
        FillRect(dc, &layout.caption, Brush(copy.activeFrame ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // A 1-pixel COLOR_BTNFACE line separates the caption from what lies below it.
        RECT line{layout.caption.left, layout.caption.bottom, layout.caption.right, layout.caption.bottom + 1};
        FillRect(dc, &line, Brush(COLOR_BTNFACE));
        if (copy.smallIcon && !IsRectEmpty(&layout.icon))
            DrawIconEx(dc, layout.icon.left, layout.icon.top, copy.smallIcon, layout.icon.right - layout.icon.left,
                       layout.icon.bottom - layout.icon.top, 0, nullptr, DI_NORMAL);
        const DrawnText title = CaptionTextOf(copy, layout);
        if (HFONT caption = CreateFontIndirectW(&title.font)) {
            HGDIOBJ old = SelectObject(dc, caption);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, title.colour);
            RECT box = title.box;
            DrawTextW(dc, title.text.c_str(), static_cast<int>(title.text.size()), &box, title.format);
            SelectObject(dc, old);
            DeleteObject(caption);
        }
        if (!IsRectEmpty(&layout.close)) {
            RECT box = layout.close;
            // The low bits of DFC_CAPTION choose the glyph: 0 for close, 1 for minimise, 2 for
            // maximise and 3 for restore. DFCS_INACTIVE greys out a button the window cannot use.
            DrawFrameControl(dc, &box, DFC_CAPTION, 0 | (CloseAllowed(window) ? 0 : DFCS_INACTIVE));
        }
        // The minimise and maximise buttons come as a pair, so an existing minimise rectangle
        // implies a maximise rectangle.
        if (!IsRectEmpty(&layout.minimize)) {
            RECT box = layout.minimize;
            DrawFrameControl(dc, &box, DFC_CAPTION, 1 | ((copy.style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
            box = layout.maximize;
            DrawFrameControl(dc, &box, DFC_CAPTION,
                             ((copy.style & WS_MAXIMIZE) ? 3 : 2) | ((copy.style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
        }
    }
    if (!IsRectEmpty(&layout.menuBar)) FillRect(dc, &layout.menuBar, Brush(COLOR_MENU));
    ReleaseDC(window, dc);
}

bool VisitWindowSurface(HWND window, const std::function<void(raster::Surface&)>& visit) {
    std::shared_ptr<raster::Surface> surface;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record || record->Child()) return false;
        surface = record->surface;
    }
    if (!surface) return false;
    auto& table = gdi::TheTable();
    // The GDI table stays locked while visit runs, so nothing draws into the surface during the
    // visit.
    std::lock_guard lock(table.mutex);
    visit(*surface);
    return true;
}

std::shared_ptr<raster::Surface> WindowPixels(HWND window) {
    std::shared_ptr<raster::Surface> copy;
    // The result stays null when the window has no surface, or when the copy cannot be created.
    VisitWindowSurface(window, [&](raster::Surface& surface) {
        copy = raster::Surface::Create(raster::Format::Bgrx32, surface.width(), surface.height());
        if (copy) raster::Copy(*copy, raster::Region(copy->Bounds()), 0, 0, surface, 0, 0, surface.width(), surface.height());
    });
    return copy;
}

std::shared_ptr<raster::Surface> ComposeScreen() {
    sim::DisplaySettings display = sim::Machine::Current().State<sim::Display>().Settings();
    const sim::DisplayRect virtualScreen = sim::VirtualScreen(display);
    const int left = virtualScreen.left, top = virtualScreen.top, right = virtualScreen.right, bottom = virtualScreen.bottom;
    std::vector<Layer> layers;  // bottom first
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        // The z-order list runs from top to bottom. Walking it backwards collects the layers
        // bottom first, so the windows above are drawn later and cover those below.
        for (auto it = data->zOrder.rbegin(); it != data->zOrder.rend(); ++it) {
            WindowRecord* record = data->Find(*it);
            if (!record || !record->Visible() || (record->style & WS_MINIMIZE)) continue;
            Layer layer;
            layer.surface = record->surface;
            layer.rect = record->rect;
            layer.shape = record->shape;
            // The attributes count only while WS_EX_LAYERED is still set. Clearing the style stops
            // the effect without erasing the stored key and alpha.
            layer.layered = record->layered && (record->exStyle & WS_EX_LAYERED);
            layer.key = record->layerKey;
            layer.alpha = record->layerAlpha;
            layer.flags = record->layerFlags;
            if (record->exStyle & WS_EX_LAYERED) layer.pixels = record->layerPixels;
            layer.pixelsAlpha = record->layerPixelsAlpha;
            layers.push_back(std::move(layer));
        }
    }
    auto screen = raster::Surface::Create(raster::Format::Bgrx32, right - left, bottom - top);
    if (!screen) return nullptr;
    raster::Region all(screen->Bounds());
    raster::Fill(*screen, all, screen->Bounds(), UserSurfacesColour(COLOR_BACKGROUND));
    // The taskbar's band: what the primary monitor's work area leaves out.
    const sim::Monitor& primary = display.monitors.front();
    raster::Rect bounds{primary.bounds.left - left, primary.bounds.top - top, primary.bounds.right - left, primary.bounds.bottom - top};
    raster::Rect work{primary.work.left - left, primary.work.top - top, primary.work.right - left, primary.work.bottom - top};
    // The band is the primary monitor minus its work area. It is empty when the work area covers
    // the whole monitor.
    raster::Region band = raster::Region(bounds).Subtract(raster::Region(work));
    if (!band.Empty()) {
        raster::Rect b = band.Bounds();
        raster::Fill(*screen, all, b, UserSurfacesColour(COLOR_BTNFACE));
        // The highlight goes on the band's side that touches the work area. For example, with a
        // 1024x768 monitor and a work area ending at y = 740, the band spans rows 740 to 768 and
        // the line is row 740. The last case is a band left of the work area, which gets its right
        // column.
        raster::Rect line = b.top == work.bottom ? raster::Rect{b.left, b.top, b.right, b.top + 1}
                            : b.bottom == work.top ? raster::Rect{b.left, b.bottom - 1, b.right, b.bottom}
                            : b.left == work.right ? raster::Rect{b.left, b.top, b.left + 1, b.bottom}
                                                   : raster::Rect{b.right - 1, b.top, b.right, b.bottom};
        raster::Fill(*screen, all, line, UserSurfacesColour(COLOR_BTNHIGHLIGHT));
    }
    auto& table = gdi::TheTable();
    // The GDI table is locked so that no window draws while its surface is read.
    std::lock_guard lock(table.mutex);
    for (const Layer& layer : layers) Compose(*screen, left, top, layer);
    return screen;
}

namespace {
bool Write(const std::shared_ptr<raster::Surface>& surface, const std::string& path) {
    // This message is the one reported when there is no surface at all, for example for a window
    // without pixels.
    std::string error = "nothing to write";
    // PngAlpha::Ignore writes RGB only, dropping the surface's fourth byte.
    if (surface && raster::WritePng(*surface, path, raster::PngAlpha::Ignore, &error)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
}
}  // namespace

bool WriteWindowPng(HWND window, const std::string& path) { return Write(WindowPixels(window), path); }
bool WriteScreenPng(const std::string& path) { return Write(ComposeScreen(), path); }

}  // namespace hostwin

using namespace hostwin;

BOOL UpdateLayeredWindow(HWND window, HDC, POINT* position, SIZE* size, HDC source, POINT* sourcePosition, COLORREF,
                         BLENDFUNCTION* blend, DWORD flags) {
    // The failure switch makes the call fail before anything changes.
    if (Injected("UpdateLayeredWindow")) return FALSE;
    if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED)) return FailUser(ERROR_INVALID_PARAMETER);
    RECT rect{};
    GetWindowRect(window, &rect);
    if (position || size) {
        // A missing position or size keeps the window's current one. The new rectangle also sets
        // the size of the pixel copy below.
        int x = position ? position->x : rect.left, y = position ? position->y : rect.top;
        int width = size ? size->cx : rect.right - rect.left, height = size ? size->cy : rect.bottom - rect.top;
        SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        rect = RECT{x, y, x + width, y + height};
    }
    std::shared_ptr<raster::Surface> pixels;
    if (source) {
        auto& table = gdi::TheTable();
        std::lock_guard lock(table.mutex);
        auto dc = gdi::LookupDc(table, source);
        if (!dc) return FALSE;
        auto canvas = gdi::CanvasOf(table, *dc);
        int width = rect.right - rect.left, height = rect.bottom - rect.top;
        pixels = width > 0 && height > 0 ? raster::Surface::Create(raster::Format::Bgra32, width, height) : nullptr;
        if (pixels && canvas) {
            POINT from = sourcePosition ? *sourcePosition : POINT{0, 0};
            // The copy starts at the source position, shifted by the DC canvas's own offset, and
            // is taken at the window's size.
            raster::Copy(*pixels, raster::Region(pixels->Bounds()), 0, 0, *canvas->surface, from.x + canvas->dx,
                         from.y + canvas->dy, width, height, 255);
            // Without per-pixel alpha the pixels count as opaque.
            if (!(flags & ULW_ALPHA)) raster::SetAlpha(*pixels, raster::Region(pixels->Bounds()), pixels->Bounds(), 255);
        }
    }
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    // A call without a source DC keeps the earlier pixels, but it still sets the constant alpha.
    if (source) record->layerPixels = pixels;
    // Without a BLENDFUNCTION, the pixels are drawn with full constant alpha.
    record->layerPixelsAlpha = blend ? blend->SourceConstantAlpha : 255;
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    // The handle is checked before the style, so a bad handle fails through FindOrFail rather than
    // with ERROR_INVALID_PARAMETER.
    if (!(record->exStyle & WS_EX_LAYERED)) return FailUser(ERROR_INVALID_PARAMETER);
    record->layered = true;
    record->layerKey = key;
    record->layerAlpha = alpha;
    record->layerFlags = flags;
    // Dropping the UpdateLayeredWindow pixels makes the window's own surface, shaped by these
    // attributes, show again.
    record->layerPixels.reset();
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    // layered is set only by SetLayeredWindowAttributes. A window whose attributes were never set
    // fails here, even with WS_EX_LAYERED.
    if (!record->layered) return FailUser(ERROR_INVALID_PARAMETER);
    // Null output pointers are skipped, so a caller can ask for just one value.
    if (key) *key = record->layerKey;
    if (alpha) *alpha = record->layerAlpha;
    if (flags) *flags = record->layerFlags;
    return TRUE;
}
