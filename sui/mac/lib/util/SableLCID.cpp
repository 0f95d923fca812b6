/*
 * Maps LCID numbers to locale identifiers through a fixed table and back, and chooses the user's
 * language from the system's preferred languages and the LCID folders in the bundle's
 * Resources/lcid. lcidForLocale looks an identifier up in the reverse map, then by language,
 * script and region. findPreferredLcid tries the installed folders by exact identifier, then by
 * lcidForLocale, then by language alone. userLcid falls back to 1033, and preferredUserLcid keeps
 * a requested LCID only when its folder is installed.
 */
#include "sui/mac/lib/util/SableLCID.h"

#include <algorithm>
#include <cctype>

#include "host/mac/CFArray.h"
#include "host/mac/CFLocale.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"

namespace {

// Each locale has the form "language_REGION", which the split helpers below rely on.
struct LanguageEntry {
    uint32_t lcid;
    const char* locale;
};

// The languages the program ships, by LCID.
constexpr LanguageEntry kLanguages[] = {
    {1025, "ar_SA"}, {1026, "bg_BG"}, {1028, "zh_TW"}, {1029, "cs_CZ"}, {1030, "da_DK"},  {1031, "de_DE"},
    {1032, "el_GR"}, {1033, "en_US"}, {1034, "es_ES"}, {1035, "fi_FI"}, {1036, "fr_FR"},  {1037, "he_IL"},
    {1038, "hu_HU"}, {1040, "it_IT"}, {1041, "ja_JP"}, {1042, "ko_KR"}, {1043, "nl_NL"},  {1044, "nb_NO"},
    {1045, "pl_PL"}, {1046, "pt_BR"}, {1048, "ro_RO"}, {1049, "ru_RU"}, {1053, "sv_SE"},  {1054, "th_TH"},
    {1055, "tr_TR"}, {1057, "id_ID"}, {1060, "sl_SI"}, {1065, "fa_IR"}, {1066, "vi_VN"},  {2052, "zh_CN"},
    {2068, "nn_NO"}, {2070, "pt_PT"}, {3084, "fr_CA"}, {11274, "es_AR"},
};
// The count is fixed at 34, so adding or removing a language also needs this number changed.
static_assert(sizeof kLanguages / sizeof kLanguages[0] == 34);

// The languages with more than one LCID (and English and Italian) stand for these.
constexpr LanguageEntry kLanguageDefaults[] = {{1033, "en"}, {1034, "es"}, {1036, "fr"},
                                               {1040, "it"}, {2052, "zh"}, {2070, "pt"}};

std::string Lower(std::string text) {
    // tolower is given an unsigned char because passing a negative char (a byte above 127) is
    // undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first entry of the user's preferred languages, or "".
std::string FirstPreferredLanguage() {
    // AppleLanguages holds the ordered preferred languages. A value that is not an array, or a
    // first entry that is not a string, gives "".
    auto* languages = dynamic_cast<NSArray*>(NSUserDefaults::standardUserDefaults()->objectForKey(CFSTR("AppleLanguages")));
    if (!languages || languages->count() == 0) return {};
    auto* first = dynamic_cast<NSString*>(languages->objectAtIndex(0));
    return first ? first->UTF8String() : "";
}

}  // namespace

const char* SableLCID::LocaleIdentifierForLcid(uint32_t lcid) {
    for (const LanguageEntry& entry : kLanguages)
        if (entry.lcid == lcid) return entry.locale;
    return nullptr;
}

std::string SableLCID::localeForLcid(uint32_t lcid) {
    const char* locale = LocaleIdentifierForLcid(lcid);
    // An LCID missing from the table gives "", which the callers below treat as unknown.
    return locale ? locale : "";
}

std::string SableLCID::languageCodeForLcid(uint32_t lcid) {
    std::string locale = localeForLcid(lcid);
    // 1033 gives "en_US" and then "en". An unknown LCID gives "".
    return locale.substr(0, locale.find('_'));
}

std::string SableLCID::regionCodeForLcid(uint32_t lcid) {
    std::string locale = localeForLcid(lcid);
    size_t cut = locale.find('_');
    // A locale without '_' has no region and gives "", not the whole locale.
    return cut == std::string::npos ? "" : locale.substr(cut + 1);
}

std::map<uint32_t, std::string> SableLCID::lcidToLocaleMapping() {
    std::map<uint32_t, std::string> map;
    for (const LanguageEntry& entry : kLanguages) map[entry.lcid] = entry.locale;
    return map;
}

std::map<std::string, uint32_t> SableLCID::localeToLcidMapping() {
    std::map<std::string, uint32_t> map;
    for (const LanguageEntry& entry : kLanguages) {
        std::string locale = entry.locale;
        // A full locale is always assigned, but a bare language uses emplace, so the first table
        // entry for it wins: "zh" takes 1028 (zh_TW) and "pt" takes 1046 (pt_BR).
        map[locale] = entry.lcid;
        map.emplace(locale.substr(0, locale.find('_')), entry.lcid);
    }
    // Plain assignment overrides the table order, so "zh" becomes 2052 and "pt" becomes 2070.
    for (const LanguageEntry& entry : kLanguageDefaults) map[entry.locale] = entry.lcid;
    return map;
}

uint32_t SableLCID::lcidForLocale(const std::string& identifier) {
    std::string text = identifier;
    // "en-US" becomes "en_US" so that it matches the table's form.
    std::replace(text.begin(), text.end(), '-', '_');
    auto map = localeToLcidMapping();
    auto found = map.find(text);
    if (found != map.end()) return found->second;
    // The parts of the identifier: language, an optional script, an optional region.
    std::string language = Lower(text.substr(0, text.find('_')));
    // Without '_' the rest is "". Lowering leaves the length unchanged, so the +1 skips exactly
    // the separator.
    std::string rest = text.size() > language.size() ? text.substr(language.size() + 1) : "";
    // A script is four characters starting upper-case: "zh_Hant_HK" gives script "Hant" and region
    // "HK", while "en_GB" gives no script and region "GB".
    std::string script = rest.size() >= 4 && std::isupper(static_cast<unsigned char>(rest[0])) &&
                                 (rest.size() == 4 || rest[4] == '_')
                             ? rest.substr(0, 4)
                             : "";
    std::string region = script.empty() ? rest : (rest.size() > 5 ? rest.substr(5) : "");
    // Only the region 419 (Latin America) maps, to the table's Latin American Spanish.
    if (region == "419" && language == "es") return 11274;
    // Traditional Chinese is recognised by its script or by its region, so "zh_Hant" and "zh_HK"
    // both give 1028.
    if (language == "zh" && (script == "Hant" || region == "TW" || region == "HK" || region == "MO")) return 1028;
    if (!region.empty()) {
        // A region that is not in the table falls through to the bare language: "de_AT" gives
        // 1031.
        auto full = map.find(language + "_" + region);
        if (full != map.end()) return full->second;
    }
    auto bare = map.find(language);
    // 0 means the language is unknown.
    return bare == map.end() ? 0 : bare->second;
}

std::string SableLCID::displayNameForLcid(uint32_t lcid) {
    std::string locale = localeForLcid(lcid);
    // An unknown LCID is shown as its number, for example "9999".
    if (locale.empty()) return std::to_string(lcid);
    CFStringRef identifier = hostmac::MakeString(locale);
    // Each created CF object is released below, including when a step returns null.
    CFLocaleRef self = CFLocaleCreate(kCFAllocatorDefault, identifier);
    CFStringRef name = self ? CFLocaleCopyDisplayNameForPropertyValue(self, kCFLocaleIdentifier, identifier) : nullptr;
    std::string text = name ? name->UTF8String() : "";
    if (name) CFRelease(name);
    if (self) CFRelease(self);
    CFRelease(identifier);
    // Only Indonesian has a fixed name, and only when the system gives none.
    if (text.empty() && lcid == 1057) return "Bahasa Indonesia (Indonesia)";
    return text.empty() ? locale : text;
}

std::string SableLCID::resourcePathForLcid(uint32_t lcid) { return "lcid/" + std::to_string(lcid); }

std::string SableLCID::bundleResourcesFolder() {
    // The Process Manager's location of an application is its bundle folder.
    std::string bundle = SUIUtf8(Sxi::FileSystem::ExecutablePath().Units());
    // An empty executable path yields "", so installedLcids lists nothing.
    return bundle.empty() ? bundle : bundle + "/Contents/Resources";
}

std::vector<uint32_t> SableLCID::installedLcids() {
    std::vector<uint32_t> installed;
    installed.reserve(20);
    std::string resources = bundleResourcesFolder();
    if (resources.empty()) return installed;
    Sxi::String folder = Sxi::String::FromUtf8((resources + "/lcid").c_str());
    for (const Sxi::String& path : Sxi::FileSystem::ListDirectory(folder, Sxi::String(), Sxi::ListFlag::Folders)) {
        // A language folder is named by its LCID alone; "abc", "0" or "1033 copy" are none.
        std::string name = SUIUtf8(Sxi::Path::FileName(path).Units());
        // At most nine digits keeps stoul within uint32_t and free of exceptions, since 999999999
        // is below 4294967295. "0" passes this check and is dropped below.
        if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) continue;
        uint32_t lcid = static_cast<uint32_t>(std::stoul(name));
        if (lcid > 0) installed.push_back(lcid);
    }
    return installed;
}

uint32_t SableLCID::systemLcid() {
    std::string first = FirstPreferredLanguage();
    // No preferred language gives 0, not the 1033 fallback of userLcid.
    return first.empty() ? 0 : lcidForLocale(first);
}

uint32_t SableLCID::findPreferredLcid() {
    std::string first = FirstPreferredLanguage();
    if (first.empty()) return 0;
    std::replace(first.begin(), first.end(), '-', '_');
    // Latin American Spanish ("es_419") is the table's Argentinian Spanish.
    for (size_t at = first.find("419"); at != std::string::npos; at = first.find("419", at + 2)) first.replace(at, 3, "ar");
    std::vector<uint32_t> installed = installedLcids();
    auto isInstalled = [&installed](uint32_t lcid) { return lcid && std::find(installed.begin(), installed.end(), lcid) != installed.end(); };
    for (uint32_t lcid : installed)
        if (Lower(localeForLcid(lcid)) == Lower(first)) return lcid;
    // The identifier's own language where the table has one for it (Traditional Chinese...), else
    // the language alone: French of Canada reads French where only France's folder ships.
    if (uint32_t lcid = lcidForLocale(first); isInstalled(lcid)) return lcid;
    uint32_t language = lcidForLocale(first.substr(0, first.find('_')));
    // 0 when neither the language nor the identifier has an installed folder.
    return isInstalled(language) ? language : 0;
}

uint32_t SableLCID::userLcid() {
    uint32_t lcid = findPreferredLcid();
    // US English, 1033, is the last resort.
    return lcid ? lcid : 1033;
}

uint32_t SableLCID::preferredUserLcid(uint32_t lcid) {
    std::vector<uint32_t> installed = installedLcids();
    // A requested 0 or an LCID without an installed folder falls back to the user's language.
    if (lcid != 0 && std::find(installed.begin(), installed.end(), lcid) != installed.end()) return lcid;
    return userLcid();
}
