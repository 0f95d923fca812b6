/*
 * Measures and paints a list item as an optional icon followed by one line of text, and supplies
 * the font metrics a list uses when it has no items to measure. MeasureListItem adds the icon
 * width, the icon-text padding and the text width, and takes the taller of icon and text as the
 * height. PaintListItem lays the same pieces out inside the item's border rectangle, mirrored for
 * right-to-left, draws the icon itself and hands the text to DrawTextInRect. All three get the
 * font through an ElementFont local and measure through a MeasuringDc on the element's host
 * window.
 */
#include "sui/win/elements/ItemDrawing.h"

#include <algorithm>

#include "host/win/gdi.text.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/elements/ElementFont.h"

namespace {

// An item without an icon image measures as a zero size, so callers leave both the icon and its
// padding out.
Size ItemIconSize(ItemElement& item) {
    BitmapRef* icon = item.GetIconImage();
    return icon ? icon->GetSize() : Size{};
}

}  // namespace

void MeasureListItem(ItemElement& item, Size) {
    ElementFont font;
    MeasuringDc dc(item.GetHostHwnd());
    Size size;
    const Size icon = ItemIconSize(item);
    // Padding is counted only when there is an icon; for example, a 16x16 icon with 4 pixels of
    // padding starts the size at 20x16.
    if (icon.width > 0) size = Size{AddPixels(icon.width, LengthToPixels(item.GetIconTextPadding())), icon.height};
    // Without a measuring DC the text is left out, and the size is the icon's alone.
    if (dc.Get()) {
        const Size text = MeasureText(dc.Get(), item.GetText(), font.Get(item), 0, item.IsRightToLeft());
        size.width = AddPixels(size.width, text.width);
        size.height = std::max(size.height, text.height);
    }
    item.SetDesiredSize(item.ConstrainDesiredSize(size));
}

void PaintListItem(ItemElement& item, HDC dc, const Rect*, int flags) {
    const Rect border = item.GetBorderRect();
    const bool rtl = item.IsRightToLeft();
    Rect text = border;
    if (BitmapRef* icon = item.GetIconImage()) {
        const Size size = icon->GetSize();
        // The icon is centred vertically; for example, a 24-pixel-high border and a 16-pixel icon
        // give a top 4 pixels below the border's top.
        const int top = AddPixels(border.top, SubtractPixels(border.Height(), size.height) / 2);
        Rect place{border.left, top, AddPixels(border.left, size.width), AddPixels(top, size.height)};
        // In right-to-left the icon sits against the right edge instead of the left, with the same
        // top and bottom.
        if (rtl) place = Rect{SubtractPixels(border.right, size.width), top, border.right, place.bottom};
        // The whole bitmap is drawn at alpha 64 when the item is disabled and at 255 otherwise.
        icon->DrawPart(dc, place, Rect{0, 0, size.width, size.height}, kStretchCenter, kStretchCenter,
                       item.IsEffectivelyDisabled() ? 64 : 255);
        // The text rectangle loses the icon's width plus the padding on the start side only.
        const int used = AddPixels(size.width, LengthToPixels(item.GetIconTextPadding()));
        if (rtl)
            text.right = SubtractPixels(text.right, used);
        else
            text.left = AddPixels(text.left, used);
        text.Normalize();
    }
    ElementFont font;
    TextDrawRequest request;
    request.dc = dc;
    request.text = item.GetText();
    request.font = font.Get(item);
    request.textColor = item.GetEffectiveTextColor(flags & 1);
    request.vertical = kAlignMiddle;
    request.rightToLeft = rtl;
    // An item whose direction differs from its list's aligns to the list's start side.
    Element* list = item.GetParent();
    // Example: an LTR item in an RTL list gets startRight true, and since that differs from rtl
    // the text aligns right; when the directions match, startRight equals rtl and the alignment is
    // kAlignLeft.
    const bool startRight = list && list->IsRightToLeft() != rtl ? list->IsRightToLeft() : rtl;
    request.horizontal = startRight == rtl ? kAlignLeft : kAlignRight;
    request.extraFlags = DT_SINGLELINE;
    request.rect = text;
    DrawTextInRect(request);
}

Size ListFontMetrics(Element& element) {
    ElementFont font;
    MeasuringDc dc(element.GetHostHwnd());
    // Without a DC the metrics fall back to an 8-pixel average width and a 16-pixel line.
    if (!dc.Get()) return Size{8, 16};
    // The previous font is selected back after reading the metrics, leaving the DC as it was.
    HGDIOBJ old = SelectObject(dc.Get(), font.Get(element));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    SelectObject(dc.Get(), old);
    return Size{metrics.tmAveCharWidth, metrics.tmHeight};
}
