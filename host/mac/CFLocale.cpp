/*
 * Implements locales, locale-aware string comparison and case mapping, and a decimal number
 * formatter over the current machine's locale state, fetched on each call. A locale object carries
 * a canonical identifier; its identifier and property strings are made lazily and cached in the
 * object under a mutex, so the Get functions return pointers the locale keeps. Identifiers are
 * split into language, script, country and variant and rebuilt as language-script_country-variant.
 * The NSLocale, NSUserDefaults and NSParagraphStyle methods hand back autoreleased objects.
 */
#include "host/mac/CFLocale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/mac/world.h"
#include "host/sim/MacLocale.h"

// These keys are compared by CFEqual in SameKey, so any string with the same characters also
// matches.
const CFLocaleKey kCFLocaleLanguageCode = CFSTR("kCFLocaleLanguageCodeKey");
const CFLocaleKey kCFLocaleCountryCode = CFSTR("kCFLocaleCountryCodeKey");
const CFLocaleKey kCFLocaleScriptCode = CFSTR("kCFLocaleScriptCodeKey");
const CFLocaleKey kCFLocaleVariantCode = CFSTR("kCFLocaleVariantCodeKey");
const CFLocaleKey kCFLocaleIdentifier = CFSTR("kCFLocaleIdentifierKey");

namespace {

// The state lives on the current machine, so each call sees that machine's settings.
sim::MacLocale& Languages() { return hostmac::CurrentMachine().State<sim::MacLocale>(); }

// A NULL key matches nothing, which sends CFLocaleGetValue to its empty result.
bool SameKey(CFStringRef a, CFStringRef b) { return a && b && CFEqual(a, b); }

// Empty parts are left out with their separator: language en, script Latn and country US give
// en-Latn_US.
std::string Canonical(const sim::LocaleParts& parts) {
    std::string identifier = parts.language;
    if (!parts.script.empty()) identifier += "-" + parts.script;
    if (!parts.country.empty()) identifier += "_" + parts.country;
    if (!parts.variant.empty()) identifier += "-" + parts.variant;
    return identifier;
}

// Each string is released after appending, leaving the array's retain as its only reference.
NSArray* StringArray(const std::vector<std::string>& texts) {
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const std::string& text : texts) {
        CFStringRef value = hostmac::MakeString(text);
        CFArrayAppendValue(array, value);
        CFRelease(value);
    }
    return array;
}

}  // namespace

NSLocale::~NSLocale() {
    // Releases the strings Owned cached; pointers from the Get functions are not usable past the
    // locale's life.
    for (auto& [name, text] : owned_) CFRelease(text);
}

// Caches one string per name, so repeated calls return the same pointer; the text is read only on
// the first call for that name.
CFStringRef NSLocale::Owned(const std::string& name, const std::string& text) const {
    std::lock_guard lock(mutex_);
    CFStringRef& slot = owned_[name];
    if (!slot) slot = hostmac::MakeString(text);
    return slot;
}

bool NSLocale::isEqual(const NSObject* other) const {
    auto* locale = dynamic_cast<const NSLocale*>(other);
    return locale && locale->identifier_ == identifier_;
}

NSArray* NSLocale::preferredLanguages() {
    // A new array over the preferred-language list, autoreleased so the caller holds no reference.
    return static_cast<NSArray*>(StringArray(Languages().preferredLanguages)->autorelease());
}

NSDictionary* NSLocale::componentsFromLocaleIdentifier(const NSString* identifier) {
    sim::LocaleParts parts = sim::SplitLocaleIdentifier(hostmac::Utf8(identifier));
    CFMutableDictionaryRef components = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks);
    // Empty parts add no key, so the dictionary holds only the parts the identifier has.
    auto put = [&](CFLocaleKey key, const std::string& value) {
        if (value.empty()) return;
        CFStringRef text = hostmac::MakeString(value);
        CFDictionarySetValue(components, key, text);
        CFRelease(text);
    };
    put(kCFLocaleLanguageCode, parts.language);
    put(kCFLocaleScriptCode, parts.script);
    put(kCFLocaleCountryCode, parts.country);
    put(kCFLocaleVariantCode, parts.variant);
    return static_cast<NSDictionary*>(components->autorelease());
}

NSString* NSLocale::localeIdentifierFromComponents(const NSDictionary* components) {
    auto part = [&](CFLocaleKey key) {
        // A NULL dictionary or a missing key gives an empty part, which Canonical leaves out.
        auto value = static_cast<CFStringRef>(components ? CFDictionaryGetValue(components, key) : nullptr);
        return value ? hostmac::Utf8(value) : std::string();
    };
    sim::LocaleParts parts{part(kCFLocaleLanguageCode), part(kCFLocaleScriptCode), part(kCFLocaleCountryCode),
                           part(kCFLocaleVariantCode)};
    return hostmac::AutoreleasedString(Canonical(parts));
}

bool NSLocale::respondsToWindowsLocaleCodes() {
    const sim::OsIdentity& os = hostmac::CurrentMachine().os;
    // True from 10.6 on: 10.5 gives false, 10.6 and 11.0 give true.
    return os.major > 10 || (os.major == 10 && os.minor >= 6);
}

uint32_t NSLocale::windowsLocaleCodeFromLocaleIdentifier(const NSString* identifier) {
    if (!respondsToWindowsLocaleCodes()) hostmac::Crash("windowsLocaleCodeFromLocaleIdentifier: before 10.6");
    const sim::LocaleFact* fact = Languages().Find(hostmac::Utf8(identifier));
    // An identifier the state does not know gives 0.
    return fact ? fact->lcid : 0;
}

NSString* NSLocale::localeIdentifierFromWindowsLocaleCode(uint32_t lcid) {
    if (!respondsToWindowsLocaleCodes()) hostmac::Crash("localeIdentifierFromWindowsLocaleCode: before 10.6");
    const sim::LocaleFact* fact = Languages().FindLcid(lcid);
    return fact ? hostmac::AutoreleasedString(fact->identifier) : nullptr;
}

CFLocaleRef CFLocaleCreate(CFAllocatorRef, CFStringRef identifier) {
    if (hostmac::Injected("CFLocaleCreate") || !identifier) return nullptr;
    // The identifier is split and rebuilt, so spellings that split the same give equal locales.
    return NSLocale::Make(Canonical(sim::SplitLocaleIdentifier(hostmac::Utf8(identifier))));
}

CFLocaleRef CFLocaleCopyCurrent() { return NSLocale::Make(Languages().current); }

CFLocaleRef CFLocaleGetSystem() {
    // Created on the first call, with the empty identifier.
    static NSLocale* root = NSLocale::Make(std::string());  // one per process, never freed
    return root;
}

CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale) {
    if (!locale) hostmac::Crash("CFLocaleGetIdentifier(NULL)");
    // Returns the cached string without a new reference.
    return locale->Owned("identifier", locale->Identifier());
}

CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFLocaleKey key) {
    if (!locale) hostmac::Crash("CFLocaleGetValue(NULL)");
    sim::LocaleParts parts = sim::SplitLocaleIdentifier(locale->Identifier());
    std::string value;
    if (SameKey(key, kCFLocaleLanguageCode))
        value = parts.language;
    else if (SameKey(key, kCFLocaleCountryCode))
        value = parts.country;
    else if (SameKey(key, kCFLocaleScriptCode))
        value = parts.script.empty() ? std::string() : parts.script + ";";  // as older releases report it
    else if (SameKey(key, kCFLocaleVariantCode))
        value = parts.variant;
    else if (SameKey(key, kCFLocaleIdentifier))
        value = locale->Identifier();
    // Unknown keys and empty parts both give NULL; the result is cached under the key's text, so
    // the caller does not release it.
    if (value.empty()) return nullptr;
    return locale->Owned(hostmac::Utf8(key), value);
}

CFStringRef CFLocaleCopyDisplayNameForPropertyValue(CFLocaleRef displayLocale, CFLocaleKey key, CFStringRef value) {
    if (!displayLocale || !value) return nullptr;
    // Names are asked in the display locale's language; a display locale without a language gives
    // NULL.
    std::string display = sim::SplitLocaleIdentifier(displayLocale->Identifier()).language;
    std::string code = hostmac::Utf8(value);
    std::u16string name;
    if (SameKey(key, kCFLocaleLanguageCode))
        name = Languages().LanguageName(code, display);
    else if (SameKey(key, kCFLocaleCountryCode))
        name = Languages().CountryName(code, display);
    else if (SameKey(key, kCFLocaleIdentifier)) {
        // "Language (Country)", as the platform names a whole identifier.
        sim::LocaleParts parts = sim::SplitLocaleIdentifier(code);
        name = Languages().LanguageName(parts.language, display);
        std::u16string country = parts.country.empty() ? u"" : Languages().CountryName(parts.country, display);
        // The country is added in parentheses only when both the language and the country names
        // are found.
        if (!name.empty() && !country.empty()) name += u" (" + country + u")";
    }
    // Any other key, script and variant included, gives NULL.
    if (name.empty() || display.empty()) return nullptr;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(name.data()),
                                        static_cast<CFIndex>(name.size()));
}

CFArrayRef CFLocaleCopyAvailableLocaleIdentifiers() { return StringArray(Languages().Available()); }

CFTypeID CFLocaleGetTypeID() { return 38; }

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    static NSUserDefaults* defaults = new NSUserDefaults;  // one per process, never freed
    return defaults;
}

id NSUserDefaults::objectForKey(const NSString* key) const {
    // Only AppleLanguages is answered; every other key and a NULL key give nil.
    if (!key || hostmac::Utf8(key) != "AppleLanguages") return nullptr;
    const sim::MacLocale& languages = Languages();
    // An explicit AppleLanguages setting wins; without one the preferred-language list is
    // returned.
    return StringArray(languages.appleLanguages.value_or(languages.preferredLanguages))->autorelease();
}

NSWritingDirection NSParagraphStyle::defaultWritingDirectionForLanguage(const NSString* language) {
    // A NULL language gives the natural direction; otherwise only the language part is looked up.
    if (!language) return NSWritingDirectionNatural;
    std::string code = sim::SplitLocaleIdentifier(hostmac::Utf8(language)).language;
    return Languages().RightToLeft(code) ? NSWritingDirectionRightToLeft : NSWritingDirectionLeftToRight;
}

namespace {

// Latin letters with accents fold to their base letter for the first comparison pass.
char16_t BaseLetter(char16_t c) {
    // Each row maps every unit of its first string to the single letter of its second; a unit in
    // no row comes back unchanged.
    static const char16_t* const kFolds[][2] = {
        {u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5", u"A"}, {u"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5", u"a"},
        {u"\u00C7", u"C"}, {u"\u00E7", u"c"}, {u"\u00C8\u00C9\u00CA\u00CB", u"E"}, {u"\u00E8\u00E9\u00EA\u00EB", u"e"},
        {u"\u00CC\u00CD\u00CE\u00CF", u"I"}, {u"\u00EC\u00ED\u00EE\u00EF", u"i"}, {u"\u00D1", u"N"}, {u"\u00F1", u"n"},
        {u"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8", u"O"}, {u"\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8", u"o"},
        {u"\u00D9\u00DA\u00DB\u00DC", u"U"}, {u"\u00F9\u00FA\u00FB\u00FC", u"u"}, {u"\u00DD", u"Y"}, {u"\u00FD\u00FF", u"y"},
    };
    for (const auto& fold : kFolds)
        for (const char16_t* p = fold[0]; *p; ++p)
            if (*p == c) return fold[1][0];
    return c;
}

char16_t LowerUnit(char16_t c, bool turkic) {
    if (turkic && c == u'I') return u'\u0131';
    if (turkic && c == u'\u0130') return u'i';
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    return c;
}

// The inverse of LowerUnit over the matching ranges, so 'z' (122) becomes 'Z' (90); the Turkic
// pair is checked first for the same reason.
char16_t UpperUnit(char16_t c, bool turkic) {
    if (turkic && c == u'i') return u'\u0130';
    if (turkic && c == u'\u0131') return u'I';
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    return c;
}

// Only the language decides: tr or az with any country; a NULL locale is not Turkic.
bool Turkic(CFLocaleRef locale) {
    if (!locale) return false;
    std::string language = sim::SplitLocaleIdentifier(locale->Identifier()).language;
    return language == "tr" || language == "az";
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

}  // namespace

CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef a, CFStringRef b, CFRange range,
                                                       CFOptionFlags options, CFLocaleRef locale) {
    if (!a || !b) hostmac::Crash("CFStringCompareWithOptionsAndLocale with NULL");
    // Only a's range is compared, against the whole of b; the range must start inside a, since
    // substr throws on a start past the end.
    std::u16string left = a->Units().substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
    const std::u16string& right = b->Units();
    bool fold = (options & kCFCompareCaseInsensitive) != 0;
    bool turkic = Turkic(locale);
    // Passes: base letters without case, then accents, then case (lower before upper).
    auto pass = [&](auto key) {
        // Compares unit by unit through key; the first difference decides, else the shorter string
        // sorts first.
        size_t n = std::min(left.size(), right.size());
        for (size_t i = 0; i < n; ++i) {
            int d = static_cast<int>(key(left[i])) - static_cast<int>(key(right[i]));
            if (d) return Sign(d);
        }
        return Sign(static_cast<int>(left.size()) - static_cast<int>(right.size()));
    };
    // The first pass ignores accents and case, so resume and Résumé tie here.
    int result = pass([&](char16_t c) { return LowerUnit(BaseLetter(c), turkic); });
    // Accents count only with kCFCompareLocalized; case is still folded in this pass.
    if (!result && (options & kCFCompareLocalized)) result = pass([&](char16_t c) { return LowerUnit(c, turkic); });
    // Raw units decide case unless the comparison is case-insensitive; the sign is flipped so
    // lowercase sorts first: 'a' (97) against 'A' (65) gives 1, negated to -1.
    if (!result && !fold) result = -pass([](char16_t c) { return c; });
    return static_cast<CFComparisonResult>(result);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef string) {
    if (!string) hostmac::Crash("CFStringCreateMutableCopy(NULL)");
    // The copy is a new string over the same units.
    return NSString::Make(string->Units());
}

void CFStringLowercase(CFMutableStringRef string, CFLocaleRef locale) {
    std::u16string units = string->Units();
    // Each unit is mapped alone, so the result has the same length as the input.
    for (char16_t& c : units) c = LowerUnit(c, Turkic(locale));
    string->ReplaceUnits(std::move(units));
}

void CFStringUppercase(CFMutableStringRef string, CFLocaleRef locale) {
    std::u16string units = string->Units();
    for (char16_t& c : units) c = UpperUnit(c, Turkic(locale));
    string->ReplaceUnits(std::move(units));
}

CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFNumberFormatterStyle style) {
    // Only the decimal style with a locale is made; anything else gives NULL.
    if (!locale || style != kCFNumberFormatterDecimalStyle) return nullptr;
    return new CFNumberFormatterObject(locale->Identifier());
}

CFStringRef CFNumberFormatterCreateStringWithValue(CFAllocatorRef, CFNumberFormatterRef formatter, CFNumberType type,
                                                   const void* value) {
    if (!formatter || !value) return nullptr;
    int64_t number = 0;
    double real = 0;
    bool isReal = false;
    // Only 32- and 64-bit integers and 64-bit reals are read; other types give NULL.
    switch (type) {
        case kCFNumberSInt32Type: number = *static_cast<const int32_t*>(value); break;
        case kCFNumberSInt64Type: number = *static_cast<const int64_t*>(value); break;
        case kCFNumberFloat64Type:
            real = *static_cast<const double*>(value);
            isReal = true;
            // Beyond the integers the stand-in writes (and not-a-number, infinities): no text.
            if (!std::isfinite(real) || std::fabs(real) >= 1e18) return nullptr;
            break;
        default: return nullptr;
    }
    // A real keeps up to three decimals, as the decimal style rounds.
    std::string fraction;
    if (isReal) {
        char text[64];
        // The magnitude is printed with three decimals and trailing zeros dropped: 1234.5 prints
        // 1234.500, leaving fraction 5 and integer part 1234; 0.0004 prints 0.000, leaving no
        // fraction.
        std::snprintf(text, sizeof text, "%.3f", real < 0 ? -real : real);
        std::string all = text;
        size_t dot = all.find('.');
        fraction = all.substr(dot + 1);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        number = std::stoll(all.substr(0, dot));
        if (real < 0) number = -number;
    }
    std::u16string thousand = Languages().Thousand(formatter->Identifier());
    // The magnitude goes through uint64_t so negating the most negative int64 does not overflow.
    std::string digits = std::to_string(number < 0 ? -static_cast<uint64_t>(number) : static_cast<uint64_t>(number));
    std::u16string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // 1234567 with a comma gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += thousand;
        text += static_cast<char16_t>(digits[i]);
    }
    if (!fraction.empty()) {
        text += Languages().Decimal(formatter->Identifier());
        for (char c : fraction) text += static_cast<char16_t>(c);
    }
    // The sign is added after grouping; a real such as -0.5 has integer part 0, so its sign comes
    // from the real and the fraction, while -0.0004 has no fraction left and shows as 0.
    if (number < 0 || (isReal && real < 0 && number == 0 && !fraction.empty())) text.insert(text.begin(), u'-');
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.data()),
                                        static_cast<CFIndex>(text.size()));
}
