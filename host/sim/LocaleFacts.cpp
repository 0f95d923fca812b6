/*
 * Holds one static table of locale rows, handed out whole by AllLocaleFacts, and a second table of
 * the locales that list several scripts, which LocaleScripts consults before falling back to a
 * row's single script. SplitLocaleIdentifier takes an identifier apart into language, script,
 * country and variant, accepting both the dash-only form of the table's last column ("en-US") and
 * the underscore form of its second ("az-Latn_AZ"). The helpers in the unnamed namespace classify
 * the pieces for that split.
 */
#include "host/sim/LocaleFacts.h"

#include <cctype>

namespace sim {

namespace {

// Ordered by LCID. The one table of both stand-ins: the Windows stand-in joins its own columns
// (language groups, code pages, sorting) to these rows.
constexpr LocaleFact kFacts[] = {
    {0x0401, "ar_SA", u"Arabic", u"Saudi Arabia", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", u"\u0627\u0644\u0645\u0645\u0644\u0643\u0629 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0627\u0644\u0633\u0639\u0648\u062F\u064A\u0629", "Arab", true, u".", u",", "ar-SA"},
    {0x0402, "bg_BG", u"Bulgarian", u"Bulgaria", u"\u0431\u044A\u043B\u0433\u0430\u0440\u0441\u043A\u0438", u"\u0411\u044A\u043B\u0433\u0430\u0440\u0438\u044F", "Cyrl", false, u",", u"\u00A0", "bg-BG"},
    {0x0404, "zh_TW", u"Chinese", u"Taiwan", u"\u4E2D\u6587(\u7E41\u9AD4)", u"\u53F0\u7063", "Hani", false, u".", u",", "zh-TW"},
    {0x0405, "cs_CZ", u"Czech", u"Czech Republic", u"\u010De\u0161tina", u"\u010Cesk\u00E1 republika", "Latn", false, u",", u"\u00A0", "cs-CZ"},
    {0x0406, "da_DK", u"Danish", u"Denmark", u"dansk", u"Danmark", "Latn", false, u",", u".", "da-DK"},
    {0x0407, "de_DE", u"German", u"Germany", u"Deutsch", u"Deutschland", "Latn", false, u",", u".", "de-DE"},
    {0x0408, "el_GR", u"Greek", u"Greece", u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1", "Grek", false, u",", u".", "el-GR"},
    {0x0409, "en_US", u"English", u"United States", u"English", u"United States", "Latn", false, u".", u",", "en-US"},
    {0x040A, "es_ES-TR", u"Spanish", u"Spain", u"espa\u00F1ol", u"Espa\u00F1a", "Latn", false, u",", u".", "es-ES_tradnl"},
    {0x040B, "fi_FI", u"Finnish", u"Finland", u"suomi", u"Suomi", "Latn", false, u",", u"\u00A0", "fi-FI"},
    {0x040C, "fr_FR", u"French", u"France", u"fran\u00E7ais", u"France", "Latn", false, u",", u"\u00A0", "fr-FR"},
    {0x040D, "he_IL", u"Hebrew", u"Israel", u"\u05E2\u05D1\u05E8\u05D9\u05EA", u"\u05D9\u05E9\u05E8\u05D0\u05DC", "Hebr", true, u".", u",", "he-IL"},
    {0x040E, "hu_HU", u"Hungarian", u"Hungary", u"magyar", u"Magyarorsz\u00E1g", "Latn", false, u",", u"\u00A0", "hu-HU"},
    {0x0410, "it_IT", u"Italian", u"Italy", u"italiano", u"Italia", "Latn", false, u",", u".", "it-IT"},
    {0x0411, "ja_JP", u"Japanese", u"Japan", u"\u65E5\u672C\u8A9E", u"\u65E5\u672C", "Hani", false, u".", u",", "ja-JP"},
    {0x0412, "ko_KR", u"Korean", u"Korea", u"\uD55C\uAD6D\uC5B4", u"\uB300\uD55C\uBBFC\uAD6D", "Hang", false, u".", u",", "ko-KR"},
    {0x0413, "nl_NL", u"Dutch", u"Netherlands", u"Nederlands", u"Nederland", "Latn", false, u",", u".", "nl-NL"},
    {0x0414, "nb_NO", u"Norwegian (Bokm\u00E5l)", u"Norway", u"norsk (bokm\u00E5l)", u"Norge", "Latn", false, u",", u"\u00A0", "nb-NO"},
    {0x0415, "pl_PL", u"Polish", u"Poland", u"polski", u"Polska", "Latn", false, u",", u"\u00A0", "pl-PL"},
    {0x0416, "pt_BR", u"Portuguese", u"Brazil", u"Portugu\u00EAs", u"Brasil", "Latn", false, u",", u".", "pt-BR"},
    {0x0418, "ro_RO", u"Romanian", u"Romania", u"rom\u00E2n\u0103", u"Rom\u00E2nia", "Latn", false, u",", u".", "ro-RO"},
    {0x0419, "ru_RU", u"Russian", u"Russia", u"\u0440\u0443\u0441\u0441\u043A\u0438\u0439", u"\u0420\u043E\u0441\u0441\u0438\u044F", "Cyrl", false, u",", u"\u00A0", "ru-RU"},
    {0x041D, "sv_SE", u"Swedish", u"Sweden", u"svenska", u"Sverige", "Latn", false, u",", u"\u00A0", "sv-SE"},
    {0x041E, "th_TH", u"Thai", u"Thailand", u"\u0E44\u0E17\u0E22", u"\u0E44\u0E17\u0E22", "Thai", false, u".", u",", "th-TH"},
    {0x041F, "tr_TR", u"Turkish", u"Turkey", u"T\u00FCrk\u00E7e", u"T\u00FCrkiye", "Latn", false, u",", u".", "tr-TR"},
    {0x0421, "id_ID", u"Indonesian", u"Indonesia", u"Bahasa Indonesia", u"Indonesia", "Latn", false, u",", u".", "id-ID"},
    {0x0424, "sl_SI", u"Slovenian", u"Slovenia", u"slovenski", u"Slovenija", "Latn", false, u",", u".", "sl-SI"},
    {0x0427, "lt_LT", u"Lithuanian", u"Lithuania", u"lietuvi\u0173", u"Lietuva", "Latn", false, u",", u"\u00A0", "lt-LT"},
    {0x0429, "fa_IR", u"Persian", u"Iran", u"\u0641\u0627\u0631\u0633\u0649", u"\u0627\u06CC\u0631\u0627\u0646", "Arab", true, u"/", u",", "fa-IR"},
    {0x042A, "vi_VN", u"Vietnamese", u"Vietnam", u"Ti\u1EBFng Vi\u1EC7t", u"Vi\u1EC7t Nam", "Latn", false, u",", u".", "vi-VN"},
    {0x042B, "hy_AM", u"Armenian", u"Armenia", u"\u0540\u0561\u0575\u0565\u0580\u0565\u0576", u"\u0540\u0561\u0575\u0561\u057D\u057F\u0561\u0576", "Armn", false, u".", u",", "hy-AM"},
    {0x042C, "az-Latn_AZ", u"Azeri", u"Azerbaijan", u"Az\u0259rbaycan\u00AD\u0131l\u0131", u"Az\u0259rbaycan", "Latn", false, u",", u"\u00A0", "az-Latn-AZ"},
    {0x0437, "ka_GE", u"Georgian", u"Georgia", u"\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8", u"\u10E1\u10D0\u10E5\u10D0\u10E0\u10D7\u10D5\u10D4\u10DA\u10DD", "Geor", false, u",", u"\u00A0", "ka-GE"},
    {0x0439, "hi_IN", u"Hindi", u"India", u"\u0939\u093F\u0902\u0926\u0940", u"\u092D\u093E\u0930\u0924", "Deva", false, u".", u",", "hi-IN"},
    {0x043B, "se_NO", u"Sami (Northern)", u"Norway", u"davvis\u00E1megiella", u"Norga", "Latn", false, u",", u"\u00A0", "se-NO"},
    {0x046B, "quz_BO", u"Quechua", u"Bolivia", u"runasimi", u"Bolivia Suyu", "Latn", false, u",", u".", "quz-BO"},
    {0x046C, "nso_ZA", u"Sesotho sa Leboa", u"South Africa", u"Sesotho sa Leboa", u"Afrika Borwa", "Latn", false, u".", u",", "nso-ZA"},
    {0x0804, "zh_CN", u"Chinese", u"People's Republic of China", u"\u4E2D\u6587(\u7B80\u4F53)", u"\u4E2D\u534E\u4EBA\u6C11\u5171\u548C\u56FD", "Hani", false, u".", u",", "zh-CN"},
    {0x0809, "en_GB", u"English", u"United Kingdom", u"English", u"United Kingdom", "Latn", false, u".", u",", "en-GB"},
    {0x0814, "nn_NO", u"Norwegian (Nynorsk)", u"Norway", u"norsk (nynorsk)", u"Noreg", "Latn", false, u",", u"\u00A0", "nn-NO"},
    {0x0816, "pt_PT", u"Portuguese", u"Portugal", u"portugu\u00EAs", u"Portugal", "Latn", false, u",", u"\u00A0", "pt-PT"},
    {0x081A, "sr-Latn_CS", u"Serbian", u"Serbia and Montenegro (Former)", u"srpski", u"Srbija i Crna Gora (Prija\u0161nji)", "Latn", false, u",", u".", "sr-Latn-CS"},
    {0x082C, "az-Cyrl_AZ", u"Azeri", u"Azerbaijan", u"\u0410\u0437\u04D9\u0440\u0431\u0430\u0458\u04B9\u0430\u043D \u0434\u0438\u043B\u0438", u"\u0410\u0437\u04D9\u0440\u0431\u0430\u0458\u04B9\u0430\u043D", "Cyrl", false, u",", u"\u00A0", "az-Cyrl-AZ"},
    {0x083B, "se_SE", u"Sami (Northern)", u"Sweden", u"davvis\u00E1megiella", u"Ruo\u0167\u0167a", "Latn", false, u",", u"\u00A0", "se-SE"},
    {0x0C09, "en_AU", u"English", u"Australia", u"English", u"Australia", "Latn", false, u".", u",", "en-AU"},
    {0x0C0A, "es_ES", u"Spanish", u"Spain", u"espa\u00F1ol", u"Espa\u00F1a", "Latn", false, u",", u".", "es-ES"},
    {0x0C0C, "fr_CA", u"French", u"Canada", u"fran\u00E7ais", u"Canada", "Latn", false, u",", u"\u00A0", "fr-CA"},
    {0x0C1A, "sr-Cyrl_CS", u"Serbian", u"Serbia and Montenegro (Former)", u"\u0441\u0440\u043F\u0441\u043A\u0438", u"\u0421\u0440\u0431\u0438\u0458\u0430 \u0438 \u0426\u0440\u043D\u0430 \u0413\u043E\u0440\u0430 (\u041F\u0440\u0438\u0458\u0430\u0448\u045A\u0438)", "Cyrl", false, u",", u".", "sr-Cyrl-CS"},
    {0x0C3B, "se_FI", u"Sami (Northern)", u"Finland", u"davvis\u00E1megiella", u"Suopma", "Latn", false, u",", u"\u00A0", "se-FI"},
    {0x0C6B, "quz_PE", u"Quechua", u"Peru", u"runasimi", u"Peru Suyu", "Latn", false, u".", u",", "quz-PE"},
    {0x103B, "se_NO-lu", u"Sami (Lule)", u"Norway", u"julevus\u00E1megiella", u"Vuodna", "Latn", false, u",", u"\u00A0", "smj-NO"},
    {0x143B, "se_SE-lu", u"Sami (Lule)", u"Sweden", u"julevus\u00E1megiella", u"Svierik", "Latn", false, u",", u"\u00A0", "smj-SE"},
    {0x183B, "se_NO-so", u"Sami (Southern)", u"Norway", u"\u00E5arjelsaemiengiele", u"N\u00F6\u00F6rje", "Latn", false, u",", u"\u00A0", "sma-NO"},
    {0x1C3B, "se_SE-so", u"Sami (Southern)", u"Sweden", u"\u00E5arjelsaemiengiele", u"Sveerje", "Latn", false, u",", u"\u00A0", "sma-SE"},
    {0x203B, "se_FI-lu", u"Sami (Skolt)", u"Finland", u"s\u00E4\u00E4m\u00B4\u01E9i\u00F5ll", u"L\u00E4\u00E4\u00B4ddj\u00E2nnam", "Latn", false, u",", u"\u00A0", "sms-FI"},
    {0x243B, "se_FI-in", u"Sami (Inari)", u"Finland", u"s\u00E4mikiel\u00E2", u"Suom\u00E2", "Latn", false, u",", u"\u00A0", "smn-FI"},
    {0x2409, "en_029", u"English", u"Caribbean", u"English", u"Caribbean", "Latn", false, u".", u",", "en-029"},
    {0x2C0A, "es_AR", u"Spanish", u"Argentina", u"Espa\u00F1ol", u"Argentina", "Latn", false, u",", u".", "es-AR"},
};

// The locales that write more than their one script.
struct ScriptList {
    // Matched against LocaleFact::lcid; a row with no entry here falls back to its script column.
    uint32_t lcid;
    // Four-letter script codes, each followed by ';', in letter order, with the row's own script
    // among them.
    const char* scripts;
};
// Searched linearly by LocaleScripts.
constexpr ScriptList kScriptLists[] = {
    {0x0404, "Hani;Hant;"},
    {0x0411, "Hani;Hira;Jpan;Kana;"},
    {0x0412, "Hang;Hani;Kore;"},
    {0x0804, "Hani;Hans;"},
};

// False on empty text, so an empty piece between two dashes is never taken as a script or a
// country.
bool AllLetters(std::string_view text) {
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

// Two letters ("US") or three digits ("029") make a country; "USA" or "29" does not.
bool IsCountry(std::string_view text) {
    return (text.size() == 2 && AllLetters(text)) || (text.size() == 3 && AllDigits(text));
}

}  // namespace

const LocaleFact* AllLocaleFacts(size_t& count) {
    // The array has static storage, so the returned pointer stays valid for the whole program.
    count = sizeof kFacts / sizeof kFacts[0];
    return kFacts;
}

std::string LocaleScripts(const LocaleFact& fact) {
    for (const ScriptList& list : kScriptLists)
        if (list.lcid == fact.lcid) return list.scripts;
    // A single script gets the same trailing ';' as the listed ones, e.g. a row with script Latn
    // yields "Latn;", while 0x0411 yields "Hani;Hira;Jpan;Kana;".
    return std::string(fact.script) + ";";
}

LocaleParts SplitLocaleIdentifier(std::string_view identifier) {
    LocaleParts parts;
    std::string_view rest = identifier;
    // Only the first underscore splits: everything after it is the tail, and a country in the head
    // is looked for only when there is no underscore. E.g. "az-Latn_AZ" has head "az-Latn" and
    // tail "AZ", giving language az, script Latn and country AZ.
    size_t underscore = rest.find('_');
    std::string_view head = underscore == std::string_view::npos ? rest : rest.substr(0, underscore);
    std::string_view tail = underscore == std::string_view::npos ? std::string_view() : rest.substr(underscore + 1);
    // The head: language, then a script of four letters, or (without "_") a country.
    size_t dash = head.find('-');
    // With no dash, substr(0, npos) makes the whole head the language; an empty identifier yields
    // all parts empty.
    parts.language = std::string(head.substr(0, dash));
    while (dash != std::string_view::npos) {
        size_t next = head.find('-', dash + 1);
        // The piece runs from after this dash to the next one, or to the end of the head.
        std::string_view piece = head.substr(dash + 1, next == std::string_view::npos ? std::string_view::npos : next - dash - 1);
        // A script counts only before any country: in "az-Latn-AZ" Latn becomes the script and AZ
        // the country, while in "en-US-Latn" Latn comes after the country and becomes the variant.
        // Only the first leftover piece becomes the variant, so "x-a-b" keeps a and drops b.
        if (piece.size() == 4 && AllLetters(piece) && parts.script.empty() && parts.country.empty())
            parts.script = std::string(piece);
        else if (underscore == std::string_view::npos && parts.country.empty() && IsCountry(piece))
            parts.country = std::string(piece);
        else if (parts.variant.empty())
            parts.variant = std::string(piece);
        // When next is npos the last piece has been handled and the loop ends.
        dash = next;
    }
    // The tail's first part is the country and anything after its first dash is the variant,
    // replacing any variant the head set; e.g. "es_ES-TR" gives language es, country ES and
    // variant TR, and "en_029" gives country 029.
    if (!tail.empty()) {
        size_t suffix = tail.find('-');
        parts.country = std::string(tail.substr(0, suffix));
        if (suffix != std::string_view::npos) parts.variant = std::string(tail.substr(suffix + 1));
    }
    return parts;
}

}  // namespace sim
