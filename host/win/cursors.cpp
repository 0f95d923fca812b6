// Cursors and icons of the Windows stand-in: stock objects, the current cursor, .ico files and
// drawing icons.
#include "host/win/cursors.h"

#include <map>
#include <mutex>

#include "host/raster/Paint.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.internal.h"
#include "host/win/inject.h"
#include "host/win/user.metrics.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// Holds one handle's data. Stock cursors carry only a shape id and no pixels, while icons carry
// pixels. `shared` marks stock objects, which DestroyIcon keeps.
struct IconRecord {
    int shape = 0;  // a stock cursor's id
    bool cursor = false;
    bool shared = false;
    std::shared_ptr<raster::Surface> pixels;
};

// Per-machine table under one mutex. `icons` maps handle values to records, and `stock` maps (is
// cursor, id) to the handle made on first load, so each stock object is made once per machine.
// `current` is SetCursor's cursor.
struct IconTable {
    std::mutex mutex;
    std::map<uintptr_t, IconRecord> icons;
    std::map<std::pair<bool, int>, HICON> stock;
    // Handles are taken from this counter, which only grows by 4, so a destroyed handle's value is
    // not handed out again.
    uintptr_t next = 0x00650030;
    HCURSOR current = nullptr;
};

IconTable& Table() { return sim::Machine::Current().State<IconTable>(); }

// MAKEINTRESOURCEW ids are pointer values below 0x10000; any larger pointer is read as a string
// name.
bool IsId(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }
int IdOf(LPCWSTR name) { return static_cast<int>(reinterpret_cast<uintptr_t>(name)); }

// The caller holds the table's lock.
HICON InsertLocked(IconTable& table, IconRecord record) {
    auto handle = reinterpret_cast<HICON>(table.next);
    table.next += 4;
    table.icons.emplace(reinterpret_cast<uintptr_t>(handle), std::move(record));
    return handle;
}

// The picture of a stock icon: a framed square in a colour of its own, so that it shows.
std::shared_ptr<raster::Surface> StockPicture(int id, int width, int height) {
    auto surface = raster::Surface::Create(raster::Format::Bgra32, width, height);
    if (!surface) return nullptr;
    // Ids 32513, 32515 and 32518 each get their own fill colour; every other id shares one.
    raster::Pixel fill = id == 32513 ? 0xFFC00000u : id == 32515 ? 0xFFE0C000u : id == 32518 ? 0xFF2050C0u : 0xFF3070D0u;
    raster::Region all(surface->Bounds());
    // The whole surface is painted black, then the inside from (1,1) to (width-1,height-1) is
    // filled, leaving a one-pixel frame: a 32x32 picture gets a 30x30 coloured middle.
    raster::Fill(*surface, all, surface->Bounds(), 0xFF000000u);
    raster::Fill(*surface, all, raster::Rect{1, 1, width - 1, height - 1}, fill);
    return surface;
}

HICON Stock(bool cursor, int id) {
    // Only these ids exist. Any other id answers null before the map is touched, so no empty slot
    // is left behind.
    const bool knownCursor = id == 32512 || (id >= 32513 && id <= 32516) || (id >= 32640 && id <= 32651);
    const bool knownIcon = id >= 32512 && id <= 32518;
    if (cursor ? !knownCursor : !knownIcon) return nullptr;
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    // operator[] makes a null slot on the first request, which is then filled; later requests
    // answer the same handle.
    HICON& slot = table.stock[{cursor, id}];
    if (!slot) {
        IconRecord record;
        record.cursor = cursor;
        record.shared = true;
        record.shape = cursor ? id : 0;
        if (!cursor) record.pixels = StockPicture(id, 32, 32);
        slot = InsertLocked(table, std::move(record));
    }
    return slot;
}

std::shared_ptr<raster::Surface> Scaled(const std::shared_ptr<raster::Surface>& pixels, int width, int height) {
    // A null surface, or one already at the size, is handed back as is and stays shared with the
    // record. If the new surface cannot be made, the answer is null.
    if (!pixels || (pixels->width() == width && pixels->height() == height)) return pixels;
    auto scaled = raster::Surface::Create(raster::Format::Bgra32, width, height);
    if (scaled) raster::Stretch(*scaled, raster::Region(scaled->Bounds()), scaled->Bounds(), *pixels, pixels->Bounds(), 255);
    return scaled;
}

}  // namespace

int CursorShape(HCURSOR cursor) {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.icons.find(reinterpret_cast<uintptr_t>(cursor));
    // Unknown handles and icons answer 0.
    return it == table.icons.end() ? 0 : it->second.shape;
}

std::shared_ptr<raster::Surface> IconPixels(HICON icon) {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.icons.find(reinterpret_cast<uintptr_t>(icon));
    return it == table.icons.end() ? nullptr : it->second.pixels;
}

}  // namespace hostwin

using namespace hostwin;

namespace {
// A stock cursor or icon by id; module resources are not kept.
HICON LoadStock(HINSTANCE instance, LPCWSTR name, bool cursor) {
    // Any module instance, or a string name, fails with ERROR_RESOURCE_TYPE_NOT_FOUND; an id
    // outside Stock's lists fails with ERROR_RESOURCE_NAME_NOT_FOUND.
    if (instance || !IsId(name)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    HICON found = Stock(cursor, IdOf(name));
    if (!found) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return found;
}
}  // namespace

// The record of an icon or cursor (caller holds the table's lock), or null with the error set.
IconRecord* FindIcon(IconTable& table, HICON icon) {
    auto it = table.icons.find(reinterpret_cast<uintptr_t>(icon));
    if (it != table.icons.end()) return &it->second;
    // Icons and cursors both fail with the cursor handle error.
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) { return LoadStock(instance, name, true); }
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return LoadStock(instance, name, false); }

HCURSOR SetCursor(HCURSOR cursor) {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The handle is stored without a lookup, and the one stored before is answered.
    return std::exchange(table.current, cursor);
}

HCURSOR GetCursor() {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.current;
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags) {
    // The failure switch is checked before the arguments.
    if (Injected("LoadImageW")) return nullptr;
    if (!name || (type != IMAGE_ICON && type != IMAGE_CURSOR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // LR_DEFAULTSIZE only fills a side that is 0: width 0 and height 48 give SM_CXICON by 48.
    // Without the flag, a 0 side stays 0 and later means the chosen image's own size.
    if ((width == 0 || height == 0) && (flags & LR_DEFAULTSIZE)) {
        if (width == 0) width = GetSystemMetrics(type == IMAGE_CURSOR ? SM_CXCURSOR : SM_CXICON);
        if (height == 0) height = GetSystemMetrics(type == IMAGE_CURSOR ? SM_CYCURSOR : SM_CYICON);
    }
    std::vector<IconImage> images;
    std::string error;
    if (!(flags & LR_LOADFROMFILE)) {
        // A null instance with an id answers the shared stock object; width, height and flags are
        // then not used.
        if (!instance && IsId(name)) return type == IMAGE_CURSOR ? LoadCursorW(nullptr, name) : LoadIconW(nullptr, name);
        if (!instance || type != IMAGE_ICON) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return nullptr;
        }
        // The last error is cleared so that, when ReadGroupIcon answers nothing, a resource error
        // it set is kept; otherwise ERROR_INVALID_DATA is set.
        SetLastError(ERROR_SUCCESS);
        images = ReadGroupIcon(instance, name, width, height, (flags & LR_VGACOLOR) != 0, &error);
        if (images.empty()) {
            if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
    } else {
        // A file load needs a string path, so an id fails here.
        if (IsId(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        sim::Machine& machine = sim::Machine::Current();
        // The path is resolved against the machine's current directory on the simulated disk. Any
        // failure to read is reported as ERROR_FILE_NOT_FOUND.
        auto resolved = machine.disk().Resolve(ToUtf8(name), machine.CurrentDirectory());
        auto bytes = machine.disk().ReadFile(resolved.machine);
        if (!bytes) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        images = ReadIconFile(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), width, height, &error);
        if (images.empty()) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
    }
    // Images come nearest first, so the front one is used.
    const IconImage& best = images.front();
    IconRecord record;
    record.cursor = type == IMAGE_CURSOR;
    // Asking 24x24 of a file whose nearest entry is 32x32 stores a 24x24 stretched copy, while
    // asking 0x0 keeps the 32x32 pixels. The record is not shared, so DestroyIcon removes it.
    record.pixels = Scaled(best.pixels, width > 0 ? width : best.width, height > 0 ? height : best.height);
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    return InsertLocked(table, std::move(record));
}

BOOL DestroyIcon(HICON icon) {
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    IconRecord* record = FindIcon(table, icon);
    if (!record) return FALSE;
    // A stock handle stays in the table and valid, yet the call still succeeds.
    if (!record->shared) table.icons.erase(reinterpret_cast<uintptr_t>(icon));
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) {
    // The pixels are taken under the icon table's lock, which is released before the GDI table's
    // lock is taken below.
    std::shared_ptr<raster::Surface> pixels;
    {
        IconTable& table = Table();
        std::lock_guard lock(table.mutex);
        IconRecord* record = FindIcon(table, icon);
        if (!record) return FALSE;
        pixels = record->pixels;
    }
    // A stock cursor has no pixels: nothing is drawn and the call succeeds.
    if (!pixels) return TRUE;
    // A side of 0 becomes SM_CXICON/SM_CYICON with DI_DEFAULTSIZE, else the icon's own size.
    if (width == 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : pixels->width();
    if (height == 0) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : pixels->height();
    auto& table = gdi::TheTable();
    std::lock_guard lock(table.mutex);
    auto context = gdi::LookupDc(table, dc);
    if (!context) return FALSE;
    auto canvas = gdi::CanvasOf(table, *context);
    // A device context without a canvas draws nothing and succeeds.
    if (!canvas) return TRUE;
    // Coordinates are clamped to GDI space and moved by the canvas offset: x 10 with dx 5 gives
    // left 15. The image is blended into that width-by-height rectangle within the canvas clip.
    const int left = hostwin::ClampToGdiSpace(x) + canvas->dx, top = hostwin::ClampToGdiSpace(y) + canvas->dy;
    raster::Blend(*canvas->surface, canvas->clip,
                  raster::Rect{left, top, left + hostwin::ClampToGdiSpace(width), top + hostwin::ClampToGdiSpace(height)},
                  *pixels, pixels->Bounds(), 255, true);
    return TRUE;
}

BOOL GetIconInfo(HICON icon, PICONINFO info) {
    if (Injected("GetIconInfo")) return FALSE;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    IconRecord record;
    {
        IconTable& table = Table();
        std::lock_guard lock(table.mutex);
        IconRecord* found = FindIcon(table, icon);
        if (!found) return FALSE;
        // A copy of the record is kept, so the bitmaps are built without holding the icon table's
        // lock.
        record = *found;
    }
    // A cursor without pixels takes the system cursor size.
    const int width = record.pixels ? record.pixels->width() : GetSystemMetrics(SM_CXCURSOR);
    const int height = record.pixels ? record.pixels->height() : GetSystemMetrics(SM_CYCURSOR);
    // A cursor without colour pixels is monochrome: its mask holds the AND mask above the XOR
    // mask (all 0 here), twice the cursor's height, as the platform hands it out.
    auto mask = raster::Surface::Create(raster::Format::Indexed8, width, record.pixels ? height : 2 * height);
    std::shared_ptr<raster::Surface> colour;
    if (record.pixels) colour = raster::Surface::Create(raster::Format::Bgra32, width, height);
    if (!mask || (record.pixels && !colour)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // The mask's palette is black then white. A pixel whose alpha is 0 is marked white
    // (transparent) and any other black; a cursor without pixels reads every pixel as opaque
    // black.
    const raster::Pixel blackAndWhite[] = {0, 0xFFFFFFu};
    mask->SetPalette(blackAndWhite);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            raster::Pixel p = record.pixels ? record.pixels->PixelAt(x, y) : 0xFF000000u;
            mask->SetPixelAt(x, y, raster::AlphaOf(p) == 0 ? 0xFFFFFFu : 0u);
            if (colour) colour->SetPixelAt(x, y, p);
        }
    auto& gdiTable = gdi::TheTable();
    std::lock_guard lock(gdiTable.mutex);
    // Adds a bitmap over the surface to the GDI table, whose lock is held here, recording 1 bit
    // per pixel for the mask and 32 for the colour.
    auto insert = [&](std::shared_ptr<raster::Surface> surface, int bits) -> HBITMAP {
        auto bitmap = std::make_shared<gdi::Bitmap>();
        bitmap->surface = std::move(surface);
        bitmap->bitsPerPixel = bits;
        return static_cast<HBITMAP>(gdi::Insert(gdiTable, std::move(bitmap)));
    };
    HBITMAP maskBitmap = insert(mask, 1);
    HBITMAP colourBitmap = colour ? insert(colour, 32) : nullptr;
    // When the colour bitmap cannot be added, the mask bitmap is deleted again and nothing is
    // handed out.
    if (!maskBitmap || (colour && !colourBitmap)) {
        if (maskBitmap) DeleteObject(maskBitmap);
        return FALSE;
    }
    info->fIcon = record.cursor ? FALSE : TRUE;
    // A 32x32 icon gets hot spot (16,16); a 33-pixel side rounds down to 16.
    info->xHotspot = record.cursor ? 0 : static_cast<DWORD>(width / 2);
    info->yHotspot = record.cursor ? 0 : static_cast<DWORD>(height / 2);
    info->hbmMask = maskBitmap;
    info->hbmColor = colourBitmap;
    return TRUE;
}

// Both sides 0 with DI_DEFAULTSIZE draw at SM_CXICON by SM_CYICON.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

HRESULT LoadIconWithScaleDown(HINSTANCE instance, LPCWSTR name, int width, int height, HICON* icon) {
    // A null out pointer fails with E_POINTER; otherwise it is cleared before any other check.
    if (!icon) return E_POINTER;
    *icon = nullptr;
    if (instance || !IsId(name) || width <= 0 || height <= 0) return E_INVALIDARG;
    // Stock only validates the id, making the shared stock icon if it is new. The answer is a
    // separate, unshared icon drawn at the asked size, which DestroyIcon removes.
    HICON stock = Stock(false, IdOf(name));
    if (!stock) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    IconRecord record;
    record.pixels = StockPicture(IdOf(name), width, height);
    IconTable& table = Table();
    std::lock_guard lock(table.mutex);
    *icon = InsertLocked(table, std::move(record));
    return S_OK;
}
