/*
 * Implements the RichText element and its range children. Each range keeps one text and inherits
 * font and colour through the element tree. Every change a range sees (text, collapse, font,
 * colour, disablement) reaches the parent through OnRangeChanged. That call drops the cached plain
 * text when asked, discards the formatter and requests layout and repaint. GetFormatter rebuilds
 * the formatter lazily from the non-collapsed ranges in order, and DiscardFormatter hands it back
 * through LetGo rather than deleting it. Markup is parsed by wrapping it in a RichText element and
 * moving the parsed ranges over.
 */
#include "sui/win/elements/RichText.h"

#include <memory>
#include <new>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/Theme.h"

// The three shorthands derive from RichTextRange, so As<RichTextRange> accepts them as children of
// a RichText.
SUI_DEFINE_ELEMENT_TYPE(RichTextRange, Element, u"RichTextRange")
SUI_DEFINE_ELEMENT_TYPE(Bold, RichTextRange, u"Bold")
SUI_DEFINE_ELEMENT_TYPE(Italic, RichTextRange, u"Italic")
SUI_DEFINE_ELEMENT_TYPE(Underline, RichTextRange, u"Underline")
SUI_DEFINE_ELEMENT_TYPE(RichText, Element, u"RichText")

namespace {

// Built on first call through function-local statics; only Text is added here, and every other
// name falls through to Element.
const PropertyTable<RichTextRange>& RangeProperties() {
    static const PropertyRow<RichTextRange> rows[] = {
        Property<TextValue, RichTextRange, &RichTextRange::SetText, &RichTextRange::GetText>(u"Text"),
    };
    static const PropertyTable<RichTextRange> table(rows);
    return table;
}

}  // namespace

// ---- RichTextRange -----------------------------------------------------------------------------

Element* RichTextRange::Create() { return new (std::nothrow) RichTextRange; }

// The table's rows are tried first; an unknown name reaches the Element fallback lambda.
int RichTextRange::SetProperty(const WCHAR* name, const WCHAR* value) {
    return RangeProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

// The range's own names come before the base names.
int RichTextRange::EnumeratePropertyNames(NameList& names) {
    RangeProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool RichTextRange::GetProperty(const WCHAR* name, SuiString& value) {
    return RangeProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// Null when detached or when the parent is not a RichText; callers then skip the notification.
RichText* RichTextRange::GetRichText() const {
    Element* parent = GetParent();
    return parent ? parent->As<RichText>() : nullptr;
}

// Detaching (null) always goes through; a parent that is not a RichText gets the registered error
// code and the parent stays as it was.
int RichTextRange::SetParent(Element* parent) {
    if (parent && !parent->As<RichText>()) return RichText::OnlyUnderRichTextResult();
    return Element::SetParent(parent);
}

// Null is stored as empty. The owner is told with plainTextToo true because the concatenated plain
// text depends on every range's text.
int RichTextRange::SetText(const WCHAR* text) {
    if (!text_.Assign(text ? text : u"")) return kSuiOutOfMemory;
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(true);
    return kSuiOk;
}

// The loaded string goes through SetText, so the owner is notified as for any other text.
int RichTextRange::SetTextFromResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    return SetText(loaded.c_str());
}

// Passes false: disablement changes the run's colour in the formatter but not the plain text.
void RichTextRange::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(false);
}

// Collapsed ranges are left out of both the plain text and the formatter, so both must be rebuilt.
void RichTextRange::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(true);
}

// The cached font is reset before the base handler runs, so the next GetFont resolves it again.
void RichTextRange::OnFontChanged() {
    font_.Reset();
    Element::OnFontChanged();
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(false);
}

void RichTextRange::OnTextColorChanged() {
    Element::OnTextColorChanged();
    if (RichText* owner = GetRichText()) owner->OnRangeChanged(false);
}

// The caller supplies holder so that the face pointer in the result points into an object the
// caller keeps alive while the RichTextFont is used.
RichTextFont RichTextRange::ResolveRichTextFont(FontDescription& holder) const {
    ResolveFont(holder, FontDescription::kFontBits);
    return RichTextFont{holder.GetFace(), holder.GetSize(), holder.GetItalic(), holder.GetWeight(), holder.GetUnderline()};
}

// Each shorthand sets one font property in its constructor and inherits everything else from the
// RichText.
Bold::Bold() { SetFontWeight(700); }
Element* Bold::Create() { return new (std::nothrow) Bold; }
Italic::Italic() { SetItalic(true); }
Element* Italic::Create() { return new (std::nothrow) Italic; }
Underline::Underline() { SetUnderline(true); }
Element* Underline::Create() { return new (std::nothrow) Underline; }

// ---- RichText ----------------------------------------------------------------------------------

Element* RichText::Create() { return new (std::nothrow) RichText; }

// Ranges are deleted first, then the formatter is handed back through DiscardFormatter.
RichText::~RichText() {
    ranges_.DeleteAll();
    DiscardFormatter();
}

// Each tree rule has its own static code slot, handed to RegisteredSuiResultMessage together with
// its message.
int RichText::OnlyRangesResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"'RichText' elements can only have 'RichTextRange' children.");
}

int RichText::OnlyUnderRichTextResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"'RichTextRange' elements can only be children of 'RichText' elements.");
}

// The label table gets GetTextValue as its text getter, so reading Text yields the plain text of
// all non-collapsed ranges.
int RichText::SetProperty(const WCHAR* name, const WCHAR* value) {
    return LabelProperties<RichText, &RichText::GetTextValue>().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int RichText::EnumeratePropertyNames(NameList& names) {
    LabelProperties<RichText, &RichText::GetTextValue>().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool RichText::GetProperty(const WCHAR* name, SuiString& value) {
    return LabelProperties<RichText, &RichText::GetTextValue>().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// The children are exactly the ranges; an out-of-range index is left to ChildList::At.
Element* RichText::GetChild(int index) {
    return ranges_.At(index);
}

// The detached range goes to the caller, and the RichText is notified.
Element* RichText::RemoveChild(int index) { return RemoveRange(index); }

// A null child is a no-op, any element that is not a range is refused with OnlyRangesResult, and a
// failed insert is reported as out of memory.
int RichText::AddChild(Element* child) {
    if (!child) return kSuiOk;
    auto* range = child->As<RichTextRange>();
    if (!range) return OnlyRangesResult();
    return AddRange(range) ? kSuiOk : kSuiOutOfMemory;
}

// Empty content adds nothing. Each call appends a new range, so text between markup elements
// becomes its own range in document order.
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

// Ranges are always appended at the end. A collapsed range contributes nothing to layout, so it
// triggers no notification.
bool RichText::AddRange(RichTextRange* range) {
    if (ranges_.Insert(*this, range, ranges_.Count()) != kSuiOk) return false;
    if (!range->GetCollapsed()) OnRangeChanged(true);
    return true;
}

// A bad index gives null and no notification.
RichTextRange* RichText::RemoveRange(int index) {
    RichTextRange* range = ranges_.Detach(index);
    if (!range) return nullptr;
    OnRangeChanged(true);
    return range;
}

// Ranges are detached from the end and deleted without per-range notifications, so the plain-text
// flag and formatter are reset once here.
void RichText::Clear() {
    while (!ranges_.IsEmpty()) delete ranges_.Detach(ranges_.Count() - 1);
    plainTextValid_ = false;
    DiscardFormatter();
    Invalidate(nullptr);
}

// Example: with one range holding "Hi", SetText("Hi") returns without touching anything; with two
// ranges or any other text, all ranges are replaced by one.
int RichText::SetText(const WCHAR* text) {
    const WCHAR* value = text ? text : u"";
    if (ranges_.Count() == 1 && StringsEqual(ranges_.At(0)->GetText(), value)) return kSuiOk;
    Clear();
    auto* range = static_cast<RichTextRange*>(RichTextRange::Create());
    if (!range) return kSuiOutOfMemory;
    // On failure the new range is deleted and the RichText stays empty, since Clear has already
    // run.
    if (range->SetText(value) != kSuiOk || !AddRange(range)) {
        delete range;
        return kSuiOutOfMemory;
    }
    InvalidateLayout();
    return kSuiOk;
}

// Rebuilt only after a change that cleared the flag. It joins the texts of the non-collapsed
// ranges in child order with nothing between them: "Save " and "now" give "Save now".
const SuiString& RichText::GetPlainText() {
    if (!plainTextValid_) {
        plainText_.Empty();
        for (RichTextRange* range : ranges_)
            if (!range->GetCollapsed()) plainText_.Append(range->GetText());
        plainTextValid_ = true;
    }
    return plainText_;
}

// Called with false when only appearance changes, so the plain text stays cached.
void RichText::OnRangeChanged(bool plainTextToo) {
    if (plainTextToo) plainTextValid_ = false;
    DiscardFormatter();
    InvalidateLayout();
    Invalidate(nullptr);
}

// Returns the cached formatter when there is one. Otherwise the RichText's own font and colour
// become the default format, and each non-collapsed range is appended as a run in its own resolved
// font and colour. Returns null when creation fails, and callers then skip measuring or drawing.
RichTextFormatterHelper* RichText::GetFormatter() {
    if (formatter_) return formatter_;
    FontDescription resolved;
    ResolveFont(resolved, FontDescription::kFontBits);
    RichTextFont font{resolved.GetFace(), resolved.GetSize(), resolved.GetItalic(), resolved.GetWeight(),
                      resolved.GetUnderline()};
    RichTextFormatterOptions options;
    options.wordWrap = settings_.wordWrap;
    options.showAccelerator = settings_.showAccelerator;
    options.rightToLeft = IsRightToLeft();
    options.horizontalAlignment = settings_.horizontalAlignment;
    options.verticalAlignment = settings_.verticalAlignment;
    formatter_ = RichTextFormatterHelper::Create(font, GetEffectiveTextColor(false), options);
    if (!formatter_) return nullptr;
    for (RichTextRange* range : ranges_) {
        if (range->GetCollapsed()) continue;
        // holder lives only across the AppendRun call that uses the font resolved into it.
        FontDescription holder;
        formatter_->AppendRun(range->GetText(), range->ResolveRichTextFont(holder), range->GetEffectiveTextColor(false));
    }
    return formatter_;
}

// The member is cleared before LetGo, so any call that re-enters during the release finds no
// formatter to hand back.
void RichText::DiscardFormatter() {
    RichTextFormatterHelper* formatter = formatter_;
    formatter_ = nullptr;
    if (formatter) formatter->LetGo();
}

// Zero when wrapping is off or there is nothing to measure; otherwise the label rules derive the
// width.
int32_t RichText::WrapWidth(Size available) {
    if (!settings_.wordWrap || ranges_.IsEmpty()) return 0;
    return LabelWrapWidth(*this, available);
}

// Several ranges are measured by the formatter and then held to the min and max line counts. One
// range or none measures through the label path, with the range's own font or the RichText's font
// when empty.
void RichText::Measure(Size available) {
    if (MeasureCollapsed()) return;
    const int32_t width = WrapWidth(available);
    Size size{};
    MeasuringDc dc(GetHostHwnd());
    if (ranges_.Count() > 1) {
        if (RichTextFormatterHelper* formatter = GetFormatter()) size = formatter->Measure(width);
        // Line limits are applied only when a measuring DC could be obtained.
        if (dc.Get()) ApplyLabelLineLimits(*this, dc.Get(), font_.Get(*this), settings_, size);
    } else if (dc.Get()) {
        // One range (or none) measures as a Text element would.
        RichTextRange* range = ranges_.At(0);
        HFONT font = range ? range->GetFont() : font_.Get(*this);
        size = MeasureLabelText(*this, dc.Get(), range ? range->GetText() : u"", font, settings_, width);
    }
    SetDesiredSize(ConstrainDesiredSize(size));
}

// Nothing is drawn when hidden, collapsed, empty or outside the clip.
void RichText::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || ranges_.IsEmpty()) return;
    Rect area = GetBorderRect();
    if (!area.Intersects(clip)) return;
    // A single range bypasses the formatter and draws with its own font, matching how Measure
    // sized it.
    if (ranges_.Count() == 1) {
        RichTextRange* range = ranges_.At(0);
        DrawTextInRect(LabelDrawRequest(*this, dc, range->GetText(), range->GetFont(), settings_, flags));
        return;
    }
    // Accelerator underlines follow the host window's current setting at each paint.
    if (RichTextFormatterHelper* formatter = GetFormatter())
        formatter->Draw(dc, ShouldShowAccelerators(GetHostHwnd()), area);
}

// The first range with a mnemonic marker wins; collapsed ranges are scanned too.
WCHAR RichText::GetMnemonic() {
    if (!settings_.showAccelerator) return 0;
    for (RichTextRange* range : ranges_)
        if (WCHAR mnemonic = FindMnemonic(range->GetText())) return mnemonic;
    return 0;
}

// Effective colours change, so the formatter's runs are out of date, while the plain text is not.
void RichText::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    DiscardFormatter();
}

// Direction is fixed into the formatter's options and paragraph format when it is built.
void RichText::UpdateEffectiveRightToLeft(bool rightToLeft) {
    Element::UpdateEffectiveRightToLeft(rightToLeft);
    DiscardFormatter();
}

// A font change can change the size, so layout is requested; a colour change below only repaints.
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

// Acts only while ShowAccelerator is on and the element can interact.
void RichText::OnMnemonic() {
    if (CanInteract() && settings_.showAccelerator) FocusAfterLabel(*this);
}

// Clipping affects neither the formatter nor the size, so a repaint is enough.
int RichText::SetTextClipping(int32_t clipping) {
    if (settings_.textClipping == clipping) return kSuiOk;
    settings_.textClipping = clipping;
    Invalidate(nullptr);
    return kSuiOk;
}

// Wrapping changes both the formatter's options and the measured size.
int RichText::SetWordWrap(bool wrap) {
    if (settings_.wordWrap == wrap) return kSuiOk;
    settings_.wordWrap = wrap;
    DiscardFormatter();
    InvalidateLayout();
    return kSuiOk;
}

int RichText::SetHorizontalAlignment(int32_t alignment) {
    if (settings_.horizontalAlignment == alignment) return kSuiOk;
    settings_.horizontalAlignment = alignment;
    DiscardFormatter();
    Invalidate(nullptr);
    return kSuiOk;
}

int RichText::SetVerticalAlignment(int32_t alignment) {
    if (settings_.verticalAlignment == alignment) return kSuiOk;
    settings_.verticalAlignment = alignment;
    DiscardFormatter();
    Invalidate(nullptr);
    return kSuiOk;
}

// Zero and negative counts are refused with kSuiInvalidValue; an equal value changes nothing.
int RichText::SetMinLines(int32_t lines) {
    if (lines <= 0) return kSuiInvalidValue;
    if (settings_.minLines != lines) settings_.minLines = lines, InvalidateLayout();
    return kSuiOk;
}

int RichText::SetMaxLines(int32_t lines) {
    if (lines <= 0) return kSuiInvalidValue;
    if (settings_.maxLines != lines) settings_.maxLines = lines, InvalidateLayout();
    return kSuiOk;
}

// Changes the formatter's prefix mode and how '&' markers are measured.
int RichText::SetShowAccelerator(bool show) {
    if (settings_.showAccelerator == show) return kSuiOk;
    settings_.showAccelerator = show;
    DiscardFormatter();
    InvalidateLayout();
    return kSuiOk;
}

// Existing ranges are cleared first, even when parsing fails later; null or empty markup leaves
// the RichText empty. Example: "a <Bold>b</Bold>" is parsed as "<RichText>a
// <Bold>b</Bold></RichText>".
int RichText::SetMarkup(const WCHAR* markup) {
    Clear();
    if (!markup || !*markup) return kSuiOk;
    SuiString document;
    if (!document.AppendFormat(u"<%1>%2</%1>", u"RichText", markup)) return kSuiOutOfMemory;
    ElementParser parser;
    std::unique_ptr<Element> root(parser.ParseText(document.c_str(), nullptr));
    RichText* parsed = root ? root->As<RichText>() : nullptr;
    // A parser error, or a root that is not a RichText, gives kSuiInvalidValue.
    if (parser.HasError() || !parsed) return kSuiInvalidValue;
    // Ranges move from the front of the parsed element one at a time, keeping their order;
    // unique_ptr then deletes the emptied root.
    while (parsed->GetChildCount() > 0) {
        RichTextRange* range = parsed->RemoveRange(0);
        // When an insert fails, the detached range is deleted and everything moved so far is
        // cleared.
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
