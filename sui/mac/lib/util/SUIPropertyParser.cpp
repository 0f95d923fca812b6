/*
 * Knows the type of each markup property name and turns markup text into the Cocoa value of that
 * type. FactsOf builds one hashed table, on its first use, from three static tables: the typed
 * names, the inherited names and the value lists of enumerations. TypeValue does the typed
 * conversion and leaves an error text when the text does not read. parseValue wraps it, reporting
 * refused enumerations, colours, cursors and booleans through an assertion and choosing a fallback
 * value for each type. A colour is tried, in order, as a colour value, a shared colour name in any
 * case, a Mac colour name, and finally a colour id of the parser's resources.
 */
#include "sui/mac/lib/util/SUIPropertyParser.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sui/core/PropertyValues.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/public/SUIResources.h"
#include "sui/mac/lib/util/SUIAssert.h"

namespace {

// The source tag passed to SUI_ASSERT_FAILED with each report.
constexpr const char* kSUIPropertyParserSource = "lib/util/SUIPropertyParser";

struct PropertyEntry {
    const char16_t* name;
    SUIPropertyType type;
};

// The 192 typed property names.
const PropertyEntry kProperties[] = {
#define T(n) {u"" #n, kSUIPropertyText}
#define E(n) {u"" #n, kSUIPropertyEnumeration}
#define I(n) {u"" #n, kSUIPropertyInteger}
#define B(n) {u"" #n, kSUIPropertyBoolean}
#define F(n) {u"" #n, kSUIPropertyFloat}
#define C(n) {u"" #n, kSUIPropertyColor}
    T(AcceleratorTableId), T(AltTabIconId), T(AnimationMode), T(BackgroundGradient), T(BackgroundImageId), T(Base),
    T(Base64Data), T(BaseText), T(BaseTextHash), T(BulletFontName), T(BulletFontWeight), T(BulletFormat),
    T(BulletHorizontalAlignment), T(BulletImageId), T(CheckMarkImageId), T(Comment), T(Context), T(EscapeKeyAction),
    T(FadeMode), T(FontName), T(FontWeight), T(IconImageId), T(Id), T(ImageId), T(InitialPositionRegKey), T(KnownButton),
    T(LastModifiedUtc), T(MenuId), T(Name), T(PositionInContext), T(ProgressImageId), T(SableDialogCobrandIconId),
    T(SableDialogCobrandLinkId), T(SableDialogCobrandTarget), T(SableDialogIconId), T(SableDialogTitle), T(RadioGroupId),
    T(RadioMarkImageId), T(RcFileId), T(ResizeGripperImageId), T(ResourceId), T(RtfFile), T(ScrollBars), T(StringValue),
    T(Substitutions), T(TabButtonImageId), T(Target), T(Template), T(Text), T(TextClipping), T(Title), T(TitleBarIconId),
    T(TitleBarStyle), T(ToolTipText), T(Url), T(UserAgent),
    E(DefaultColumnHorizontalAlignment), E(DefaultRowVerticalAlignment), E(HorizontalAlignment), E(HorizontalStretchMode),
    E(LayoutDirection), E(VerticalAlignment), E(VerticalStretchMode),
    I(AnimationFrames), I(BulletTextPadding), I(CaretPosition), I(CheckMarkTextPadding), I(Columns),
    I(DefaultColumnMaxWidth), I(DefaultColumnMinWidth), I(DefaultColumnPaddingLeft), I(DefaultColumnPaddingRight),
    I(DefaultRowMaxHeight), I(DefaultRowMinHeight), I(DefaultRowPaddingBottom), I(DefaultRowPaddingTop),
    I(DisabledOpacity), I(FocusRectInset), I(IconTextPadding), I(InnerPaddingBottom), I(InnerPaddingLeft),
    I(InnerPaddingRight), I(InnerPaddingTop), I(Lcid), I(Lines), I(MaxCharacters), I(MaxHeight), I(MaxItemsVisible),
    I(MaxLines), I(MaxScrollPosition), I(MaxWidth), I(MillisecondsBeforeFade), I(MillisecondsBeforeHide),
    I(MillisecondsBeforeRepeat), I(MillisecondsBeforeShow), I(MillisecondsPerFrame), I(MinHeight), I(MinItemsVisible),
    I(MinLines), I(MinWidth), I(NumberValue), I(Opacity), I(PaddingBetweenChildren), I(PaddingBottom), I(PaddingLeft),
    I(PaddingRight), I(PaddingTop), I(PreferredHeight), I(PreferredWidth), I(Progress), I(ProgressRange),
    I(SableDialogContentMaxWidth), I(SableDialogContentMinWidth), I(PushedTextOffset), I(RadioMarkTextPadding), I(Rows),
    I(ScrollLineSize), I(ScrollPageSize), I(ScrollPosition), I(SelectedIndex),
    B(AllowLineBreaks), B(AllowTabs), B(AllowUnicodeCharacters), B(AlwaysOnTop), B(AnimationPaused), B(BulletItalic),
    B(BulletUnderline), B(CanClose), B(CanMaximize), B(CanMinimize), B(CanResize), B(CanSelectContent), B(Checked),
    B(Collapsed), B(DefaultColumnFillHorizontal), B(DefaultRowFillVertical), B(Disabled), B(FillHorizontal),
    B(FillVertical), B(FlipHorizontal), B(FlipVertical), B(HasIconStates), B(HasInitialFocus), B(HasResizeGripper),
    B(HasScrollBars), B(HasShield), B(HasSystemMenu), B(HideBackground), B(HideContentsFromOutsideSearchers),
    B(HideFocusRect), B(IsDefaultButton), B(IsTabStop), B(Italic), B(LooksLikeButton), B(MaskCharacters), B(ReadOnly),
    B(RoundedCorners), B(Selected), B(ShowAccelerator), B(ShowBulletForSingleChild), B(Underline), B(Visible),
    B(WordWrap),
    F(BulletFontSize), F(FontSize),
    C(BackgroundColor), C(BackgroundGradientColor), C(BorderColor), C(BottomBorderColor), C(BulletColor), C(Color),
    C(DefaultColumnLeftBorderColor), C(DefaultColumnRightBorderColor), C(DefaultRowBottomBorderColor),
    C(DefaultRowTopBorderColor), C(DisabledBorderColor), C(DisabledBulletColor), C(DisabledTextColor),
    C(HighlightedBackgroundColor), C(HighlightedBulletColor), C(HighlightedTextColor), C(HoverTextColor),
    C(ItemSeparatorColor), C(LeftBorderColor), C(RightBorderColor), C(TextColor), C(TintColor), C(TopBorderColor),
    {u"Cursor", kSUIPropertyCursor}, {u"OverrideCursor", kSUIPropertyCursor},
    {u"AnimationScript", kSUIPropertyAnimationScript}, {u"AllowedCharacters", kSUIPropertyCharacterSet},
#undef T
#undef E
#undef I
#undef B
#undef F
#undef C
};
// Keeps the count in the comment above and PropertyCount in step with the table, so adding or
// removing a name means changing this number too.
static_assert(sizeof kProperties / sizeof kProperties[0] == 192);

const char16_t* const kInherited[] = {u"DisabledTextColor", u"FontName", u"FontSize", u"FontWeight",
                                      u"Italic",            u"TextColor", u"Underline", u"LayoutDirection"};

struct ValueList {
    const char16_t* property;
    std::initializer_list<const char16_t*> values;
};
// A value's position in its list is the number stored for it: VerticalAlignment "Center" is 1, and
// "NineGrid" is 3. Reordering a list changes what stored numbers mean.
const ValueList kValueLists[] = {
    {u"HorizontalAlignment", {u"Left", u"Center", u"Right"}},
    {u"DefaultColumnHorizontalAlignment", {u"Left", u"Center", u"Right"}},
    {u"VerticalAlignment", {u"Top", u"Center", u"Bottom"}},
    {u"DefaultRowVerticalAlignment", {u"Top", u"Center", u"Bottom"}},
    {u"LayoutDirection", {u"LeftToRight", u"RightToLeft"}},
    {u"HorizontalStretchMode", {u"Center", u"Stretch", u"Tile", u"NineGrid"}},
    {u"VerticalStretchMode", {u"Center", u"Stretch", u"Tile", u"NineGrid"}},
};

// What is known of one property name: its type, whether it inherits, its value list. Property
// reads ask this on every value they resolve, so it is one hashed lookup built on first use.
struct PropertyFacts {
    SUIPropertyType type = kSUIPropertyText;
    bool inherits = false;
    const ValueList* values = nullptr;
};

// The function-local static is built once and thread-safely by the language. Its keys are views
// into the tables' string literals, which live for the whole program. A null name is looked up as
// empty, which no table holds, so the result is null.
const PropertyFacts* FactsOf(const char16_t* name) {
    static const std::unordered_map<std::u16string_view, PropertyFacts> kFacts = [] {
        std::unordered_map<std::u16string_view, PropertyFacts> facts;
        facts.reserve(2 * (sizeof kProperties / sizeof kProperties[0]));
        for (const PropertyEntry& entry : kProperties) {
            auto [known, added] = facts.try_emplace(entry.name);
            // A name listed twice keeps the type of its first entry.
            if (added) known->second.type = entry.type;  // the first entry of a name counts
        }
        // operator[] adds an inherited name that is not in kProperties, and gives it the default
        // text type.
        for (const char16_t* inherited : kInherited) facts[inherited].inherits = true;
        for (const ValueList& list : kValueLists) {
            PropertyFacts& known = facts[list.property];
            // If a property had two value lists, the first one would be kept.
            if (!known.values) known.values = &list;
        }
        return facts;
    }();
    auto found = kFacts.find(std::u16string_view(name ? name : u""));
    return found == kFacts.end() ? nullptr : &found->second;
}

// Null for a name that has no value list, so that name is not treated as an enumeration.
const ValueList* ValuesOf(const char16_t* name) {
    const PropertyFacts* facts = FactsOf(name);
    return facts ? facts->values : nullptr;
}

// The Mac's own lower-case colour names; where the shared definition has the same colour name its
// value wins (so only the names below without a shared twin give Mac colours).
NSColor* MacNamedColor(const std::u16string& lower) {
    // The lambdas capture nothing, so they convert to plain function pointers. Each colour is made
    // on each lookup: grey 128 gives 128 / 255, about 0.502, on every channel.
    static const std::map<std::u16string, NSColor* (*)()> kNames = {
        {u"clear", &NSColor::clearColor},
        {u"transparent", &NSColor::clearColor},
        {u"darkgrey", [] { return SUIPropertyParser::ColorForValue(Color::Rgb(169, 169, 169)); }},
        {u"grey", [] { return SUIPropertyParser::ColorForValue(Color::Rgb(128, 128, 128)); }},
        {u"lightgrey", [] { return SUIPropertyParser::ColorForValue(Color::Rgb(211, 211, 211)); }},
        {u"disabledcontroltextcolor", &NSColor::disabledControlTextColor},
        {u"knob", &NSColor::knobColor},
        {u"selectedcontrolcolor", &NSColor::selectedControlColor},
        {u"shadow", &NSColor::shadowColor},
        {u"textcolor", &NSColor::textColor},
        {u"sysactivecaption", &NSColor::textColor},
    };
    // The key must already be lower case; parseColor lowers the text before it asks.
    auto it = kNames.find(lower);
    return it == kNames.end() ? nullptr : it->second();
}

// The nearest Mac system colour of each shared system colour index (0..24) and theme colour.
NSColor* SystemColor(int index) {
    // Indexed by the shared system colour index; several indexes share one Mac colour.
    static NSColor* (*const kSystem[25])() = {
        &NSColor::scrollBarColor,          &NSColor::windowBackgroundColor,   &NSColor::textColor,
        &NSColor::windowFrameColor,        &NSColor::controlColor,            &NSColor::windowBackgroundColor,
        &NSColor::windowFrameColor,        &NSColor::controlTextColor,        &NSColor::textColor,
        &NSColor::windowFrameTextColor,    &NSColor::windowFrameColor,        &NSColor::windowFrameColor,
        &NSColor::windowBackgroundColor,   &NSColor::selectedTextBackgroundColor, &NSColor::selectedTextColor,
        &NSColor::controlColor,            &NSColor::controlShadowColor,      &NSColor::disabledControlTextColor,
        &NSColor::controlTextColor,        &NSColor::disabledControlTextColor, &NSColor::controlLightHighlightColor,
        &NSColor::controlDarkShadowColor,  &NSColor::controlHighlightColor,   &NSColor::textColor,
        &NSColor::textBackgroundColor,
    };
    // Any index outside 0..24 gives the clear colour instead of reading past the table.
    return index >= 0 && index < 25 ? kSystem[index]() : NSColor::clearColor();
}

NSCursor* CursorNamed(const char16_t* name) {
    // Lookups are case-sensitive, so "hand" finds nothing and TypeValue reports the value as
    // invalid.
    static const std::map<std::u16string, NSCursor* (*)()> kCursors = {
        {u"Arrow", &NSCursor::arrowCursor},          {u"Default", &NSCursor::arrowCursor},
        {u"Help", &NSCursor::arrowCursor},           {u"AppStarting", &NSCursor::arrowCursor},
        {u"No", &NSCursor::arrowCursor},             {u"SizeNESW", &NSCursor::arrowCursor},
        {u"SizeNWSE", &NSCursor::arrowCursor},       {u"Wait", &NSCursor::arrowCursor},
        {u"SizeAll", &NSCursor::arrowCursor},        {u"Hand", &NSCursor::pointingHandCursor},
        {u"IBeam", &NSCursor::IBeamCursor},          {u"Cross", &NSCursor::crosshairCursor},
        {u"UpArrow", &NSCursor::resizeUpCursor},     {u"SizeNS", &NSCursor::resizeUpDownCursor},
        {u"SizeWE", &NSCursor::resizeLeftRightCursor},
    };
    auto it = kCursors.find(name ? name : u"");
    return it == kCursors.end() ? nullptr : it->second();
}

void InvalidValue(const char16_t* text, const char16_t* name, SuiString* error) {
    if (error) error->Format(u"'%1' is not a valid value for the '%2' property.", text, name);
}

// A UTF-16 unit takes at most three UTF-8 bytes, and one more byte is kept for the terminator. The
// zero-filled buffer is then cut at the first zero. A conversion that fails gives an empty string.
std::string PropertyParserUtf8(const char16_t* text) {
    SuiString s(text);
    std::string out(static_cast<size_t>(s.GetLength()) * 3 + 1, '\0');
    if (!s.ToUtf8(out.data(), static_cast<int>(out.size()))) return {};
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

}  // namespace

SUIPropertyParser* SUIPropertyParser::globalParser() {
    // Made once and kept for the whole process. It has no resources, so a colour that is not a
    // colour value or a known name reads as null.
    static SUIPropertyParser* parser = new SUIPropertyParser(nullptr);
    return parser;
}

SUIPropertyParser* SUIPropertyParser::propertyParserWithResources(SUIResources* resources) {
    return new SUIPropertyParser(resources);
}

// A name in none of the tables is text, so its value stays a string.
SUIPropertyType SUIPropertyParser::typeOfProperty(const char16_t* name) {
    const PropertyFacts* facts = FactsOf(name);
    return facts ? facts->type : kSUIPropertyText;
}

// Only the names in kInherited inherit.
bool SUIPropertyParser::propertyInherits(const char16_t* name) {
    const PropertyFacts* facts = FactsOf(name);
    return facts && facts->inherits;
}

int SUIPropertyParser::PropertyCount() { return static_cast<int>(sizeof kProperties / sizeof kProperties[0]); }

// The index of the text in the property's list, or -1 when the property has no list or nothing
// matches. Empty or null text never matches, even if a list held an empty entry.
int SUIPropertyParser::parseValueForEnumeratedProperty(const char16_t* text, const char16_t* name) {
    const ValueList* list = ValuesOf(name);
    if (!list) return -1;
    int index = 0;
    for (const char16_t* value : list->values) {
        if (StringsEqual(value, text) && !IsNullOrEmpty(text)) return index;
        ++index;
    }
    return -1;
}

// The inverse of parseValueForEnumeratedProperty. A name without a value list is an assertion
// failure, but an index out of range only gives null.
const char16_t* SUIPropertyParser::stringValueForEnumeratedProperty(int index, const char16_t* name) {
    const ValueList* list = ValuesOf(name);
    if (!list) {
        SUI_ASSERT_FAILED(nullptr, kSUIPropertyParserSource, PropertyParserUtf8(name) + " is not an enum property.");
        return nullptr;
    }
    if (index < 0 || index >= static_cast<int>(list->values.size())) return nullptr;
    return list->values.begin()[index];
}

NSColor* SUIPropertyParser::ColorForValue(Color color) {
    if (color.IsRgb()) {
        // Red is in the low byte: a value of 0x336699 gives red 0x99 / 255 = 0.6, green 0.4 and
        // blue 0.2, always at full opacity.
        auto channel = [&](int shift) { return ((color.value >> shift) & 0xFF) / 255.0; };
        return NSColor::colorWithCalibratedRed(channel(0), channel(8), channel(16), 1.0);
    }
    // System colours are stored as negative values starting at -1, so -1 maps to index 0 and -25
    // maps to index 24.
    if (color.IsSystemColor()) return SystemColor(-color.value - 1);
    if (color.IsThemeColor()) {
        // The themes' borders and tick marks: the Mac draws them in its shadow greys.
        return color.value == -30 ? NSColor::controlDarkShadowColor() : NSColor::controlShadowColor();
    }
    Color named = ResolveNamedColor(color);
    // Anything else is resolved as a named colour; if that does not give RGB, the result is the
    // clear colour.
    return named.IsRgb() ? ColorForValue(named) : NSColor::clearColor();
}

NSColor* SUIPropertyParser::parseRGB(const char16_t* text) {
    // Only "#" followed by six characters is accepted; any other length is null before the colour
    // parser is tried.
    if (TextLength(text) != 7 || text[0] != u'#') return nullptr;
    Color color;
    if (!ParseColorValue(text, color)) return nullptr;
    return ColorForValue(color);
}

// Returns null for empty text or when no step finds a colour; TypeValue then reports the value as
// invalid.
NSColor* SUIPropertyParser::parseColor(const char16_t* text) const {
    if (IsNullOrEmpty(text)) return nullptr;
    Color color;
    if (ParseColorValue(text, color)) return ColorForValue(color);
    SuiString lower(text);
    lower.ToLower();
    // A shared name in another case ("darkgray") is the shared colour.
    for (int i = 0; i < GetColorCount(); ++i) {
        Color candidate = GetColorAt(i);
        if (StringsEqualNoCase(candidate.GetName(), lower.c_str())) return ColorForValue(candidate);
    }
    // Reached only after the shared names are tried, so a Mac name with a shared twin never gets
    // here.
    if (NSColor* mac = MacNamedColor(std::u16string(lower.c_str()))) return mac;
    if (resources_) {
        // The resource id is built from the original text, not the lower-cased copy, so its case
        // is kept.
        NSString* id = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text),
                                                      static_cast<NSUInteger>(TextLength(text)));
        return resources_->colorForId(id);
    }
    return nullptr;
}

// Null text is read as empty text. A null result with the error set means the text did not read. A
// null result with no error is "Inherited" for LayoutDirection, which leaves the value unset.
SUIRef<NSObject> SUIPropertyParser::TypeValue(const char16_t* text, const char16_t* name, SuiString* error) const {
    const char16_t* t = text ? text : u"";
    bool ok = false;
    switch (typeOfProperty(name)) {
        case kSUIPropertyText:
        case kSUIPropertyAnimationScript:
            return SUIRef<NSObject>(
                NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(t), static_cast<NSUInteger>(TextLength(t))));
        case kSUIPropertyEnumeration: {
            // The error is left empty here, so parseValue returns the null as it is, with no
            // report and no fallback.
            if (StringsEqual(name, u"LayoutDirection") && StringsEqual(t, u"Inherited")) return {};
            int index = parseValueForEnumeratedProperty(t, name);
            if (index >= 0) return SUIRef<NSObject>(NSNumber::numberWithInt(index));
            break;
        }
        case kSUIPropertyInteger: {
            int32_t value = ParseIntegerText(t, &ok);
            // "@12" does not read as a plain integer, so it is read again from after the "@" as
            // the non-negative 12; "@-3" stays invalid.
            if (!ok && t[0] == u'@') value = ParseNonNegativeInt(t + 1, &ok);  // pixels
            if (ok) return SUIRef<NSObject>(NSNumber::numberWithInt(value));
            break;
        }
        case kSUIPropertyBoolean: {
            bool value = ParseBoolean(t, &ok);
            if (ok) return SUIRef<NSObject>(NSNumber::numberWithBool(value));
            break;
        }
        case kSUIPropertyFloat: {
            float value = ParseFloat(t, &ok);
            if (ok) return SUIRef<NSObject>(NSNumber::numberWithFloat(value));
            break;
        }
        case kSUIPropertyColor:
            if (NSColor* color = parseColor(t)) return SUIRef<NSObject>(color);
            break;
        case kSUIPropertyCursor:
            if (NSCursor* cursor = CursorNamed(t)) return SUIRef<NSObject>(cursor);
            break;
        case kSUIPropertyCharacterSet: {
            NSString* characters = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(t),
                                                                  static_cast<NSUInteger>(TextLength(t)));
            // A CF create call returns one reference, which Adopt takes over instead of retaining
            // again; the CF set is toll-free bridged with NSCharacterSet.
            auto* set = const_cast<NSCharacterSet*>(CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, characters));
            return SUIRef<NSObject>::Adopt(set);
        }
    }
    // Reached through the break of each case whose text did not read.
    InvalidValue(t, name, error);
    return {};
}

void SUIPropertyParser::ReportRefused(const char16_t* text, const char16_t* name) const {
    const SUIPropertyType type = typeOfProperty(name);
    // Integers, floats and text fail silently here; parseValue keeps their text instead.
    if (type != kSUIPropertyEnumeration && type != kSUIPropertyColor && type != kSUIPropertyCursor && type != kSUIPropertyBoolean)
        return;
    const std::string what = PropertyParserUtf8(text ? text : u""), property = PropertyParserUtf8(name);
    SUI_ASSERT_FAILED(this, kSUIPropertyParserSource,
                      "Failed to parse " + what + (type == kSUIPropertyEnumeration ? " for enumerated property " : " for property ") + property);
}

// For example, Color "nocolour" is reported and becomes black; Integer "abc" is not reported and
// stays the string "abc"; Boolean "yes" is reported and gives null with *refused set.
SUIRef<NSObject> SUIPropertyParser::parseValue(const char16_t* text, const char16_t* name, bool* refused) const {
    if (refused) *refused = false;
    SuiString error;
    SUIRef<NSObject> value = TypeValue(text, name, &error);
    // Also passes the unset LayoutDirection "Inherited" through unchanged, because it left no
    // error.
    if (value || error.IsEmpty()) return value;
    ReportRefused(text, name);
    switch (typeOfProperty(name)) {
        // A refused enumeration falls back to index 0, the first value of its list.
        case kSUIPropertyEnumeration: return SUIRef<NSObject>(NSNumber::numberWithInt(0));
        case kSUIPropertyColor: return SUIRef<NSObject>(NSColor::blackColor());
        case kSUIPropertyCursor: return SUIRef<NSObject>(NSCursor::arrowCursor());
        case kSUIPropertyBoolean:
            // A boolean reads one way wherever its text comes from (markup, a binding, code): only
            // "true" and "false" are values; any other text ("True", "yes") is refused and leaves the
            // value as it was, so that the same text never shows an element in markup and hides it
            // when set at run time.
            if (refused) *refused = true;
            return {};
        default:
            // Numbers that do not read keep their text, as a conversion without a result
            // does; reading them as numbers later reports it.
            return SUIRef<NSObject>(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text ? text : u""),
                                                                   static_cast<NSUInteger>(TextLength(text))));
    }
}
