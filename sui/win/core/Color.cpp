/*
 * Turns colour values into COLORREFs for GDI. RGB and named values get the palette flag; negative
 * values go to two caches, one for system colours read with GetSysColor and one for five theme
 * colours from the visual style. A slot holds -1 until first asked. BlendColors mixes two values
 * per channel after resolving them through ToColorRef.
 */
#include "sui/win/core/Color.h"

#include <algorithm>
#include <iterator>

#include "sui/win/core/SystemSettingsWatcher.h"
#include "sui/win/core/Theme.h"

namespace {

constexpr COLORREF kPaletteFlag = 0x02000000;

// Where the visual style keeps the five theme colours, and the system colour each falls back to.
struct ThemeColorSource {
    const WCHAR* themeClass;
    int part, state, property;
    int32_t fallback;
};
const ThemeColorSource kThemeColors[] = {
    {u"Edit", 0, 1, 3801, -11},     {u"Edit", 0, 4, 3801, -12}, {u"ComboBox", 0, 1, 3801, -11},
    {u"ComboBox", 0, 4, 3801, -12}, {u"TrackBar", 9, 1, 204, -22},
};

// The visual style's colour, read against the settings watcher's window; the fallback colour
// without styles, theme data or the colour.
COLORREF ThemeColor(int index) {
    // ToColorRef passes -value - 26, the same index as the colour's cache slot.
    const ThemeColorSource& source = kThemeColors[index];
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    ThemeHandle theme;
    COLORREF colour = 0;
    if (watcher && theme.Open(watcher->GetWindow(), source.themeClass) &&
        SUCCEEDED(theme.GetColor(source.part, source.state, source.property, &colour)))
        return colour;
    // The fallback goes back through ToColorRef as a system colour, filling that colour's own
    // cache slot.
    return ToColorRef(Color{source.fallback});
}

int32_t g_systemCache[25];
int32_t g_themeCache[5];
// The arrays start zeroed, and zero would pass for a cached black, so the first lookup fills every
// slot with -1 before reading any.
bool g_cachesReset = false;

void EnsureCaches() {
    if (g_cachesReset) return;
    ResetColorCaches();
}

}  // namespace

COLORREF ToColorRef(Color color) {
    // For example 0x0000FF becomes 0x020000FF.
    if (color.value >= 0) return static_cast<COLORREF>(color.value) | kPaletteFlag;
    if (color.value == Color::kNone) return kPaletteFlag;
    EnsureCaches();
    if (color.IsSystemColor()) {
        // Value -6 reads slot 5, filled from GetSysColor(5) on first use.
        int32_t& cached = g_systemCache[-color.value - 1];
        if (cached == -1) cached = static_cast<int32_t>(GetSysColor(-color.value - 1));
        return static_cast<COLORREF>(cached);
    }
    if (color.IsThemeColor()) {
        // Value -26 reads slot 0 and value -30 reads slot 4.
        int32_t& cached = g_themeCache[-color.value - 26];
        if (cached == -1) cached = static_cast<int32_t>(ThemeColor(-color.value - 26));
        return static_cast<COLORREF>(cached);
    }
    // A named value that does not resolve to RGB ends as black with the flag.
    Color named = ResolveNamedColor(color);
    if (named.IsRgb()) return static_cast<COLORREF>(named.value) | kPaletteFlag;
    return kPaletteFlag;
}

Color BlendColors(Color a, Color b, int weight) {
    weight = std::clamp(weight, 0, 255);
    COLORREF x = a.IsTransparent() ? 0 : ToColorRef(a), y = b.IsTransparent() ? 0 : ToColorRef(b);
    auto channel = [&](int shift) {
        unsigned p = (x >> shift) & 0xFF, q = (y >> shift) & 0xFF;
        // Weight 255 gives a's channel and 0 gives b's; weight 128 with 200 and 0 gives 25600 /
        // 255 = 100.
        return static_cast<uint8_t>((static_cast<unsigned>(weight) * p + (255u - static_cast<unsigned>(weight)) * q) / 255u);
    };
    // COLORREF keeps red in its low byte, so shift 0 is red; the flag in the top byte is never
    // read.
    return Color::Rgb(channel(0), channel(8), channel(16));
}

void ResetColorCaches() {
    std::fill(std::begin(g_systemCache), std::end(g_systemCache), -1);
    std::fill(std::begin(g_themeCache), std::end(g_themeCache), -1);
    g_cachesReset = true;
}
