// The Windows half of Sxi::Locale over the system's locale database: validation, defaults, names
// and codes.
#include "sxi/core/Locale.h"

#include <cstring>

#include "host/win/library.h"
#include "host/win/nls.h"
#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"
#include "sxi/win/system/LocaleCache.h"
#include "sxi/core/System.h"

namespace Sxi {

namespace {

// Either default query returning this value gives the null Locale through FromDefault.
constexpr uint32_t kCustomDefault = 0x0C00;

bool VistaOrLater() { return System::OsVersion() >= OsVersion(6, 0, 0, 0, 0); }

struct FixedText {
    uint32_t lcid;
    const char* text;
};

// Names the system reports differently (or not at all) for these locales; the program has always
// used these.
constexpr FixedText kFixedNames[] = {{1083, "se_NO"},    {4155, "se_NO-lu"}, {6203, "se_NO-so"}, {2107, "se_SE"},
                                     {5179, "se_SE-lu"}, {7227, "se_SE-so"}, {3131, "se_FI"},    {8251, "se_FI-lu"},
                                     {9275, "se_FI-in"}, {1034, "es_ES-tr"}, {3082, "es_ES"}};

// Codes that systems before Vista do not report.
constexpr FixedText kOldLanguageCodes[] = {{1132, "nso"}, {1131, "quz"}, {2155, "quz"}, {3179, "quz"}};
constexpr FixedText kOldCountryCodes[] = {{9225, "029"}, {2074, "CS"}, {3098, "CS"}};
constexpr FixedText kOldScripts[] = {
    {1068, "Latn"},  {1091, "Latn"}, {1128, "Latn"}, {2074, "Latn"}, {2141, "Latn"},  {2143, "Latn"},
    {5146, "Latn"},  {6170, "Latn"}, {9242, "Latn"}, {11290, "Latn"}, {2092, "Cyrl"}, {2115, "Cyrl"},
    {3098, "Cyrl"},  {7194, "Cyrl"}, {8218, "Cyrl"}, {10266, "Cyrl"}, {12314, "Cyrl"}, {2128, "Mong"},
    {1117, "Cans"}};

// A linear search by lcid; a locale missing from the table gives null, so the caller falls through
// to the system's answer.
template <size_t N>
const char* Fixed(const FixedText (&table)[N], uint32_t lcid) {
    for (const FixedText& entry : table)
        if (entry.lcid == lcid) return entry.text;
    return nullptr;
}

Locale FromDefault(uint32_t lcid) { return lcid == kCustomDefault ? Locale() : Locale::FromLcid(lcid); }

}  // namespace

Locale Locale::FromLcid(uint32_t lcid) {
    uint32_t language = lcid & 0xFFFF;
    uint32_t primary = language & 0x3FF;
    // The sort bits above 16 are dropped. A locale is rejected when it has a zero or 0x3FF primary
    // language, or when it is below 0x400 with no sublanguage bits. E.g. 0x0409 gives primary
    // 0x009 and 0x0409 & 0xFFFFFC00 = 0x400, so it passes.
    if (primary == 0 || primary == 0x7F || language == 0 || (lcid & 0xFFFFFC00u) == 0) return Locale();
    Locale locale(language);
    // The system must also report both ISO codes for it; otherwise the null Locale is returned.
    if (locale.LanguageCode().IsEmpty() || locale.CountryCode().IsEmpty()) return Locale();
    return locale;
}

Locale Locale::SystemDefault() { return FromDefault(GetSystemDefaultLCID()); }

Locale Locale::UserDefault() { return FromDefault(GetUserDefaultLCID()); }

// UI languages go through FromLcid directly, so the custom-default check does not apply to them.
Locale Locale::SystemDefaultUi() { return FromLcid(GetSystemDefaultUILanguage()); }

Locale Locale::UserDefaultUi() { return FromLcid(GetUserDefaultUILanguage()); }

ByteArray Locale::GetInfo(uint32_t type) const {
    if (IsNull()) return ByteArray();
    // The first call gives the length in UTF-16 units, including the terminating NUL.
    int count = GetLocaleInfoW(lcid_, type, nullptr, 0);
    if (count <= 0) return ByteArray();
    ByteArray bytes(count * 2);
    // A byte array that did not get the requested size gives an empty result.
    if (bytes.Size() != count * 2) return ByteArray();
    // Written through a buffer of units: the byte array's block need not be aligned for them.
    std::u16string units(static_cast<size_t>(count), u'\0');
    // A second call that writes a different count than first reported gives an empty result.
    if (GetLocaleInfoW(lcid_, type, units.data(), count) != count) return ByteArray();
    std::memcpy(bytes.MutableData(), units.data(), units.size() * 2);
    return bytes;
}

String Locale::Text(uint32_t type) const {
    ByteArray bytes = GetInfo(type);
    int32_t units = bytes.Size() / 2;
    const uint8_t* data = bytes.Data();
    int32_t length = 0;
    while (length < units && (data[2 * length] || data[2 * length + 1])) ++length;
    return String::FromUtf16LE(data, length);
}

String Locale::LanguageCode() const {
    if (IsNull()) return String();
    if (!VistaOrLater())
        if (const char* code = Fixed(kOldLanguageCodes, lcid_)) return String(code);
    return Text(LOCALE_SISO639LANGNAME);
}

String Locale::CountryCode() const {
    if (IsNull()) return String();
    if (!VistaOrLater())
        if (const char* code = Fixed(kOldCountryCodes, lcid_)) return String(code);
    return Text(LOCALE_SISO3166CTRYNAME);
}

String Locale::Script() const {
    if (IsNull()) return String();
    String script;
    if (VistaOrLater()) {
        script = Text(LOCALE_SSCRIPTS);
    } else if (const char* fixed = Fixed(kOldScripts, lcid_)) {
        script = String(fixed);
    }
    // The system reports scripts as a semicolon-terminated list; only the last semicolon is
    // removed, e.g. "Latn;" becomes "Latn".
    return script.EndsWith(';') ? script.Chopped(1) : script;
}

String Locale::Name() const {
    if (IsNull()) return String();
    // The fixed names take precedence over the system's names on every version.
    if (const char* fixed = Fixed(kFixedNames, lcid_)) return String(fixed);
    if (VistaOrLater()) {
        String name = Text(LOCALE_SNAME);
        String country = CountryCode();
        // en-US becomes en_US, sr-Latn-CS becomes sr-Latn_CS. Without a country there is nothing to
        // mark (replacing a bare hyphen would turn a script into a country).
        if (country.IsEmpty()) return name;
        return name.Replace(String("-") + country, String("_") + country);
    }
    String name = LanguageCode();
    if (name.IsEmpty()) return name;
    String script = Script();
    if (!script.IsEmpty()) name = name + '-' + script;
    String country = CountryCode();
    // Built as language, then "-" and the script, then "_" and the country; e.g. sr, Latn and CS
    // give "sr-Latn_CS".
    if (!country.IsEmpty()) name = name + '_' + country;
    return name;
}

String Locale::NativeLanguageName() const { return IsNull() ? String() : Text(LOCALE_SNATIVELANGNAME); }

String Locale::NativeCountryName() const { return IsNull() ? String() : Text(LOCALE_SNATIVECTRYNAME); }

String Locale::EnglishLanguageName() const { return IsNull() ? String() : Text(LOCALE_SENGLANGUAGE); }

String Locale::EnglishCountryName() const { return IsNull() ? String() : Text(LOCALE_SENGCOUNTRY); }

bool Locale::IsRightToLeft() const {
    if (IsNull()) return false;
    ByteArray signature = GetInfo(LOCALE_FONTSIGNATURE);
    if (signature.Size() < 16) return false;
    // Bit 27 of the fourth 32-bit word of the Unicode-subset field: bit 123, right-to-left layout.
    uint32_t word = 0;
    // The four bytes at offset 12 are read little-endian, so byte 15 becomes the top of the word.
    for (int i = 3; i >= 0; --i) word = (word << 8) | signature[12 + i];
    return (word >> 27) & 1;
}

// The list comes from LocaleCache, not from a fresh query to the system.
Array<Locale> Locale::InstalledLocales() { return Array<Locale>(LocaleCache::Installed().Vector()); }

Locale Locale::FromName(const String& name) {
    if (name.IsEmpty()) return Locale();
    uint32_t lcid = 0;
    if (VistaOrLater()) {
        if (HMODULE kernel32 = LoadLibraryW(u"kernel32.dll")) {
            // LocaleNameToLCID is looked up at run time rather than linked, and its name is given
            // with "_" turned to "-".
            if (auto nameToLcid = ProcAs<LCID(LPCWSTR, DWORD)>(GetProcAddress(kernel32, "LocaleNameToLCID"))) {
                String systemName = name.Replace('_', '-');
                lcid = nameToLcid(systemName.Units(), 0);
            }
            FreeLibrary(kernel32);
        }
    }
    // When the system gives no lcid, the cache's lookup is used with the name as given. The lcid
    // is not checked by FromLcid.
    if (lcid == 0) lcid = LocaleCache::LcidOfName(name);
    return Locale(lcid);
}
}  // namespace Sxi
