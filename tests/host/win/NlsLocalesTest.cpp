// Locale identifiers, enumeration and names of the Windows stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/library.h"
#include "host/win/nls.h"

namespace {

// GetLocaleInfoW counts the NUL in n, so the text is cut one unit short. A return of 0 becomes the
// marker <failed>, so a comparison shows which call failed.
std::u16string Info(LCID locale, LCTYPE type) {
    char16_t buffer[100];
    int n = GetLocaleInfoW(locale, type, buffer, 100);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<failed>";
}

// This is a global because the EnumSystemLocalesW callback receives only the text, with no context
// argument; each user clears it first.
std::vector<std::u16string> enumerated;

// Returning TRUE asks for the next locale.
BOOL CALLBACK Collect(LPWSTR text) {
    enumerated.emplace_back(text);
    return TRUE;
}

// Returns a copy, so two calls with different flags give independent lists.
std::vector<std::u16string> SystemLocales(DWORD flags) {
    enumerated.clear();
    EXPECT_TRUE(EnumSystemLocalesW(&Collect, flags));
    return enumerated;
}

bool Contains(const std::vector<std::u16string>& list, const std::u16string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(WinNlsLocales, DefaultLocalesComeFromTheMachine) {
    sim::ScopedMachine machine;
    machine->locale.userLcid = 0x0407;
    machine->locale.systemLcid = 0x0C0C;
    machine->locale.uiLanguages = {0x040C, 0x0409};
    EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0C0Cu);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x040C) << "the first preferred language";
    EXPECT_EQ(GetSystemDefaultUILanguage(), 0x0C0C);
    machine->locale.uiLanguages.clear();
    // With no preferred UI languages, the user UI language falls back to the user locale, 0x0407
    // here.
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0407);
    machine->locale.userLcid = LOCALE_CUSTOM_DEFAULT;  // a user-defined locale
    // A custom default is passed through exactly as set.
    EXPECT_EQ(GetUserDefaultLCID(), LOCALE_CUSTOM_DEFAULT);
}

TEST(WinNlsLocales, EnumerationReportsInstalledOrSupportedLocalesAsHexText) {
    sim::ScopedMachine machine;
    // Each entry is an LCID written as 8 upper-case hex digits with no prefix.
    auto installed = SystemLocales(LCID_INSTALLED);
    auto supported = SystemLocales(LCID_SUPPORTED);
    for (const char16_t* lcid : {u"00000409", u"0000040A", u"00000C0A", u"0000043B", u"0000103B", u"00002409"})
        EXPECT_TRUE(Contains(installed, lcid)) << std::string(lcid, lcid + 8);
    EXPECT_FALSE(Contains(installed, u"0000007F")) << "the invariant locale is not enumerated";
    EXPECT_FALSE(Contains(installed, u"00000437")) << "Georgian is supported, not installed";
    EXPECT_TRUE(Contains(supported, u"00000437"));
    // Supported is larger by exactly one entry, so Georgian is the only supported locale that is
    // not installed.
    EXPECT_EQ(supported.size(), installed.size() + 1);
    EXPECT_TRUE(IsValidLocale(0x0437, LCID_SUPPORTED));
    EXPECT_FALSE(IsValidLocale(0x0437, LCID_INSTALLED));
    EXPECT_FALSE(IsValidLocale(0x0999, LCID_SUPPORTED));

    enumerated.clear();
    // A capture-less lambda converts to the plain callback pointer. Returning FALSE on the third
    // entry ends the enumeration, yet the call still reports success.
    EXPECT_TRUE(EnumSystemLocalesW([](LPWSTR text) -> BOOL {
        enumerated.emplace_back(text);
        return enumerated.size() < 3;
    }, LCID_INSTALLED));
    EXPECT_EQ(enumerated.size(), 3u) << "the procedure stops the enumeration";
    // A flag value other than the installed and supported ones is refused.
    EXPECT_FALSE(EnumSystemLocalesW(&Collect, 0x10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(WinNlsLocales, LanguageGroupsHoldTheirLocales) {
    sim::ScopedMachine machine;
    std::vector<LCID> hebrew, western;
    // The last argument carries the destination vector's address through LONG_PTR, and each LCID
    // also arrives as 8-unit text.
    auto collect = [](LGRPID, LCID lcid, LPWSTR text, LONG_PTR list) -> BOOL {
        EXPECT_EQ(std::u16string(text).size(), 8u);
        reinterpret_cast<std::vector<LCID>*>(list)->push_back(lcid);
        return TRUE;
    };
    // Group 12 holds exactly one locale, 0x040D.
    ASSERT_TRUE(EnumLanguageGroupLocalesW(collect, 12, 0, reinterpret_cast<LONG_PTR>(&hebrew)));
    EXPECT_EQ(hebrew, std::vector<LCID>{0x040D});
    ASSERT_TRUE(EnumLanguageGroupLocalesW(collect, LGRPID_WESTERN_EUROPE, 0, reinterpret_cast<LONG_PTR>(&western)));
    for (LCID lcid : {0x0409u, 0x043Bu, 0x103Bu, 0x0C0Au, 0x040Au, 0x046Cu})
        EXPECT_NE(std::find(western.begin(), western.end(), lcid), western.end()) << lcid;
    // The list argument is 0, so this case expects the call to fail without invoking collect.
    EXPECT_FALSE(EnumLanguageGroupLocalesW(collect, 18, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinNlsLocales, NamesTurnIntoIdentifiers) {
    sim::ScopedMachine machine;
    HMODULE kernel32 = LoadLibraryW(u"kernel32.dll");
    // Fetched by name from kernel32; the ASSERT stops the test if the export is absent.
    auto nameToLcid = ProcAs<LCID(LPCWSTR, DWORD)>(GetProcAddress(kernel32, "LocaleNameToLCID"));
    ASSERT_NE(nameToLcid, nullptr);
    EXPECT_EQ(nameToLcid(u"en-US", 0), 0x0409u);
    // Name matching ignores case.
    EXPECT_EQ(nameToLcid(u"EN-us", 0), 0x0409u);
    EXPECT_EQ(nameToLcid(u"es-ES_tradnl", 0), 0x040Au);
    EXPECT_EQ(nameToLcid(u"sr-Latn-CS", 0), 0x081Au);
    EXPECT_EQ(nameToLcid(u"smj-NO", 0), 0x103Bu);
    EXPECT_EQ(nameToLcid(u"", 0), LOCALE_INVARIANT);
    // An underscore in place of the hyphen is rejected, although es-ES_tradnl uses one after the
    // region.
    EXPECT_EQ(nameToLcid(u"en_US", 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(nameToLcid(u"se-NO-lu", 0), 0u);
    FreeLibrary(kernel32);
}

TEST(WinNlsLocales, InformationOfTheNewerSystemsAndBinaryInformation) {
    sim::ScopedMachine machine;
    EXPECT_EQ(Info(0x081A, LOCALE_SNAME), u"sr-Latn-CS");
    EXPECT_EQ(Info(0x040A, LOCALE_SNAME), u"es-ES_tradnl");
    EXPECT_EQ(Info(0x0411, LOCALE_SSCRIPTS), u"Hani;Hira;Jpan;Kana;");
    EXPECT_EQ(Info(0x2409, LOCALE_SISO3166CTRYNAME), u"029");
    EXPECT_EQ(Info(0x0419, LOCALE_IDEFAULTANSICODEPAGE), u"1251");

    DWORD number = 0;
    // LOCALE_RETURN_NUMBER writes a DWORD into the buffer. The size and the result count UTF-16
    // units, so 2 units hold the 4 bytes.
    ASSERT_EQ(GetLocaleInfoW(0x0401, LOCALE_INEGNUMBER | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2),
              2);
    EXPECT_EQ(number, 3u);
    // A text type combined with LOCALE_RETURN_NUMBER is refused.
    EXPECT_EQ(GetLocaleInfoW(0x0401, LOCALE_SNAME | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

    // The font signature: 16 units without a NUL; bit 123 of the Unicode subsets marks a
    // right-to-left locale.
    auto rightToLeft = [](LCID lcid) {
        // The signature is binary with no NUL. The size query answers 16 units, which is 32 bytes,
        // the size of LOCALESIGNATURE.
        EXPECT_EQ(GetLocaleInfoW(lcid, LOCALE_FONTSIGNATURE, nullptr, 0), 16);
        LOCALESIGNATURE signature{};
        EXPECT_EQ(GetLocaleInfoW(lcid, LOCALE_FONTSIGNATURE, reinterpret_cast<LPWSTR>(&signature), 16), 16);
        // Bit 123 lies in word 123 / 32 = 3 of lsUsb, at bit 123 - 96 = 27 within that word.
        return (signature.lsUsb[3] >> 27) & 1;
    };
    EXPECT_EQ(rightToLeft(0x0401), 1u);
    EXPECT_EQ(rightToLeft(0x040D), 1u);
    EXPECT_EQ(rightToLeft(0x0429), 1u);
    EXPECT_EQ(rightToLeft(0x0409), 0u);
    EXPECT_EQ(rightToLeft(0x0411), 0u);
    char16_t small[15];
    // One unit short of 16 is refused with 0.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_FONTSIGNATURE, small, 15), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Before Vista the system has neither locale names nor script lists.
    machine->os.major = 5;
    machine->os.minor = 1;
    EXPECT_EQ(Info(0x0409, LOCALE_SNAME), u"<failed>");
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(Info(0x0409, LOCALE_SSCRIPTS), u"<failed>");
    // The ISO language name still works on version 5.1.
    EXPECT_EQ(Info(0x0409, LOCALE_SISO639LANGNAME), u"en");
}

TEST(WinNlsLocales, EveryRowIsCompleteAndNamedOnce) {
    sim::ScopedMachine machine;
    std::vector<std::u16string> names;
    for (const std::u16string& text : SystemLocales(LCID_SUPPORTED)) {
        // Parses the 8 hex digits back into an LCID. The text is narrowed unit by unit, which
        // works because it holds only hex digits.
        LCID lcid = static_cast<LCID>(std::stoul(std::string(text.begin(), text.end()), nullptr, 16));
        std::u16string name = Info(lcid, LOCALE_SNAME);
        EXPECT_NE(name, u"<failed>");
        EXPECT_EQ(LocaleNameToLCID(name.c_str(), 0), lcid) << "the name leads back to its locale";
        std::u16string language = Info(lcid, LOCALE_SISO639LANGNAME), country = Info(lcid, LOCALE_SISO3166CTRYNAME);
        EXPECT_EQ(name.substr(0, language.size()), language);
        // The country must follow a hyphen somewhere in the name, so a script part may sit between
        // language and country, as in sr-Latn-CS.
        EXPECT_NE(name.find(u"-" + country), std::u16string::npos);
        for (LCTYPE type : {LOCALE_SENGLANGUAGE, LOCALE_SENGCOUNTRY, LOCALE_SNATIVELANGNAME, LOCALE_SNATIVECTRYNAME,
                            LOCALE_SSCRIPTS})
            EXPECT_FALSE(Info(lcid, type).empty()) << std::hex << lcid << " type " << type;
        // Every script list ends with a semicolon, as 0x0411's Hani;Hira;Jpan;Kana; shows.
        EXPECT_EQ(Info(lcid, LOCALE_SSCRIPTS).back(), u';');
        names.push_back(name);
    }
    // Sorting brings duplicates together, so adjacent_find finds a match only if two locales share
    // a name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
