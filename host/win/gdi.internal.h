#pragma once
// Inside of the Windows stand-in's GDI (not for product code): the objects behind GDI handles,
// the per-machine handle table, device contexts and how a device context reaches pixels. The
// USER layer makes the device contexts of windows through it.
//
// Every GDI call holds the table's lock for its whole run (it calls no window procedure), so
// objects, device contexts and the pixels of windows' surfaces change under one lock.
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/raster/Font.h"
#include "host/raster/Region.h"
#include "host/raster/Surface.h"
#include "host/win/gdi.h"
#include "host/win/gdi.text.h"
#include "host/win/geometry.h"

namespace hostwin::gdi {

struct Object {
    explicit Object(DWORD type) : type(type) {}
    virtual ~Object() = default;
    const DWORD type;  // OBJ_...
    HGDIOBJ handle = nullptr;
    bool stock = false;
    int selections = 0;  // device contexts that have it selected
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    int systemColour = -1;  // a system colour's brush follows the display's colour
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    bool null = false;
    COLORREF colour = 0;
};

struct Palette : Object {
    Palette() : Object(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONTW logFont{};
    // The face drawn, resolved against the display when first needed and again when its font
    // settings change.
    std::shared_ptr<raster::Font> face;
    std::string resolvedFor;
    std::u16string faceName;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    ~Bitmap() override;
    std::shared_ptr<raster::Surface> surface;
    int bitsPerPixel = 32;   // as reported (1 for monochrome bitmaps, kept as two-colour indexed pixels)
    bool section = false;    // a device-independent section with memory the caller sees
    void* memory = nullptr;  // the section's pixels (owned)
    BITMAPINFOHEADER header{};
    HDC selectedInto = nullptr;
};

struct RegionObject : Object {
    RegionObject() : Object(OBJ_REGION) {}
    raster::Region region;
};

struct DcState {
    HGDIOBJ bitmap = nullptr;  // memory device contexts only
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    COLORREF text = 0;
    COLORREF background = 0xFFFFFF;
    int backgroundMode = OPAQUE;
    UINT textAlign = 0;
    int stretchMode = BLACKONWHITE;
    POINT viewport{0, 0};
    std::optional<raster::Region> clip;  // device units
};

struct Dc : Object {
    explicit Dc(bool memory) : Object(memory ? OBJ_MEMDC : OBJ_DC), memory(memory) {}
    const bool memory;
    HWND window = nullptr;  // a window's device context
    bool screen = false;    // the display's device context
    // A window's or the screen's pixels: device (0, 0) lies at `origin` of the surface, and the
    // device units inside `visible` may be drawn.
    std::shared_ptr<raster::Surface> surface;
    POINT origin{0, 0};
    raster::Region visible;
    DcState state;
    std::vector<DcState> saved;
};

struct Table {
    std::recursive_mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    uintptr_t next = 0x04010000;
    int live = 0;  // objects that count against the quota
    std::array<HGDIOBJ, 18> stock{};
    std::array<HBRUSH, 31> systemBrushes{};
    std::string lastFontError;
};

// The current machine's table (its lock is the caller's to take).
Table& TheTable();

// Enters an object and answers its handle; null (ERROR_NOT_ENOUGH_MEMORY) past the quota.
HGDIOBJ Insert(Table& table, std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(Table& table, HGDIOBJ handle);
template <class T>
std::shared_ptr<T> LookupAs(Table& table, HGDIOBJ handle) {
    return std::dynamic_pointer_cast<T>(Lookup(table, handle));
}
// A stock object, made on first use.
HGDIOBJ Stock(Table& table, int index);

// A device context's drawing target: logical (x, y) lands on surface pixel (x + dx, y + dy);
// `clip` is in surface pixels.
struct Canvas {
    raster::Surface* surface = nullptr;
    raster::Region clip;
    int dx = 0, dy = 0;
    // The edges are cut to GDI's drawing space first: a rectangle may reach either end of the int
    // range, and the DC's offset must not carry it past.
    raster::Rect ToSurface(const RECT& r) const {
        const RECT d = hostwin::OffsetInGdiSpace(r, dx, dy);
        return {d.left, d.top, d.right, d.bottom};
    }
};
std::optional<Canvas> CanvasOf(Table& table, Dc& dc);
// The device context behind a handle, ERROR_INVALID_HANDLE when there is none.
std::shared_ptr<Dc> LookupDc(Table& table, HDC dc);

// The pixel value a colour gives on a device context's target: 0x00RRGGBB (fourth byte 0); a
// PALETTEINDEX takes the selected palette's entry.
raster::Pixel PixelOf(Table& table, const Dc& dc, COLORREF colour);
// The colour a brush paints with, or nothing for a null brush.
std::optional<COLORREF> BrushColour(Table& table, HBRUSH brush);
// The font selected into a device context, resolved (never null: the fixed font stands in).
std::shared_ptr<raster::Font> SelectedFont(Table& table, Dc& dc);
std::shared_ptr<raster::Font> ResolveFont(Table& table, Font& font, std::string* error);
// One line of text as it is drawn: code points, each one's advance, and the characters whose
// underline (a mnemonic's) is drawn.
struct TextLine {
    std::u32string text;
    std::vector<int> advances;
    std::vector<size_t> underlined;
    bool glyphs = true;  // false: only the underlines
    int Width() const;
};
// The advances of text in a font; tabs, when tabWidth is above 0, move to its next multiple.
TextLine LayOut(raster::Font& font, std::u32string text, int tabWidth);
// The advance of one character drawn at pen position x of its line, as LayOut makes it.
int Advance(raster::Font& font, char32_t c, int x, int tabWidth);
// Draws a line with its cell's top-left corner at logical (x, top), clipped to `clip` (surface
// pixels): the cell filled with the background colour in OPAQUE mode, the glyphs in the text
// colour, the font's underline and strike-out, the mnemonic underlines.
void DrawTextLine(Table& table, Dc& dc, const Canvas& canvas, raster::Font& face, const LOGFONTW& logFont, int x,
                  int top, const TextLine& line, const raster::Region& clip);
// The LOGFONTW of the font selected into a device context.
LOGFONTW SelectedLogFont(Table& table, Dc& dc);

// A stock object for a system colour index (null for an unknown index).
HBRUSH SystemBrush(Table& table, int index);

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const raster::Region& region);

// For the USER layer: a device context drawing into `surface` with device (0, 0) at `origin` and
// only the device units inside `visible`. Null past the quota.
HDC CreateWindowDc(HWND window, std::shared_ptr<raster::Surface> surface, POINT origin, raster::Region visible);
bool DeleteWindowDc(HDC dc);
// The window of a device context made by CreateWindowDc (null otherwise).
HWND WindowOfDc(HDC dc);

}  // namespace hostwin::gdi

namespace hostwin {
// The colour of a system colour index (COLOR_...): the display's override, else the platform's
// default scheme (host/win/syscolor.h); 0 for an index the scheme lacks. GetSysColor answers it.
COLORREF SystemColour(int index);
}  // namespace hostwin
