// Fonts of the Windows stand-in's GDI: faces mapped to the DejaVu families (or the built-in fixed
// font), text metrics and extents.
#include <algorithm>
#include <cmath>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.internal.h"
#include "host/win/gdi.text.h"
#include "host/win/inject.h"

namespace hostwin::gdi {

namespace {

// The families a face name maps to, each with its own DejaVu files and face name.
enum class Family { Sans, Mono, Serif };

// Matches the face name first and, only when it is empty, the pitch and family bits; anything else
// is Sans. Lowercase ASCII letters are upper-cased and units from 0x80 up become '?', so "Courier
// New" maps to Mono, and a name holding both SERIF and SANS falls to Sans. Mono is tested first,
// so it wins over a serif match.
Family FamilyOf(const LOGFONTW& font) {
    std::string name;
    for (const WCHAR* c = font.lfFaceName; c < font.lfFaceName + LF_FACESIZE && *c; ++c)
        name.push_back(*c < 0x80 ? static_cast<char>(*c >= u'a' && *c <= u'z' ? *c - 32 : *c) : '?');
    auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    if (has("MONO") || has("COURIER") || has("CONSOL") || has("FIXEDSYS") || has("TERMINAL"))
        return Family::Mono;
    if (has("TIMES") || has("GEORGIA") || has("CAMBRIA") || has("GARAMOND") || has("PALATINO") ||
        has("BOOK ANTIQUA") || has("CENTURY") || (has("SERIF") && !has("SANS")))
        return Family::Serif;
    if (name.empty()) {
        // The low two bits hold the pitch and the high four the family.
        if ((font.lfPitchAndFamily & 0x03) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN) return Family::Mono;
        if ((font.lfPitchAndFamily & 0xF0) == FF_ROMAN) return Family::Serif;
    }
    return Family::Sans;
}

// Serif italic gives "DejaVuSerif-Italic.ttf" and Sans bold italic gives
// "DejaVuSans-BoldOblique.ttf".
std::string FileOf(Family family, bool bold, bool italic) {
    const char* base = family == Family::Mono ? "DejaVuSansMono" : family == Family::Serif ? "DejaVuSerif" : "DejaVuSans";
    const char* slant = family == Family::Serif ? "Italic" : "Oblique";
    std::string file = base;
    if (bold || italic) file += std::string("-") + (bold ? "Bold" : "") + (italic ? slant : "");
    return file + ".ttf";
}

std::u16string FaceNameOf(Family family) {
    return family == Family::Mono ? u"DejaVu Sans Mono" : family == Family::Serif ? u"DejaVu Serif" : u"DejaVu Sans";
}

}  // namespace

// Caches the face on the Font under the key "fixed" or the display's font folder, so a change of
// display settings reopens it on the next call. A failed open keeps the old face and key and
// answers null with the reason in `error`.
std::shared_ptr<raster::Font> ResolveFont(Table&, Font& font, std::string* error) {
    sim::DisplaySettings display = sim::Machine::Current().State<sim::Display>().Settings();
    const bool fixed = display.fontMode == sim::FontMode::Fixed;
    std::string key = fixed ? "fixed" : display.fontFolder;
    if (font.face && font.resolvedFor == key) return font.face;
    const LOGFONTW& lf = font.logFont;
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    // Zero means 12; a negative height is the em size itself.
    int height = lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight);
    if (fixed) {
        font.face = raster::FixedFont(height, bold);
        font.faceName = u"Fixed";
    } else {
        Family family = FamilyOf(lf);
        std::string path = display.fontFolder + "/" + FileOf(family, bold, lf.lfItalic != 0);
        bool aliased = lf.lfQuality == NONANTIALIASED_QUALITY;
        auto face = raster::OpenFontFile(path, height, aliased, error);
        if (face && lf.lfHeight > 0) {
            // A positive height asks for the cell (ascent and descent), not the em.
            int cell = face->Metrics().Height();
            // Asking 16 where an em of 16 gives a 19-pixel cell yields round(16 * 16 / 19) = 13,
            // and the file is opened again at 13.
            int em = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * height / std::max(1, cell))));
            if (em != height) face = raster::OpenFontFile(path, em, aliased, error);
        }
        if (!face) return nullptr;
        font.face = face;
        font.faceName = FaceNameOf(family);
    }
    font.resolvedFor = key;
    return font.face;
}

// Falls back to the stock system font when the DC's font handle no longer resolves; calling it
// also fills in the Font's face name.
std::shared_ptr<raster::Font> SelectedFont(Table& table, Dc& dc) {
    auto font = LookupAs<Font>(table, dc.state.font);
    if (!font) font = LookupAs<Font>(table, Stock(table, SYSTEM_FONT));
    std::string error;
    if (auto face = ResolveFont(table, *font, &error)) return face;
    // Text still appears when a face file is missing: in the fixed font, and the error is kept.
    table.lastFontError = error;
    int height = font->logFont.lfHeight == 0 ? 12 : std::abs(font->logFont.lfHeight);
    // This face is not stored on the Font, so each later call tries the file again.
    return raster::FixedFont(height, font->logFont.lfWeight >= FW_SEMIBOLD);
}

}  // namespace hostwin::gdi

namespace hostwin {
std::string LastFontError() {
    auto& table = gdi::TheTable();
    std::lock_guard lock(table.mutex);
    return table.lastFontError;
}
}  // namespace hostwin

using namespace hostwin;
using namespace hostwin::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    // The failure switch answers null before the arguments are checked.
    if (Injected("CreateFontIndirectW")) return nullptr;
    if (!logFont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->logFont = *logFont;
    // The last slot is forced to a terminator so the stored name stays bounded.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    std::string error;
    // A missing face file fails creation with ERROR_FILE_NOT_FOUND before any handle is made.
    if (!ResolveFont(table, *font, &error)) {
        table.lastFontError = error;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HFONT>(Insert(table, std::move(font)));
}

BOOL GetTextMetricsW(HDC dcHandle, TEXTMETRICW* metrics) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc) return FALSE;
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Runs before the lookup so the face name read below is resolved; a stale font handle leaves a
    // zeroed LOGFONTW, whose weight of 0 is reported as FW_NORMAL.
    auto face = SelectedFont(table, *dc);
    auto font = LookupAs<Font>(table, dc->state.font);
    LOGFONTW lf = font ? font->logFont : LOGFONTW{};
    const raster::FontMetrics& m = face->Metrics();
    *metrics = TEXTMETRICW{};
    metrics->tmHeight = m.Height();
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.Height() - m.em;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = m.averageWidth;
    metrics->tmMaxCharWidth = m.maxWidth;
    metrics->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = lf.lfItalic;
    metrics->tmUnderlined = lf.lfUnderline;
    metrics->tmStruckOut = lf.lfStrikeOut;
    bool mono = !face->Scalable() || (font && font->faceName == u"DejaVu Sans Mono");
    BYTE family = mono ? FF_MODERN : (font && font->faceName == u"DejaVu Serif") ? FF_ROMAN : FF_SWISS;
    // TMPF_FIXED_PITCH is set for proportional faces, which is the platform's inverted meaning of
    // that bit.
    metrics->tmPitchAndFamily = static_cast<BYTE>(family | (mono ? 0 : TMPF_FIXED_PITCH) |
                                                  (face->Scalable() ? TMPF_VECTOR | TMPF_TRUETYPE : 0));
    metrics->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dcHandle, LPCWSTR text, int count, LPSIZE size) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc) return FALSE;
    if (!size || count < 0 || (!text && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto face = SelectedFont(table, *dc);
    std::u32string codePoints = raster::CodePoints(std::u16string_view(text ? text : u"", static_cast<size_t>(count)));
    *size = SIZE{face->Advance(codePoints), face->Metrics().Height()};
    return TRUE;
}

int GetTextFaceW(HDC dcHandle, int count, LPWSTR face) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc) return 0;
    SelectedFont(table, *dc);
    auto font = LookupAs<Font>(table, dc->state.font);
    std::u16string name = font ? font->faceName : u"";
    // A null buffer gets the length including its terminator. Otherwise at most count - 1 units
    // are copied and that number is answered, so an 11-unit name with count 5 answers 4.
    if (!face) return static_cast<int>(name.size() + 1);
    if (count <= 0) return 0;
    size_t copied = std::min(name.size(), static_cast<size_t>(count - 1));
    name.copy(face, copied);
    face[copied] = 0;
    return static_cast<int>(copied);
}
