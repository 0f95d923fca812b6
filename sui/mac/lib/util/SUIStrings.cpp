/*
 * Converts texts between the framework's UTF-16 units and NSString, writes integers as decimal
 * property texts, and writes element properties only when the stored value differs.
 */
#include "sui/mac/lib/util/SUIStrings.h"

#include "sui/mac/lib/public/SUIElement.h"

NSString* SUIMakeNSString(std::u16string_view text) {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), static_cast<NSUInteger>(text.size()));
}

NSString* SUIMakeNSString(const char16_t* text) { return SUIMakeNSString(std::u16string_view(text ? text : u"")); }

std::u16string SUIUnitsOf(const NSString* text) { return text ? text->Units() : std::u16string(); }

// std::to_string yields only ASCII digits and '-', so widening each char to char16_t is exact: -12
// gives u"-12".
std::u16string SUIDecimal(long long value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void SUISetPropertyIfChanged(SUIElement* element, const char16_t* name, const std::u16string& text) {
    if (element->stringValueForProperty(name) == text) return;
    element->setValueForProperty(text.c_str(), name);
}

void SUISetIntPropertyIfChanged(SUIElement* element, const char16_t* name, long long value) {
    // The presence check makes an unset property always get written, even when intValueForProperty
    // would already read the same number for it.
    if (element->valueForProperty(name, false) && element->intValueForProperty(name) == value) return;
    element->setValueForProperty(SUIDecimal(value).c_str(), name);
}
