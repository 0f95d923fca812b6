// Device contexts of the Windows stand-in's GDI: memory device contexts, the state a device
// context keeps (and SaveDC/RestoreDC), colours and modes, the viewport origin and the display's
// device capabilities.
#include <algorithm>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.internal.h"
#include "host/win/inject.h"

namespace hostwin::gdi {

namespace {

// Stock slot whose object DefaultState selects as a fresh memory device context's bitmap; window
// device contexts start with no bitmap.
constexpr int kDefaultBitmapSlot = 9;

// Builds the state every new device context starts with, and the fallbacks RestoreDC uses for
// saved objects that no longer exist. Only a memory device context gets a stock bitmap; a window
// device context keeps DcState's own default for that field.
DcState DefaultState(Table& table, bool memory) {
    DcState state;
    if (memory) state.bitmap = Stock(table, kDefaultBitmapSlot);
    state.brush = Stock(table, WHITE_BRUSH);
    state.pen = Stock(table, BLACK_PEN);
    state.font = Stock(table, SYSTEM_FONT);
    state.palette = Stock(table, DEFAULT_PALETTE);
    return state;
}

// Counts the selections of a state's objects up (+1) or down (-1).
void Hold(Table& table, const DcState& state, int delta, HDC owner) {
    // Handles that Lookup does not find, such as a window device context's empty bitmap, are
    // skipped, so the same state can be released and re-held without special cases.
    for (HGDIOBJ handle : {state.bitmap, state.brush, state.pen, state.font, state.palette}) {
        auto object = Lookup(table, handle);
        if (!object) continue;
        object->selections += delta;
        // Only non-stock bitmaps record the device context holding them. A stock bitmap can sit in
        // many memory device contexts at once. Releasing (-1) clears the record; holding (+1) sets
        // it to owner.
        if (object->type == OBJ_BITMAP && !object->stock)
            static_cast<Bitmap&>(*object).selectedInto = delta > 0 ? owner : nullptr;
    }
}

// Runs with the table's lock already held by the caller. Selections are counted only when Insert
// gives a handle, so a failed insert leaves the stock objects' counts unchanged and returns null.
HDC MakeDc(Table& table, std::shared_ptr<Dc> dc) {
    dc->state = DefaultState(table, dc->memory);
    HDC handle = static_cast<HDC>(Insert(table, dc));
    if (handle) Hold(table, dc->state, +1, handle);
    return handle;
}

// Takes a device context out of the table, letting go of what it had selected.
void DropLocked(Table& table, HDC handle, const std::shared_ptr<Dc>& dc) {
    // Releasing before erasing clears each selected bitmap's selectedInto, so that bitmap can be
    // selected into another device context afterwards.
    Hold(table, dc->state, -1, handle);
    table.objects.erase(reinterpret_cast<uintptr_t>(handle));
    --table.live;
}

// Shared shape of the per-DC getters and setters. It looks the handle up under the table's lock
// and returns failed for an unknown handle. Otherwise it returns what change yields, with change
// running while the lock is still held.
template <class T, class F>
T Change(HDC handle, T failed, F change) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, handle);
    if (!dc) return failed;
    return change(*dc);
}

}  // namespace

HDC CreateWindowDc(HWND window, std::shared_ptr<raster::Surface> surface, POINT origin, raster::Region visible) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = std::make_shared<Dc>(false);
    dc->window = window;
    // A null window makes this the screen's device context.
    dc->screen = window == nullptr;
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->visible = std::move(visible);
    return MakeDc(table, dc);
}

bool DeleteWindowDc(HDC handle) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupAs<Dc>(table, handle);
    // Memory device contexts are refused here; they go through DeleteDC, which in turn refuses
    // window ones.
    if (!dc || dc->memory) return false;
    DropLocked(table, handle, dc);
    return true;
}

HWND WindowOfDc(HDC handle) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupAs<Dc>(table, handle);
    return dc ? dc->window : nullptr;
}

}  // namespace hostwin::gdi

using namespace hostwin;
using namespace hostwin::gdi;

HDC CreateCompatibleDC(HDC like) {
    // With the "CreateCompatibleDC" failure switch on, the call returns null before touching the
    // table.
    if (Injected("CreateCompatibleDC")) return nullptr;
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    // A null like is accepted, but a non-null one must name a live device context.
    if (like && !LookupDc(table, like)) return nullptr;
    return MakeDc(table, std::make_shared<Dc>(true));
}

BOOL DeleteDC(HDC handle) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, handle);
    // An unknown handle fails without setting a last error.
    if (!dc) return FALSE;
    if (!dc->memory) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a window's device context goes back with ReleaseDC
        return FALSE;
    }
    DropLocked(table, handle, dc);
    return TRUE;
}

int SaveDC(HDC handle) {
    return Change(handle, 0, [](Dc& dc) {
        dc.saved.push_back(dc.state);
        // Returns the new depth, which RestoreDC takes as a level. The first save returns 1 and a
        // second returns 2; an unknown handle gives 0.
        return static_cast<int>(dc.saved.size());
    });
}

BOOL RestoreDC(HDC handle, int level) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, handle);
    if (!dc) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // Negative levels count back from the newest save. With three saves, -1 gives 3 and -3 gives
    // 1, while 0 or -4 give targets outside 1..3 and fail.
    int target = level < 0 ? count + level + 1 : level;  // the saved state's 1-based level
    if (target < 1 || target > count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState restored = dc->saved[static_cast<size_t>(target - 1)];
    // Restoring a level also discards it and every newer save. Restoring level 2 of 3 leaves one
    // saved state.
    dc->saved.resize(static_cast<size_t>(target - 1));
    // A saved object deleted meanwhile gives way to the default one.
    DcState defaults = DefaultState(table, dc->memory);
    for (auto [field, fallback] : {std::pair{&restored.bitmap, defaults.bitmap}, std::pair{&restored.brush, defaults.brush},
                                   std::pair{&restored.pen, defaults.pen}, std::pair{&restored.font, defaults.font},
                                   std::pair{&restored.palette, defaults.palette}})
        if (*field && !Lookup(table, *field)) *field = fallback;
    // A bitmap can be held by only one device context. A saved bitmap that another device context
    // now holds is replaced by the default; the handle's own current bitmap passes this check.
    if (auto bitmap = LookupAs<Bitmap>(table, restored.bitmap);
        bitmap && bitmap->selectedInto && bitmap->selectedInto != handle)
        restored.bitmap = defaults.bitmap;
    // Releasing before holding matters when the old and restored states share a bitmap. The -1
    // clears its selectedInto and the +1 sets it back to this handle. The reverse order would
    // leave selectedInto null.
    Hold(table, dc->state, -1, handle);
    dc->state = std::move(restored);
    Hold(table, dc->state, +1, handle);
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    // Returns the previous colour, or CLR_INVALID for an unknown device context; the colour itself
    // is not checked.
    return Change(dc, CLR_INVALID, [colour](Dc& d) { return std::exchange(d.state.text, colour); });
}
COLORREF GetTextColor(HDC dc) { return Change(dc, CLR_INVALID, [](Dc& d) { return d.state.text; }); }
COLORREF SetBkColor(HDC dc, COLORREF colour) {
    return Change(dc, CLR_INVALID, [colour](Dc& d) { return std::exchange(d.state.background, colour); });
}
COLORREF GetBkColor(HDC dc) { return Change(dc, CLR_INVALID, [](Dc& d) { return d.state.background; }); }

int SetBkMode(HDC dc, int mode) {
    // The mode is checked before the device context is looked up, so a bad mode fails with
    // ERROR_INVALID_PARAMETER even for an unknown handle.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Change(dc, 0, [mode](Dc& d) { return std::exchange(d.state.backgroundMode, mode); });
}
int GetBkMode(HDC dc) { return Change(dc, 0, [](Dc& d) { return d.state.backgroundMode; }); }

UINT SetTextAlign(HDC dc, UINT align) {
    return Change(dc, GDI_ERROR, [align](Dc& d) { return std::exchange(d.state.textAlign, align); });
}
UINT GetTextAlign(HDC dc) { return Change(dc, GDI_ERROR, [](Dc& d) { return d.state.textAlign; }); }

int SetStretchBltMode(HDC dc, int mode) {
    // Accepts every value from BLACKONWHITE through HALFTONE inclusive.
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Change(dc, 0, [mode](Dc& d) { return std::exchange(d.state.stretchMode, mode); });
}
int GetStretchBltMode(HDC dc) { return Change(dc, 0, [](Dc& d) { return d.state.stretchMode; }); }

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    return Change(dc, FALSE, [&](Dc& d) {
        // previous receives the origin before it is overwritten.
        if (previous) *previous = d.state.viewport;
        d.state.viewport = POINT{x, y};
        return TRUE;
    });
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
    return Change(dc, FALSE, [&](Dc& d) {
        if (previous) *previous = d.state.viewport;
        // Offsets add to the current origin: (10, 5) moved by (-3, 2) becomes (7, 7).
        d.state.viewport.x += dx;
        d.state.viewport.y += dy;
        return TRUE;
    });
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
    return Change(dc, FALSE, [&](Dc& d) {
        // A null origin fails only after the device context has been found.
        if (!origin) return FALSE;
        *origin = d.state.viewport;
        return TRUE;
    });
}

int GetDeviceCaps(HDC dc, int index) {
    {
        auto& table = TheTable();
        std::lock_guard lock(table.mutex);
        if (!LookupDc(table, dc)) return 0;
    }
    sim::DisplaySettings display = sim::Machine::Current().State<sim::Display>().Settings();
    // Displays of 8 bits per pixel or fewer report palette values. At 8 bits: NUMCOLORS 20,
    // SIZEPALETTE 256, COLORRES 18 and RC_PALETTE set. At 32 bits: NUMCOLORS -1, SIZEPALETTE 0 and
    // COLORRES 24.
    const bool palette = display.bitsPerPixel <= 8;
    switch (index) {
    // Resolution comes from the first monitor only.
    case HORZRES: return display.monitors[0].bounds.Width();
    case VERTRES: return display.monitors[0].bounds.Height();
    case BITSPIXEL: return display.bitsPerPixel;
    case PLANES: return 1;
    case NUMCOLORS: return palette ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return display.dpi;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 24;
    // Unknown indexes give 0.
    default: return 0;
    }
}
