#pragma once
// Scoped holders of the framework's painting code: each one releases the GDI object it holds, or
// puts back the device-context state it changed, when it goes, so that a paint leaves the window's
// device context and the GDI object count as it found them.
#include "host/win/gdi.h"
#include "host/win/gdi.regions.h"
#include "sui/win/core/Color.h"

// Owns one GDI object: DeleteObject when it goes (or when another is taken).
class GdiObjectHolder {
public:
    explicit GdiObjectHolder(HGDIOBJ object = nullptr) : object_(object) {}
    GdiObjectHolder(const GdiObjectHolder&) = delete;
    GdiObjectHolder& operator=(const GdiObjectHolder&) = delete;
    ~GdiObjectHolder() { Reset(); }

    void Reset(HGDIOBJ object = nullptr);
    // Hands the object over without deleting it.
    HGDIOBJ Detach();
    HGDIOBJ Get() const { return object_; }

private:
    HGDIOBJ object_;
};

// A solid brush of one colour.
class SolidBrush {
public:
    SolidBrush() = default;
    explicit SolidBrush(COLORREF colour) { Create(colour); }
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;

    // Deletes a held brush first; false (holding none) when the brush cannot be made.
    bool Create(COLORREF colour);
    HBRUSH Get() const { return static_cast<HBRUSH>(brush_.Get()); }

private:
    GdiObjectHolder brush_;
};

// A memory device context compatible with the screen.
class MemoryDC {
public:
    MemoryDC() = default;
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC() { Delete(); }

    // Deletes a held device context first.
    bool Create();
    void Delete();
    HDC Get() const { return dc_; }

private:
    HDC dc_ = nullptr;
};

// A logical palette made from the colour table of a device-independent section (8 bits per pixel
// and below have one); none for a bitmap without colours.
class PaletteHolder {
public:
    PaletteHolder() = default;
    PaletteHolder(const PaletteHolder&) = delete;
    PaletteHolder& operator=(const PaletteHolder&) = delete;
    ~PaletteHolder() { palette_.Reset(); }

    bool CreateFromDibSection(HBITMAP bitmap);
    HPALETTE Get() const { return static_cast<HPALETTE>(palette_.Get()); }
    HPALETTE Detach() { return static_cast<HPALETTE>(palette_.Detach()); }

private:
    GdiObjectHolder palette_;
};

// Selects an object for the scope; the previous one goes back.
class SelectObjectScope {
public:
    SelectObjectScope(HDC dc, HGDIOBJ object);
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;
    ~SelectObjectScope();

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

// Selects and realises a palette (none: nothing happens); the previous one goes back as a
// background palette.
class SelectPaletteScope {
public:
    SelectPaletteScope(HDC dc, HPALETTE palette);
    SelectPaletteScope(const SelectPaletteScope&) = delete;
    SelectPaletteScope& operator=(const SelectPaletteScope&) = delete;
    ~SelectPaletteScope();

private:
    HDC dc_;
    HPALETTE previous_ = nullptr;
};

// A device-context mode set for the scope and put back afterwards.
template <class Value, Value (*Set)(HDC, Value)>
class DcValueScope {
public:
    DcValueScope(HDC dc, Value value) : dc_(dc), previous_(Set(dc, value)) {}
    DcValueScope(const DcValueScope&) = delete;
    DcValueScope& operator=(const DcValueScope&) = delete;
    ~DcValueScope() { Set(dc_, previous_); }

private:
    HDC dc_;
    Value previous_;
};

using TextAlignScope = DcValueScope<UINT, &SetTextAlign>;
using BkModeScope = DcValueScope<int, &SetBkMode>;

// A colour of a device context for the scope, given as a COLORREF or a framework colour.
template <COLORREF (*Set)(HDC, COLORREF)>
class ColorScope : public DcValueScope<COLORREF, Set> {
public:
    ColorScope(HDC dc, COLORREF colour) : DcValueScope<COLORREF, Set>(dc, colour) {}
    ColorScope(HDC dc, Color colour) : DcValueScope<COLORREF, Set>(dc, ToColorRef(colour)) {}
};
using TextColorScope = ColorScope<&SetTextColor>;
using BkColorScope = ColorScope<&SetBkColor>;

// Narrows the clip to a rectangle (logical units) for the scope; the clip the device context had
// (or none) goes back.
class ClipScope {
public:
    ClipScope(HDC dc, const RECT& rect);
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    ~ClipScope();

private:
    HDC dc_;
    HRGN saved_ = nullptr;  // a copy of the previous clip, null when there was none
    int savedLevel_ = 0;    // SaveDC's level when no copy could be made
};
