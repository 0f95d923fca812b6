/*
 * Parses, names, formats and resolves colour values, and keeps a process-wide list of named
 * colours. A Color at -31 or below refers to entry -31 - value of that list; entries are only ever
 * appended, so a reference stays valid. Parsing tries "#RRGGBB" first, then the fixed names, then
 * the named list. Defining a named colour adds or updates an entry and tells the platform only
 * when the value changed.
 */
#include "sui/core/ColorNames.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "sui/core/CorePlatform.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"

namespace {

struct FixedColor {
    const char16_t* name;
    int32_t value;
};

// Red sits in the low byte, as in Color::Rgb; for example, Rgb(255, 165, 0) is 0x00A5FF.
constexpr int32_t Rgb(unsigned r, unsigned g, unsigned b) { return static_cast<int32_t>(r | (g << 8) | (b << 16)); }

// The 45 fixed names in parse order.
const FixedColor kFixedColors[] = {
    {u"Transparent", Color::kNone},
    {u"SysScrollBar", -1},  {u"SysBackground", -2},  {u"SysActiveCaption", -3},  {u"SysInactiveCaption", -4},
    {u"SysMenu", -5},  {u"SysWindow", -6},  {u"SysWindowFrame", -7},  {u"SysMenuText", -8},  {u"SysWindowText", -9},
    {u"SysCaptionText", -10},  {u"SysActiveBorder", -11},  {u"SysInactiveBorder", -12},  {u"SysAppWorkspace", -13},
    {u"SysHighlight", -14},  {u"SysHighlightText", -15},  {u"SysBtnFace", -16},  {u"SysBtnShadow", -17},
    {u"SysGrayText", -18},  {u"SysBtnText", -19},  {u"SysInactiveCaptionText", -20},  {u"SysBtnHighlight", -21},
    {u"Sys3dDarkShadow", -22},  {u"Sys3dLight", -23},  {u"SysInfoText", -24},  {u"SysInfoBk", -25},
    {u"ThemeEditActiveBorder", -26},  {u"ThemeEditInactiveBorder", -27},  {u"ThemeDropDownActiveBorder", -28},
    {u"ThemeDropDownInactiveBorder", -29},  {u"ThemeSliderTickMark", -30},
    {u"White", Rgb(255, 255, 255)},  {u"LightGray", Rgb(211, 211, 211)},  {u"Gray", Rgb(128, 128, 128)},
    {u"DarkGray", Rgb(169, 169, 169)},  {u"Black", Rgb(0, 0, 0)},  {u"Red", Rgb(255, 0, 0)},
    {u"Green", Rgb(0, 255, 0)},  {u"Blue", Rgb(0, 0, 255)},  {u"Yellow", Rgb(255, 255, 0)},
    {u"Cyan", Rgb(0, 255, 255)},  {u"Magenta", Rgb(255, 0, 255)},  {u"Orange", Rgb(255, 165, 0)},
    {u"Brown", Rgb(165, 42, 42)},  {u"Purple", Rgb(128, 0, 128)},
};
static_assert(std::size(kFixedColors) == 45);

struct NamedColor {
    SuiString name;
    int32_t value;
};

// The named colours: appended, never removed while the framework runs, so that an entry's index
// (and with it its Color value) stays valid; emptied with the runtime.
std::vector<NamedColor>* g_named = nullptr;

// With `create`, the list comes from ObtainFrameworkSingleton, and callers check it for null;
// without it, the list may not exist yet.
std::vector<NamedColor>* NamedColors(bool create) { return create ? ObtainFrameworkSingleton(g_named) : g_named; }

// For example, the value -33 refers to index 2.
int NamedIndex(Color color) { return -color.value - 31; }

const NamedColor* NamedEntry(Color color) {
    // Values above -31 are RGB, system or theme colours, and never refer to an entry.
    if (color.value > -31 || !g_named) return nullptr;
    int index = NamedIndex(color);
    return index < static_cast<int>(g_named->size()) ? &(*g_named)[static_cast<size_t>(index)] : nullptr;
}

int FindNamed(const char16_t* name) {
    if (!g_named) return -1;
    for (size_t i = 0; i < g_named->size(); ++i)
        if (CompareStrings((*g_named)[i].name.c_str(), name) == 0) return static_cast<int>(i);
    return -1;
}

Color RegisterNamedColor(const char16_t* name, int32_t value) {
    // An empty name is refused with the none colour.
    if (IsNullOrEmpty(name)) return Color{};
    std::vector<NamedColor>* named = NamedColors(true);
    if (!named) return Color{};
    int index = FindNamed(name);
    if (index >= 0) {
        NamedColor& entry = (*named)[static_cast<size_t>(index)];
        // Redefining a name with the same value changes nothing and does not notify the platform.
        if (entry.value != value) {
            entry.value = value;
            SuiNamedColorsChanged();
        }
        // A duplicate name keeps its first index, so references handed out earlier stay the same.
        return Color{-31 - index};
    }
    NamedColor entry{SuiString(name), value};
    if (entry.name.IsEmpty()) return Color{};
    // An allocation failure answers the none colour instead of throwing.
    try {
        named->push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return Color{};
    }
    // The new entry is last; for example, a third entry at index 2 gives -33.
    return Color{-31 - static_cast<int32_t>(named->size() - 1)};
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

bool Color::IsTransparent() const {
    // A named colour set to its default has the value kNone, so it also counts as transparent.
    if (value == kNone) return true;
    const NamedColor* entry = NamedEntry(*this);
    return entry && entry->value == kNone;
}

bool Color::IsNamedColor() const { return NamedEntry(*this) != nullptr; }

const char16_t* Color::GetName() const {
    // Named references are answered from the list; a reference to a missing entry gives "", not a
    // fixed name.
    if (value <= -31 && value != kNone) {
        const NamedColor* entry = NamedEntry(*this);
        return entry ? entry->name.c_str() : u"";
    }
    // Every other value gets the first fixed name with that value; for example, Rgb(255, 255, 255)
    // gives "White".
    for (const FixedColor& fixed : kFixedColors)
        if (fixed.value == value) return fixed.name;
    return u"";
}

// Transparent and a named colour set to its default compare equal, even though their values
// differ.
bool ColorsEqual(Color a, Color b) { return a.value == b.value || (a.IsTransparent() && b.IsTransparent()); }

Color ParseColor(const char16_t* text, bool& ok) {
    if (IsNullOrEmpty(text)) return Color{};
    // "#1A2B3C" gives Rgb(0x1A, 0x2B, 0x3C), which is the value 0x3C2B1A.
    if (TextLength(text) == 7 && text[0] == u'#') {
        int digits[6];
        bool hex = true;
        // Stops reading at the first non-hex digit; the digits after it are never used because
        // `hex` is then false.
        for (int i = 0; i < 6; ++i) hex = hex && (digits[i] = HexValue(text[i + 1])) >= 0;
        if (hex) {
            ok = true;
            return Color::Rgb(static_cast<uint8_t>(digits[0] * 16 + digits[1]), static_cast<uint8_t>(digits[2] * 16 + digits[3]),
                              static_cast<uint8_t>(digits[4] * 16 + digits[5]));
        }
    }
    for (const FixedColor& fixed : kFixedColors) {
        if (StringsEqual(fixed.name, text)) {
            ok = true;
            return Color{fixed.value};
        }
    }
    // A seven-character text that is not valid hex falls through to the name searches.
    int index = FindNamed(text);
    ok = index >= 0;
    return ok ? Color{-31 - index} : Color{};
}

bool ParseColorValue(const char16_t* text, Color& color) {
    bool ok = false;
    Color parsed = ParseColor(text, ok);
    // `color` is left unchanged when parsing fails.
    if (ok) color = parsed;
    return ok;
}

bool FormatColor(Color color, SuiString& text) {
    const char16_t* name = color.GetName();
    // A name wins over hex digits, so system, theme and transparent values are always written as
    // names.
    if (!IsNullOrEmpty(name)) return text.Assign(name);
    Color resolved = color.IsRgb() ? color : ResolveNamedColor(color);
    // A reference with no entry, or one set to its default, resolves to none and is written as
    // "#000000".
    uint32_t rgb = resolved.IsRgb() ? static_cast<uint32_t>(resolved.value) : 0;
    // The red byte is printed first, so 0x3C2B1A becomes "#1A2B3C".
    return text.Format(u"#%1!.2X!%2!.2X!%3!.2X!", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

Color DefineNamedColor(const char16_t* name, uint8_t red, uint8_t green, uint8_t blue) {
    return RegisterNamedColor(name, Color::Rgb(red, green, blue).value);
}

// kNone marks the entry as the default colour, which has no value of its own.
Color SetNamedColorToDefault(const char16_t* name) { return RegisterNamedColor(name, Color::kNone); }

Color ResolveNamedColor(Color color) {
    const NamedColor* entry = NamedEntry(color);
    // Resolves only one level: an entry holds an RGB value or kNone, never another reference.
    return entry ? Color{entry->value} : Color{};
}

int GetColorCount() { return 45 + (g_named ? static_cast<int>(g_named->size()) : 0); }

Color GetColorAt(int position) {
    if (position < 0 || position >= GetColorCount()) return Color{};
    if (position < 45) return Color{kFixedColors[position].value};
    // Positions from 45 up map to list indexes; for example, position 47 gives -33, the entry at
    // index 2.
    return Color{-31 - (position - 45)};
}
