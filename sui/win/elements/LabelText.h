#pragma once
// What the two label elements, Text and RichText, share: their layout settings and markup
// properties, the measuring and drawing of one text in one font (a RichText of one range draws
// like a Text), the line limits, the access-key prefix mode and the focus move of an access key.
#include <cstdint>

#include "sui/core/EnumTables.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/TextDrawing.h"

struct LabelSettings {
    int32_t textClipping = 0;
    bool wordWrap = true;
    int32_t horizontalAlignment = 0;
    int32_t verticalAlignment = 0;
    int32_t minLines = 1;  // lines are at least 1
    int32_t maxLines = 0x7FFFFFFF;
    bool showAccelerator = false;
};

// A label's markup properties: Text (with the label's own getter), then its settings.
template <class Label, auto GetText>
const PropertyTable<Label>& LabelProperties() {
    using L = Label;
    static const PropertyRow<L> rows[] = {
        Property<TextValue, L, &L::SetText, GetText>(u"Text"),
        Property<EnumValue<kTextClippingNames>, L, &L::SetTextClipping, &L::GetTextClipping>(u"TextClipping"),
        Property<BooleanValue, L, &L::SetWordWrap, &L::GetWordWrap>(u"WordWrap"),
        Property<EnumValue<kHorizontalAlignmentNames>, L, &L::SetHorizontalAlignment, &L::GetHorizontalAlignment>(
            u"HorizontalAlignment"),
        Property<EnumValue<kVerticalAlignmentNames>, L, &L::SetVerticalAlignment, &L::GetVerticalAlignment>(
            u"VerticalAlignment"),
        Property<PositiveIntValue, L, &L::SetMinLines, &L::GetMinLines>(u"MinLines"),
        Property<PositiveIntValue, L, &L::SetMaxLines, &L::GetMaxLines>(u"MaxLines"),
        Property<BooleanValue, L, &L::SetShowAccelerator, &L::GetShowAccelerator>(u"ShowAccelerator"),
    };
    static const PropertyTable<L> table(rows);
    return table;
}

// 0 without access keys; with them 1 while the label's window shows keyboard cues, else 2.
int LabelPrefixMode(Element& label, const LabelSettings& settings);

// The width a wrapping label wraps at: the available width less the horizontal paddings, within
// the label's minimum and maximum widths, never below 0.
int32_t LabelWrapWidth(Element& label, Size available);

// The height within the line limits, the line being the font's empty-text height; nothing to do
// for the default limits (a measured text is at least one line high).
void ApplyLabelLineLimits(Element& label, HDC dc, HFONT font, const LabelSettings& settings, Size& size);

// One text in one font: wrapped at `wrapWidth` when the label wraps, within the line limits.
Size MeasureLabelText(Element& label, HDC dc, const WCHAR* text, HFONT font, const LabelSettings& settings,
                      int32_t wrapWidth);

// What painting one text in one font hands to DrawTextInRect: the label's colour (hot when bit 0
// of `flags` is set), its settings and its border rectangle.
TextDrawRequest LabelDrawRequest(Element& label, HDC dc, const WCHAR* text, HFONT font, const LabelSettings& settings,
                                 int flags);

// An access key typed for the label: the focus goes to the first element after it that can take
// it, round from the top of the tree when none follows, ending where the search began.
void FocusAfterLabel(Element& label);
