/*
 * Provides scope-bound owners for GDI resources. GdiObjectHolder deletes the object it holds.
 * SolidBrush and PaletteHolder build on it, and MemoryDC owns a memory device context. The Select
 * and Clip scopes change a device context on construction and put back what they replaced on
 * destruction. They must therefore end before the device context is released. PaletteHolder turns
 * a DIB section's colour table into a palette through a temporary memory DC.
 */
#include "sui/win/core/DrawingScopes.h"

#include <utility>

void GdiObjectHolder::Reset(HGDIOBJ object) {
    // Resetting to the object already held keeps it rather than deleting it.
    if (object_ && object_ != object) DeleteObject(object_);
    object_ = object;
}

// After Detach the caller owns the object, and the holder deletes nothing.
HGDIOBJ GdiObjectHolder::Detach() { return std::exchange(object_, nullptr); }

bool SolidBrush::Create(COLORREF colour) {
    brush_.Reset();
    brush_.Reset(CreateSolidBrush(colour));
    return brush_.Get() != nullptr;
}

bool MemoryDC::Create() {
    Delete();
    dc_ = CreateCompatibleDC(nullptr);
    return dc_ != nullptr;
}

void MemoryDC::Delete() {
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
}

bool PaletteHolder::CreateFromDibSection(HBITMAP bitmap) {
    palette_.Reset();
    MemoryDC dc;
    if (!dc.Create()) return false;
    // The bitmap must be selected into a DC for GetDIBColorTable to read its colours; if selection
    // fails, false is returned with no palette.
    HGDIOBJ previous = SelectObject(dc.Get(), bitmap);
    if (!previous) return false;
    RGBQUAD colours[256];
    // A bitmap without a colour table yields 0 entries, so no palette is made and the result is
    // false.
    UINT count = GetDIBColorTable(dc.Get(), 0, 256, colours);
    if (count > 0) {
        // LOGPALETTE holds one entry; the other 255 follow it in the same block.
        struct {
            LOGPALETTE head;
            PALETTEENTRY more[255];
        } palette{};
        palette.head.palVersion = 0x300;
        palette.head.palNumEntries = static_cast<WORD>(count);
        PALETTEENTRY* entries = palette.head.palPalEntry;
        for (UINT i = 0; i < count; ++i)
            entries[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
        palette_.Reset(CreatePalette(&palette.head));
    }
    // The original object goes back into the DC before MemoryDC deletes it.
    SelectObject(dc.Get(), previous);
    return palette_.Get() != nullptr;
}

SelectObjectScope::SelectObjectScope(HDC dc, HGDIOBJ object) : dc_(dc) {
    // With a null object, previous_ stays null, and the destructor selects nothing back.
    if (object) previous_ = SelectObject(dc, object);
}

SelectObjectScope::~SelectObjectScope() {
    // HGDI_ERROR means the selection failed, so there is nothing to restore.
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
}

SelectPaletteScope::SelectPaletteScope(HDC dc, HPALETTE palette) : dc_(dc) {
    if (!palette) return;
    // The palette is selected as a foreground palette; the destructor puts the old one back as a
    // background palette.
    previous_ = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
}

SelectPaletteScope::~SelectPaletteScope() {
    if (previous_) SelectPalette(dc_, previous_, TRUE);
}

ClipScope::ClipScope(HDC dc, const RECT& rect) : dc_(dc) {
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 when a clip region exists and was copied, 0 when there is none, and -1
    // on error; without a copy region this also counts as -1.
    int had = copy ? GetClipRgn(dc, copy) : -1;
    if (had == 1) {
        saved_ = copy;
    } else {
        if (copy) DeleteObject(copy);
        // Without a copy the device context's whole state is kept instead, so that the old clip
        // is never lost.
        if (had == -1) savedLevel_ = SaveDC(dc);
    }
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

ClipScope::~ClipScope() {
    if (savedLevel_ > 0) {
        RestoreDC(dc_, savedLevel_);
        return;
    }
    // When saved_ is null, this removes clipping, matching the earlier state of no clip region.
    SelectClipRgn(dc_, saved_);
    if (saved_) DeleteObject(saved_);
}
