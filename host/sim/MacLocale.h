#pragma once
// The simulated Mac's languages: the user's current locale, the preferred languages (NSLocale's
// list, and the "AppleLanguages" user default older releases read instead), the locales the system
// offers, and what it knows of each (the shared facts of host/sim/LocaleFacts.h plus any a test
// adds). Made on first use from the machine's locale identity: the current locale is the user's
// LCID's, the preferred languages are its interface languages in the system's "en-GB" form.
//
// Attach it with machine.State<sim::MacLocale>(); change it while setting a machine up.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/LocaleFacts.h"

namespace sim {

class Machine;

class MacLocale {
public:
    explicit MacLocale(Machine& machine);

    std::string current;                                      // "de_DE"; empty: the system's root locale
    std::vector<std::string> preferredLanguages;              // "de", "en-GB", ...
    std::optional<std::vector<std::string>> appleLanguages;   // nothing: the preferred languages
    std::vector<LocaleFact> extra;                            // further locales the machine knows

    // The facts of an identifier exactly as written, or of an LCID (the first row), or null.
    const LocaleFact* Find(std::string_view identifier) const;
    const LocaleFact* FindLcid(uint32_t lcid) const;
    // Every identifier the system offers, in the system's order.
    std::vector<std::string> Available() const;
    // Display names: the language or country in the language of `displayLanguage` (its own name, or
    // the English one for "en" and for languages the machine has no name in); empty when the machine
    // does not know the code.
    std::u16string LanguageName(std::string_view language, std::string_view displayLanguage) const;
    std::u16string CountryName(std::string_view country, std::string_view displayLanguage) const;
    bool RightToLeft(std::string_view language) const;
    // The number marks of a locale (its row, else its language's first row, else "." and ",").
    std::u16string Decimal(std::string_view identifier) const;
    std::u16string Thousand(std::string_view identifier) const;

private:
    std::vector<const LocaleFact*> All() const;
    // The first row of a language ("de"), or null.
    const LocaleFact* FindLanguage(std::string_view language) const;
    // The row of an identifier, else its language's first row, else null.
    const LocaleFact* FindOrSameLanguage(std::string_view identifier) const;
};

}  // namespace sim
