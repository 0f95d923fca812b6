#pragma once
// CFString, toll-free bridged with NSString: immutable UTF-16 text.
// Kept from the platform: creation from UTF-16 units, from UTF-8 or ASCII bytes (NULL for bytes
// that are not valid in the encoding), the length in UTF-16 units, copying units out, a C string in
// UTF-8 or ASCII into a buffer that must hold the terminator (false when it does not, or when the
// text cannot be written in the encoding), the size to reserve for an encoding, CFSTR constants
// (never freed), and NSString's expansion of "~" and "~user" to home folders (of the effective
// user, the platform's NSHomeDirectory).
// Not kept: other encodings, mutable strings, comparison and locale work (the system's zone and
// locale calls come with their own areas).
#include "host/mac/types.h"

#include <string>
#include <string_view>

#include "host/mac/CFBase.h"

class NSString : public NSObject {
public:
    NSUInteger length() const { return static_cast<NSUInteger>(units_.size()); }
    // Autoreleased; the path itself when it does not start with "~" or names no known user.
    NSString* stringByExpandingTildeInPath() const;

    // Foundation's texts (NSString.cpp). Made strings are autoreleased; UTF-8 that is not valid
    // gives nil; UTF8String stays valid as long as the string.
    static NSString* string();
    static NSString* stringWithCharacters(const UniChar* characters, NSUInteger length);
    static NSString* stringWithUTF8String(const char* text);
    const char* UTF8String() const;
    UniChar characterAtIndex(NSUInteger index) const;  // crashes beyond the length
    bool isEqualToString(const NSString* other) const { return other && other->units_ == units_; }
    bool hasPrefix(const NSString* prefix) const;
    // Code unit by code unit, without locale: -1, 0 or 1 (NSOrderedAscending ... NSOrderedDescending).
    CFIndex compare(const NSString* other) const;
    // The number at the start after white space: intValue and integerValue the decimal integer
    // (saturating), floatValue and doubleValue the decimal real, 0 when there is none; boolValue
    // is YES when the text starts (after white space) with Y, y, T, t or a digit 1 to 9.
    int intValue() const;
    NSInteger integerValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;

    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override;
    CFTypeID TypeId() const override { return hostmac::kTypeString; }

    const std::u16string& Units() const { return units_; }
    // The stand-in's mutable strings (CFStringCreateMutableCopy) change in place through this.
    void ReplaceUnits(std::u16string units) { units_ = std::move(units); }
    // A new string holding one reference.
    static NSString* Make(std::u16string units);

private:
    explicit NSString(std::u16string units) : units_(std::move(units)) {}
    friend NSString* MakeConstantString(std::u16string units);

    std::u16string units_;
    mutable std::string utf8_;
};

using CFStringRef = const NSString*;
using CFStringEncoding = UInt32;
constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef allocator, const UniChar* units, CFIndex count);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex count,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
const UniChar* CFStringGetCharactersPtr(CFStringRef string);
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
CFTypeID CFStringGetTypeID();

#define CFSTR(text) hostmac::ConstantString("" text)

namespace hostmac {

// The constant string of a literal (CFSTR): one object per text, never freed.
CFStringRef ConstantString(const char* utf8);
// Conversions for the stand-in's own use: a new string (one reference) from UTF-8, malformed
// bytes becoming U+FFFD; the UTF-8 form of a string ("" for NULL).
CFStringRef MakeString(std::string_view utf8);
// A new string handed to the calling thread's autorelease pool, as Foundation returns them.
NSString* AutoreleasedString(std::string_view utf8);
std::string Utf8(CFStringRef string);

}  // namespace hostmac
