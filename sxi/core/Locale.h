#pragma once
// A language and region, named by its Windows locale identifier (LCID). 0 is the null locale.
// The text operations take a Locale only for its LCID and its null test; the rest of the class
// asks the system's locale database (each platform half implements it; BestMatch is shared).
//
// Names have the form language[-Script][_COUNTRY]: en_US, sr-Latn_CS, and a few fixed ones
// (es_ES-tr for traditional Spanish, se_NO-lu and the other Sami names). The application picks
// its user-interface language among the shipped ones with BestMatchForSystem.
#include <cstdint>

namespace Sxi {

class String;
class ByteArray;
template <class T>
class Array;

class Locale {
public:
    constexpr Locale() = default;
    // Keeps the number as it is, unchecked.
    constexpr explicit Locale(uint32_t lcid) : lcid_(lcid) {}

    // A validated locale: only the language identifier (the low 16 bits) is kept; null for the
    // neutral, invariant and default identifiers and for a locale the system has no language and
    // country code for.
    static Locale FromLcid(uint32_t lcid);

    constexpr uint32_t Lcid() const { return lcid_; }
    constexpr bool IsNull() const { return lcid_ == 0; }

    friend constexpr bool operator==(Locale a, Locale b) { return a.lcid_ == b.lcid_; }
    friend constexpr bool operator!=(Locale a, Locale b) { return a.lcid_ != b.lcid_; }

    // The system's and the user's locale and user-interface language, validated; a custom locale
    // (the custom-default identifier) is null.
    static Locale SystemDefault();
    static Locale UserDefault();
    static Locale SystemDefaultUi();
    static Locale UserDefaultUi();

    // Empty for the null locale or when the system does not know the locale.
    String Name() const;
    String LanguageCode() const;  // ISO 639
    String CountryCode() const;   // ISO 3166 (or a region number such as 029)
    String Script() const;        // four letters, such as Latn; empty when the locale names none
    String NativeLanguageName() const;
    String NativeCountryName() const;
    String EnglishLanguageName() const;
    String EnglishCountryName() const;
    // Whether the locale's text runs right to left (its font signature says so).
    bool IsRightToLeft() const;
    // The raw UTF-16 bytes the system answers for one kind of locale information (a LOCALE_...
    // type), with the terminating NUL; empty on failure.
    ByteArray GetInfo(uint32_t type) const;

    // Every installed locale with a country, ordered by Name; built once per process.
    static Array<Locale> InstalledLocales();
    // The locale of a name (with '_' or '-' before the country); null when unknown or empty.
    static Locale FromName(const String& name);
    // For the first target (in order) that shares a language with an available locale: the
    // available locale with the target's name, else the first with its language and country,
    // else the first with its language. The fallback when no target shares a language.
    static Locale BestMatch(const Array<Locale>& available, Locale fallback, const Array<Locale>& targets);
    // BestMatch for the user's and the system's user-interface languages and locales, in this order.
    static Locale BestMatchForSystem(const Array<Locale>& available, Locale fallback);

    // The languages the application knows by name (not validated).
    static constexpr Locale Arabic() { return Locale(1025); }
    static constexpr Locale Bulgarian() { return Locale(1026); }
    static constexpr Locale ChineseSimplified() { return Locale(2052); }
    static constexpr Locale ChineseTraditional() { return Locale(1028); }
    static constexpr Locale Czech() { return Locale(1029); }
    static constexpr Locale Danish() { return Locale(1030); }
    static constexpr Locale Dutch() { return Locale(1043); }
    static constexpr Locale EnglishUK() { return Locale(2057); }
    static constexpr Locale EnglishUS() { return Locale(1033); }
    static constexpr Locale Farsi() { return Locale(1065); }
    static constexpr Locale Finnish() { return Locale(1035); }
    static constexpr Locale FrenchCanada() { return Locale(3084); }
    static constexpr Locale French() { return Locale(1036); }
    static constexpr Locale German() { return Locale(1031); }
    static constexpr Locale Greek() { return Locale(1032); }
    static constexpr Locale Hebrew() { return Locale(1037); }
    static constexpr Locale Hindi() { return Locale(1081); }
    static constexpr Locale Hungarian() { return Locale(1038); }
    static constexpr Locale Indonesian() { return Locale(1057); }
    static constexpr Locale Italian() { return Locale(1040); }
    static constexpr Locale Japanese() { return Locale(1041); }
    static constexpr Locale Korean() { return Locale(1042); }
    static constexpr Locale NorwegianBokmal() { return Locale(1044); }
    static constexpr Locale NorwegianNynorsk() { return Locale(2068); }
    static constexpr Locale Polish() { return Locale(1045); }
    static constexpr Locale PortugueseBrazil() { return Locale(1046); }
    static constexpr Locale PortuguesePortugal() { return Locale(2070); }
    static constexpr Locale Romanian() { return Locale(1048); }
    static constexpr Locale Russian() { return Locale(1049); }
    static constexpr Locale Slovenian() { return Locale(1060); }
    static constexpr Locale SpanishArgentina() { return Locale(11274); }
    static constexpr Locale SpanishSpain() { return Locale(3082); }
    static constexpr Locale Swedish() { return Locale(1053); }
    static constexpr Locale Thai() { return Locale(1054); }
    static constexpr Locale Turkish() { return Locale(1055); }
    static constexpr Locale Vietnamese() { return Locale(1066); }

private:
    String Text(uint32_t type) const;

    uint32_t lcid_ = 0;
};

}  // namespace Sxi
