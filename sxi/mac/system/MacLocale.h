#pragma once
// What the Mac build adds to Sxi::Locale: the CoreFoundation locale behind a locale value, the
// user's preferred and current locales, and the choice of the user-interface language among the
// available ones.
#include "sxi/core/Array.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"
#include "sxi/mac/system/CFHolder.h"

namespace Sxi::MacOsX {

// A CoreFoundation locale that has a language and a country the system can name in the locale
// itself; null otherwise. Takes over the reference it is given.
CFHolder ValidatedLocale(CFTypeRef owned);
// The validated CoreFoundation locale of a locale value (null for the null locale).
CFHolder CFLocaleOf(Locale locale);
// The LCID of a locale identifier: the fixed table, else (from Mac OS X 10.6 on) what NSLocale
// answers, learnt as a new row when no row has that LCID yet. 0 when neither knows it.
uint32_t LcidOfIdentifier(const String& identifier);

// The user's current locale, and the first of the preferred languages as a locale (with the
// current locale's country when the language names none); the current locale when that fails.
Locale CurrentLocale();
Locale PreferredLocale();
// The best of the available locales for the preferred, then the current locale.
Locale BestSystemMatch(const Array<Locale>& available, Locale fallback);
// The sort order of locales: by identifier, in code-unit order.
bool LessByName(Locale a, Locale b);

}  // namespace Sxi::MacOsX
