/*
 * Resolves an element's inherited font attributes into one held font, built again only on first
 * use, after Reset, or when the underline request changes; MeasuringDc holds a window's device
 * context until it is destroyed.
 */
#include "sui/win/elements/ElementFont.h"

#include "host/win/user.paint.h"
#include "sui/win/core/Element.h"

HFONT ElementFont::Get(const Element& element, bool underline) {
    if (!resolved_ || underline_ != underline) {
        FontDescription description;
        element.ResolveFont(description, FontDescription::kFontBits);
        // The face is underlined if the element's own setting or the caller asks for it.
        font_.Set(description.GetFace(), description.GetSize(), description.GetItalic(), description.GetWeight(),
                  description.GetUnderline() || underline);
        resolved_ = true;
        underline_ = underline;
    }
    return font_.GetHandle();
}

void ElementFont::Reset() {
    font_.Release();
    resolved_ = false;
}

MeasuringDc::MeasuringDc(HWND window) : window_(window), dc_(GetDC(window)) {}
MeasuringDc::~MeasuringDc() {
    if (dc_) ReleaseDC(window_, dc_);
}
