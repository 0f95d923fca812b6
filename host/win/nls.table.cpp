// The locales the Windows stand-in knows, with the values Windows reports for them.
#include "host/win/nls.table.h"

#include "host/sim/Machine.h"
#include "host/win/nls.h"

namespace hostwin::nls {

namespace {

// Spanish (modern sort): ñ is a letter of its own after n.
constexpr OwnLetter kSpanishModern[] = {{u"\u00F1", u'n'}, {nullptr, 0}};

constexpr LocaleRow kLocales[] = {
    {.lcid = LOCALE_INVARIANT, .name = u"", .isoLanguage = u"iv", .isoCountry = u"IV",
     .englishLanguage = u"Invariant Language", .englishCountry = u"Invariant Country",
     .nativeLanguage = u"Invariant Language", .nativeCountry = u"Invariant Country",
     .grouping = u"3;0", .decimal = u".", .thousand = u",", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x0401, .name = u"ar-SA", .isoLanguage = u"ar", .isoCountry = u"SA",
     .englishLanguage = u"Arabic", .englishCountry = u"Saudi Arabia",
     .nativeLanguage = u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629",
     .nativeCountry = u"\u0627\u0644\u0645\u0645\u0644\u0643\u0629 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
                      u"\u0627\u0644\u0633\u0639\u0648\u062F\u064A\u0629",
     .grouping = u"3;0", .decimal = u".", .thousand = u",", .negativeNumber = 3, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x0407, .name = u"de-DE", .isoLanguage = u"de", .isoCountry = u"DE",
     .englishLanguage = u"German", .englishCountry = u"Germany",
     .nativeLanguage = u"Deutsch", .nativeCountry = u"Deutschland",
     .grouping = u"3;0", .decimal = u",", .thousand = u".", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x0409, .name = u"en-US", .isoLanguage = u"en", .isoCountry = u"US",
     .englishLanguage = u"English", .englishCountry = u"United States",
     .nativeLanguage = u"English", .nativeCountry = u"United States",
     .grouping = u"3;0", .decimal = u".", .thousand = u",", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x040C, .name = u"fr-FR", .isoLanguage = u"fr", .isoCountry = u"FR",
     .englishLanguage = u"French", .englishCountry = u"France",
     .nativeLanguage = u"fran\u00E7ais", .nativeCountry = u"France",
     .grouping = u"3;0", .decimal = u",", .thousand = u"\u00A0", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x040D, .name = u"he-IL", .isoLanguage = u"he", .isoCountry = u"IL",
     .englishLanguage = u"Hebrew", .englishCountry = u"Israel",
     .nativeLanguage = u"\u05E2\u05D1\u05E8\u05D9\u05EA", .nativeCountry = u"\u05D9\u05E9\u05E8\u05D0\u05DC",
     .grouping = u"3;0", .decimal = u".", .thousand = u",", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x0439, .name = u"hi-IN", .isoLanguage = u"hi", .isoCountry = u"IN",
     .englishLanguage = u"Hindi", .englishCountry = u"India",
     .nativeLanguage = u"\u0939\u093F\u0902\u0926\u0940", .nativeCountry = u"\u092D\u093E\u0930\u0924",
     .grouping = u"3;2;0", .decimal = u".", .thousand = u",", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x0809, .name = u"en-GB", .isoLanguage = u"en", .isoCountry = u"GB",
     .englishLanguage = u"English", .englishCountry = u"United Kingdom",
     .nativeLanguage = u"English", .nativeCountry = u"United Kingdom",
     .grouping = u"3;0", .decimal = u".", .thousand = u",", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = nullptr},
    {.lcid = 0x0C0A, .name = u"es-ES", .isoLanguage = u"es", .isoCountry = u"ES",
     .englishLanguage = u"Spanish", .englishCountry = u"Spain",
     .nativeLanguage = u"espa\u00F1ol", .nativeCountry = u"Espa\u00F1a",
     .grouping = u"3;0", .decimal = u",", .thousand = u".", .negativeNumber = 1, .fractionalDigits = 2,
     .leadingZero = 1, .ownLetters = kSpanishModern},
};

}  // namespace

const LocaleRow* FindLocale(LCID locale) {
    switch (locale) {
    case LOCALE_NEUTRAL:
    case LOCALE_USER_DEFAULT:
    case LOCALE_CUSTOM_DEFAULT:
        locale = sim::Machine::Current().locale.userLcid;
        break;
    case LOCALE_SYSTEM_DEFAULT:
        locale = sim::Machine::Current().locale.systemLcid;
        break;
    default:
        break;
    }
    for (const LocaleRow& row : kLocales)
        if (row.lcid == locale) return &row;
    return nullptr;
}

}  // namespace hostwin::nls
