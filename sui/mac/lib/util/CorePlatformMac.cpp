// The Mac half of what the shared core asks of its platform: CoreFoundation's character sets, case
// mapping, collation, number and date formatters; the Sxi library's UTF-8 and trace; the message
// insert grammar that the Windows half gets from its system formatter, written out here.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/mac/CFCharacterSet.h"
#include "host/mac/CFDate.h"
#include "host/mac/CFDateFormatter.h"
#include "host/mac/CFLocale.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/CFTimeZone.h"
#include "sui/core/CorePlatform.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/util/SableLCID.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"

namespace {

// Last error code, per thread. It is set by Fail and SuiSetLastError and read by SuiGetLastError,
// so each thread sees only its own failures.
thread_local uint32_t t_lastError = 0;

// Stores the code and answers false, so bool paths can write "return Fail(code);". Int paths use
// "Fail(code), 0" to answer 0.
bool Fail(uint32_t error) {
    t_lastError = error;
    return false;
}

// A CoreFoundation object released when it goes.
template <class T>
struct Held {
    T object;
    explicit Held(T o) : object(o) {}
    // Null-safe release. Copies are deleted so that each object is released exactly once.
    ~Held() {
        if (object) CFRelease(object);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    explicit operator bool() const { return object != nullptr; }
};

// The count is in UTF-16 units, so the text needs no terminator.
CFStringRef MakeCFString(const char16_t* text, int count) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text), count);
}

// Answers false for a null string, such as a failed CoreFoundation create, so callers can pass
// create results straight in.
bool AssignCFString(CFStringRef string, SuiString& out) {
    if (!string) return false;
    const std::u16string& units = string->Units();
    return out.Assign(units.data(), static_cast<int>(units.size()));
}

char16_t MapCase(char16_t c, bool upper) {
    // ASCII needs no locale: the common case without making strings.
    if (c < 0x80) {
        if (upper) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    }
    // Non-ASCII characters go through a one-character mutable CFString. Any failed create returns
    // c unchanged.
    Held<CFStringRef> one(MakeCFString(&c, 1));
    if (!one) return c;
    Held<CFMutableStringRef> copy(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, one.object));
    if (!copy) return c;
    // The root locale: the simple one-to-one mapping, as the other platform's runtime maps.
    if (upper) CFStringUppercase(copy.object, nullptr);
    else CFStringLowercase(copy.object, nullptr);
    const std::u16string& units = copy.object->Units();
    // A mapping that does not give exactly one unit keeps the original character. For example, ß
    // uppercases to "SS", so SuiUpperChar(ß) returns ß.
    return units.size() == 1 ? units[0] : c;
}

// The locale of a language identifier: the table's, the user's for the user default, else none.
CFLocaleRef CopyLocale(uint32_t lcid) {
    // The user-default id maps to the current locale; other ids go through the SableLCID table. An
    // id the table lacks gives null, which callers turn into a failure.
    if (lcid == kSuiUserDefaultLocale) return CFLocaleCopyCurrent();
    const char* identifier = SableLCID::LocaleIdentifierForLcid(lcid);
    if (!identifier) return nullptr;
    Held<CFStringRef> name(hostmac::MakeString(identifier));
    return CFLocaleCreate(kCFAllocatorDefault, name.object);
}

}  // namespace

uint32_t SuiGetLastError() { return t_lastError; }
void SuiSetLastError(uint32_t code) { t_lastError = code; }

uint32_t SuiCharacterClasses(char16_t c) {
    // Each class tests one predefined CoreFoundation set, so one character can carry several
    // flags.
    auto in = [c](CFCharacterSetPredefinedSet set) {
        return CFCharacterSetIsCharacterMember(CFCharacterSetGetPredefined(set), c) != 0;
    };
    uint32_t classes = 0;
    if (in(kCFCharacterSetLetter)) classes |= kSuiCharAlpha;
    if (in(kCFCharacterSetDecimalDigit)) classes |= kSuiCharDigit;
    // Hex digits are ASCII only. A full-width digit can be in the decimal-digit set yet is never a
    // hex digit.
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) classes |= kSuiCharHexDigit;
    if (in(kCFCharacterSetWhitespaceAndNewline)) classes |= kSuiCharSpace;
    // Symbols count as punctuation, so '+' and '$' get the flag.
    if (in(kCFCharacterSetPunctuation) || in(kCFCharacterSetSymbol)) classes |= kSuiCharPunctuation;
    bool control = in(kCFCharacterSetControl);
    if (control) classes |= kSuiCharControl;
    // Printable excludes controls, illegal characters, surrogate halves (U+D800–U+DFFF) and the
    // private use area (U+E000–U+F8FF). A tab is control and space but not printable; a blank is
    // space and printable.
    if (!control && !in(kCFCharacterSetIllegal) && !(c >= 0xD800 && c <= 0xDFFF) && !(c >= 0xE000 && c <= 0xF8FF))
        classes |= kSuiCharPrintable;
    return classes;
}

char16_t SuiLowerChar(char16_t c) { return MapCase(c, false); }
char16_t SuiUpperChar(char16_t c) { return MapCase(c, true); }

int SuiCollateTexts(const char16_t* a, const char16_t* b, bool ignoreCase) {
    // Both texts are read up to their terminators.
    Held<CFStringRef> left(MakeCFString(a, TextLength(a)));
    Held<CFStringRef> right(MakeCFString(b, TextLength(b)));
    Held<CFLocaleRef> locale(CFLocaleCopyCurrent());
    // If either string fails to build, the texts compare as equal (0).
    if (!left || !right) return 0;
    // The comparison is localized with the user's current locale. The CFComparisonResult it
    // returns gives -1, 0 or 1.
    CFOptionFlags options = kCFCompareLocalized | (ignoreCase ? kCFCompareCaseInsensitive : 0);
    return static_cast<int>(CFStringCompareWithOptionsAndLocale(left.object, right.object,
                                                                CFRangeMake(0, CFStringGetLength(left.object)), options,
                                                                locale.object));
}

int SuiUtf8ToUtf16(const char* bytes, int count, char16_t* buffer, int size) {
    // The whole input is converted first, whatever the buffer size, so the size needed is known.
    Sxi::String text = Sxi::String::FromUtf8(bytes, count);
    int needed = text.Length();
    // A null buffer or zero size only asks for the count of units. A buffer that is too small sets
    // the out-of-memory code and answers 0, writing nothing. Example: "héllo" is 6 bytes and needs
    // 5 units.
    if (!buffer || size == 0) return needed;
    if (size < needed) return Fail(kSuiErrorOutOfMemory), 0;
    for (int i = 0; i < needed; ++i) buffer[i] = text.Units()[i];
    return needed;
}

int SuiUtf16ToUtf8(const char16_t* text, int count, char* buffer, int size) {
    // The platform's converters write a terminator only when the count takes it in.
    bool withTerminator = count > 0 && text[count - 1] == 0;
    Sxi::ByteArray bytes =
        Sxi::String(text, withTerminator ? count - 1 : count).ToUtf8(Sxi::EncodeFlag::NoTerminator);
    // Example: u"abc\0" with count 4 converts "abc" and needs 3 + 1 = 4 bytes, the last a 0. With
    // count 3 it needs 3 bytes and writes no terminator.
    int needed = bytes.Size() + (withTerminator ? 1 : 0);
    if (!buffer || size == 0) return needed;
    // Too small a buffer sets the error code, answers 0 and writes nothing.
    if (size < needed) return Fail(kSuiErrorOutOfMemory), 0;
    for (int i = 0; i < bytes.Size(); ++i) buffer[i] = static_cast<char>(bytes.Data()[i]);
    if (withTerminator) buffer[needed - 1] = 0;
    return needed;
}

// ---- Message inserts ---------------------------------------------------------------------------------

namespace {

// One argument written as its insert's printf conversion (checked by SuiString already) says.
bool AppendInsert(const std::u16string& conversion, const FormatArg& argument, SuiString& out) {
    // The conversion is the text between the bangs of an insert, such as "-10s" or "I64x". Its
    // last character is the type.
    char16_t type = conversion.back();
    // Flags, width and precision, without the length prefixes.
    std::string spec;
    for (char16_t c : conversion.substr(0, conversion.size() - 1)) spec.push_back(static_cast<char>(c));
    // The 64-bit width is decided before the prefixes are removed. "h", "l", "w" and "I32" are
    // dropped, and those arguments are read as 32 bits.
    bool wide64 = spec.find("I64") != std::string::npos || spec.find("ll") != std::string::npos;
    for (const char* prefix : {"I64", "ll", "h", "l", "w", "I32"}) {
        size_t at = spec.find(prefix);
        if (at != std::string::npos) spec.erase(at, std::char_traits<char>::length(prefix));
    }
    // %s is done by hand because the argument is UTF-16 and snprintf writes narrow text. Example:
    // "-6.2s" with "abcdef" gives width 6 and precision 2, so "ab" padded on the right to "ab
    // ".
    if (type == u's') {
        std::u16string text = argument.text();
        bool left = spec.find('-') != std::string::npos;
        size_t dot = spec.find('.');
        std::string digits = spec.substr(0, dot);
        // Flags are stripped so that only the width digits are read.
        digits.erase(0, digits.find_first_not_of("-+ #0"));
        size_t width = digits.empty() ? 0 : std::strtoul(digits.c_str(), nullptr, 10);
        // Precision is a maximum count of units kept.
        if (dot != std::string::npos) text = text.substr(0, std::strtoul(spec.c_str() + dot + 1, nullptr, 10));
        if (text.size() < width) text.insert(left ? text.size() : 0, width - text.size(), u' ');
        return out.Append(text.data(), static_cast<int>(text.size()));
    }
    if (type == u'c') {
        // %c writes the value's low 16 bits as one unit.
        char16_t c = static_cast<char16_t>(argument.value());
        return out.Append(&c, 1);
    }
    char buffer[96];
    // Other types are rebuilt for snprintf: "I64x" becomes "%llx", and "08X" becomes "%08X" with a
    // 32-bit unsigned argument.
    std::string format = "%" + spec + (wide64 ? "ll" : "") + static_cast<char>(type);
    uint64_t value = argument.value();
    if (wide64) std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<long long>(value));
    else if (type == u'd' || type == u'i') std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<int>(static_cast<int32_t>(value)));
    else std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<unsigned>(static_cast<uint32_t>(value)));
    // snprintf's ASCII output is widened one character at a time.
    for (const char* p = buffer; *p; ++p) {
        char16_t c = static_cast<char16_t>(*p);
        if (!out.Append(&c, 1)) return false;
    }
    return true;
}

}  // namespace

bool SuiExpandFormat(const char16_t* format, const FormatArg* arguments, int count, SuiString& out) {
    for (const char16_t* p = format; *p; ++p) {
        // A '%' that ends the text is copied as it is.
        if (*p != u'%' || !p[1]) {
            if (!out.Append(p, 1)) return false;
            continue;
        }
        char16_t escape = *++p;
        // Inserts are numbered 1 to 99, one or two digits. Example: "%12" is argument 12 as text,
        // and "%1!d!" is argument 1 through "%d".
        if (escape >= u'1' && escape <= u'9') {
            int index = escape - u'0';
            if (p[1] >= u'0' && p[1] <= u'9') index = index * 10 + (*++p - u'0');
            std::u16string conversion = u"s";
            if (p[1] == u'!') {
                const char16_t* close = p + 2;
                while (*close && *close != u'!') ++close;
                conversion.assign(p + 2, close);
                // Without a closing '!', the rest of the text becomes the conversion. p stops on
                // the last character so that the loop's ++p reaches the terminator.
                p = *close ? close : close - 1;
            }
            // An index above count fails with the invalid-parameter code and leaves out partly
            // written.
            if (index > count) return Fail(kSuiErrorInvalidParameter);
            if (!AppendInsert(conversion, arguments[index - 1], out)) return false;
            continue;
        }
        // "%0" ends the output at once.
        if (escape == u'0') break;
        // "%n" gives CR LF, "%r" CR, "%t" a tab and "%b" a blank.
        const char16_t* text = escape == u'n' ? u"\r\n" : escape == u'r' ? u"\r" : escape == u't' ? u"\t"
                               : escape == u'b' ? u" " : nullptr;
        // "%%", "%.", "%!" and the like give the character itself.
        if (!(text ? out.Append(text) : out.Append(&escape, 1))) return false;
    }
    return true;
}

// ---- Numbers and locales ---------------------------------------------------------------------------

bool SuiParseFloat(const char16_t* text, float* value) {
    // The invariant form: optional blanks, a sign, digits with one "." and an exponent, blanks.
    std::string narrow;
    // Any character above U+007E rejects the text, so non-ASCII digits and locale separators fail.
    // A null text reads as empty.
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p > 0x7E) return false;
        narrow.push_back(static_cast<char>(*p));
    }
    size_t start = narrow.find_first_not_of(" \t");
    size_t end = narrow.find_last_not_of(" \t");
    // Empty or all-blank text is rejected.
    if (start == std::string::npos) return false;
    std::string number = narrow.substr(start, end - start + 1);
    // Only sign, digit, dot and exponent characters pass. This rejects "inf", "nan", hex forms and
    // commas.
    if (number.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
    char* stop = nullptr;
    double parsed = std::strtod(number.c_str(), &stop);
    // The whole token must be read: "1.5.2" stops at the second dot and fails. Magnitudes above
    // the float maximum are rejected instead of becoming infinity. On any failure *value is left
    // untouched.
    if (stop != number.c_str() + number.size() || !std::isfinite(parsed) || std::fabs(parsed) > 3.402823466e38)
        return false;
    *value = static_cast<float>(parsed);
    return true;
}

bool SuiFormatFloat(float value, SuiString& text) {
    // The shortest text that reads back as the same float.
    char buffer[48];
    // Tries 1 to 9 significant digits, and 9 always reads back for a finite float. Example: 0.1f
    // already matches at 1 digit, giving "0.1". A NaN never compares equal, so it keeps the
    // 9-digit text.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return text.AssignUtf8(buffer);
}

bool SuiFormatGroupedNumber(uint32_t locale, int64_t value, SuiString& out) {
    Held<CFLocaleRef> cfLocale(CopyLocale(locale));
    // An unknown locale id sets the invalid-parameter code.
    if (!cfLocale) return Fail(kSuiErrorInvalidParameter);
    Held<CFNumberFormatterRef> formatter(CFNumberFormatterCreate(kCFAllocatorDefault, cfLocale.object,
                                                                kCFNumberFormatterDecimalStyle));
    if (!formatter) return Fail(kSuiErrorOutOfMemory);
    // The decimal style groups by locale, for example 1234567 becomes "1,234,567" for US English.
    Held<CFStringRef> text(CFNumberFormatterCreateStringWithValue(kCFAllocatorDefault, formatter.object,
                                                                  kCFNumberSInt64Type, &value));
    // A failed create answers false without setting an error code.
    return AssignCFString(text.object, out);
}

bool SuiLocaleDecimalSeparator(uint32_t locale, SuiString& out) {
    // The separator is what the locale writes between 1 and 5 in one and a half.
    Held<CFLocaleRef> cfLocale(CopyLocale(locale));
    if (!cfLocale) return false;
    Held<CFNumberFormatterRef> formatter(CFNumberFormatterCreate(kCFAllocatorDefault, cfLocale.object,
                                                                kCFNumberFormatterDecimalStyle));
    double half = 1.5;
    Held<CFStringRef> text(formatter ? CFNumberFormatterCreateStringWithValue(kCFAllocatorDefault, formatter.object,
                                                                              kCFNumberFloat64Type, &half)
                                     : nullptr);
    if (!text) return false;
    const std::u16string& units = text.object->Units();
    // Example: "1.5" gives "." and "1,5" gives ",". If the digits are not ASCII '1' and '5', or
    // nothing lies between them, the call fails.
    size_t one = units.find(u'1'), five = units.find(u'5');
    if (one == std::u16string::npos || five == std::u16string::npos || five <= one + 1) return false;
    return out.Assign(units.data() + one + 1, static_cast<int>(five - one - 1));
}

namespace {

bool FormatDateTime(uint32_t locale, CFDateFormatterStyle dateStyle, CFDateFormatterStyle timeStyle,
                    const SuiDateTime& t, SuiString& out) {
    Held<CFLocaleRef> cfLocale(CopyLocale(locale));
    if (!cfLocale) return Fail(kSuiErrorInvalidParameter);
    Held<CFTimeZoneRef> zone(CFTimeZoneCopyDefault());
    // The fields are read as a wall-clock time in the default time zone.
    CFGregorianDate date{static_cast<SInt32>(t.year), static_cast<SInt8>(t.month), static_cast<SInt8>(t.day),
                         static_cast<SInt8>(t.hour), static_cast<SInt8>(t.minute), static_cast<double>(t.second)};
    CFAbsoluteTime at = CFGregorianDateGetAbsoluteTime(date, zone.object);
    Held<CFDateFormatterRef> formatter(CFDateFormatterCreate(kCFAllocatorDefault, cfLocale.object, dateStyle, timeStyle));
    if (!formatter) return Fail(kSuiErrorOutOfMemory);
    Held<CFStringRef> text(CFDateFormatterCreateStringWithAbsoluteTime(kCFAllocatorDefault, formatter.object, at));
    return AssignCFString(text.object, out);
}

}  // namespace

bool SuiFormatDateText(uint32_t locale, SuiDateStyle style, const SuiDateTime& date, SuiString& out) {
    // Every style other than Long gives the short date.
    CFDateFormatterStyle dateStyle = style == SuiDateStyle::Long ? kCFDateFormatterLongStyle : kCFDateFormatterShortStyle;
    return FormatDateTime(locale, dateStyle, kCFDateFormatterNoStyle, date, out);
}

bool SuiFormatTimeText(uint32_t locale, SuiTimeStyle style, const SuiDateTime& time, SuiString& out) {
    // The platform has no style without minutes: the hours alone are the short style's too.
    CFDateFormatterStyle timeStyle =
        style == SuiTimeStyle::HoursMinutesSeconds ? kCFDateFormatterMediumStyle : kCFDateFormatterShortStyle;
    return FormatDateTime(locale, kCFDateFormatterNoStyle, timeStyle, time, out);
}

// ---- Tracing and notifications -----------------------------------------------------------------------

void SuiTraceText(const char16_t* text) {
    // Pieces make a line; the line goes to the trace when it ends.
    thread_local std::u16string line;
    // A null piece adds nothing. Text after the last newline waits in this thread's buffer for
    // later pieces.
    line += text ? text : u"";
    size_t end = line.find(u'\n');
    while (end != std::u16string::npos) {
        std::u16string whole = line.substr(0, end);
        // A CR before the LF is dropped, so "\r\n" and "\n" endings trace the same line.
        if (!whole.empty() && whole.back() == u'\r') whole.pop_back();
        Sxi::Trace(3, "%1", Sxi::String(whole.data(), static_cast<int32_t>(whole.size())));
        line.erase(0, end + 1);
        end = line.find(u'\n');
    }
}

void SuiNamedColorsChanged() {
    // Mac elements read colours at each layout pass: nothing is cached to drop.
}
