/*
 * Implements the Text label. Its property table is bound to GetText and falls back to Element.
 * Each setter stores a value only when it differs, then invalidates layout (text, wrap, lines,
 * accelerator) or only repaints (clipping, alignment). Measure and Paint both pass text_, the
 * cached font_ and settings_ to the shared label helpers, so font_ must be reset whenever the
 * inherited font changes.
 */
#include "sui/win/elements/Text.h"

#include <new>

#include "sui/win/core/SuiStringSources.h"

SUI_DEFINE_ELEMENT_TYPE(Text, Element, u"Text")

Element* Text::Create() { return new (std::nothrow) Text; }

int Text::SetProperty(const WCHAR* name, const WCHAR* value) {
    return LabelProperties<Text, &Text::GetText>().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int Text::EnumeratePropertyNames(NameList& names) {
    LabelProperties<Text, &Text::GetText>().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool Text::GetProperty(const WCHAR* name, SuiString& value) {
    return LabelProperties<Text, &Text::GetText>().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// Text that is only white space returns kSuiOk and leaves the stored text as it was.
int Text::SetTextContent(const WCHAR* text) { return IsNullOrWhitespace(text) ? kSuiOk : SetText(text); }

int Text::SetText(const WCHAR* text) {
    // Null counts as the empty string, and an equal text returns at once, so an unchanged value
    // causes no layout or repaint.
    if (text_.Equals(text ? text : u"")) return kSuiOk;
    // If Assign fails, kSuiOutOfMemory is returned before any invalidation.
    if (!text_.Assign(text ? text : u"")) return kSuiOutOfMemory;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int Text::SetTextFromResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    // The loaded string goes through SetText, so an equal resource text also causes no layout.
    return SetText(loaded.c_str());
}

// Used for values that change the text's size. SetPaintValue below is for values that change only
// how the text is drawn, so it repaints without new layout.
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

int Text::SetTextClipping(int32_t clipping) { return SetPaintValue(settings_.textClipping, clipping); }
int Text::SetHorizontalAlignment(int32_t alignment) { return SetPaintValue(settings_.horizontalAlignment, alignment); }
int Text::SetVerticalAlignment(int32_t alignment) { return SetPaintValue(settings_.verticalAlignment, alignment); }

// Zero or negative counts return kSuiInvalidValue and keep the old setting: SetMinLines(0) fails,
// while SetMinLines(2) stores 2 and lays out again.
int Text::SetMinLines(int32_t lines) { return lines > 0 ? SetLayoutValue(settings_.minLines, lines) : kSuiInvalidValue; }
int Text::SetMaxLines(int32_t lines) { return lines > 0 ? SetLayoutValue(settings_.maxLines, lines) : kSuiInvalidValue; }

int Text::SetWordWrap(bool wrap) {
    if (settings_.wordWrap == wrap) return kSuiOk;
    settings_.wordWrap = wrap;
    InvalidateLayout();
    return kSuiOk;
}

// This invalidates layout, not just paint, because settings_, which holds this flag, goes into
// MeasureLabelText.
int Text::SetShowAccelerator(bool show) {
    if (settings_.showAccelerator == show) return kSuiOk;
    settings_.showAccelerator = show;
    InvalidateLayout();
    return kSuiOk;
}

void Text::Measure(Size available) {
    if (MeasureCollapsed()) return;
    HFONT font = font_.Get(*this);
    MeasuringDc dc(GetHostHwnd());
    Size size;
    // Without a measuring DC the default Size is what gets constrained, so the text asks only for
    // what the constraints impose.
    if (dc.Get()) size = MeasureLabelText(*this, dc.Get(), text_.c_str(), font, settings_, LabelWrapWidth(*this, available));
    SetDesiredSize(ConstrainDesiredSize(size));
}

void Text::Paint(HDC dc, const Rect* clip, int flags) {
    // Hidden or collapsed texts paint nothing, and neither do texts whose border rectangle misses
    // the clip.
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    if (!GetBorderRect().Intersects(clip)) return;
    DrawTextInRect(DrawRequest(dc, flags));
}

// Paint builds its request here, so any caller of DrawRequest gets the same font, settings and
// flags that Paint draws with.
TextDrawRequest Text::DrawRequest(HDC dc, int flags) {
    return LabelDrawRequest(*this, dc, text_.c_str(), font_.Get(*this), settings_, flags);
}

// Without ShowAccelerator no character is a mnemonic, so an "&" in the text stays ordinary text.
WCHAR Text::GetMnemonic() { return settings_.showAccelerator ? FindMnemonic(text_.c_str()) : 0; }

void Text::GetAccessibleName(SuiString& name) {
    name = text_;
    // Only "&&" pairs are collapsed to "&"; a single "&" marker stays in the name as written.
    if (settings_.showAccelerator) name.Replace(u"&&", u"&");
}

void Text::OnFontChanged() {
    // font_ caches the handle. It is reset first so that the next Measure, triggered by the layout
    // invalidation, fetches the new font.
    font_.Reset();
    Element::OnFontChanged();
    InvalidateLayout();
}

void Text::OnTextColorChanged() {
    Element::OnTextColorChanged();
    Invalidate(nullptr);
}

void Text::OnMnemonic() {
    // Only an interactive text with ShowAccelerator passes its key on to the element after it.
    if (CanInteract() && settings_.showAccelerator) FocusAfterLabel(*this);
}
