/*
 * Tests each UTF-16 unit against A–Z and 0–9, so lower-case letters such as 'a' fail.
 */
#include "setup/router/TextRules.h"

bool IsAlphanumeric(const Sxi::String& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
    }
    return true;
}
