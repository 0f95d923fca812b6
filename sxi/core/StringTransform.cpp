// Sxi::String transformations: insertion, replacement, trimming, case mapping, split and join.
// Each result is counted first and allocated once; a result equal to the receiver shares it.
#include <cstring>
#include <initializer_list>
#include <utility>

#include "sxi/core/String.h"

namespace Sxi {

namespace {

// The same limit as in formatting.
constexpr int64_t kStringTransformMaxResult = (INT32_MAX - 64) / 2;

// A String of the pieces one after another; empty when the total is 0 or too large to allocate.
String Concatenate(std::initializer_list<std::pair<const char16_t*, int64_t>> pieces) {
    // Pieces are copied in order; zero-length pieces add nothing. A zero total gives the empty
    // String.
    int64_t total = 0;
    for (const auto& piece : pieces) total += piece.second;
    if (total == 0 || total > kStringTransformMaxResult) return String();
    char16_t* out;
    String result = String::Allocate(static_cast<int32_t>(total), out);
    for (const auto& [units, count] : pieces) {
        std::memcpy(out, units, static_cast<size_t>(count) * sizeof(char16_t));
        out += count;
    }
    return result;
}

// The index rule of insertion: clamped to 0..length, moved past the second half of a pair.
int32_t InsertionIndex(const String& s, int32_t index) {
    // When the index falls on a low surrogate, it steps one past so that a pair is never split.
    // For "a" plus a pair (a, high, low), index 2 becomes 3.
    if (index <= 0) return 0;
    if (index >= s.Length()) return s.Length();
    return Unicode::IsLowSurrogate(s.At(index)) ? index + 1 : index;
}

// Replaces each match of `find(from)` (answering a position or -1) of `oldLength` units by `with`.
template <class Find>
String ReplaceAll(const String& s, Find find, int32_t oldLength, const char16_t* with, int32_t withLength) {
    // Both passes call `find` from the same positions. Searching resumes after each match, so
    // matches never overlap: "aaa" with "aa" replaced by "b" gives "ba". oldLength must be
    // positive, or find(p) would keep returning p; both callers return early on an empty old.
    int64_t total = 0;
    int32_t p = 0, matches = 0;
    for (int32_t k = find(0); k != -1; k = find(p)) {
        total += (k - p) + withLength;
        p = k + oldLength;
        ++matches;
    }
    // With no match, the receiver is shared.
    if (matches == 0) return s;
    total += s.Length() - p;
    // Removing every unit, as with "aa" replacing "a" by "", gives the empty String.
    if (total == 0 || total > kStringTransformMaxResult) return String();
    char16_t* out;
    String result = String::Allocate(static_cast<int32_t>(total), out);
    const char16_t* units = s.Units();
    p = 0;
    for (int32_t k = find(0); k != -1; k = find(p)) {
        std::memcpy(out, units + p, static_cast<size_t>(k - p) * sizeof(char16_t));
        out += k - p;
        std::memcpy(out, with, static_cast<size_t>(withLength) * sizeof(char16_t));
        out += withLength;
        p = k + oldLength;
    }
    std::memcpy(out, units + p, static_cast<size_t>(s.Length() - p) * sizeof(char16_t));
    return result;
}

template <class Test>
String MapAscii(const String& s, Test test, int delta) {
    const char16_t* units = s.Units();
    int32_t n = s.Length(), first = 0;
    while (first < n && !test(units[first])) ++first;
    if (first == n) return s;
    char16_t* out;
    String result = String::Allocate(n, out);
    std::memcpy(out, units, static_cast<size_t>(n) * sizeof(char16_t));
    for (int32_t i = first; i < n; ++i)
        if (test(out[i])) out[i] = static_cast<char16_t>(out[i] + delta);
    return result;
}

// Splits at the matches that `find(from, length)` reports (position, and the separator's length).
template <class Find>
Array<String> SplitBy(const String& s, uint32_t flags, Find find) {
    // Every separator yields a piece, so "a,,b" split at ',' gives "a", "", "b", and a trailing
    // separator gives an empty last piece. Trim runs before the SkipEmpty test, so pieces of only
    // white space are dropped when both flags are set.
    Array<String> pieces;
    int32_t p = 0;
    while (true) {
        int32_t separatorLength = 0;
        int32_t k = find(p, separatorLength);
        String piece = k == -1 ? s.Mid(p) : s.Mid(p, k - p);
        if (flags & SplitFlag::Trim) piece = piece.Trimmed();
        if (!(piece.IsEmpty() && (flags & SplitFlag::SkipEmpty))) pieces.Append(piece);
        if (k == -1) break;
        p = k + separatorLength;
    }
    return pieces;
}

String JoinUnits(const char16_t* separator, int32_t separatorLength, const Array<String>& items) {
    if (items.IsEmpty()) return String();
    // A separator goes between each pair of items: "a", "b", "c" with ", " gives 3 + 2×2 = 7
    // units. Empty items are kept, so "", "" with "," gives ",".
    int64_t total = static_cast<int64_t>(items.Count() - 1) * separatorLength;
    for (const String& item : items) total += item.Length();
    if (total == 0 || total > kStringTransformMaxResult) return String();
    char16_t* out;
    String result = String::Allocate(static_cast<int32_t>(total), out);
    bool first = true;
    for (const String& item : items) {
        if (!first) {
            std::memcpy(out, separator, static_cast<size_t>(separatorLength) * sizeof(char16_t));
            out += separatorLength;
        }
        first = false;
        std::memcpy(out, item.Units(), static_cast<size_t>(item.Length()) * sizeof(char16_t));
        out += item.Length();
    }
    return result;
}

}  // namespace

// --- Insertion ---------------------------------------------------------------------------------

String String::Inserted(const String& text, int32_t index) const {
    // Empty text returns the receiver; an empty receiver returns the text.
    if (text.IsEmpty()) return *this;
    if (IsEmpty()) return text;
    index = InsertionIndex(*this, index);
    return Concatenate({{Units(), index}, {text.Units(), text.Length()}, {Units() + index, Length() - index}});
}

String String::Inserted(uint32_t codePoint, int32_t index) const {
    char16_t units[2];
    int count = Unicode::ToUtf16(codePoint, units);
    // A code point that ToUtf16 encodes to no units leaves the receiver unchanged.
    if (count == 0) return *this;
    if (IsEmpty()) return FromCodePoint(codePoint);
    index = InsertionIndex(*this, index);
    return Concatenate({{Units(), index}, {units, count}, {Units() + index, Length() - index}});
}

// --- Replacement -------------------------------------------------------------------------------

String String::Replace(const String& old, const String& with) const {
    if (IsEmpty() || old.IsEmpty() || old == with) return *this;
    return ReplaceAll(*this, [&](int32_t from) { return IndexOf(old, from); }, old.Length(), with.Units(),
                      with.Length());
}

String String::Replace(uint32_t old, uint32_t with) const {
    char16_t oldUnits[2], withUnits[2];
    int oldCount = Unicode::ToUtf16(old, oldUnits);
    int withCount = Unicode::ToUtf16(with, withUnits);
    // A `with` of 0 is let through even when it encodes to no units; in that case each match is
    // removed.
    if (IsEmpty() || oldCount == 0 || (with != 0 && withCount == 0) || old == with) return *this;
    return ReplaceAll(*this, [&](int32_t from) { return IndexOf(old, from); }, oldCount, withUnits, withCount);
}

// --- Substrings and trimming -------------------------------------------------------------------

String String::Chopped(int32_t n) const {
    // An n larger than the length gives the empty String, and a negative n leaves the String
    // whole. "hello".Chopped(2) is Mid(0, 3), "hel".
    if (n > Length()) return String();
    if (n < 0) return *this;
    return Mid(0, Length() - n);
}

String String::Trimmed() const {
    if (IsEmpty()) return *this;
    // first and last are the outer non-white-space indices, so "  ab " gives Mid(2, 2). Text of
    // only white space gives the empty String.
    int32_t first = IndexOfNonWhiteSpace(0);
    if (first == -1) return String();
    int32_t last = IndexOfNonWhiteSpace(-1, true);
    return Mid(first, last - first + 1);
}

String String::TrimmedStart() const {
    if (IsEmpty()) return *this;
    int32_t first = IndexOfNonWhiteSpace(0);
    return first == -1 ? String() : Mid(first);
}

String String::TrimmedEnd() const {
    if (IsEmpty()) return *this;
    int32_t last = IndexOfNonWhiteSpace(-1, true);
    return last == -1 ? String() : Mid(0, last + 1);
}

// --- Case mapping ------------------------------------------------------------------------------

String String::ToLowerAscii() const {
    return MapAscii(*this, [](char16_t u) { return Unicode::IsAsciiUpper(u); }, 'a' - 'A');
}

String String::ToUpperAscii() const {
    return MapAscii(*this, [](char16_t u) { return Unicode::IsAsciiLower(u); }, 'A' - 'a');
}

// --- Split and join ----------------------------------------------------------------------------

Array<String> String::Split(uint32_t separator, uint32_t flags) const {
    int32_t length = Unicode::Utf16Length(separator);
    return SplitBy(*this, flags, [&](int32_t from, int32_t& found) {
        found = length;
        return IndexOf(separator, from);
    });
}

Array<String> String::Split(const String& separator, uint32_t flags) const {
    return SplitBy(*this, flags, [&](int32_t from, int32_t& found) {
        found = separator.Length();
        return IndexOf(separator, from);
    });
}

Array<String> String::SplitAtWhiteSpace(uint32_t flags) const {
    Array<String> pieces;
    int32_t p = 0;
    while (true) {
        int32_t k = IndexOfWhiteSpace(p);
        String piece = k == -1 ? Mid(p) : Mid(p, k - p);
        if (!(piece.IsEmpty() && (flags & SplitFlag::SkipEmpty))) pieces.Append(piece);
        if (k == -1) break;
        // A run of white space counts as one separator. Leading white space gives an empty first
        // piece, and trailing white space gives an empty last piece through Mid(Length()). The
        // Trim flag is not used here.
        int32_t next = IndexOfNonWhiteSpace(k + 1);
        p = next == -1 ? Length() : next;
    }
    return pieces;
}

Array<String> String::SplitLines(uint32_t flags) const {
    return SplitBy(*this, flags, [&](int32_t from, int32_t& found) {
        int32_t k = IndexOfLineBreak(from);
        // The break's own length is stepped over, so a break of several units never starts the
        // next piece.
        found = k == -1 ? 0 : LineBreakLength(k);
        return k;
    });
}

String String::Join(uint32_t separator, const Array<String>& items) {
    char16_t units[2];
    int count = Unicode::ToUtf16(separator, units);
    // A nonzero separator that cannot be encoded makes the result empty.
    if (separator != 0 && count == 0) return String();
    return JoinUnits(units, count, items);
}

String String::Join(const String& separator, const Array<String>& items) {
    return JoinUnits(separator.Units(), separator.Length(), items);
}

}  // namespace Sxi
