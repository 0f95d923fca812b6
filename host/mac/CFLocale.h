#pragma once
// CFLocale, toll-free bridged with NSLocale, and the locale work of CoreFoundation and Foundation
// that our callers meet: identifiers and their parts, display names, the user's languages, the
// Windows locale codes, writing direction, localized comparison, case mapping and number text. The
// answers come from the machine's locale facts (host/sim/MacLocale.h).
//
// Kept from the platform: CFLocaleCreate takes any identifier of the form
// language[-Script][_COUNTRY][-suffix] (a final "-GB" without "_" names the country) and keeps it
// in that canonical form; a part the identifier lacks has no value; display names (of a language,
// a country, or a whole identifier as "Language (Country)") exist only for codes the machine knows
// (NULL otherwise); the system locale (CFLocaleGetSystem) is the root
// locale with the empty identifier and no codes; NSLocale's Windows locale codes exist from Mac OS
// X 10.6 on (respondsToSelector); NSParagraphStyle's writing direction of a language; comparison
// with kCFCompareLocalized orders letters before their accented forms and, with
// kCFCompareCaseInsensitive, ignores case; case mapping under a Turkish or Azeri locale maps the
// dotted and dotless i as those languages do.
// Not kept: calendars, collation beyond Latin accents, other number styles than decimal (which
// writes 32- and 64-bit integers and finite doubles below 1e18, the latter with up to three decimals).
// Failure switch "CFLocaleCreate": NULL.
#include "host/mac/types.h"

#include <map>
#include <mutex>
#include <string>

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSParagraphStyle.h"

class NSLocale : public NSObject {
public:
    CFTypeID TypeId() const override { return 38; }
    bool isEqual(const NSObject* other) const override;
    const std::string& Identifier() const { return identifier_; }

    // +preferredLanguages: autoreleased array of strings, best first.
    static NSArray* preferredLanguages();
    // +componentsFromLocaleIdentifier: autoreleased dictionary with kCFLocaleLanguageCode,
    // kCFLocaleScriptCode, kCFLocaleCountryCode and kCFLocaleVariantCode for the parts present.
    static NSDictionary* componentsFromLocaleIdentifier(const NSString* identifier);
    static NSString* localeIdentifierFromComponents(const NSDictionary* components);
    // Mac OS X 10.6 and later only: ask respondsToWindowsLocaleCodes first.
    static bool respondsToWindowsLocaleCodes();
    static uint32_t windowsLocaleCodeFromLocaleIdentifier(const NSString* identifier);
    static NSString* localeIdentifierFromWindowsLocaleCode(uint32_t lcid);

    static NSLocale* Make(std::string identifier) { return new NSLocale(std::move(identifier)); }
    // A text the locale owns (what its Get functions answer): made once per name, freed with it.
    CFStringRef Owned(const std::string& name, const std::string& text) const;

private:
    explicit NSLocale(std::string identifier) : identifier_(std::move(identifier)) {}
    ~NSLocale() override;
    std::string identifier_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, CFStringRef> owned_;
};

using CFLocaleRef = const NSLocale*;
using CFLocaleKey = CFStringRef;

extern const CFLocaleKey kCFLocaleLanguageCode;
extern const CFLocaleKey kCFLocaleCountryCode;
extern const CFLocaleKey kCFLocaleScriptCode;
extern const CFLocaleKey kCFLocaleVariantCode;
extern const CFLocaleKey kCFLocaleIdentifier;

CFLocaleRef CFLocaleCreate(CFAllocatorRef allocator, CFStringRef identifier);
CFLocaleRef CFLocaleCopyCurrent();
CFLocaleRef CFLocaleGetSystem();
CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);
CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFLocaleKey key);
CFStringRef CFLocaleCopyDisplayNameForPropertyValue(CFLocaleRef displayLocale, CFLocaleKey key, CFStringRef value);
CFArrayRef CFLocaleCopyAvailableLocaleIdentifiers();
CFTypeID CFLocaleGetTypeID();

// NSUserDefaults: the user's defaults, as far as the language list goes.
class NSUserDefaults : public NSObject {
public:
    static NSUserDefaults* standardUserDefaults();
    // "AppleLanguages": an autoreleased array of strings; other keys: nil.
    id objectForKey(const NSString* key) const;
};

// Comparison, case mapping and numbers under a locale.
enum CFComparisonResult : CFIndex { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };
enum : CFOptionFlags { kCFCompareCaseInsensitive = 1, kCFCompareLocalized = 32 };
CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef a, CFStringRef b, CFRange range,
                                                       CFOptionFlags options, CFLocaleRef locale);

// A mutable string: a copy to change in place.
using CFMutableStringRef = NSString*;
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef allocator, CFIndex maxLength, CFStringRef string);
void CFStringLowercase(CFMutableStringRef string, CFLocaleRef locale);
void CFStringUppercase(CFMutableStringRef string, CFLocaleRef locale);

class CFNumberFormatterObject : public NSObject {
public:
    explicit CFNumberFormatterObject(std::string identifier) : identifier_(std::move(identifier)) {}
    const std::string& Identifier() const { return identifier_; }

private:
    std::string identifier_;
};
using CFNumberFormatterRef = const CFNumberFormatterObject*;
using CFNumberFormatterStyle = CFIndex;
constexpr CFNumberFormatterStyle kCFNumberFormatterDecimalStyle = 1;
CFNumberFormatterRef CFNumberFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale, CFNumberFormatterStyle style);
CFStringRef CFNumberFormatterCreateStringWithValue(CFAllocatorRef allocator, CFNumberFormatterRef formatter,
                                                   CFNumberType type, const void* value);
