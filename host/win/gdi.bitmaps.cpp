// Bitmaps and palettes of the Windows stand-in's GDI: device-independent sections with pixel
// memory the caller reaches, compatible bitmaps, colour tables and logical palettes.
#include <algorithm>
#include <cstdlib>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.internal.h"
#include "host/win/inject.h"

using namespace hostwin;
using namespace hostwin::gdi;

namespace {

// Sets the error and returns null so that each failure path is a single return statement.
HBITMAP FailBitmap(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// Reads exactly count entries and gives each pixel an alpha of 0.
std::vector<raster::Pixel> ColoursOf(const RGBQUAD* colours, size_t count) {
    std::vector<raster::Pixel> pixels;
    for (size_t i = 0; i < count; ++i)
        pixels.push_back(raster::MakePixel(0, colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue));
    return pixels;
}

// The 8-bit section selected into a memory device context, or null.
std::shared_ptr<Bitmap> IndexedSection(Table& table, HDC handle) {
    // Returns null for an unknown or non-memory context, for a selected bitmap that is not a
    // section, and for one that is not 8-bit. Callers must hold the table mutex.
    auto dc = LookupDc(table, handle);
    if (!dc || !dc->memory) return nullptr;
    auto bitmap = LookupAs<Bitmap>(table, dc->state.bitmap);
    if (!bitmap || !bitmap->section || bitmap->surface->format() != raster::Format::Indexed8) return nullptr;
    return bitmap;
}

}  // namespace

// *bits is cleared first so that every failure leaves it null; the context and the final argument
// are not used.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    if (bits) *bits = nullptr;
    if (Injected("CreateDIBSection")) return nullptr;
    if (!info) return FailBitmap(ERROR_INVALID_PARAMETER);
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const LONG width = header.biWidth;
    // A negative biHeight marks rows stored top-down. For example, -100 gives a height of 100 with
    // the top-down flag passed to Wrap. Widening to 64 bits before negating keeps the most
    // negative LONG from overflowing.
    const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    raster::Format format;
    switch (header.biBitCount) {
    case 8: format = raster::Format::Indexed8; break;
    case 24: format = raster::Format::Bgr24; break;
    case 32: format = raster::Format::Bgra32; break;
    default: return FailBitmap(ERROR_INVALID_PARAMETER);
    }
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biCompression != BI_RGB ||
        usage != DIB_RGB_COLORS || section || width < 1 || width > raster::kMaxSide || height < 1 ||
        height > raster::kMaxSide)
        return FailBitmap(ERROR_INVALID_PARAMETER);
    // An empty byte count for this format and size fails the call.
    auto bytes = raster::ImageBytes(format, width, static_cast<int>(height));
    if (!bytes) return FailBitmap(ERROR_INVALID_PARAMETER);

    auto bitmap = std::make_shared<Bitmap>();
    // Zero-filled memory means a new section starts with every pixel at value 0.
    bitmap->memory = std::calloc(*bytes, 1);
    if (!bitmap->memory) return FailBitmap(ERROR_NOT_ENOUGH_MEMORY);
    bitmap->surface = raster::Surface::Wrap(format, width, static_cast<int>(height), bitmap->memory,
                                            *raster::RowBytes(format, width), header.biHeight < 0);
    bitmap->bitsPerPixel = header.biBitCount;
    bitmap->section = true;
    bitmap->header = header;
    // The stored header is normalized: biSize becomes the base header size and biSizeImage the
    // computed byte count.
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(*bytes);
    if (format == raster::Format::Indexed8) {
        // A biClrUsed of 0 means a full table of 256 colours, and larger values are clamped to
        // 256. For example, 16 reads 16 entries of bmiColors.
        size_t count = header.biClrUsed == 0 ? 256 : std::min<size_t>(header.biClrUsed, 256);
        bitmap->surface->SetPalette(ColoursOf(info->bmiColors, count));
        bitmap->header.biClrUsed = static_cast<DWORD>(count);
    }
    // The pixel pointer is taken before the bitmap is moved into the table.
    void* memory = bitmap->memory;
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto handle = static_cast<HBITMAP>(Insert(table, std::move(bitmap)));
    // *bits is set only when a handle was actually created.
    if (handle && bits) *bits = memory;
    return handle;
}

HBITMAP CreateCompatibleBitmap(HDC dcHandle, int width, int height) {
    if (Injected("CreateCompatibleBitmap")) return nullptr;
    if (width < 0 || height < 0 || width > raster::kMaxSide || height > raster::kMaxSide)
        return FailBitmap(ERROR_INVALID_PARAMETER);
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc) return nullptr;
    raster::Format format = raster::Format::Bgrx32;
    int bitsPerPixel = 32;
    std::vector<raster::Pixel> palette;
    // A memory context's selected bitmap lends its depth, format and palette, except that Bgra32
    // becomes Bgrx32; other contexts get 32-bit Bgrx32.
    if (auto like = dc->memory ? LookupAs<Bitmap>(table, dc->state.bitmap) : nullptr) {
        bitsPerPixel = like->bitsPerPixel;
        format = like->surface->format() == raster::Format::Bgra32 ? raster::Format::Bgrx32 : like->surface->format();
        palette = like->surface->Palette();
    }
    if (width == 0 || height == 0) {  // the platform's answer to an empty size: a 1 x 1 monochrome bitmap
        width = height = 1;
        bitsPerPixel = 1;
        format = raster::Format::Indexed8;
        palette = {0, 0xFFFFFF};
    }
    auto bitmap = std::make_shared<Bitmap>();
    // A surface that cannot be created is reported as out of memory.
    bitmap->surface = raster::Surface::Create(format, width, height);
    if (!bitmap->surface) return FailBitmap(ERROR_NOT_ENOUGH_MEMORY);
    bitmap->surface->SetPalette(palette);
    bitmap->bitsPerPixel = bitsPerPixel;
    return static_cast<HBITMAP>(Insert(table, std::move(bitmap)));
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto bitmap = IndexedSection(table, dc);
    if (!bitmap || !colours) return 0;
    const auto& palette = bitmap->surface->Palette();
    UINT copied = 0;
    // Copying stops at the palette's end. For example, a 256-entry palette with start 250 and
    // count 10 copies 6 entries.
    for (UINT i = start; i < palette.size() && copied < count; ++i, ++copied)
        colours[copied] = RGBQUAD{raster::BlueOf(palette[i]), raster::GreenOf(palette[i]), raster::RedOf(palette[i]), 0};
    return copied;
}

// A copy of the whole palette is edited and written back. colours is read from index 0 while the
// palette is written from start, with the same clipping as GetDIBColorTable.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto bitmap = IndexedSection(table, dc);
    if (!bitmap || !colours) return 0;
    std::vector<raster::Pixel> palette = bitmap->surface->Palette();
    UINT changed = 0;
    for (UINT i = start; i < palette.size() && changed < count; ++i, ++changed)
        palette[i] = raster::MakePixel(0, colours[changed].rgbRed, colours[changed].rgbGreen, colours[changed].rgbBlue);
    bitmap->surface->SetPalette(palette);
    return changed;
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette) {
    if (Injected("CreatePalette")) return nullptr;
    // Only version 0x300 with at least one entry is accepted.
    if (!logPalette || logPalette->palVersion != 0x300 || logPalette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto palette = std::make_shared<Palette>();
    palette->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    return static_cast<HPALETTE>(Insert(table, std::move(palette)));
}

HPALETTE SelectPalette(HDC dcHandle, HPALETTE handle, BOOL) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    auto palette = LookupAs<Palette>(table, handle);
    if (!dc || !palette) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = dc->state.palette;
    // Selecting the current palette again returns it and leaves the selection counts unchanged.
    if (previous == handle) return handle;
    // The previous palette's count drops only if that palette is still in the table; the return
    // value may be null when none was selected.
    if (auto old = Lookup(table, previous)) --old->selections;
    ++palette->selections;
    dc->state.palette = handle;
    return static_cast<HPALETTE>(previous);
}

UINT RealizePalette(HDC dcHandle) {
    size_t entries = 0;
    {
        auto& table = TheTable();
        std::lock_guard lock(table.mutex);
        auto dc = LookupDc(table, dcHandle);
        if (!dc) return GDI_ERROR;
        if (auto palette = LookupAs<Palette>(table, dc->state.palette)) entries = palette->entries.size();
    }
    bool paletteDisplay = sim::Machine::Current().State<sim::Display>().Settings().bitsPerPixel <= 8;
    // A display above 8 bits per pixel reports 0; otherwise the count is capped at 236, so a
    // 256-entry palette reports 236.
    return paletteDisplay ? static_cast<UINT>(std::min<size_t>(entries, 236)) : 0;
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* entries) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto palette = LookupAs<Palette>(table, handle);
    if (!palette) return 0;
    // A null array asks for the total entry count and ignores start and count.
    if (!entries) return static_cast<UINT>(palette->entries.size());
    UINT copied = 0;
    for (UINT i = start; i < palette->entries.size() && copied < count; ++i) entries[copied++] = palette->entries[i];
    return copied;
}
