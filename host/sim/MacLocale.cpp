/*
 * Answers the simulated Mac's locale questions from one list of rows: the shared locale facts
 * followed by the rows in `extra`. That list is rebuilt on each lookup, so rows added after
 * construction are seen. The constructor fills the current locale and the preferred languages from
 * the machine's LCIDs. The lookups then search the list front to back, so a shared row shadows an
 * added row with the same identifier, LCID or language, and a language's first row stands in for
 * it in names, direction and number marks.
 */
#include "host/sim/MacLocale.h"

#include <algorithm>

#include "host/sim/Machine.h"

namespace sim {

// An LCID with no row leaves `current` empty, and interface languages with no row are skipped, so
// the list can be shorter than the machine's; e.g. "pt_BR" becomes "pt-BR" while "de_DE" becomes
// "de".
MacLocale::MacLocale(Machine& machine) {
    if (const LocaleFact* user = FindLcid(machine.locale.userLcid)) current = user->identifier;
    for (uint32_t lcid : machine.locale.uiLanguages) {
        const LocaleFact* fact = FindLcid(lcid);
        if (!fact) continue;
        std::string tag = fact->identifier;
        std::replace(tag.begin(), tag.end(), '_', '-');
        // The system names the languages it has without a country ("de"), others with one.
        LocaleParts parts = SplitLocaleIdentifier(fact->identifier);
        preferredLanguages.push_back(parts.language == "en" || parts.language == "pt" || parts.language == "zh" ? tag
                                                                                                                : parts.language);
    }
}

std::vector<const LocaleFact*> MacLocale::All() const {
    std::vector<const LocaleFact*> all;
    size_t count = 0;
    const LocaleFact* facts = AllLocaleFacts(count);
    for (size_t i = 0; i < count; ++i) all.push_back(&facts[i]);
    for (const LocaleFact& fact : extra) all.push_back(&fact);
    return all;
}

const LocaleFact* MacLocale::Find(std::string_view identifier) const {
    for (const LocaleFact* fact : All())
        if (identifier == fact->identifier) return fact;
    return nullptr;
}

const LocaleFact* MacLocale::FindLcid(uint32_t lcid) const {
    for (const LocaleFact* fact : All())
        if (fact->lcid == lcid) return fact;
    return nullptr;
}

std::vector<std::string> MacLocale::Available() const {
    std::vector<std::string> identifiers;
    for (const LocaleFact* fact : All()) identifiers.push_back(fact->identifier);
    return identifiers;
}

const LocaleFact* MacLocale::FindLanguage(std::string_view language) const {
    for (const LocaleFact* fact : All())
        if (SplitLocaleIdentifier(fact->identifier).language == language) return fact;
    return nullptr;
}

const LocaleFact* MacLocale::FindOrSameLanguage(std::string_view identifier) const {
    if (const LocaleFact* fact = Find(identifier)) return fact;
    return FindLanguage(SplitLocaleIdentifier(identifier).language);
}

std::u16string MacLocale::LanguageName(std::string_view language, std::string_view displayLanguage) const {
    const LocaleFact* found = FindLanguage(language);
    if (!found) return {};
    return language == displayLanguage ? found->nativeLanguage : found->englishLanguage;
}

// Walks every row with the country. The first row whose language is the display language gives the
// native country name, except for "en". Otherwise the first row with the country gives the English
// name; e.g. "CH" shown in "fr" gives the native name of an "fr_CH" row if one exists, else the
// first CH row's English name.
std::u16string MacLocale::CountryName(std::string_view country, std::string_view displayLanguage) const {
    const LocaleFact* english = nullptr;
    for (const LocaleFact* fact : All()) {
        LocaleParts parts = SplitLocaleIdentifier(fact->identifier);
        if (parts.country != country) continue;
        if (parts.language == displayLanguage && displayLanguage != "en") return fact->nativeCountry;
        if (!english) english = fact;
    }
    return english ? english->englishCountry : std::u16string();
}

bool MacLocale::RightToLeft(std::string_view language) const {
    const LocaleFact* fact = FindLanguage(language);
    return fact && fact->rightToLeft;
}

// An unknown identifier whose language is also unknown gives "."; e.g. "de_AT" with no row of its
// own takes the mark of the first "de" row.
std::u16string MacLocale::Decimal(std::string_view identifier) const {
    const LocaleFact* fact = FindOrSameLanguage(identifier);
    return fact ? fact->decimal : u".";
}

std::u16string MacLocale::Thousand(std::string_view identifier) const {
    const LocaleFact* fact = FindOrSameLanguage(identifier);
    return fact ? fact->thousand : u",";
}

}  // namespace sim
