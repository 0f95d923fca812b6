#pragma once
// Texts between the framework's UTF-16 units and NSString, numbers written as property texts, and
// property writes that leave an unchanged value alone.
#include <string>
#include <string_view>

#include "host/mac/CFString.h"

class SUIElement;

// An NSString of the units (autoreleased); a null text is the empty one.
NSString* SUIMakeNSString(std::u16string_view text);
NSString* SUIMakeNSString(const char16_t* text);
// The units of a text; empty for none.
std::u16string SUIUnitsOf(const NSString* text);
// A number as a property text: "-12".
std::u16string SUIDecimal(long long value);

// Sets a property only when its text differs, so that a refresh run by every layout pass does not
// ask for another pass.
void SUISetPropertyIfChanged(SUIElement* element, const char16_t* name, const std::u16string& text);
void SUISetIntPropertyIfChanged(SUIElement* element, const char16_t* name, long long value);
