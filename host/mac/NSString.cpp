// NSString's Foundation methods (the string itself is in CFString.cpp).
#include "host/mac/CFString.h"

#include <cstdint>
#include <cstdlib>

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"

// Only a leading tilde is expanded. "~" and "~/x" use the home of the user whose id is the
// process's effective uid, and "~name/x" looks the name up among the machine's users. When there
// is no tilde, or no such user, the same string comes back retained and autoreleased rather than
// rebuilt. Example: "~bob/Docs/" with bob's home "/Users/bob" becomes "/Users/bob/Docs/", and
// trailing slashes are then trimmed to "/Users/bob/Docs".
NSString* NSString::stringByExpandingTildeInPath() const {
    std::string path = hostmac::Utf8(this);
    auto unchanged = [this] { return static_cast<NSString*>(retain()->autorelease()); };
    if (path.empty() || path[0] != '~') return unchanged();
    size_t slash = path.find('/');
    // The name is what lies between the tilde and the first slash, so it is empty for "~" and for
    // "~/a".
    std::string name = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    const sim::MacIdentity& identity = hostmac::CurrentMachine().State<sim::MacIdentity>();
    const sim::MacUser* user = name.empty() ? identity.UserById(hostmac::Facts().euid) : identity.User(name);
    if (!user) return unchanged();
    // Everything from the first slash on is appended to the home; after that, trailing slashes are
    // stripped, but a lone "/" is kept.
    std::string expanded = user->home + (slash == std::string::npos ? "" : path.substr(slash));
    while (expanded.size() > 1 && expanded.back() == '/') expanded.pop_back();
    return hostmac::AutoreleasedString(expanded);
}

NSString* NSString::string() { return static_cast<NSString*>(Make(u"")->autorelease()); }

NSString* NSString::stringWithCharacters(const UniChar* characters, NSUInteger length) {
    return static_cast<NSString*>(Make(std::u16string(reinterpret_cast<const char16_t*>(characters), length))->autorelease());
}

NSString* NSString::stringWithUTF8String(const char* text) {
    // A null pointer crashes, as on the platform, instead of answering nil.
    if (!text) hostmac::Crash("+[NSString stringWithUTF8String:]: NULL cString");
    CFStringRef made = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text),
                                               static_cast<CFIndex>(std::char_traits<char>::length(text)),
                                               kCFStringEncodingUTF8, false);
    // When the string cannot be created, the result is nil.
    return made ? static_cast<NSString*>(const_cast<NSString*>(made)->autorelease()) : nullptr;
}

const char* NSString::UTF8String() const {
    // The UTF-8 text is cached in the string, so the pointer stays valid until the next UTF8String
    // call on this string or until the string goes.
    utf8_ = hostmac::Utf8(this);
    return utf8_.c_str();
}

UniChar NSString::characterAtIndex(NSUInteger index) const {
    // The index counts UTF-16 units, and an index equal to the length is out of bounds too.
    if (index >= units_.size()) hostmac::Crash("-[NSString characterAtIndex:]: Range or index out of bounds");
    return units_[index];
}

bool NSString::hasPrefix(const NSString* prefix) const {
    // A nil prefix is false and an empty prefix is true. A prefix longer than the string cannot
    // compare equal, so it is false.
    return prefix && units_.compare(0, prefix->units_.size(), prefix->units_) == 0;
}

CFIndex NSString::compare(const NSString* other) const {
    // A nil argument sorts first, so any receiver compares greater than nil. Strings are ordered
    // by raw UTF-16 unit values, not by locale.
    if (!other) return 1;
    int order = units_.compare(other->units_);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

namespace {

// The ASCII text after leading white space.
std::string Leading(const std::u16string& units) {
    std::string text;
    size_t i = 0;
    while (i < units.size() && (units[i] == u' ' || (units[i] >= u'\t' && units[i] <= u'\r'))) ++i;
    // Copying stops at the first non-ASCII unit, so the C parsers only ever see ASCII.
    for (; i < units.size() && units[i] < 0x80; ++i) text.push_back(static_cast<char>(units[i]));
    return text;
}

}  // namespace

NSInteger NSString::integerValue() const {
    std::string text = Leading(units_);
    // The number is parsed in base 10 and anything after it is ignored, so text with no leading
    // digits gives 0.
    return static_cast<NSInteger>(std::strtoll(text.c_str(), nullptr, 10));  // strtoll saturates
}

int NSString::intValue() const {
    NSInteger value = integerValue();
    // The value is clamped, not wrapped: "3000000000" gives INT32_MAX.
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
}

double NSString::doubleValue() const {
    std::string text = Leading(units_);
    return std::strtod(text.c_str(), nullptr);
}

float NSString::floatValue() const { return static_cast<float>(doubleValue()); }

bool NSString::boolValue() const {
    std::string text = Leading(units_);
    // One sign is dropped, then leading zeros, always leaving one character. So "-007" becomes "7"
    // (true), "000" becomes "0" (false), and "yes" starts with 'y' (true).
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.erase(0, 1);
    while (text.size() > 1 && text[0] == '0') text.erase(0, 1);
    if (text.empty()) return false;
    char c = text[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}
