/*
 * Implements the CFString calls and NSString's core over the UTF-16 units each NSString holds.
 * Incoming bytes pass through Decode, which accepts only UTF-8 and ASCII and answers nothing for
 * other input, so creation calls return NULL rather than a string with replaced characters.
 * CFStringGetCString checks in the other direction before it writes anything. CFSTR constants are
 * kept in one process-wide map under a mutex, and the hostmac helpers convert UTF-8 leniently.
 */
#include "host/mac/CFString.h"

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "host/sim/Utf16.h"

namespace {

// Well-formed exactly when the round trip gives back the same bytes: Utf8ToUtf16 turns malformed
// sequences into U+FFFD (as MakeString's contract says), which does not encode back to the
// original bytes.
bool IsWellFormedUtf8(std::string_view bytes) { return sim::Utf16ToUtf8(sim::Utf8ToUtf16(bytes)) == bytes; }

// A high surrogate followed by a low one is a pair, and both are skipped; any other unit in
// D800–DFFF is lone. For example D83D DE00 gives false, while DE00 alone or D83D at the end gives
// true.
bool HasLoneSurrogate(std::u16string_view units) {
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            ++i;
        else if (u >= 0xD800 && u <= 0xDFFF)
            return true;
    }
    return false;
}

// The units of bytes in an encoding, or nothing when they are not valid in it.
std::optional<std::u16string> Decode(std::string_view bytes, CFStringEncoding encoding) {
    // A malformed sequence gives nothing, so the creation calls return NULL instead of text with
    // U+FFFD in it.
    if (encoding == kCFStringEncodingUTF8) {
        if (!IsWellFormedUtf8(bytes)) return std::nullopt;
        return sim::Utf8ToUtf16(bytes);
    }
    if (encoding == kCFStringEncodingASCII) {
        std::u16string units;
        for (unsigned char c : bytes) {
            // Bytes above 0x7F are outside ASCII; each accepted byte widens to one unit unchanged.
            if (c > 0x7F) return std::nullopt;
            units.push_back(c);
        }
        return units;
    }
    // Every other encoding, MacRoman included, is refused.
    return std::nullopt;
}

}  // namespace

NSString* NSString::Make(std::u16string units) { return new NSString(std::move(units)); }

// Builds the string directly, because the constructor is private and this function is its friend,
// and marks it constant before anyone else can see it.
NSString* MakeConstantString(std::u16string units) {
    NSString* string = new NSString(std::move(units));
    string->MakeConstant();
    return string;
}

// Equal only to another NSString with exactly the same units, with no normalisation; hash below
// uses the same units, so equal strings hash alike.
bool NSString::isEqual(const NSObject* other) const {
    auto* string = dynamic_cast<const NSString*>(other);
    return string && string->units_ == units_;
}

CFHashCode NSString::hash() const { return std::hash<std::u16string>()(units_); }

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* units, CFIndex count) {
    // A negative count, or a null buffer with a nonzero count, gives NULL; zero units with a null
    // pointer makes an empty string.
    if (count < 0 || (count > 0 && !units)) return nullptr;
    return NSString::Make(std::u16string(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(count)));
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                                    Boolean) {
    if (count < 0 || (count > 0 && !bytes)) return nullptr;
    auto units = Decode(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)), encoding);
    return units ? NSString::Make(std::move(*units)) : nullptr;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding) {
    if (!text) return nullptr;
    // The text runs to its NUL terminator, so it cannot carry embedded NULs.
    auto units = Decode(text, encoding);
    return units ? NSString::Make(std::move(*units)) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef string) {
    if (!string) hostmac::Crash("CFStringGetLength(NULL)");
    return static_cast<CFIndex>(string->Units().size());
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer) {
    if (!string) hostmac::Crash("CFStringGetCharacters(NULL)");
    const std::u16string& units = string->Units();
    // With 3 units, for example, {1, 2} is in bounds, while {2, 2} reaches a fourth unit and
    // crashes.
    if (range.location < 0 || range.length < 0 || static_cast<size_t>(range.location + range.length) > units.size())
        hostmac::Crash("CFStringGetCharacters: range out of bounds");
    std::memcpy(buffer, units.data() + range.location, static_cast<size_t>(range.length) * sizeof(UniChar));
}

const UniChar* CFStringGetCharactersPtr(CFStringRef string) {
    if (!string) hostmac::Crash("CFStringGetCharactersPtr(NULL)");
    // The pointer is the string's own storage; it stays valid while the string lives and its units
    // are not replaced through ReplaceUnits.
    return reinterpret_cast<const UniChar*>(string->Units().c_str());
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding) {
    if (!string || !buffer || size <= 0) return false;
    const std::u16string& units = string->Units();
    std::string bytes;
    if (encoding == kCFStringEncodingUTF8) {
        // Surrogate pairs convert to 4-byte sequences, but a lone surrogate has no UTF-8 form, so
        // the call fails instead of writing a replacement.
        if (HasLoneSurrogate(units)) return false;
        bytes = sim::Utf16ToUtf8(units);
    } else if (encoding == kCFStringEncodingASCII) {
        for (char16_t u : units) {
            if (u > 0x7F) return false;
            bytes.push_back(static_cast<char>(u));
        }
    } else {
        return false;
    }
    // The buffer must also hold the NUL: "abc" needs a size of 4 and fails with 3. c_str supplies
    // the terminator that memcpy copies.
    if (static_cast<CFIndex>(bytes.size()) >= size) return false;
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    // Each UTF-16 unit takes at most 3 UTF-8 bytes (a surrogate pair takes 4 for 2 units), so 5
    // units reserve 15 bytes; the terminator is not counted.
    return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

CFTypeID CFStringGetTypeID() { return hostmac::kTypeString; }

namespace hostmac {

CFStringRef ConstantString(const char* utf8) {
    static std::mutex mutex;
    // std::less<> lets find take the string_view without building a std::string.
    static auto* constants = new std::map<std::string, NSString*, std::less<>>;  // lives to the end of the program
    std::lock_guard lock(mutex);
    auto it = constants->find(std::string_view(utf8));
    // Only the first call for a text creates its string; later calls from any thread return that
    // same object.
    if (it == constants->end()) it = constants->emplace(utf8, MakeConstantString(sim::Utf8ToUtf16(utf8))).first;
    return it->second;
}

CFStringRef MakeString(std::string_view utf8) { return NSString::Make(sim::Utf8ToUtf16(utf8)); }

NSString* AutoreleasedString(std::string_view utf8) {
    // Make's single reference passes to the pool, so the caller owns nothing.
    return static_cast<NSString*>(NSString::Make(sim::Utf8ToUtf16(utf8))->autorelease());
}

std::string Utf8(CFStringRef string) { return string ? sim::Utf16ToUtf8(string->Units()) : std::string(); }

}  // namespace hostmac
