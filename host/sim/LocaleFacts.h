#pragma once
// The facts of the locales a simulated machine knows, whichever system it plays: the Windows
// locale identifier (LCID), the Mac's locale identifier (language[-Script][_COUNTRY][-suffix]), the
// Windows name, the language and country names in English and in the locale's own language, the
// script, the writing direction and the number marks. The platforms' stand-ins read their locale
// answers from here (the Mac's CFLocale and NSLocale); platform-only facts stay with their stand-in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct LocaleFact {
    uint32_t lcid;
    const char* identifier;  // the Mac's: "en_US", "sr-Latn_CS", "es_ES-TR"
    const char16_t* englishLanguage;
    const char16_t* englishCountry;
    const char16_t* nativeLanguage;
    const char16_t* nativeCountry;
    const char* script;  // "Latn", "Cyrl", ...: the first of LocaleScripts
    bool rightToLeft;
    const char16_t* decimal;
    const char16_t* thousand;
    const char* windowsName;  // "en-US", "es-ES_tradnl"
};

// Every row, ordered by LCID.
const LocaleFact* AllLocaleFacts(size_t& count);

// Every script the locale writes, each followed by ';' ("Hani;Hira;Jpan;Kana;"); its script first.
std::string LocaleScripts(const LocaleFact& fact);

// The parts of a Mac locale identifier: language[-Script][_COUNTRY][-suffix]; a hyphen followed by
// two letters or three digits at the end of an identifier without "_" also names the country
// ("en-GB"), as the system reads it.
struct LocaleParts {
    std::string language, script, country, variant;
};
LocaleParts SplitLocaleIdentifier(std::string_view identifier);

}  // namespace sim
