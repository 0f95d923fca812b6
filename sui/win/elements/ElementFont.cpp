#include "sui/win/elements/ElementFont.h"

#include <cmath>

#include "host/win/user.paint.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/SuiRuntime.h"

HFONT ElementFont::Get(const Element& element, bool underline) {
    if (font_) return font_;
    FontDescription description;
    element.ResolveFont(description, FontDescription::kFontBits);
    MeasuringDc screen;
    int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    LOGFONTW logFont{};
    float points = SuiApplyMinimumFontSize(description.GetSize());
    logFont.lfHeight = -static_cast<LONG>(std::lround(points * static_cast<float>(dpi) / 72.0f));
    logFont.lfWeight = description.GetWeight();
    logFont.lfItalic = description.GetItalic() ? 1 : 0;
    logFont.lfUnderline = description.GetUnderline() || underline ? 1 : 0;
    const WCHAR* face = SuiApplyFontNameOverride(description.GetFace());
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) logFont.lfFaceName[i] = face[i];
    font_ = CreateFontIndirectW(&logFont);
    return font_;
}

void ElementFont::Reset() {
    if (font_) DeleteObject(font_);
    font_ = nullptr;
}

MeasuringDc::MeasuringDc() : dc_(GetDC(nullptr)) {}
MeasuringDc::~MeasuringDc() {
    if (dc_) ReleaseDC(nullptr, dc_);
}
