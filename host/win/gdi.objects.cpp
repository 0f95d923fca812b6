// The GDI handle table of the Windows stand-in: objects, stock objects, selection and deletion,
// brushes, and the system colours drawing reads.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.internal.h"
#include "host/win/gdi.regions.h"
#include "host/win/inject.h"
#include "host/win/syscolor.h"

namespace hostwin {

namespace {

// The twenty static colours of the default palette.
constexpr PALETTEENTRY kDefaultPalette[20] = {
    {0, 0, 0, 0},       {0x80, 0, 0, 0},    {0, 0x80, 0, 0},       {0x80, 0x80, 0, 0},    {0, 0, 0x80, 0},
    {0x80, 0, 0x80, 0}, {0, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0}, {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0},
    {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0}, {0x80, 0x80, 0x80, 0}, {0xFF, 0, 0, 0}, {0, 0xFF, 0, 0},
    {0xFF, 0xFF, 0, 0}, {0, 0, 0xFF, 0},    {0xFF, 0, 0xFF, 0},    {0, 0xFF, 0xFF, 0},    {0xFF, 0xFF, 0xFF, 0}};

constexpr int kGdiObjectsDefaultBitmapSlot = 9;  // no stock index of the platform's: the new DC's bitmap

// Builds the LOGFONTW of a stock font at normal weight unless a case sets otherwise. Any index not
// listed, SYSTEM_FONT and DEVICE_DEFAULT_FONT among them, gets the bold, 16-high System face.
LOGFONTW StockLogFont(int index) {
    LOGFONTW font{};
    // At most LF_FACESIZE - 1 characters are copied, so the zero-initialised last element of
    // lfFaceName stays a terminator.
    auto face = [&font](std::u16string_view name) { name.copy(font.lfFaceName, LF_FACESIZE - 1); };
    font.lfWeight = FW_NORMAL;
    switch (index) {
    case DEFAULT_GUI_FONT:
        font.lfHeight = -11;
        face(u"MS Shell Dlg");
        break;
    case ANSI_VAR_FONT:
        font.lfHeight = 12;
        face(u"MS Sans Serif");
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        font.lfHeight = 12;
        font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        face(u"Courier");
        break;
    default:  // SYSTEM_FONT, DEVICE_DEFAULT_FONT
        font.lfHeight = 16;
        font.lfWeight = FW_BOLD;
        face(u"System");
        break;
    }
    return font;
}

// Makes a fresh object for a stock index, or null for an index with no stock object; Stock marks
// it and enters it. Fonts carry only their LOGFONTW here, and their face is resolved later.
std::shared_ptr<gdi::Object> MakeStock(int index) {
    auto brush = [](COLORREF colour, UINT style = BS_SOLID) {
        auto b = std::make_shared<gdi::Brush>();
        b->colour = colour;
        b->style = style;
        return b;
    };
    auto pen = [](COLORREF colour, bool null = false) {
        auto p = std::make_shared<gdi::Pen>();
        p->colour = colour;
        p->null = null;
        return p;
    };
    switch (index) {
    case WHITE_BRUSH: return brush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(RGB(0xC0, 0xC0, 0xC0));
    case GRAY_BRUSH: return brush(RGB(0x80, 0x80, 0x80));
    case DKGRAY_BRUSH: return brush(RGB(0x40, 0x40, 0x40));
    case BLACK_BRUSH: return brush(0);
    case NULL_BRUSH: return brush(0, BS_NULL);
    case WHITE_PEN: return pen(RGB(255, 255, 255));
    case BLACK_PEN: return pen(0);
    case NULL_PEN: return pen(0, true);
    case DEFAULT_PALETTE: {
        auto palette = std::make_shared<gdi::Palette>();
        palette->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
        return palette;
    }
    // The default bitmap is one pixel, held as an 8-bit indexed surface with a black-and-white
    // palette and reported as 1 bit per pixel.
    case kGdiObjectsDefaultBitmapSlot: {
        auto bitmap = std::make_shared<gdi::Bitmap>();
        bitmap->surface = raster::Surface::Create(raster::Format::Indexed8, 1, 1);
        const raster::Pixel blackAndWhite[2] = {0, 0xFFFFFF};
        bitmap->surface->SetPalette(blackAndWhite);
        bitmap->bitsPerPixel = 1;
        return bitmap;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
        auto font = std::make_shared<gdi::Font>();
        font->logFont = StockLogFont(index);
        return font;
    }
    default: return nullptr;
    }
}

// Sets the last error and answers FALSE, which callers returning int or DWORD pass on as 0.
BOOL GdiObjectsFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

// Indexes outside 0..30 answer 0. The display's override is 0x00RRGGBB and is reordered into a
// COLORREF: an override of 0x112233 gives RGB(0x11, 0x22, 0x33), that is 0x00332211.
COLORREF SystemColour(int index) {
    if (index < 0 || index >= 31) return 0;
    if (auto colour = sim::Machine::Current().State<sim::Display>().ColorOverride(index))
        return RGB(static_cast<BYTE>(*colour >> 16), static_cast<BYTE>(*colour >> 8), static_cast<BYTE>(*colour));
    return DefaultSysColor(index);
}

namespace gdi {

// Drops this bitmap's share of the surface before the section memory is freed, so its surface is
// let go while that memory still exists.
Bitmap::~Bitmap() {
    surface.reset();
    std::free(memory);
}

Table& TheTable() { return sim::Machine::Current().State<Table>(); }

// Handles come from a counter that only grows by 4, so a deleted handle is not handed out again:
// the first object gets 0x04010000 and the second 0x04010004. Only non-stock objects count toward
// kGdiQuota; a refused object is not entered.
HGDIOBJ Insert(Table& table, std::shared_ptr<Object> object) {
    if (!object->stock) {
        if (table.live >= kGdiQuota) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        ++table.live;
    }
    auto handle = reinterpret_cast<HGDIOBJ>(table.next);
    table.next += 4;
    object->handle = handle;
    table.objects.emplace(reinterpret_cast<uintptr_t>(handle), std::move(object));
    return handle;
}

// Answers null for any handle not in the table, deleted handles included.
std::shared_ptr<Object> Lookup(Table& table, HGDIOBJ handle) {
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

// Each stock object is made once per table and its handle cached. An in-range index whose
// MakeStock answers null is tried again on every call and answers null. Marking it stock before
// Insert keeps it out of the quota, so that Insert is not refused.
HGDIOBJ Stock(Table& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.stock.size())) return nullptr;
    if (!table.stock[static_cast<size_t>(index)]) {
        auto object = MakeStock(index);
        if (!object) return nullptr;
        object->stock = true;
        table.stock[static_cast<size_t>(index)] = Insert(table, std::move(object));
    }
    return table.stock[static_cast<size_t>(index)];
}

// System brushes are cached per index like stock objects and store the index, not a colour, so
// BrushColour and GetObjectW read the colour at each use and follow the display's overrides. Index
// 25 and indexes outside the array answer null.
HBRUSH SystemBrush(Table& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.systemBrushes.size()) || index == 25) return nullptr;
    HBRUSH& slot = table.systemBrushes[static_cast<size_t>(index)];
    if (!slot) {
        auto brush = std::make_shared<Brush>();
        brush->systemColour = index;
        brush->stock = true;
        slot = static_cast<HBRUSH>(Insert(table, std::move(brush)));
    }
    return slot;
}

std::optional<COLORREF> BrushColour(Table& table, HBRUSH handle) {
    // A system colour index plus one stands for that colour's brush.
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (value >= 1 && value <= 31) return SystemColour(static_cast<int>(value - 1));
    auto brush = LookupAs<Brush>(table, handle);
    if (!brush || brush->style == BS_NULL) return std::nullopt;
    // A system brush gives its index's current colour. A handle that is neither small nor a brush,
    // and a BS_NULL brush, give nothing.
    return brush->systemColour >= 0 ? SystemColour(brush->systemColour) : brush->colour;
}

// A colour whose high byte is 1 is a PALETTEINDEX: its low 16 bits index the selected palette, so
// index 7 of the default palette gives 0xC0C0C0. An index past the palette, or no palette, gives
// black. Any other high byte is dropped, and only the low three bytes make the pixel.
raster::Pixel PixelOf(Table& table, const Dc& dc, COLORREF colour) {
    if ((colour >> 24) == 0x01) {
        auto palette = LookupAs<Palette>(table, dc.state.palette);
        size_t index = colour & 0xFFFF;
        if (palette && index < palette->entries.size()) {
            const PALETTEENTRY& e = palette->entries[index];
            colour = RGB(e.peRed, e.peGreen, e.peBlue);
        } else {
            colour = 0;
        }
    }
    return raster::MakePixel(0, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Also fails for a handle of another object type, since the cast answers null.
std::shared_ptr<Dc> LookupDc(Table& table, HDC handle) {
    auto dc = LookupAs<Dc>(table, handle);
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// The allowed area starts in device units: a memory DC's bitmap bounds, or a window's or the
// screen's visible region. It is narrowed by the clip, moved by the origin into surface pixels and
// cut to the surface. Offsets add the viewport too: with origin (10, 20) and viewport (5, 0),
// logical (0, 0) lands on surface pixel (15, 20).
std::optional<Canvas> CanvasOf(Table& table, Dc& dc) {
    Canvas canvas;
    raster::Region allowed;
    if (dc.memory) {
        auto bitmap = LookupAs<Bitmap>(table, dc.state.bitmap);
        if (!bitmap || !bitmap->surface) return std::nullopt;
        canvas.surface = bitmap->surface.get();
        allowed = raster::Region(bitmap->surface->Bounds());
    } else {
        if (!dc.surface) return std::nullopt;
        canvas.surface = dc.surface.get();
        allowed = dc.visible;
    }
    if (dc.state.clip) allowed = allowed.Intersect(*dc.state.clip);
    // The clip is in device units, so only the origin, not the viewport, moves it.
    allowed.Translate(dc.origin.x, dc.origin.y);
    canvas.clip = allowed.Intersect(canvas.surface->Bounds());
    canvas.dx = dc.origin.x + dc.state.viewport.x;
    canvas.dy = dc.origin.y + dc.state.viewport.y;
    return canvas;
}

}  // namespace gdi

// Counts only non-stock objects, so stock objects and system brushes never appear. Pens and
// unlisted types add to the total alone.
GdiCounts CountGdiObjects() {
    auto& table = gdi::TheTable();
    std::lock_guard lock(table.mutex);
    GdiCounts counts;
    for (const auto& [value, object] : table.objects) {
        if (object->stock) continue;
        ++counts.total;
        switch (object->type) {
        case OBJ_DC:
        case OBJ_MEMDC: ++counts.deviceContexts; break;
        case OBJ_BITMAP: ++counts.bitmaps; break;
        case OBJ_BRUSH: ++counts.brushes; break;
        case OBJ_FONT: ++counts.fonts; break;
        case OBJ_REGION: ++counts.regions; break;
        case OBJ_PAL: ++counts.palettes; break;
        default: break;
        }
    }
    return counts;
}

}  // namespace hostwin

using namespace hostwin;
using namespace hostwin::gdi;

HGDIOBJ GetStockObject(int index) {
    // This index is refused here, so the default bitmap is reached only by code calling Stock
    // directly.
    if (index == kGdiObjectsDefaultBitmapSlot) return nullptr;
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    return Stock(table, index);
}

DWORD GetObjectType(HGDIOBJ handle) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto object = Lookup(table, handle);
    if (!object) return GdiObjectsFail(ERROR_INVALID_HANDLE);
    return object->type;
}

// Records the handle in the DC's slot and keeps each object's selection count, which DeleteObject
// reads to refuse a selected object. Palettes and unlisted types are refused with
// ERROR_INVALID_PARAMETER. A region changes the clip instead, and its region type is answered cast
// to a handle.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ handle) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    auto object = Lookup(table, handle);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (object->type) {
    case OBJ_BRUSH: slot = &dc->state.brush; break;
    case OBJ_PEN: slot = &dc->state.pen; break;
    case OBJ_FONT: slot = &dc->state.font; break;
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dcHandle, static_cast<HRGN>(handle))));
    case OBJ_BITMAP: {
        if (!dc->memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto bitmap = std::static_pointer_cast<Bitmap>(object);
        if (bitmap->selectedInto && bitmap->selectedInto != dcHandle) {
            SetLastError(ERROR_INVALID_PARAMETER);  // a bitmap lives in one device context at a time
            return nullptr;
        }
        // The bitmap being replaced is released for other DCs. A stock bitmap never records a DC,
        // so it may sit in many memory DCs at once.
        if (auto old = LookupAs<Bitmap>(table, dc->state.bitmap); old && old != bitmap) old->selectedInto = nullptr;
        if (!bitmap->stock) bitmap->selectedInto = dcHandle;
        slot = &dc->state.bitmap;
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Reselecting the current object leaves every count unchanged, so one slot never counts an
    // object twice.
    if (previous == handle) return previous;
    if (auto old = Lookup(table, previous)) --old->selections;
    ++object->selections;
    *slot = handle;
    return previous;
}

// Stock objects answer TRUE and stay in the table, and device contexts are refused here. A
// selected object answers FALSE without setting a last error.
BOOL DeleteObject(HGDIOBJ handle) {
    auto& table = TheTable();
    std::shared_ptr<Object> gone;  // released after the lock
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) return GdiObjectsFail(ERROR_INVALID_HANDLE);
    Object& object = *it->second;
    if (object.stock) return TRUE;
    if (object.type == OBJ_DC || object.type == OBJ_MEMDC) return GdiObjectsFail(ERROR_INVALID_PARAMETER);
    if (object.selections > 0) return FALSE;
    // Moving the last table reference into `gone` keeps the object's destructor, a bitmap's
    // freeing of its memory among them, from running while the lock is held.
    gone = std::move(it->second);
    table.objects.erase(it);
    --table.live;
    return TRUE;
}

// With no buffer the full record size is answered. Otherwise min(size, record size) bytes are
// copied, so a short buffer gets a cut record, and a size of 0 or less fails.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto object = Lookup(table, handle);
    if (!object) return GdiObjectsFail(ERROR_INVALID_HANDLE);
    auto give = [&](const void* record, int recordSize) -> int {
        if (!buffer) return recordSize;
        int copied = std::min(size, recordSize);
        if (copied <= 0) return GdiObjectsFail(ERROR_INVALID_PARAMETER);
        std::memcpy(buffer, record, static_cast<size_t>(copied));
        return copied;
    };
    switch (object->type) {
    case OBJ_BITMAP: {
        auto& bitmap = static_cast<Bitmap&>(*object);
        DIBSECTION record{};
        record.dsBm.bmWidth = bitmap.surface->width();
        record.dsBm.bmHeight = bitmap.surface->height();
        record.dsBm.bmPlanes = 1;
        record.dsBm.bmBitsPixel = static_cast<WORD>(bitmap.bitsPerPixel);
        // A section gives the whole DIBSECTION when no buffer is given or the buffer holds it; a
        // smaller buffer gets only its BITMAP part.
        if (bitmap.section) {
            record.dsBm.bmWidthBytes = static_cast<LONG>(bitmap.surface->Stride());
            record.dsBm.bmBits = bitmap.memory;
            record.dsBmih = bitmap.header;
            if (!buffer || size >= static_cast<int>(sizeof(DIBSECTION))) return give(&record, sizeof(DIBSECTION));
        } else {
            // A plain bitmap's rows are reported rounded up to whole 16-bit words: width 3 gives
            // (3 + 15) / 16 * 2 = 2 bytes at 1 bit per pixel, and (96 + 15) / 16 * 2 = 12 at 32
            // bits.
            record.dsBm.bmWidthBytes = (record.dsBm.bmWidth * bitmap.bitsPerPixel + 15) / 16 * 2;
        }
        return give(&record.dsBm, sizeof(BITMAP));
    }
    case OBJ_BRUSH: {
        auto& brush = static_cast<Brush&>(*object);
        // A system brush reports its index's current colour, as BrushColour does.
        LOGBRUSH record{brush.style, brush.systemColour >= 0 ? SystemColour(brush.systemColour) : brush.colour, 0};
        return give(&record, sizeof record);
    }
    case OBJ_FONT: return give(&static_cast<Font&>(*object).logFont, sizeof(LOGFONTW));
    case OBJ_PAL: {
        // A palette's record is only its entry count, as a WORD.
        WORD count = static_cast<WORD>(static_cast<Palette&>(*object).entries.size());
        return give(&count, sizeof count);
    }
    default: return GdiObjectsFail(ERROR_INVALID_PARAMETER);
    }
}

// Answers whatever handle the DC's slot for that type holds. Regions are refused, since the clip
// is held as a region value and not as a handle.
HGDIOBJ GetCurrentObject(HDC dcHandle, UINT type) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_PEN: return dc->state.pen;
    case OBJ_FONT: return dc->state.font;
    case OBJ_PAL: return dc->state.palette;
    case OBJ_BITMAP: return dc->state.bitmap;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL GdiFlush() { return TRUE; }

// Answers null before taking the lock when Injected answers true for its name, and null past the
// quota.
HBRUSH CreateSolidBrush(COLORREF colour) {
    if (Injected("CreateSolidBrush")) return nullptr;
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto brush = std::make_shared<Brush>();
    brush->colour = colour;
    return static_cast<HBRUSH>(Insert(table, std::move(brush)));
}

// Takes the lock that SystemBrush expects its caller to hold.
HBRUSH GetSysColorBrush(int index) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    return SystemBrush(table, index);
}
