// The shared choice of a locale among the available ones, over the platform half's locale names
// and codes.
#include "sxi/core/Locale.h"

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"

namespace Sxi {

Locale Locale::BestMatch(const Array<Locale>& available, Locale fallback, const Array<Locale>& targets) {
    Locale candidate;
    bool found = false;
    for (const Locale& target : targets) {
        if (found) break;
        String targetLanguage = target.LanguageCode(), targetCountry = target.CountryCode(), targetName = target.Name();
        Trace(2, "targetLocale '%1-%2' (%3)", targetLanguage, targetCountry, targetName);
        // A target without a language (a null locale) matches nothing.
        bool exact = false;
        for (const Locale& locale : available) {
            String language = locale.LanguageCode(), country = locale.CountryCode(), name = locale.Name();
            Trace(2, "locale '%1-%2' (%3)", language, country, name);
            if (targetLanguage.IsEmpty() || locale == candidate || language != targetLanguage) continue;
            if (country == targetCountry) {
                if (name == targetName) {
                    candidate = locale;
                    found = exact = true;
                    break;
                }
                if (candidate.CountryCode() != targetCountry) {
                    candidate = locale;  // same language and country: better than a language-only match
                    found = true;
                }
            } else if (candidate.LanguageCode() != targetLanguage) {
                candidate = locale;  // the first locale of the same language
                found = true;
            }
        }
        if (exact) break;
    }
    return candidate.IsNull() ? fallback : candidate;
}

Locale Locale::BestMatchForSystem(const Array<Locale>& available, Locale fallback) {
    Array<Locale> targets;
    targets.Append(UserDefaultUi());
    targets.Append(SystemDefaultUi());
    targets.Append(UserDefault());
    targets.Append(SystemDefault());
    return BestMatch(available, fallback, targets);
}

}  // namespace Sxi
