/*
 * Implements the input checks as plain loops over UTF-16 units. Each IsValid function pairs a
 * length range with a character test, and each character test stops at the first unit that fails.
 */
#include "setup/steps/InputRules.h"

namespace {

// 0x20 is space and 0x7E is '~', so tabs, line ends and every unit outside ASCII are refused.
bool IsPrintable(char16_t unit) { return unit >= 0x20 && unit <= 0x7E; }

bool AllPrintable(const Sxi::String& text) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if (!IsPrintable(text[i])) return false;
    return true;
}

// Printable, and none of the characters a Wi-Fi key may not hold (an empty text passes).
bool IsValidPasswordCharacters(const Sxi::String& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t unit = text[i];
        // This is the same printable test as AllPrintable, plus the three banned characters; the
        // length is checked separately by IsValidWirelessPassword.
        if (!IsPrintable(unit) || unit == u'<' || unit == u'>' || unit == u'/') return false;
    }
    return true;
}

}  // namespace

bool IsValidSsidLength(int32_t length) { return length >= 1 && length <= 32; }

bool IsValidSsid(const Sxi::String& text) { return IsValidSsidLength(text.Length()) && AllPrintable(text); }

// A 7-unit key is refused even when every character is allowed.
bool IsValidWirelessPasswordLength(int32_t length) { return length >= 8 && length <= 63; }

bool IsValidWirelessPassword(const Sxi::String& text) {
    return IsValidWirelessPasswordLength(text.Length()) && IsValidPasswordCharacters(text);
}

bool IsValidRouterPasswordLength(int32_t length) { return length >= 1 && length <= 63; }

bool IsValidRouterPassword(const Sxi::String& text) {
    return IsValidRouterPasswordLength(text.Length()) && AllPrintable(text);
}

bool ContainsLetter(const Sxi::String& text) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if ((text[i] >= u'a' && text[i] <= u'z') || (text[i] >= u'A' && text[i] <= u'Z')) return true;
    return false;
}

bool ContainsDigit(const Sxi::String& text) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] >= u'0' && text[i] <= u'9') return true;
    return false;
}
