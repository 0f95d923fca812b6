#pragma once
// The language table of the Mac framework: Windows language identifiers (LCIDs, by which the
// screens, string tables and language folders "lcid/N" are named) and the Mac locale identifiers
// they stand for, the language folders the application carries, and the user's language. Its one
// table also gives the binding language's number and date functions their locales.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SableLCID {
public:
    // The table's locale identifier ("de_DE"), or null for an LCID outside the table.
    static const char* LocaleIdentifierForLcid(uint32_t lcid);

    static std::string localeForLcid(uint32_t lcid);        // "" outside the table
    static std::string languageCodeForLcid(uint32_t lcid);  // the part before "_"
    static std::string regionCodeForLcid(uint32_t lcid);    // the part after it
    // The LCID of a locale identifier ("pt_BR", "de-CH", "zh-Hant"): the table's entry, else its
    // language's ("zh" with the script Hant is 1028), else 0.
    static uint32_t lcidForLocale(const std::string& identifier);
    // The locale's name for itself; the LCID in decimal outside the table.
    static std::string displayNameForLcid(uint32_t lcid);
    static std::string resourcePathForLcid(uint32_t lcid);  // "lcid/N"

    // The running application bundle's Contents/Resources, which holds its "lcid" folder ("" when
    // the process has no location).
    static std::string bundleResourcesFolder();
    // The LCIDs of the folders "lcid/N" there (any N > 0, in or outside the table), in the order
    // the file system lists them.
    static std::vector<uint32_t> installedLcids();
    // The first preferred language ("AppleLanguages") through lcidForLocale; 0 without one.
    static uint32_t systemLcid();
    // The installed LCID of the first preferred language, or 0 (only a region 419 maps, to the
    // Latin American Spanish of the table).
    static uint32_t findPreferredLcid();
    static uint32_t userLcid();  // findPreferredLcid, else 1033
    static uint32_t preferredUserLcid(uint32_t lcid);

    static std::map<uint32_t, std::string> lcidToLocaleMapping();
    static std::map<std::string, uint32_t> localeToLcidMapping();
};
