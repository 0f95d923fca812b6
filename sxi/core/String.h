#pragma once
// Sxi::String: the text type of the whole system. An immutable sequence of UTF-16 units in one
// shared, reference-counted block, so a copy is one interlocked increment and Strings cross
// threads freely. The null block is the empty String; there is no other empty form.
//
// Conventions: positions and lengths count UTF-16 units; searches answer -1; nothing throws;
// text taken from outside is made well-formed (bad characters become U+FFFD), so every String
// holds only valid code points and complete surrogate pairs.
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "sxi/core/Array.h"
#include "sxi/core/Locale.h"
#include "sxi/core/Unicode.h"

#if SXI_PLATFORM_MAC
class NSString;  // the Mac's CFString (CFStringRef is const NSString*)
#endif

namespace Sxi {

class ByteArray;

// Flags of Sxi::String::Split and its relatives.
namespace SplitFlag {
constexpr uint32_t Trim = 1;       // trim white space off every piece
constexpr uint32_t SkipEmpty = 2;  // leave out empty pieces (after trimming)
}  // namespace SplitFlag

class String {
    struct Block {
#if SXI_PLATFORM_MAC
        // The system's string of the same text, made on first need and kept with the block (set
        // once, by compare-and-swap: the block is shared between threads); released with it.
        std::atomic<const NSString*> cf{nullptr};
#endif
        // Counted with interlocked operations; the units never change once the block is shared.
        std::atomic<int32_t> refs{1};
        uint32_t byteCount = 0;  // 2 x the number of units, without the terminator
        // The units and a terminating 0 unit follow.
    };

public:
    // --- Lifetime and construction -------------------------------------------------------------

    String() noexcept = default;
    String(const String& other) noexcept;
    String(String&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;
    ~String();

    // 7-bit text up to its NUL byte (the form in which the program writes its literals).
    String(const char* ascii) : String(FromAscii(ascii, -1)) {}  // NOLINT: implicit by design
    // Wide text: `count` units, or up to the first 0 unit for -1; made well-formed.
    String(const char16_t* units, int32_t count = -1);  // NOLINT: implicit by design

    static String Empty() { return String(); }
    // Bytes 0x01..0x7F become the same unit, every other byte U+FFFD; length -1: up to a NUL byte.
    static String FromAscii(const char* text, int32_t length = -1);
    // UTF-8 with each ill-formed sequence replaced (one U+FFFD per bad lead byte, then decoding
    // goes on right after it); length -1: up to a NUL byte.
    static String FromUtf8(const char* bytes, int32_t length = -1);
    static String FromWide(const char16_t* units) { return String(units, -1); }
    // 16-bit units stored little- or big-endian (need not be aligned); count -1: up to a 0 unit.
    static String FromUtf16LE(const void* units, int32_t count = -1);
    static String FromUtf16BE(const void* units, int32_t count = -1);
    // 32-bit values stored little- or big-endian (need not be aligned); count -1: up to a 0 value.
    static String FromUtf32LE(const void* values, int32_t count = -1);
    static String FromUtf32BE(const void* values, int32_t count = -1);
    // A valid code point's one unit or surrogate pair; the empty String otherwise.
    static String FromCodePoint(uint32_t codePoint);
    // Text that starts with a byte-order mark (UTF-8, UTF-16 or UTF-32 in either order); the
    // encoding found, or TextEncoding::None when there is no mark or the length does not fit it
    // (then the result is empty). Text without a mark is never guessed.
    static String FromBytes(const void* bytes, int32_t length);
    static String FromBytes(const void* bytes, int32_t length, TextEncoding& found);

    // A String of `length` uninitialised units (plus the terminating 0) for the caller to fill
    // before the String is shared: the count-then-fill pattern of every builder of text.
    // The caller writes well-formed text. length <= 0 gives the empty String and a null pointer.
    static String Allocate(int32_t length, char16_t*& units);

    // --- Access ---------------------------------------------------------------------------------

    int32_t Length() const { return block_ ? static_cast<int32_t>(block_->byteCount / 2) : 0; }
    bool IsEmpty() const { return block_ == nullptr; }
    // NUL-terminated units; never null (the empty String gives a static empty text).
    const char16_t* Units() const;
    // The unit at an index in 0..Length()-1 (not checked).
    char16_t At(int32_t index) const { return UnitsOf(block_)[index]; }
    char16_t operator[](int32_t index) const { return At(index); }
    // At a high surrogate the code point of its pair, at a low surrogate 0, otherwise the unit.
    uint32_t CodePointAt(int32_t index) const;
    int32_t HashCode() const;

    // --- Comparison -----------------------------------------------------------------------------

    bool Equals(const String& other) const;
    friend bool operator==(const String& a, const String& b) { return a.Equals(b); }
    friend bool operator!=(const String& a, const String& b) { return !a.Equals(b); }
    // Ordinal order of UTF-16 units (so Map<String, ...> keys sort by it).
    friend bool operator<(const String& a, const String& b) { return Compare(a, b) < 0; }

    // Ordinal comparison of the units: -1, 0 or 1; an empty String sorts first.
    static int Compare(const String& a, const String& b);
    // As Compare with 'A'..'Z' taken as 'a'..'z'; nothing else is folded.
    static int CompareIgnoreCase(const String& a, const String& b);
    // Linguistic comparison by the platform under the locale; flag bit 0 ignores case.
    // A null locale and any failure give 0.
    static int Compare(const String& a, const String& b, Locale locale, uint32_t flags = 0);

    // --- Search ---------------------------------------------------------------------------------
    // Every search takes a start and a direction (backward = true). A negative start is the last
    // index backward and 0 forward; a start at or beyond the length, and the empty String, give -1.

    int32_t IndexOf(uint32_t codePoint, int32_t start = -1, bool backward = false) const;
    int32_t IndexOf(const String& text, int32_t start = -1, bool backward = false) const;
    bool Contains(uint32_t codePoint) const { return IndexOf(codePoint, 0) != -1; }
    int32_t IndexOfAny(const String& set, int32_t start = -1, bool backward = false) const;
    int32_t IndexOfNotAny(const String& set, int32_t start = -1, bool backward = false) const;
    int32_t IndexOfWhiteSpace(int32_t start = -1, bool backward = false) const;
    int32_t IndexOfNonWhiteSpace(int32_t start = -1, bool backward = false) const;
    // CR or LF; backward from the LF of a CR LF pair, the index of its CR.
    int32_t IndexOfLineBreak(int32_t start = -1, bool backward = false) const;
    // 2 for CR LF at the index, 1 for a lone CR or LF, 0 otherwise.
    int32_t LineBreakLength(int32_t index) const;
    bool StartsWith(const String& text) const;
    bool StartsWith(uint32_t codePoint) const;
    bool EndsWith(const String& text) const;
    bool EndsWith(uint32_t codePoint) const;
    // Non-overlapping occurrences, found from the start.
    int32_t CountOf(const String& text) const;
    int32_t CountOf(uint32_t codePoint) const;
    // Wildcard match of the whole String: `single` matches one unit not in `excluded`, `multi`
    // any run of units.
    bool MatchesWildcard(const String& pattern, char16_t single, char16_t multi, const String& excluded,
                         bool ignoreCase) const;

    // --- Whole-string tests (true for the empty String) ----------------------------------------

    bool IsAscii() const;
    bool IsPrintableAscii() const;
    bool IsAsciiDigits() const;
    bool IsDigits() const;  // decimal digits of any script
    bool IsHexDigits() const;
    bool IsBinaryDigits() const;
    bool IsAsciiLower() const;
    bool IsAsciiUpper() const;
    bool IsAsciiLetters() const;
    bool IsLettersOrDigits() const;  // ASCII letters and decimal digits of any script
    bool IsBlank() const { return IndexOfNonWhiteSpace(0) == -1; }
    // Usable as one file-name component (also the name of a named system object).
    bool IsValidFileName() const;

    // --- New Strings from this one ---------------------------------------------------------------
    // No operation splits a surrogate pair: an index on the second half of a pair moves past it,
    // and a range shrinks so that it neither starts on a second half nor ends on a first half.
    // When the result equals the receiver (or an argument), it shares that String's block.

    // `text` inserted at a unit index (clamped to 0..Length()).
    String Inserted(const String& text, int32_t index) const;
    // A valid code point inserted at a unit index; an invalid one changes nothing.
    String Inserted(uint32_t codePoint, int32_t index) const;
    friend String operator+(const String& a, const String& b) { return a.Inserted(b, a.Length()); }
    friend String operator+(const String& a, uint32_t codePoint) { return a.Inserted(codePoint, a.Length()); }
    String& operator+=(const String& text) { return *this = *this + text; }
    String& operator+=(uint32_t codePoint) { return *this = *this + codePoint; }
    String Prepended(const String& text) const { return Inserted(text, 0); }
    String Prepended(uint32_t codePoint) const { return Inserted(codePoint, 0); }

    // Every non-overlapping occurrence of `old`, found from the left, replaced (`with` may be
    // empty: removal).
    String Replace(const String& old, const String& with) const;
    // Every occurrence of a code point replaced by another; `with` 0 removes them.
    String Replace(uint32_t old, uint32_t with) const;

    // `count` units from `start` (-1: to the end), clamped; the String itself when the range is all.
    String Mid(int32_t start, int32_t count = -1) const;
    // Without the last n units (empty when n is greater than the length).
    String Chopped(int32_t n) const;
    // Without white space at both ends, at the start, at the end.
    String Trimmed() const;
    String TrimmedStart() const;
    String TrimmedEnd() const;

    // 'A'..'Z' to 'a'..'z' (or the reverse); nothing else changes.
    String ToLowerAscii() const;
    String ToUpperAscii() const;
    // The platform's linguistic case mapping under a locale (a null locale changes nothing).
    // A mapping that fails, or would need more units than the String has, gives the empty String.
    String ToLower(Locale locale) const;
    String ToUpper(Locale locale) const;
    // The first character of every white-space-separated word in upper case, the others in lower
    // case, each character mapped on its own; any failed mapping gives the empty String.
    String ToTitleCase(Locale locale) const;

    // The pieces between separators: n separators give n + 1 pieces before SplitFlag::SkipEmpty
    // (the empty String gives one empty piece). An invalid or empty separator never matches.
    Array<String> Split(uint32_t separator, uint32_t flags = 0) const;
    Array<String> Split(const String& separator, uint32_t flags = 0) const;
    // The pieces between runs of white space; only SplitFlag::SkipEmpty counts.
    Array<String> SplitAtWhiteSpace(uint32_t flags) const;
    // SplitAtWhiteSpace(SplitFlag::SkipEmpty): the words of a command line.
    Array<String> Words() const { return SplitAtWhiteSpace(SplitFlag::SkipEmpty); }
    // The lines between line breaks (CR LF, LF or a lone CR); a final break gives an empty last line.
    Array<String> SplitLines(uint32_t flags = 0) const;

    // The Strings one after another with a separator between each two (a code point, 0 for none,
    // or a String). No Strings, or an invalid separator code point, give the empty String.
    static String Join(uint32_t separator, const Array<String>& items);
    static String Join(const String& separator, const Array<String>& items);
    template <class... Rest>
        requires(sizeof...(Rest) <= 8 && (std::is_convertible_v<const Rest&, String> && ...))
    static String Join(uint32_t separator, const String& first, const Rest&... rest) {
        return Join(separator, Array<String>(std::vector<String>{first, String(rest)...}));
    }
    template <class... Rest>
        requires(sizeof...(Rest) <= 8 && (std::is_convertible_v<const Rest&, String> && ...))
    static String Join(const String& separator, const String& first, const Rest&... rest) {
        return Join(separator, Array<String>(std::vector<String>{first, String(rest)...}));
    }

    // --- Formatting and numbers -----------------------------------------------------------------

    // The format with %1..%9 replaced by the arguments (a missing or empty argument gives nothing)
    // and %% by '%'. A '%' followed by anything else, or last, makes the result empty; a format
    // without '%' is returned itself. Only one digit belongs to a placeholder: %10 is %1 then '0'.
    template <class... Args>
        requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 9 && (std::is_convertible_v<const Args&, String> && ...))
    static String Format(const String& format, const Args&... args) {
        const String list[] = {String(args)...};
        return Format(format, list, static_cast<int32_t>(sizeof...(Args)));
    }
    static String Format(const String& format, const String* args, int32_t count);

    // Decimal text with at least minDigits digits (clamped to 1..10); '-' in front of negatives.
    static String Number(int32_t value, int32_t minDigits = 1);
    // Upper-case hexadecimal (minDigits clamped to 1..8) and binary (1..32), no prefix.
    static String Hex(uint32_t value, int32_t minDigits = 1);
    static String Binary(uint32_t value, int32_t minDigits = 1);
    // "%.15g" in the C locale; "inf", "-inf", "nan", "-nan".
    static String FromDouble(double value);
    // The value with the locale's digit grouping, by the platform; the plain decimal text when
    // the platform fails, and the empty String for a null locale.
    static String FormatNumber(int32_t value, Locale locale);

    // Strict decimal parsing from `start`, over at most maxLength units (-1: to the end): an
    // optional '-', then '0'..'9' only, without a leading zero, stopping before overflow.
    // True when a digit was taken, with the value and the units used; else false, 0 and 0.
    bool ParseInt(int32_t start, int32_t maxLength, int32_t& value, int32_t& used) const;
    // True when the whole String is one canonical decimal number ("0", "-5"; not "05", "+5", " 5").
    bool ToInt(int32_t& value) const;
    // True when the whole String is a number in the C library's form, or "nan", "inf", "-nan",
    // "-inf"; false (and 0.0) for any other text.
    bool ToDouble(double& value) const;

    // Text safe in XML content and attribute values (& < > " ' LF CR and U+00A0 as references).
    String XmlEscaped() const;
    // Every character but the unreserved URI characters as %XX of its UTF-8 bytes.
    String PercentEncoded() const;
    // Bracketed, accented and padded text for testing translated layouts.
    String PseudoLocalized() const;

    // --- Conversion to bytes (see TextEncoding and EncodeFlag) ----------------------------------

    // The String in an encoding; an empty ByteArray for a code outside Ascii7..Utf32BE.
    ByteArray Encode(TextEncoding encoding, uint32_t flags) const;
    // One byte per unit when every unit is 0x01..0x7F, otherwise an empty ByteArray.
    ByteArray ToAscii(uint32_t flags = 0) const;
    ByteArray ToUtf8(uint32_t flags) const;
    ByteArray ToUtf16LE(uint32_t flags) const;
    ByteArray ToUtf16BE(uint32_t flags) const;
    ByteArray ToUtf32LE(uint32_t flags) const;
    ByteArray ToUtf32BE(uint32_t flags) const;
    // The forms the router protocol's C strings take: UTF-8 with a terminating NUL and no mark,
    // and one byte per UTF-16 unit (its low byte, as the router reads Wi-Fi names and keys) with a
    // terminating NUL.
    ByteArray ToUtf8Default() const;
    ByteArray ToLatin1Default() const;

#if SXI_PLATFORM_MAC
    // A copy of a CFString's characters, made well-formed (null or empty: the empty String); the
    // source is kept as the text's system string when nothing had to be replaced.
    static String FromCFString(const NSString* text);
    // The text's CFString, made once and kept with the text (not retained for the caller: it lives
    // as long as a String holds the text); the empty String gives a constant empty string.
    const NSString* ToCFString() const;
#endif

private:
#if SXI_PLATFORM_MAC
    // Releases a block's system string (the Mac half's CoreFoundation call).
    static void ReleaseCFString(const NSString* text);
#endif
    explicit String(Block* block) : block_(block) {}
    static const char16_t* UnitsOf(const Block* block);
    static void Release(Block* block);
    int32_t ClampStart(int32_t start, bool backward) const;

    Block* block_ = nullptr;
};

inline const char16_t* String::UnitsOf(const Block* block) { return reinterpret_cast<const char16_t*>(block + 1); }

}  // namespace Sxi
