// The Mac half of the locale-dependent String operations: comparison, case mapping and number
// text under the CoreFoundation locale of a locale value.
#include <vector>

#include "host/mac/CFLocale.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"
#include "sxi/core/Unicode.h"
#include "sxi/mac/system/MacLocale.h"

namespace Sxi {

namespace {

using MacOsX::CFHolder;

// Maps a mutable copy of the text in place under the locale's CFLocale. An empty text or null
// locale comes back unchanged. Any of these gives an empty String: failing to make the locale,
// failing to make the copy, or a result whose length differs from the text's, as when German sharp
// s uppercases to SS, one unit to two.
String Mapped(const String& text, Locale locale, void (*map)(CFMutableStringRef, CFLocaleRef)) {
    if (text.IsEmpty() || locale.IsNull()) return text;
    CFHolder cfLocale = MacOsX::CFLocaleOf(locale);
    if (cfLocale.IsNull()) return String();
    CFHolder source = MacOsX::CFStringOf(text);
    CFMutableStringRef copy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, source.As<CFStringRef>());
    if (!copy) return String();
    CFHolder owned = CFHolder::Adopt(copy);
    map(copy, cfLocale.As<CFLocaleRef>());
    String result = MacOsX::FromCFString(copy);
    // A mapping that needs more units than the text has is a failure, as the shared rule says.
    return result.Length() == text.Length() ? result : String();
}

}  // namespace

// Equal blocks, two empty strings among them, compare 0, and a null locale makes every pair equal;
// an empty string sorts before any other. Bit 1 of flags asks for a case-insensitive comparison.
// The range covers a's length, since the call ranges over the first string only; the result is
// CFComparisonResult's -1, 0 or 1.
int String::Compare(const String& a, const String& b, Locale locale, uint32_t flags) {
    if (locale.IsNull() || a.block_ == b.block_) return 0;
    if (!a.block_) return -1;
    if (!b.block_) return 1;
    CFHolder cfLocale = MacOsX::CFLocaleOf(locale);
    if (cfLocale.IsNull()) return 0;
    CFHolder left = MacOsX::CFStringOf(a), right = MacOsX::CFStringOf(b);
    CFOptionFlags options = kCFCompareLocalized;
    if (flags & 1) options |= kCFCompareCaseInsensitive;
    return static_cast<int>(CFStringCompareWithOptionsAndLocale(left.As<CFStringRef>(), right.As<CFStringRef>(),
                                                                CFRangeMake(0, a.Length()), options,
                                                                cfLocale.As<CFLocaleRef>()));
}

String String::ToLower(Locale locale) const { return Mapped(*this, locale, CFStringLowercase); }
String String::ToUpper(Locale locale) const { return Mapped(*this, locale, CFStringUppercase); }

// Takes each unit of the lowercase mapping, except at the first non-white-space unit after white
// space or the start, where it takes the unit at the same index of the uppercase mapping. Both
// mappings keep the text's length, so the indices line up: "hello world" becomes "Hello World".
String String::ToTitleCase(Locale locale) const {
    if (IsEmpty() || locale.IsNull()) return *this;
    String lower = ToLower(locale), upper = ToUpper(locale);
    if (lower.IsEmpty() || upper.IsEmpty()) return String();
    std::vector<char16_t> units(lower.Units(), lower.Units() + lower.Length());
    bool wordStart = true;
    for (int32_t i = 0; i < Length(); ++i) {
        if (Unicode::IsWhiteSpace(units[static_cast<size_t>(i)])) {
            wordStart = true;
            continue;
        }
        if (wordStart) units[static_cast<size_t>(i)] = upper.Units()[i];
        wordStart = false;
    }
    return String(units.data(), static_cast<int32_t>(units.size()));
}

// A null locale gives empty. A locale CoreFoundation cannot make, a formatter that fails, or an
// empty result falls back to the plain Number text, so 12345 may read "12,345" under an English
// locale but "12345" on fallback.
String String::FormatNumber(int32_t value, Locale locale) {
    if (locale.IsNull()) return String();
    CFHolder cfLocale = MacOsX::CFLocaleOf(locale);
    if (cfLocale.IsNull()) return Number(value);
    CFHolder formatter = CFHolder::Adopt(
        CFNumberFormatterCreate(kCFAllocatorDefault, cfLocale.As<CFLocaleRef>(), kCFNumberFormatterDecimalStyle));
    if (formatter.IsNull()) return Number(value);
    CFHolder text = CFHolder::Adopt(CFNumberFormatterCreateStringWithValue(
        kCFAllocatorDefault, formatter.As<CFNumberFormatterRef>(), kCFNumberSInt32Type, &value));
    String result = MacOsX::FromCFString(text.As<CFStringRef>());
    return result.IsEmpty() ? Number(value) : result;
}

}  // namespace Sxi
