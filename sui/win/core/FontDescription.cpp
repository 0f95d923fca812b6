/*
 * Sets the face and copies chosen attributes between descriptions, marking each copied one as set.
 */
#include "sui/win/core/FontDescription.h"

bool FontDescription::SetFace(const WCHAR* face) {
    if (!face_.Assign(face)) return false;
    mask_ |= kFace;
    return true;
}

void FontDescription::TakeFrom(const FontDescription& from, uint32_t mask) {
    // Only attributes that are both asked for and set in from are copied; size goes through Store,
    // so it skips SetSize's default substitution.
    mask &= from.mask_;
    if (mask & kFace) SetFace(from.face_.c_str());
    if (mask & kSize) Store(size_, from.size_, kSize);
    if (mask & kWeight) SetWeight(from.weight_);
    if (mask & kItalic) SetItalic(from.italic_);
    if (mask & kUnderline) SetUnderline(from.underline_);
    if (mask & kTextColor) SetTextColor(from.textColor_);
    if (mask & kDisabledTextColor) SetDisabledTextColor(from.disabledTextColor_);
    if (mask & kHighlightedTextColor) SetHighlightedTextColor(from.highlightedTextColor_);
}
