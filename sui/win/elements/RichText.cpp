#include "sui/win/elements/RichText.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "sui/core/EnumTables.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/Theme.h"

SUI_DEFINE_ELEMENT_TYPE(RichTextRange, Element, u"RichTextRange")
SUI_DEFINE_ELEMENT_TYPE(Bold, RichTextRange, u"Bold")
SUI_DEFINE_ELEMENT_TYPE(Italic, RichTextRange, u"Italic")
SUI_DEFINE_ELEMENT_TYPE(Underline, RichTextRange, u"Underline")
SUI_DEFINE_ELEMENT_TYPE(RichText, Element, u"RichText")

namespace {

const PropertyTable<RichTextRange>& RangeProperties() {
    static const PropertyRow<RichTextRange> rows[] = {
        Property<TextValue, RichTextRange, &RichTextRange::SetText, &RichTextRange::GetText>(u"Text"),
    };
    static const PropertyTable<RichTextRange> table(rows);
    return table;
}

const PropertyTable<RichText>& RichTextProperties() {
    using T = RichText;
    static const PropertyRow<RichText> rows[] = {
        Property<TextValue, T, &T::SetText, &T::GetTextValue>(u"Text"),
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
    static const PropertyTable<RichText> table(rows);
    return table;
}

int64_t LinesHeight(int32_t lines, int32_t lineHeight) {
    int64_t height = int64_t{lines} * lineHeight;
    return height > 0 && height <= INT32_MAX ? height : -1;
}

struct FocusSearch {
    Element* label;
    Element* found = nullptr;
};

int TakesFocus(Element* element, void* context) {
    auto* search = static_cast<FocusSearch*>(context);
    if (element == search->label) return 1;
    if (element->IsTabStop() && element->CanInteract()) {
        search->found = element;
        return 1;
    }
    return 0;
}

}  // namespace

// ---- RichTextRange -----------------------------------------------------------------------------

Element* RichTextRange::Create() { return new (std::nothrow) RichTextRange; }

int RichTextRange::SetProperty(const WCHAR* name, const WCHAR* value) {
    return RangeProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int RichTextRange::EnumeratePropertyNames(NameList& names) {
    RangeProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool RichTextRange::GetProperty(const WCHAR* name, SuiString& value) {
    return RangeProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

RichText* RichTextRange::GetRichText() const {
    Element* parent = GetParent();
    return parent ? parent->As<RichText>() : nullptr;
}

int RichTextRange::SetParent(Element* parent) {
    if (parent && !parent->As<RichText>()) return RichText::OnlyUnderRichTextResult();
    return Element::SetParent(parent);
}

int RichTextRange::SetText(const WCHAR* text) {
    if (!text_.Assign(text ? text : u"")) return kSuiOutOfMemory;
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(true);
    return kSuiOk;
}

int RichTextRange::SetTextFromResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    return SetText(loaded.c_str());
}

void RichTextRange::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(false);
}

void RichTextRange::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(true);
}

void RichTextRange::OnFontChanged() {
    font_.Reset();
    Element::OnFontChanged();
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(false);
}

void RichTextRange::OnTextColorChanged() {
    Element::OnTextColorChanged();
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(false);
}

RichTextFont RichTextRange::ResolveRichTextFont(FontDescription& holder) const {
    ResolveFont(holder, FontDescription::kFontBits);
    return RichTextFont{holder.GetFace(), holder.GetSize(), holder.GetItalic(), holder.GetWeight(), holder.GetUnderline()};
}

Bold::Bold() { SetFontWeight(700); }
Element* Bold::Create() { return new (std::nothrow) Bold; }
Italic::Italic() { SetItalic(true); }
Element* Italic::Create() { return new (std::nothrow) Italic; }
Underline::Underline() { SetUnderline(true); }
Element* Underline::Create() { return new (std::nothrow) Underline; }

// ---- RichText ----------------------------------------------------------------------------------

Element* RichText::Create() { return new (std::nothrow) RichText; }

RichText::~RichText() {
    for (RichTextRange* range : ranges_) delete range;
    ranges_.clear();
    DiscardFormatter();
}

int RichText::OnlyRangesResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"'RichText' elements can only have 'RichTextRange' children.");
}

int RichText::OnlyUnderRichTextResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"'RichTextRange' elements can only be children of 'RichText' elements.");
}

int RichText::SetProperty(const WCHAR* name, const WCHAR* value) {
    return RichTextProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int RichText::EnumeratePropertyNames(NameList& names) {
    RichTextProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool RichText::GetProperty(const WCHAR* name, SuiString& value) {
    return RichTextProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

Element* RichText::GetChild(int index) {
    return index >= 0 && index < GetChildCount() ? ranges_[static_cast<size_t>(index)] : nullptr;
}

Element* RichText::RemoveChild(int index) { return RemoveRange(index); }

int RichText::AddChild(Element* child) {
    if (!child) return kSuiOk;
    auto* range = child->As<RichTextRange>();
    if (!range) return OnlyRangesResult();
    return AddRange(range) ? kSuiOk : kSuiOutOfMemory;
}

int RichText::SetTextContent(const WCHAR* text) {
    if (!text || !*text) return kSuiOk;
    auto* range = static_cast<RichTextRange*>(RichTextRange::Create());
    if (!range) return kSuiOutOfMemory;
    range->SetText(text);
    if (!AddRange(range)) {
        delete range;
        return kSuiOutOfMemory;
    }
    return kSuiOk;
}

bool RichText::AddRange(RichTextRange* range) {
    if (range->SetParent(this) != kSuiOk) return false;
    range->SetHostWindow(GetHostHwnd());
    try {
        ranges_.push_back(range);
    } catch (const std::bad_alloc&) {
        range->SetHostWindow(nullptr);
        range->SetParent(nullptr);
        return false;
    }
    if (!range->GetCollapsed()) OnRangeChanged(true);
    return true;
}

RichTextRange* RichText::RemoveRange(int index) {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    RichTextRange* range = ranges_[static_cast<size_t>(index)];
    ranges_.erase(ranges_.begin() + index);
    range->SetHostWindow(nullptr);
    range->SetParent(nullptr);
    OnRangeChanged(true);
    return range;
}

void RichText::Clear() {
    while (!ranges_.empty()) {
        RichTextRange* range = ranges_.back();
        ranges_.pop_back();
        range->SetHostWindow(nullptr);
        range->SetParent(nullptr);
        delete range;
    }
    plainTextValid_ = false;
    DiscardFormatter();
    Invalidate(nullptr);
}

int RichText::SetText(const WCHAR* text) {
    const WCHAR* value = text ? text : u"";
    if (ranges_.size() == 1 && StringsEqual(ranges_.front()->GetText(), value)) return kSuiOk;
    Clear();
    auto* range = static_cast<RichTextRange*>(RichTextRange::Create());
    if (!range) return kSuiOutOfMemory;
    if (range->SetText(value) != kSuiOk || !AddRange(range)) {
        delete range;
        return kSuiOutOfMemory;
    }
    InvalidateLayout();
    return kSuiOk;
}

const SuiString& RichText::GetPlainText() {
    if (!plainTextValid_) {
        plainText_.Empty();
        for (RichTextRange* range : ranges_)
            if (!range->GetCollapsed()) plainText_.Append(range->GetText());
        plainTextValid_ = true;
    }
    return plainText_;
}

void RichText::OnRangeChanged(bool plainTextToo) {
    if (plainTextToo) plainTextValid_ = false;
    DiscardFormatter();
    InvalidateLayout();
    Invalidate(nullptr);
}

RichTextFormatterHelper* RichText::GetFormatter() {
    if (formatter_) return formatter_;
    FontDescription resolved;
    ResolveFont(resolved, FontDescription::kFontBits);
    RichTextFont font{resolved.GetFace(), resolved.GetSize(), resolved.GetItalic(), resolved.GetWeight(),
                      resolved.GetUnderline()};
    RichTextFormatterOptions options;
    options.wordWrap = wordWrap_;
    options.showAccelerator = showAccelerator_;
    options.rightToLeft = IsRightToLeft();
    options.horizontalAlignment = horizontalAlignment_;
    options.verticalAlignment = verticalAlignment_;
    formatter_ = RichTextFormatterHelper::Create(font, GetEffectiveTextColor(false), options);
    if (!formatter_) return nullptr;
    for (RichTextRange* range : ranges_) {
        if (range->GetCollapsed()) continue;
        FontDescription holder;
        formatter_->AppendRun(range->GetText(), range->ResolveRichTextFont(holder), range->GetEffectiveTextColor(false));
    }
    return formatter_;
}

void RichText::DiscardFormatter() {
    RichTextFormatterHelper* formatter = formatter_;
    formatter_ = nullptr;
    if (formatter) formatter->LetGo();
}

int RichText::PrefixMode() {
    if (!showAccelerator_) return 0;
    return ShouldShowAccelerators(GetHostHwnd()) ? 1 : 2;
}

int32_t RichText::WrapWidth(Size available) {
    if (!wordWrap_ || ranges_.empty()) return 0;
    int32_t width = available.width - GetHorizontalPadding();
    width = std::max(width, LengthToPixels(GetMinWidth()));
    return std::max(std::min(width, LengthToPixels(GetMaxWidth())), 0);
}

void RichText::ApplyLineLimits(HDC dc, HFONT font, Size& size) {
    if (minLines_ <= 1 && maxLines_ == 0x7FFFFFFF) return;
    const int32_t lineHeight = MeasureText(dc, u"", font, 0, IsRightToLeft()).height;
    if (int64_t least = LinesHeight(minLines_, lineHeight); least >= 0)
        size.height = std::max(size.height, static_cast<int32_t>(least));
    if (int64_t most = LinesHeight(maxLines_, lineHeight); most >= 0)
        size.height = std::min(size.height, static_cast<int32_t>(most));
}

void RichText::Measure(Size available) {
    if (MeasureCollapsed()) return;
    const int32_t width = WrapWidth(available);
    Size size{};
    MeasuringDc dc(GetHostHwnd());
    if (ranges_.size() > 1) {
        if (RichTextFormatterHelper* formatter = GetFormatter()) size = formatter->Measure(width);
        if (dc.Get()) ApplyLineLimits(dc.Get(), font_.Get(*this), size);
    } else if (dc.Get()) {
        RichTextRange* range = ranges_.empty() ? nullptr : ranges_.front();
        HFONT font = range ? range->GetFont() : font_.Get(*this);
        const WCHAR* text = range ? range->GetText() : u"";
        const int prefixMode = PrefixMode();
        size = wordWrap_ ? MeasureTextEx(dc.Get(), text, font, prefixMode, IsRightToLeft(), width)
                         : MeasureText(dc.Get(), text, font, prefixMode, IsRightToLeft());
        ApplyLineLimits(dc.Get(), font, size);
    }
    SetDesiredSize(ConstrainDesiredSize(size));
}

void RichText::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || ranges_.empty()) return;
    Rect area = GetBorderRect();
    if (!area.Intersects(clip)) return;
    if (ranges_.size() == 1) {
        TextDrawRequest request;
        request.dc = dc;
        request.text = ranges_.front()->GetText();
        request.font = ranges_.front()->GetFont();
        request.prefixMode = PrefixMode();
        request.textColor = GetEffectiveTextColor((flags & 1) != 0);
        request.horizontal = horizontalAlignment_;
        request.vertical = verticalAlignment_;
        request.extraFlags = static_cast<UINT>(textClipping_);
        request.rightToLeft = IsRightToLeft();
        request.wordWrap = wordWrap_;
        request.rect = area;
        DrawTextInRect(request);
        return;
    }
    if (RichTextFormatterHelper* formatter = GetFormatter())
        formatter->Draw(dc, ShouldShowAccelerators(GetHostHwnd()), area);
}

WCHAR RichText::GetMnemonic() {
    if (!showAccelerator_) return 0;
    for (RichTextRange* range : ranges_)
        if (WCHAR mnemonic = FindMnemonic(range->GetText())) return mnemonic;
    return 0;
}

void RichText::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    DiscardFormatter();
}

void RichText::UpdateEffectiveRightToLeft(bool rightToLeft) {
    Element::UpdateEffectiveRightToLeft(rightToLeft);
    DiscardFormatter();
}

void RichText::OnFontChanged() {
    font_.Reset();
    Element::OnFontChanged();
    DiscardFormatter();
    InvalidateLayout();
}

void RichText::OnTextColorChanged() {
    Element::OnTextColorChanged();
    DiscardFormatter();
    Invalidate(nullptr);
}

void RichText::OnMnemonic() {
    if (!CanInteract() || !showAccelerator_) return;
    FocusSearch search{this};
    ForEachFollowing(&TakesFocus, &search);
    Element* root = GetRoot();
    if (!search.found && root != this) {
        if (TakesFocus(root, &search) == 0) root->ForEachFollowing(&TakesFocus, &search);
    }
    if (search.found) search.found->SetFocus();
}

int RichText::SetTextClipping(int32_t clipping) {
    if (textClipping_ == clipping) return kSuiOk;
    textClipping_ = clipping;
    Invalidate(nullptr);
    return kSuiOk;
}

int RichText::SetWordWrap(bool wrap) {
    if (wordWrap_ == wrap) return kSuiOk;
    wordWrap_ = wrap;
    DiscardFormatter();
    InvalidateLayout();
    return kSuiOk;
}

int RichText::SetHorizontalAlignment(int32_t alignment) {
    if (horizontalAlignment_ == alignment) return kSuiOk;
    horizontalAlignment_ = alignment;
    DiscardFormatter();
    Invalidate(nullptr);
    return kSuiOk;
}

int RichText::SetVerticalAlignment(int32_t alignment) {
    if (verticalAlignment_ == alignment) return kSuiOk;
    verticalAlignment_ = alignment;
    DiscardFormatter();
    Invalidate(nullptr);
    return kSuiOk;
}

int RichText::SetMinLines(int32_t lines) {
    if (lines <= 0) return kSuiInvalidValue;
    if (minLines_ != lines) minLines_ = lines, InvalidateLayout();
    return kSuiOk;
}

int RichText::SetMaxLines(int32_t lines) {
    if (lines <= 0) return kSuiInvalidValue;
    if (maxLines_ != lines) maxLines_ = lines, InvalidateLayout();
    return kSuiOk;
}

int RichText::SetShowAccelerator(bool show) {
    if (showAccelerator_ == show) return kSuiOk;
    showAccelerator_ = show;
    DiscardFormatter();
    InvalidateLayout();
    return kSuiOk;
}

int RichText::SetMarkup(const WCHAR* markup) {
    Clear();
    if (!markup || !*markup) return kSuiOk;
    SuiString document;
    if (!document.AppendFormat(u"<%1>%2</%1>", u"RichText", markup)) return kSuiOutOfMemory;
    ElementParser parser;
    std::unique_ptr<Element> root(parser.ParseText(document.c_str(), nullptr));
    RichText* parsed = root ? root->As<RichText>() : nullptr;
    if (parser.HasError() || !parsed) return kSuiInvalidValue;
    while (parsed->GetChildCount() > 0) {
        RichTextRange* range = parsed->RemoveRange(0);
        if (!AddRange(range)) {
            delete range;
            Clear();
            return kSuiOutOfMemory;
        }
    }
    InvalidateLayout();
    return kSuiOk;
}

int RichText::SetMarkupFromResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    return SetMarkup(loaded.c_str());
}
