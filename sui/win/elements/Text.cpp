#include "sui/win/elements/Text.h"

#include <algorithm>
#include <climits>
#include <new>

#include "sui/core/EnumTables.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/Theme.h"

SUI_DEFINE_ELEMENT_TYPE(Text, Element, u"Text")

namespace {

const PropertyTable<Text>& TextProperties() {
    using T = Text;
    static const PropertyRow<Text> rows[] = {
        Property<TextValue, T, &T::SetText, &T::GetText>(u"Text"),
        Property<EnumValue<kTextClippingNames>, T, &T::SetTextClipping, &T::GetTextClipping>(u"TextClipping"),
        Property<BooleanValue, T, &T::SetWordWrap, &T::GetWordWrap>(u"WordWrap"),
        Property<EnumValue<kHorizontalAlignmentNames>, T, &T::SetHorizontalAlignment, &T::GetHorizontalAlignment>(
            u"HorizontalAlignment"),
        Property<EnumValue<kVerticalAlignmentNames>, T, &T::SetVerticalAlignment, &T::GetVerticalAlignment>(
            u"VerticalAlignment"),
        Property<PositiveIntValue, T, &T::SetMinLines, &T::GetMinLines>(u"MinLines"),
        Property<PositiveIntValue, T, &T::SetMaxLines, &T::GetMaxLines>(u"MaxLines"),
        Property<BooleanValue, T, &T::SetShowAccelerator, &T::GetShowAccelerator>(u"ShowAccelerator"),
    };
    static const PropertyTable<Text> table(rows);
    return table;
}

// The height of `lines` lines; none (-1) when the product is not positive or does not fit.
int64_t TextLinesHeight(int32_t lines, int32_t lineHeight) {
    int64_t height = int64_t{lines} * lineHeight;
    return height > 0 && height <= INT32_MAX ? height : -1;
}

// The focus search of a mnemonic: the first element that can take the focus, stopping at the
// label itself when the search has come round to it.
struct TextFocusSearch {
    Element* label;
    Element* found = nullptr;
};

int TextTakesFocus(Element* element, void* context) {
    auto* search = static_cast<TextFocusSearch*>(context);
    if (element == search->label) return 1;
    if (element->IsTabStop() && element->CanInteract()) {
        search->found = element;
        return 1;
    }
    return 0;
}

}  // namespace

Element* Text::Create() { return new (std::nothrow) Text; }

int Text::SetProperty(const WCHAR* name, const WCHAR* value) {
    return TextProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int Text::EnumeratePropertyNames(NameList& names) {
    TextProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool Text::GetProperty(const WCHAR* name, SuiString& value) {
    return TextProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

int Text::SetTextContent(const WCHAR* text) { return IsNullOrWhitespace(text) ? kSuiOk : SetText(text); }

int Text::SetText(const WCHAR* text) {
    if (text_.Equals(text ? text : u"")) return kSuiOk;
    if (!text_.Assign(text ? text : u"")) return kSuiOutOfMemory;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int Text::SetTextFromResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    return SetText(loaded.c_str());
}

int Text::SetLayoutValue(int32_t& field, int32_t value) {
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

int Text::SetPaintValue(int32_t& field, int32_t value) {
    if (field == value) return kSuiOk;
    field = value;
    Invalidate(nullptr);
    return kSuiOk;
}

int Text::SetTextClipping(int32_t clipping) { return SetPaintValue(textClipping_, clipping); }
int Text::SetHorizontalAlignment(int32_t alignment) { return SetPaintValue(horizontalAlignment_, alignment); }
int Text::SetVerticalAlignment(int32_t alignment) { return SetPaintValue(verticalAlignment_, alignment); }

int Text::SetMinLines(int32_t lines) { return lines > 0 ? SetLayoutValue(minLines_, lines) : kSuiInvalidValue; }
int Text::SetMaxLines(int32_t lines) { return lines > 0 ? SetLayoutValue(maxLines_, lines) : kSuiInvalidValue; }

int Text::SetWordWrap(bool wrap) {
    if (wordWrap_ == wrap) return kSuiOk;
    wordWrap_ = wrap;
    InvalidateLayout();
    return kSuiOk;
}

int Text::SetShowAccelerator(bool show) {
    if (showAccelerator_ == show) return kSuiOk;
    showAccelerator_ = show;
    InvalidateLayout();
    return kSuiOk;
}

int Text::PrefixMode() {
    if (!showAccelerator_) return 0;
    return ShouldShowAccelerators(GetHostHwnd()) ? 1 : 2;
}

void Text::Measure(Size available) {
    if (MeasureCollapsed()) return;
    HFONT font = font_.Get(*this);
    const int prefixMode = PrefixMode();
    MeasuringDc dc(GetHostHwnd());
    Size size;
    if (dc.Get()) {
        if (wordWrap_) {
            int32_t width = available.width - GetHorizontalPadding();
            width = std::max(width, LengthToPixels(GetMinWidth()));
            width = std::max(std::min(width, LengthToPixels(GetMaxWidth())), 0);
            size = MeasureTextEx(dc.Get(), text_.c_str(), font, prefixMode, IsRightToLeft(), width);
        } else {
            size = MeasureText(dc.Get(), text_.c_str(), font, prefixMode, IsRightToLeft());
        }
        const int32_t lineHeight = MeasureText(dc.Get(), u"", font, 0, IsRightToLeft()).height;
        if (int64_t least = TextLinesHeight(minLines_, lineHeight); least >= 0)
            size.height = std::max(size.height, static_cast<int32_t>(least));
        if (int64_t most = TextLinesHeight(maxLines_, lineHeight); most >= 0)
            size.height = std::min(size.height, static_cast<int32_t>(most));
    }
    SetDesiredSize(ConstrainDesiredSize(size));
}

void Text::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    if (!GetBorderRect().Intersects(clip)) return;
    DrawTextInRect(DrawRequest(dc, flags));
}

TextDrawRequest Text::DrawRequest(HDC dc, int flags) {
    TextDrawRequest request;
    request.dc = dc;
    request.text = text_.c_str();
    request.font = font_.Get(*this);
    request.prefixMode = PrefixMode();
    request.textColor = GetEffectiveTextColor((flags & 1) != 0);
    request.horizontal = horizontalAlignment_;
    request.vertical = verticalAlignment_;
    request.extraFlags = static_cast<UINT>(textClipping_);
    request.rightToLeft = IsRightToLeft();
    request.wordWrap = wordWrap_;
    request.rect = GetBorderRect();
    return request;
}

WCHAR Text::GetMnemonic() { return showAccelerator_ ? FindMnemonic(text_.c_str()) : 0; }

void Text::GetAccessibleName(SuiString& name) {
    name = text_;
    if (showAccelerator_) name.Replace(u"&&", u"&");
}

void Text::OnFontChanged() {
    font_.Reset();
    Element::OnFontChanged();
    InvalidateLayout();
}

void Text::OnTextColorChanged() {
    Element::OnTextColorChanged();
    Invalidate(nullptr);
}

void Text::OnMnemonic() {
    if (!CanInteract() || !showAccelerator_) return;
    TextFocusSearch search{this};
    ForEachFollowing(&TextTakesFocus, &search);
    Element* root = GetRoot();
    if (!search.found && root != this) {
        // Round from the top of the tree, ending where the search began.
        if (TextTakesFocus(root, &search) == 0) root->ForEachFollowing(&TextTakesFocus, &search);
    }
    if (search.found) search.found->SetFocus();
}
