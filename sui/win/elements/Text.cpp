#include "sui/win/elements/Text.h"

#include <new>

#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/TextDrawing.h"

SUI_DEFINE_ELEMENT_TYPE(Text, Element, u"Text")

namespace {

const PropertyTable<Text>& TextProperties() {
    static const PropertyRow<Text> rows[] = {
        Property<TextValue, Text, &Text::SetText, &Text::GetText>(u"Text"),
    };
    static const PropertyTable<Text> table(rows);
    return table;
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
    text_ = SuiString(text ? text : u"");
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

int Text::SetTextResource(UINT id) {
    SuiString loaded;
    LoadString(loaded, id);
    return SetText(loaded.c_str());
}

void Text::Measure(Size available) {
    if (MeasureCollapsed()) return;
    (void)available;
    MeasuringDc screen;
    Size size = screen.Get() ? MeasureText(screen.Get(), text_.c_str(), font_.Get(*this), 0, IsRightToLeft()) : Size{};
    SetDesiredSize(ConstrainDesiredSize(size));
}

void Text::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    Rect area = GetContentRect();
    if (!area.Intersects(clip)) return;
    TextDrawRequest request;
    request.dc = dc;
    request.text = text_.c_str();
    request.font = font_.Get(*this);
    request.textColor = GetEffectiveTextColor(false);
    request.rightToLeft = IsRightToLeft();
    request.rect = area;
    DrawTextInRect(request);
}

void Text::OnFontChanged() {
    font_.Reset();
    Element::OnFontChanged();
    InvalidateLayout();
}
