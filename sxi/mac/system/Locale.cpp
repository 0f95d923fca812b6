// The Mac half of Sxi::Locale: a locale value is its LCID; the Mac's CoreFoundation locale of it is
// made from the identifier the locale table gives that LCID, and every locale handed out has passed
// the validation (a language and a country the system can name in the locale itself).
#include "sxi/core/Locale.h"
#include "sxi/mac/system/MacLocale.h"

#include <map>
#include <mutex>
#include <string>

#include "host/mac/CFLocale.h"
#include "host/mac/NSObject.h"
#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/LocaleTable.h"

namespace Sxi {

namespace MacOsX {

namespace {

// The table of identifiers and LCIDs: the fixed rows, then those learnt from the system. One lock
// guards the fill, every look-up and every addition, so no reader meets a half-added row.
struct Table {
    std::mutex mutex;
    std::map<std::u16string, uint32_t> rows;  // ordered by code units
};
Table& SharedTable() {
    // The table is never destroyed, so calls made while static objects are being torn down still
    // find it.
    static Table* table = new Table;  // lives until the process ends
    return *table;
}

void FillLocked(Table& table) {
    // An empty map means the fixed rows are not loaded yet. Once a row exists, the fill is never
    // repeated, so rows learnt later are never overwritten.
    if (!table.rows.empty()) return;
    size_t count = 0;
    const LocaleTableRow* rows = LocaleTableRows(count);
    for (size_t i = 0; i < count; ++i) {
        std::string id = rows[i].identifier;
        // Each byte of the table's identifier widens to one UTF-16 code unit of the key.
        table.rows.emplace(std::u16string(id.begin(), id.end()), rows[i].lcid);
    }
}

// Key and Text convert between String and the map's key type unit for unit, so look-ups match
// identifiers exactly, case included.
std::u16string Key(const String& text) { return std::u16string(text.Units(), static_cast<size_t>(text.Length())); }
String Text(const std::u16string& key) { return String(key.data(), static_cast<int32_t>(key.size())); }

// Only these values are passed to the system. For example, 1033 passes (1033 & 0x3FF is 9), while
// 1024 fails (1024 & 0x3FF is 0) and 1000 fails (below 1024).
bool IsLcidWorthAsking(uint32_t lcid) { return lcid >= 1024 && (lcid & 0x3FF) != 0; }

template <class F>
auto InPool(F call) {
    // Objects autoreleased during the call are released when the pool drains, which happens after
    // the call has produced its result.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    auto result = call();
    pool->drain();
    return result;
}

// The identifier of an LCID: the first row with it, else what the system says (learnt as a row).
String IdentifierOfLcid(uint32_t lcid) {
    Table& table = SharedTable();
    {
        std::lock_guard lock(table.mutex);
        FillLocked(table);
        // The map is keyed by identifier, so finding an LCID needs a full scan. The first match is
        // the smallest identifier in code-unit order.
        for (const auto& [key, value] : table.rows)
            if (value == lcid) return Text(key);
    }
    // The lock is not held during the system call. Another thread may learn the same identifier
    // meanwhile, which is why the map is searched again before adding.
    if (!NSLocale::respondsToWindowsLocaleCodes()) return String();
    String identifier = InPool([lcid] { return FromCFString(NSLocale::localeIdentifierFromWindowsLocaleCode(lcid)); });
    if (identifier.IsEmpty()) return String();
    Trace(1, "Sxi didn't know about the locale id %1 with lcid %2", identifier, String::Number(static_cast<int32_t>(lcid)));
    std::lock_guard lock(table.mutex);
    auto found = table.rows.find(Key(identifier));
    if (found == table.rows.end()) {
        Trace(1, "Dynamically adding locale id %1 with lcid %2 to know values", identifier,
              String::Number(static_cast<int32_t>(lcid)));
        table.rows.emplace(Key(identifier), lcid);
    } else {
        // An identifier already in the table keeps its LCID. The system's identifier is still
        // returned to the caller.
        Trace(1, "NSLocale thinks lcid %2 is for locale id %1, but %3 is", identifier,
              String::Number(static_cast<int32_t>(lcid)), String::Number(static_cast<int32_t>(found->second)));
    }
    return identifier;
}

String ValueOf(CFLocaleRef locale, CFLocaleKey key) {
    // A null locale gives an empty string, so callers can pass the result of CFLocaleOf for a null
    // or unknown locale without checking it first.
    return locale ? FromCFString(static_cast<CFStringRef>(CFLocaleGetValue(locale, key))) : String();
}

String DisplayName(CFLocaleRef display, CFLocaleKey key, const String& code) {
    if (!display || code.IsEmpty()) return String();
    CFHolder value = CFStringOf(code);
    // The copy call returns an owned reference, which the holder adopts and later releases.
    CFHolder name = CFHolder::Adopt(CFLocaleCopyDisplayNameForPropertyValue(display, key, value.As<CFStringRef>()));
    return FromCFString(name.As<CFStringRef>());
}

Locale LocaleOfCF(const CFHolder& locale) {
    if (locale.IsNull()) return Locale();
    // A locale is kept only when its identifier maps to a non-zero LCID in the table or from the
    // system. Otherwise the result is a null Locale.
    uint32_t lcid = LcidOfIdentifier(FromCFString(CFLocaleGetIdentifier(locale.As<CFLocaleRef>())));
    return lcid ? Locale(lcid) : Locale();
}

CFHolder LocaleNamed(const String& identifier) {
    if (identifier.IsEmpty()) return CFHolder();
    CFHolder name = CFStringOf(identifier);
    // The created locale is handed over owned, and ValidatedLocale adopts it.
    return ValidatedLocale(CFLocaleCreate(kCFAllocatorDefault, name.As<CFStringRef>()));
}

}  // namespace

CFHolder ValidatedLocale(CFTypeRef owned) {
    // The reference is adopted before any check, so it is released even when validation fails.
    CFHolder locale = CFHolder::Adopt(owned);
    auto ref = locale.As<CFLocaleRef>();
    if (!ref) return CFHolder();
    String language = ValueOf(ref, kCFLocaleLanguageCode);
    // A locale must name its own language and country. A language-only identifier such as "en" has
    // no country code, so it yields an empty holder.
    if (language.IsEmpty() || DisplayName(ref, kCFLocaleLanguageCode, language).IsEmpty()) return CFHolder();
    String country = ValueOf(ref, kCFLocaleCountryCode);
    if (country.IsEmpty() || DisplayName(ref, kCFLocaleCountryCode, country).IsEmpty()) return CFHolder();
    return locale;
}

CFHolder CFLocaleOf(Locale locale) {
    if (locale.IsNull()) return CFHolder();
    // An LCID with no known identifier gives an empty identifier, which LocaleNamed turns into an
    // empty holder.
    return LocaleNamed(IdentifierOfLcid(locale.Lcid()));
}

uint32_t LcidOfIdentifier(const String& identifier) {
    Table& table = SharedTable();
    {
        std::lock_guard lock(table.mutex);
        FillLocked(table);
        auto found = table.rows.find(Key(identifier));
        if (found != table.rows.end()) return found->second;
    }
    if (identifier.IsEmpty() || !NSLocale::respondsToWindowsLocaleCodes()) return 0;
    CFHolder name = CFStringOf(identifier);
    uint32_t lcid = NSLocale::windowsLocaleCodeFromLocaleIdentifier(name.As<CFStringRef>());
    // Codes that fail IsLcidWorthAsking are answered with 0 and are not recorded in the table.
    if (!IsLcidWorthAsking(lcid)) return 0;
    Trace(1, "Sxi didn't know about the locale id %1 with lcid %2", identifier, String::Number(static_cast<int32_t>(lcid)));
    std::lock_guard lock(table.mutex);
    // When another identifier already holds this LCID, the new identifier is not added. The LCID
    // is still returned, so a later look-up of the LCID finds the older identifier.
    for (const auto& [key, value] : table.rows) {
        if (value != lcid) continue;
        Trace(1, "NSLocale thinks locale id %1 has lcid %2, but %3 also does", identifier,
              String::Number(static_cast<int32_t>(lcid)), Text(key));
        return lcid;
    }
    Trace(1, "Dynamically adding locale id %1 with lcid %2 to know values", identifier,
          String::Number(static_cast<int32_t>(lcid)));
    table.rows.emplace(Key(identifier), lcid);
    return lcid;
}

// CFLocaleCopyCurrent returns an owned reference that ValidatedLocale adopts.
Locale CurrentLocale() { return LocaleOfCF(ValidatedLocale(CFLocaleCopyCurrent())); }

Locale PreferredLocale() {
    String candidate = InPool([] {
        // Systems not later than 10.4 are read from the AppleLanguages user default instead of the
        // preferred-languages call.
        id list = System::OsKind() > System::kOsMac10_4
                      ? static_cast<id>(NSLocale::preferredLanguages())
                      : NSUserDefaults::standardUserDefaults()->objectForKey(CFSTR("AppleLanguages"));
        auto languages = dynamic_cast<const NSArray*>(list);
        if (!languages || languages->count() == 0) return String();
        auto first = static_cast<CFStringRef>(languages->Values().front());
        String id = FromCFString(first);
        if (id.IsEmpty()) return String();
        // "en-GB" is the system's spelling of en_GB; "es-419" (Latin America) is taken as Argentina.
        int32_t dash = id.IndexOf(u'-');
        // For example, "en-GB" has a dash at 2 and 5-2-1 = 2 units after it, so it becomes
        // "en_GB". "zh-Hans" has 4 units after its dash and stays as it is.
        if (dash >= 0 && id.Length() - dash - 1 <= 3) id = id.Mid(0, dash) + String("_") + id.Mid(dash + 1);
        int32_t region = id.IndexOf(String("419"));
        // Tracing "es-419": it first becomes "es_419", then "419" is found at 3 and replaced,
        // giving "es_AR".
        if (region >= 0) id = id.Mid(0, region) + String("AR") + id.Mid(region + 3);

        CFHolder idText = CFStringOf(id);
        NSDictionary* parts = NSLocale::componentsFromLocaleIdentifier(idText.As<CFStringRef>());
        bool hasLanguage = parts && CFDictionaryGetValue(parts, kCFLocaleLanguageCode);
        bool hasCountry = parts && CFDictionaryGetValue(parts, kCFLocaleCountryCode);
        // An identifier with both a language and a country is used as it is.
        if (hasLanguage && hasCountry) return id;
        String country = String();
        CFHolder current = ValidatedLocale(CFLocaleCopyCurrent());
        if (!current.IsNull()) country = ValueOf(current.As<CFLocaleRef>(), kCFLocaleCountryCode);
        // A language without a country borrows the country of the current locale, so "fr" with a
        // current country of CA is joined into an identifier such as fr_CA. Without a language, or
        // without a current country, there is no candidate.
        if (!hasLanguage || country.IsEmpty()) return String();
        CFMutableDictionaryRef components = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, parts);
        CFHolder countryText = CFStringOf(country);
        CFDictionarySetValue(components, kCFLocaleCountryCode, countryText.Get());
        String joined = FromCFString(NSLocale::localeIdentifierFromComponents(components));
        // The mutable copy comes from a Create call, so it must be released here.
        CFRelease(components);
        return joined;
    });
    Locale preferred = LocaleOfCF(LocaleNamed(candidate));
    // A candidate that is empty or fails validation falls back to the current locale.
    return preferred.IsNull() ? CurrentLocale() : preferred;
}

Locale BestSystemMatch(const Array<Locale>& available, Locale fallback) {
    Array<Locale> targets;
    targets.Append(PreferredLocale());
    targets.Append(CurrentLocale());
    // The preferred language is tried before the current locale when matching against the
    // available list.
    return Locale::BestMatch(available, fallback, targets);
}

bool LessByName(Locale a, Locale b) { return String::Compare(a.Name(), b.Name()) < 0; }

}  // namespace MacOsX

using MacOsX::CFHolder;

Locale Locale::FromLcid(uint32_t lcid) {
    // Only the low 16 bits are kept, so 66569 (0x10409) is handled as 1033.
    lcid &= 0xFFFF;
    if (!MacOsX::IsLcidWorthAsking(lcid)) return Locale();
    // An LCID counts only when its identifier yields a locale that passes ValidatedLocale.
    return MacOsX::CFLocaleOf(Locale(lcid)).IsNull() ? Locale() : Locale(lcid);
}

// The Mac has no system-wide locale of its own (the root locale names no language) and no
// interface language apart from the user's.
Locale Locale::SystemDefault() { return MacOsX::LocaleOfCF(MacOsX::ValidatedLocale(CFRetain(CFLocaleGetSystem()))); }
Locale Locale::UserDefault() { return MacOsX::CurrentLocale(); }
// This is always a null locale.
Locale Locale::SystemDefaultUi() { return Locale(); }
Locale Locale::UserDefaultUi() { return MacOsX::PreferredLocale(); }

String Locale::Name() const {
    CFHolder locale = MacOsX::CFLocaleOf(*this);
    return locale.IsNull() ? String() : MacOsX::FromCFString(CFLocaleGetIdentifier(locale.As<CFLocaleRef>()));
}

String Locale::LanguageCode() const { return MacOsX::ValueOf(MacOsX::CFLocaleOf(*this).As<CFLocaleRef>(), kCFLocaleLanguageCode); }
String Locale::CountryCode() const { return MacOsX::ValueOf(MacOsX::CFLocaleOf(*this).As<CFLocaleRef>(), kCFLocaleCountryCode); }

String Locale::Script() const {
    String script = MacOsX::ValueOf(MacOsX::CFLocaleOf(*this).As<CFLocaleRef>(), kCFLocaleScriptCode);
    // A trailing semicolon is dropped, so a script value of "Latn;" is returned as "Latn".
    return script.EndsWith(u';') ? script.Mid(0, script.Length() - 1) : script;
}

String Locale::NativeLanguageName() const {
    CFHolder locale = MacOsX::CFLocaleOf(*this);
    auto ref = locale.As<CFLocaleRef>();
    return MacOsX::DisplayName(ref, kCFLocaleLanguageCode, MacOsX::ValueOf(ref, kCFLocaleLanguageCode));
}

String Locale::NativeCountryName() const {
    CFHolder locale = MacOsX::CFLocaleOf(*this);
    auto ref = locale.As<CFLocaleRef>();
    return MacOsX::DisplayName(ref, kCFLocaleCountryCode, MacOsX::ValueOf(ref, kCFLocaleCountryCode));
}

String Locale::EnglishLanguageName() const {
    // Names are shown in the English (US) locale, while the language and country codes come from
    // this locale.
    CFHolder locale = MacOsX::CFLocaleOf(*this), english = MacOsX::CFLocaleOf(EnglishUS());
    return MacOsX::DisplayName(english.As<CFLocaleRef>(), kCFLocaleLanguageCode,
                               MacOsX::ValueOf(locale.As<CFLocaleRef>(), kCFLocaleLanguageCode));
}

String Locale::EnglishCountryName() const {
    CFHolder locale = MacOsX::CFLocaleOf(*this), english = MacOsX::CFLocaleOf(EnglishUS());
    return MacOsX::DisplayName(english.As<CFLocaleRef>(), kCFLocaleCountryCode,
                               MacOsX::ValueOf(locale.As<CFLocaleRef>(), kCFLocaleCountryCode));
}

bool Locale::IsRightToLeft() const {
    CFHolder locale = MacOsX::CFLocaleOf(*this);
    if (locale.IsNull()) return false;
    // The language's default writing direction is looked up from this locale's identifier.
    return NSParagraphStyle::defaultWritingDirectionForLanguage(CFLocaleGetIdentifier(locale.As<CFLocaleRef>())) ==
           NSWritingDirectionRightToLeft;
}

// The raw information records are the Windows system's; the Mac has none.
ByteArray Locale::GetInfo(uint32_t) const { return ByteArray(); }

Array<Locale> Locale::InstalledLocales() {
    static std::mutex mutex;
    static Array<Locale>* installed = new Array<Locale>;  // built once, kept until the process ends
    std::lock_guard lock(mutex);
    // The list is built on the first call that finds it empty. If no locale qualified, the build
    // is repeated on every call.
    if (!installed->IsEmpty()) return *installed;
    CFHolder identifiers = CFHolder::Adopt(CFLocaleCopyAvailableLocaleIdentifiers());
    auto list = identifiers.As<CFArrayRef>();
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); ++i) {
        String identifier = MacOsX::FromCFString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, i)));
        CFHolder locale = MacOsX::LocaleNamed(identifier);
        if (locale.IsNull()) continue;
        String variant = MacOsX::ValueOf(locale.As<CFLocaleRef>(), kCFLocaleVariantCode);
        if (!variant.IsEmpty()) {
            // Locales with a variant are left out of the installed list.
            Trace(2, "Locale '%1' has variant '%2'...Ignoring as an installed locale!", identifier, variant);
            continue;
        }
        Locale value = MacOsX::LocaleOfCF(locale);
        // Several identifiers can map to the same LCID, and only the first to reach a given value
        // is kept.
        if (!value.IsNull() && installed->Find(value) == installed->End()) installed->Append(value);
    }
    // The list is sorted by each locale's Name, which is its CoreFoundation identifier.
    installed->Sort(MacOsX::LessByName);
    return *installed;
}

// The name must pass validation and map to a known or learnt LCID. Otherwise a null Locale is
// returned.
Locale Locale::FromName(const String& name) { return MacOsX::LocaleOfCF(MacOsX::LocaleNamed(name)); }

}  // namespace Sxi
