/*
 * Label helpers shared by Text and RichText. Measuring picks MeasureText or MeasureTextEx by the
 * wordWrap setting and then clamps the height to the line limits; drawing fills a TextDrawRequest
 * from the same settings. Both go through LabelPrefixMode, so measured and drawn text treat
 * access-key prefixes alike. FocusAfterLabel walks the following elements with LabelTakesFocus as
 * its callback and a LabelFocusSearch as the shared state.
 */
#include "sui/win/elements/LabelText.h"

#include <algorithm>
#include <climits>

#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/Theme.h"

namespace {

// The height of `lines` lines; none (-1) when the product is not positive or does not fit.
int64_t LabelLinesHeight(int32_t lines, int32_t lineHeight) {
    // The product is taken in 64 bits so two int32 values cannot overflow; for example, 0x7FFFFFFF
    // lines of 16 pixels exceed INT32_MAX and give -1, which leaves that limit unapplied.
    const int64_t height = int64_t{lines} * lineHeight;
    return height > 0 && height <= INT32_MAX ? height : -1;
}

// The search state passed through the walk's void* context: the label where the search stops, and
// the element found.
struct LabelFocusSearch {
    Element* label;
    Element* found = nullptr;
};

int LabelTakesFocus(Element* element, void* context) {
    auto* search = static_cast<LabelFocusSearch*>(context);
    // Meeting the label again ends the walk without a find, so the second pass from the root does
    // not go past where the search began.
    if (element == search->label) return 1;
    // The first element that is a tab stop and can interact is taken, and a nonzero result ends
    // the walk.
    if (element->IsTabStop() && element->CanInteract()) {
        search->found = element;
        return 1;
    }
    return 0;
}

}  // namespace

int LabelPrefixMode(Element& label, const LabelSettings& settings) {
    if (!settings.showAccelerator) return 0;
    return ShouldShowAccelerators(label.GetHostHwnd()) ? 1 : 2;
}

int32_t LabelWrapWidth(Element& label, Size available) {
    // Example: 200 available, 10 of horizontal padding, minimum 0 and maximum 150 give 190 and
    // then 150. The maximum is applied after the minimum, so it wins when the two conflict.
    int32_t width = SubtractPixels(available.width, label.GetHorizontalPadding());
    width = std::max(width, LengthToPixels(label.GetMinWidth()));
    return std::max(std::min(width, LengthToPixels(label.GetMaxWidth())), 0);
}

void ApplyLabelLineLimits(Element& label, HDC dc, HFONT font, const LabelSettings& settings, Size& size) {
    // The default limits skip measuring a line entirely.
    if (settings.minLines <= 1 && settings.maxLines == 0x7FFFFFFF) return;
    const int32_t lineHeight = MeasureText(dc, u"", font, 0, label.IsRightToLeft()).height;
    // The minimum is applied before the maximum, so the maximum wins when they conflict; for
    // example, with 16-pixel lines, MinLines 2 and MaxLines 3 keep the height between 32 and 48.
    if (int64_t least = LabelLinesHeight(settings.minLines, lineHeight); least >= 0)
        size.height = std::max(size.height, static_cast<int32_t>(least));
    if (int64_t most = LabelLinesHeight(settings.maxLines, lineHeight); most >= 0)
        size.height = std::min(size.height, static_cast<int32_t>(most));
}

Size MeasureLabelText(Element& label, HDC dc, const WCHAR* text, HFONT font, const LabelSettings& settings,
                      int32_t wrapWidth) {
    const int prefixMode = LabelPrefixMode(label, settings);
    Size size = settings.wordWrap ? MeasureTextEx(dc, text, font, prefixMode, label.IsRightToLeft(), wrapWidth)
                                  : MeasureText(dc, text, font, prefixMode, label.IsRightToLeft());
    ApplyLabelLineLimits(label, dc, font, settings, size);
    return size;
}

TextDrawRequest LabelDrawRequest(Element& label, HDC dc, const WCHAR* text, HFONT font, const LabelSettings& settings,
                                 int flags) {
    TextDrawRequest request;
    request.dc = dc;
    request.text = text;
    request.font = font;
    request.prefixMode = LabelPrefixMode(label, settings);
    request.textColor = label.GetEffectiveTextColor((flags & 1) != 0);
    request.horizontal = settings.horizontalAlignment;
    request.vertical = settings.verticalAlignment;
    // The clipping setting is passed on unchanged as extra flags for the drawing call.
    request.extraFlags = static_cast<UINT>(settings.textClipping);
    request.rightToLeft = label.IsRightToLeft();
    request.wordWrap = settings.wordWrap;
    request.rect = label.GetBorderRect();
    return request;
}

void FocusAfterLabel(Element& label) {
    LabelFocusSearch search{&label};
    label.ForEachFollowing(&LabelTakesFocus, &search);
    Element* root = label.GetRoot();
    // When nothing after the label takes focus, the root is tested first and then the elements
    // after it; a label that is itself the root gets no second pass.
    if (!search.found && root != &label) {
        if (LabelTakesFocus(root, &search) == 0) root->ForEachFollowing(&LabelTakesFocus, &search);
    }
    if (search.found) search.found->SetFocus();
}
