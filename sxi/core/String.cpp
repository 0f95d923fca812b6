// Sxi::String: the shared block, construction from 7-bit and wide text, access, comparison,
// search and the whole-string tests.
#include "sxi/core/String.h"

#include <cstdlib>
#include <cstring>
#include <new>


namespace Sxi {

namespace {
constexpr char16_t kEmptyText[1] = {0};
// The longest String a block can describe (its byte count is a 32-bit value of 2 per unit).
constexpr int32_t kMaxLength = (INT32_MAX - 64) / 2;
}  // namespace

// --- The block ---------------------------------------------------------------------------------

String String::Allocate(int32_t length, char16_t*& units) {
    // The caller's pointer is cleared first, so on every empty result it is null rather than left
    // holding an older value.
    units = nullptr;
    if (length <= 0) return String();
    // kMaxLength keeps the byte count (2 per unit) inside a 32-bit value with room for the block
    // header, so the doubling two lines below cannot overflow.
    if (length > kMaxLength) std::abort();  // no String can be this long; not a recoverable state
    // One allocation holds the header, the units and one extra unit for the terminating 0; the
    // units start right after the header, where UnitsOf looks for them.
    void* memory = std::malloc(sizeof(Block) + (static_cast<size_t>(length) + 1) * sizeof(char16_t));
    if (!memory) std::abort();  // exhausted memory is not reported to callers
    // Placement new runs Block's member initialisers, so refs starts at 1 (the returned String's
    // reference) and, on the Mac, the cached system string starts null.
    Block* block = new (memory) Block;
    block->byteCount = static_cast<uint32_t>(length) * 2;
    units = const_cast<char16_t*>(UnitsOf(block));
    // Only the terminator is written here; units 0..length-1 stay uninitialised until the caller
    // fills them.
    units[length] = 0;
    return String(block);
}

void String::Release(Block* block) {
    // Only the holder whose decrement takes the count from 1 to 0 frees the block; acq_rel makes
    // the other holders' earlier reads happen before the free.
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
#if SXI_PLATFORM_MAC
        if (const NSString* cached = block->cf.load(std::memory_order_acquire)) ReleaseCFString(cached);
#endif
        // The block was built by placement new in malloc'd memory, so it is destroyed explicitly
        // and freed with free, not delete.
        block->~Block();
        std::free(block);
    }
}

String::String(const String& other) noexcept : block_(other.block_) {
    // A relaxed increment is enough, because the String being copied already holds a reference
    // that keeps the block alive.
    if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

String& String::operator=(const String& other) noexcept {
    // Assigning a String that shares the same block (including two empty Strings) changes no
    // count. Otherwise the other block gains its reference before this one lets go of its own.
    if (block_ != other.block_) {
        if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
        Release(block_);
        block_ = other.block_;
    }
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // A self-move would otherwise release the block and then keep the dangling pointer.
    if (this != &other) {
        Release(block_);
        block_ = other.block_;
        // The moved-from String becomes the empty String, so its destructor releases nothing.
        other.block_ = nullptr;
    }
    return *this;
}

String::~String() { Release(block_); }

// --- Construction ------------------------------------------------------------------------------

String String::FromAscii(const char* text, int32_t length) {
    // A null pointer or a zero length gives the null block, the only empty form.
    if (!text || length == 0) return String();
    // Any negative length, not just -1, means up to the NUL byte.
    if (length < 0) length = static_cast<int32_t>(std::strlen(text));
    char16_t* units;
    String result = Allocate(length, units);
    for (int32_t i = 0; i < length; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // Each byte becomes exactly one unit, so the length found above is also the unit count.
        units[i] = Unicode::IsAscii(byte) ? byte : static_cast<char16_t>(Unicode::kReplacementCharacter);
    }
    return result;
}

String::String(const char16_t* units, int32_t count) {
    // A null pointer or a zero count leaves block_ null: the empty String.
    if (!units || count == 0) return;
    if (count < 0) {
        count = 0;
        while (units[count] != 0) ++count;
        // Text whose first unit is 0 stays empty, so Allocate is never reached with a length of 0.
        if (count == 0) return;
    }
    char16_t* copy;
    String result = Allocate(count, copy);
    std::memcpy(copy, units, static_cast<size_t>(count) * sizeof(char16_t));
    // The units are copied first and then made well-formed in place, inside the block's own
    // memory; the caller's buffer is not modified.
    Unicode::SanitizeUtf16(copy, count);
    *this = std::move(result);
}

String String::FromCodePoint(uint32_t codePoint) {
    int length = Unicode::Utf16Length(codePoint);
    char16_t* units;
    String result = Allocate(length, units);
    Unicode::ToUtf16(codePoint, units);
    return result;
}

// --- Access ------------------------------------------------------------------------------------

const char16_t* String::Units() const { return block_ ? UnitsOf(block_) : kEmptyText; }

uint32_t String::CodePointAt(int32_t index) const {
    const char16_t* units = UnitsOf(block_);
    uint32_t unit = units[index];
    // A low surrogate yields 0, so scanners that skip 0 (IndexOfAny, IndexOfNotAny) never report a
    // position in the middle of a pair.
    if (Unicode::IsLowSurrogate(unit)) return 0;
    // The terminating 0 unit stops a lone high surrogate at the end from reading further.
    if (Unicode::IsHighSurrogate(unit) && Unicode::IsLowSurrogate(units[index + 1]))
        return Unicode::CombineSurrogates(unit, units[index + 1]);
    return unit;
}

int32_t String::HashCode() const {
    int32_t length = Length();
    // Every empty String hashes to this fixed value, without touching units.
    if (length == 0) return 0x2D2816FE;
    const char16_t* units = UnitsOf(block_);
    // Two units per little-endian 32-bit word; an odd last unit pairs with the terminating 0.
    auto word = [units](int32_t k) -> uint32_t {
        return static_cast<uint32_t>(units[2 * k]) | (static_cast<uint32_t>(units[2 * k + 1]) << 16);
    };
    uint32_t h1 = 0x15051505, h2 = 0x15051505;
    int32_t k = 0;
    // The two accumulators take alternate words, four units per round. For example, length 5: h1
    // takes (u0,u1), h2 takes (u2,u3), then h1 takes (u4, terminator) and r = 1 stops the loop.
    for (int32_t r = length; r > 0; r -= 4, k += 2) {
        h1 = ((h1 << 5) + h1 + (h1 >> 27)) ^ word(k);
        if (r <= 2) break;
        h2 = ((h2 << 5) + h2 + (h2 >> 27)) ^ word(k + 1);
    }
    // Multiplying h2 by an odd constant before adding keeps the two accumulators from cancelling
    // when the words are swapped.
    return static_cast<int32_t>(h1 + h2 * 0x5D588B65u);
}

// --- Comparison --------------------------------------------------------------------------------

bool String::Equals(const String& other) const {
    // The same block, or two empty Strings, are equal without comparing units.
    if (block_ == other.block_) return true;
    // An empty String never equals a non-empty one; equal byte counts are needed before the bytes
    // are compared.
    if (!block_ || !other.block_ || block_->byteCount != other.block_->byteCount) return false;
    return std::memcmp(UnitsOf(block_), UnitsOf(other.block_), block_->byteCount) == 0;
}

namespace {
template <class Fold>
int CompareOrdinal(const char16_t* a, int32_t lengthA, const char16_t* b, int32_t lengthB, Fold fold) {
    int32_t common = lengthA < lengthB ? lengthA : lengthB;
    for (int32_t i = 0; i < common; ++i) {
        uint32_t x = fold(a[i]), y = fold(b[i]);
        // Folded units are compared as unsigned 16-bit values, so this is UTF-16 order, not
        // code-point order. For example, U+10000 (D800 DC00) sorts before U+FF21, because 0xD800 <
        // 0xFF21.
        if (x != y) return x < y ? -1 : 1;
    }
    // When one String is a prefix of the other, the shorter one sorts first.
    return lengthA == lengthB ? 0 : lengthA < lengthB ? -1 : 1;
}
}  // namespace

int String::Compare(const String& a, const String& b) {
    if (a.block_ == b.block_) return 0;
    // An empty String sorts before any non-empty one.
    if (!a.block_) return -1;
    if (!b.block_) return 1;
    return CompareOrdinal(a.Units(), a.Length(), b.Units(), b.Length(), [](uint32_t u) { return u; });
}

int String::CompareIgnoreCase(const String& a, const String& b) {
    if (a.block_ == b.block_) return 0;
    if (!a.block_) return -1;
    if (!b.block_) return 1;
    return CompareOrdinal(a.Units(), a.Length(), b.Units(), b.Length(), Unicode::ToAsciiLower);
}

// --- Search ------------------------------------------------------------------------------------

int32_t String::ClampStart(int32_t start, bool backward) const {
    int32_t length = Length();
    // For example, with length 5 a start of -1 gives 4 backward and 0 forward; a start of 5 or
    // more gives -1.
    if (length == 0 || start >= length) return -1;
    if (start < 0) return backward ? length - 1 : 0;
    return start;
}

int32_t String::IndexOf(uint32_t codePoint, int32_t start, bool backward) const {
    if (IsEmpty() || !Unicode::IsValidCodePoint(codePoint)) return -1;
    start = ClampStart(start, backward);
    if (start < 0) return -1;
    const char16_t* units = Units();
    int32_t length = Length();
    // A code point below 0x10000 occupies a single unit, so comparing units one at a time finds
    // it.
    if (codePoint < 0x10000) {
        if (backward) {
            for (int32_t i = start; i >= 0; --i)
                if (units[i] == codePoint) return i;
        } else {
            for (int32_t i = start; i < length; ++i)
                if (units[i] == codePoint) return i;
        }
        return -1;
    }
    uint32_t high, low;
    Unicode::SplitSurrogates(codePoint, high, low);
    if (backward) {
        // Backward, the first candidate is at most length - 2, so the low half read at i + 1 stays
        // inside the text.
        for (int32_t i = start < length - 2 ? start : length - 2; i >= 0; --i)
            if (units[i] == high && units[i + 1] == low) return i;
    } else {
        for (int32_t i = start; i <= length - 2; ++i) {
            if (units[i] != high) continue;
            if (units[i + 1] == low) return i;
            ++i;  // the search goes on after the unit that followed the high surrogate
        }
    }
    return -1;
}

int32_t String::IndexOf(const String& text, int32_t start, bool backward) const {
    if (IsEmpty() || text.IsEmpty()) return -1;
    start = ClampStart(start, backward);
    if (start < 0) return -1;
    const char16_t* units = Units();
    const char16_t* wanted = text.Units();
    int32_t length = Length(), m = text.Length();
    size_t bytes = static_cast<size_t>(m) * sizeof(char16_t);
    if (backward) {
        // Backward, the first position is pulled back so the match fits. For example, length 10, m
        // = 3 and start 9 begin at 7; when m exceeds the length, p is negative and nothing is
        // compared.
        for (int32_t p = start + m > length ? length - m : start; p >= 0; --p)
            if (std::memcmp(units + p, wanted, bytes) == 0) return p;
    } else {
        for (int32_t p = start; p + m <= length; ++p)
            if (std::memcmp(units + p, wanted, bytes) == 0) return p;
    }
    return -1;
}

namespace {
// Walks positions from `start` in the given direction and answers the first that `test` accepts.
template <class Test>
int32_t Scan(int32_t length, int32_t start, bool backward, Test test) {
    // ClampStart's -1 (empty String or start out of range) passes straight through as "not found".
    if (start < 0) return -1;
    if (backward) {
        for (int32_t i = start; i >= 0; --i)
            if (test(i)) return i;
    } else {
        for (int32_t i = start; i < length; ++i)
            if (test(i)) return i;
    }
    return -1;
}
}  // namespace

int32_t String::IndexOfAny(const String& set, int32_t start, bool backward) const {
    if (set.IsEmpty()) return -1;
    return Scan(Length(), ClampStart(start, backward), backward, [&](int32_t i) {
        uint32_t c = CodePointAt(i);
        // Contains searches the set by code point, so a surrogate pair in the set matches only the
        // whole pair here.
        return c != 0 && set.Contains(c);
    });
}

int32_t String::IndexOfNotAny(const String& set, int32_t start, bool backward) const {
    // With an empty set every position qualifies, so the answer is the clamped start itself.
    if (set.IsEmpty()) return ClampStart(start, backward);
    return Scan(Length(), ClampStart(start, backward), backward, [&](int32_t i) {
        uint32_t c = CodePointAt(i);
        return c != 0 && !set.Contains(c);
    });
}

int32_t String::IndexOfWhiteSpace(int32_t start, bool backward) const {
    const char16_t* units = Units();
    return Scan(Length(), ClampStart(start, backward), backward,
                [units](int32_t i) { return Unicode::IsWhiteSpace(units[i]); });
}

int32_t String::IndexOfNonWhiteSpace(int32_t start, bool backward) const {
    const char16_t* units = Units();
    return Scan(Length(), ClampStart(start, backward), backward,
                [units](int32_t i) { return !Unicode::IsWhiteSpace(units[i]); });
}

int32_t String::IndexOfLineBreak(int32_t start, bool backward) const {
    const char16_t* units = Units();
    int32_t found = Scan(Length(), ClampStart(start, backward), backward,
                         [units](int32_t i) { return units[i] == u'\r' || units[i] == u'\n'; });
    // For example, in "a\r\nb" a backward search from 3 finds the LF at 2, sees the CR at 1, and
    // answers 1, so the caller lands on the whole break.
    if (backward && found > 0 && units[found] == u'\n' && units[found - 1] == u'\r') return found - 1;
    return found;
}

int32_t String::LineBreakLength(int32_t index) const {
    // A negative index is read as 0, not rejected.
    if (index < 0) index = 0;
    if (index >= Length()) return 0;
    const char16_t* units = Units();
    if (units[index] == u'\n') return 1;
    if (units[index] == u'\r') return units[index + 1] == u'\n' ? 2 : 1;  // the terminator stops the look
    return 0;
}

bool String::StartsWith(const String& text) const {
    // The empty String is a prefix and a suffix of every String, including the empty String.
    if (text.IsEmpty()) return true;
    if (Length() < text.Length()) return false;
    return std::memcmp(Units(), text.Units(), static_cast<size_t>(text.Length()) * sizeof(char16_t)) == 0;
}

bool String::EndsWith(const String& text) const {
    if (text.IsEmpty()) return true;
    if (Length() < text.Length()) return false;
    // The tail of the same length as text is compared byte for byte; the length check above keeps
    // the offset at 0 or more.
    return std::memcmp(Units() + Length() - text.Length(), text.Units(),
                       static_cast<size_t>(text.Length()) * sizeof(char16_t)) == 0;
}

bool String::StartsWith(uint32_t codePoint) const {
    if (IsEmpty() || !Unicode::IsValidCodePoint(codePoint)) return false;
    if (codePoint < 0x10000) return At(0) == codePoint;
    uint32_t high, low;
    Unicode::SplitSurrogates(codePoint, high, low);
    // A supplementary code point needs both halves at the front; a one-unit String cannot start
    // with it.
    return Length() >= 2 && At(0) == high && At(1) == low;
}

bool String::EndsWith(uint32_t codePoint) const {
    if (IsEmpty() || !Unicode::IsValidCodePoint(codePoint)) return false;
    int32_t length = Length();
    if (codePoint < 0x10000) return At(length - 1) == codePoint;
    uint32_t high, low;
    Unicode::SplitSurrogates(codePoint, high, low);
    return length >= 2 && At(length - 2) == high && At(length - 1) == low;
}

int32_t String::CountOf(const String& text) const {
    if (text.IsEmpty()) return 0;
    int32_t count = 0;
    // Each new search starts after the end of the last match, so matches don't overlap: "aaaa"
    // holds "aa" twice, not three times.
    for (int32_t p = IndexOf(text, 0); p != -1; p = IndexOf(text, p + text.Length())) ++count;
    return count;
}

int32_t String::CountOf(uint32_t codePoint) const {
    int32_t step = Unicode::Utf16Length(codePoint);
    // When Utf16Length gives 0 for the code point, the count is 0 and no search is run.
    if (step == 0) return 0;
    int32_t count = 0;
    // Stepping by the code point's unit count moves past both halves of a pair.
    for (int32_t p = IndexOf(codePoint, 0); p != -1; p = IndexOf(codePoint, p + step)) ++count;
    return count;
}

bool String::MatchesWildcard(const String& pattern, char16_t single, char16_t multi, const String& excluded,
                             bool ignoreCase) const {
    const int32_t m = pattern.Length(), n = Length();
    // An empty pattern matches only the empty String; even a pattern of a single multi wildcard
    // needs the loop.
    if (m == 0) return n == 0;
    const char16_t* p = pattern.Units();
    const char16_t* t = Units();
    // One pattern unit against one text unit. Half of a surrogate pair stands for no text at all,
    // so two halves are equal and a half never equals a whole character.
    auto sameUnit = [ignoreCase](uint32_t a, uint32_t b) {
        bool halfA = Unicode::IsSurrogate(a), halfB = Unicode::IsSurrogate(b);
        if (halfA || halfB) return halfA && halfB;
        return ignoreCase ? Unicode::ToAsciiLower(a) == Unicode::ToAsciiLower(b) : a == b;
    };
    // Greedy matching that returns to the latest multi wildcard on a mismatch: the same answer as
    // trying every split, in time proportional to pattern length x text length at worst.
    int32_t i = 0, j = 0, starI = -1, starJ = 0;
    while (j < n) {
        if (i < m && p[i] == single) {
            // A single wildcard facing an excluded unit is not a match and falls through to the
            // backtracking step.
            if (!excluded.Contains(t[j])) {
                ++i;
                ++j;
                continue;
            }
        } else if (i < m && p[i] == multi) {
            // The multi wildcard first covers zero units; starJ records where its run began.
            starI = i++;
            starJ = j;
            continue;
        } else if (i < m && sameUnit(p[i], t[j])) {
            ++i;
            ++j;
            continue;
        }
        if (starI < 0) return false;
        // Backtracking lets the latest multi wildcard take one more text unit. For example, "*b"
        // against "ab": 'b' fails on 'a', then the star takes 'a' and 'b' matches 'b'.
        i = starI + 1;
        j = ++starJ;
    }
    while (i < m && p[i] == multi) ++i;
    return i == m;
}

// --- Whole-string tests ------------------------------------------------------------------------

namespace {
template <class Test>
bool AllUnits(const String& s, Test test) {
    const char16_t* units = s.Units();
    // The loop never runs for the empty String, so every whole-string test is true for it.
    for (int32_t i = 0, n = s.Length(); i < n; ++i)
        if (!test(static_cast<uint32_t>(units[i]))) return false;
    return true;
}
}  // namespace

bool String::IsAscii() const { return AllUnits(*this, Unicode::IsAscii); }
bool String::IsPrintableAscii() const { return AllUnits(*this, Unicode::IsPrintableAscii); }
bool String::IsAsciiDigits() const {
    return AllUnits(*this, [](uint32_t u) { return Unicode::DecimalDigitValue(u) != -1; });
}
bool String::IsDigits() const { return AllUnits(*this, Unicode::IsDigit); }
bool String::IsHexDigits() const { return AllUnits(*this, Unicode::IsHexDigit); }
bool String::IsBinaryDigits() const { return AllUnits(*this, Unicode::IsBinaryDigit); }
bool String::IsAsciiLower() const { return AllUnits(*this, Unicode::IsAsciiLower); }
bool String::IsAsciiUpper() const { return AllUnits(*this, Unicode::IsAsciiUpper); }
bool String::IsAsciiLetters() const { return AllUnits(*this, Unicode::IsAsciiLetter); }
bool String::IsLettersOrDigits() const {
    return AllUnits(*this, [](uint32_t u) { return Unicode::IsAsciiLetter(u) || Unicode::IsDigit(u); });
}

bool String::IsValidFileName() const {
    int32_t length = Length();
    // More than 255 units is rejected before any unit is examined.
    if (length == 0 || length > 255) return false;
    const char16_t* units = Units();
    // upperIs compares the first count units, upper-cased, against an ASCII name; the length
    // checks before each call keep it inside the String.
    auto upperIs = [units](const char* name, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (Unicode::ToAsciiUpper(units[i]) != static_cast<uint32_t>(name[i])) return false;
        return true;
    };
    // The reserved device names, exactly; CON.txt and COM0 are fine.
    if (length == 3 && (upperIs("CON", 3) || upperIs("PRN", 3) || upperIs("AUX", 3) || upperIs("NUL", 3)))
        return false;
    if (length == 4 && (upperIs("COM", 3) || upperIs("LPT", 3)) && units[3] >= u'1' && units[3] <= u'9')
        return false;
    return AllUnits(*this, Unicode::IsFileNameChar);
}

// --- Substrings --------------------------------------------------------------------------------

String String::Mid(int32_t start, int32_t count) const {
    int32_t length = Length();
    if (start < 0) start = 0;
    if (start > length) start = length;
    // A negative count, or one past the end, is cut to the rest. For example, length 5 with Mid(3,
    // 10) gives count 2.
    if (count < 0 || count > length - start) count = length - start;
    if (count > 0) {
        // A range that starts on the second half of a pair skips it. For example, in "a" followed
        // by a pair, Mid(2) becomes empty.
        if (Unicode::IsLowSurrogate(At(start))) {
            ++start;
            --count;
        }
        // A range that ends on the first half of a pair drops it. For example, in units a, high,
        // low, Mid(0, 2) gives "a".
        if (count > 0 && Unicode::IsHighSurrogate(At(start + count - 1))) --count;
    }
    if (count <= 0) return String();
    // A range covering the whole String returns the receiver, which shares its block.
    if (start == 0 && count == length) return *this;
    char16_t* units;
    String result = Allocate(count, units);
    std::memcpy(units, Units() + start, static_cast<size_t>(count) * sizeof(char16_t));
    return result;
}

}  // namespace Sxi
