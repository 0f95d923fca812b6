/*
 * Implements SuiString, a UTF-16 text held either in an inline buffer inside the object or in a
 * malloc'd block that starts with a Header of capacity and length in bytes, with text_ pointing to
 * the characters. Reserve decides where the text lives. Splice, Replace and the trimming methods
 * edit in place and finish with SetLengthUnchecked, which also writes the terminator. A method
 * whose argument points into the string's own text (IsInside) hands the work to OnCopy or
 * OnMovedBlock. Failures record an error through Fail and answer false.
 */
#include "sui/core/SuiString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sui/core/CorePlatform.h"
#include "sui/core/SuiText.h"

namespace {

// Fail records the error code and answers false, so callers can write return Fail(...).
bool Fail(uint32_t error) {
    SuiSetLastError(error);
    return false;
}

// A negative count means the text is null-terminated and is measured with TextLength.
int LengthOf(const char16_t* text, int count) { return count < 0 ? TextLength(text) : count; }

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

SuiString::SuiString(const char16_t* text, int count) { Assign(text, count); }

SuiString::SuiString(const SuiString& other, int count) {
    int n = other.GetLength();
    // The count is clamped to other's length, and a negative count takes all of it, so (other
    // "abcdef", 3) gives "abc".
    Assign(other.c_str(), count < 0 || count > n ? n : count);
}

// The moved-from string is left with no block.
SuiString::SuiString(SuiString&& other) noexcept { other.TransferTo(*this); }

SuiString& SuiString::operator=(const SuiString& other) {
    if (this != &other) Assign(other);
    return *this;
}

SuiString& SuiString::operator=(SuiString&& other) noexcept {
    if (this != &other) other.TransferTo(*this);
    return *this;
}

SuiString::~SuiString() { Free(); }

// ---- Reading ----------------------------------------------------------------------------------

bool SuiString::Equals(const char16_t* text) const { return StringsEqual(c_str(), text); }

uint32_t SuiString::GetHash() const { return HashText(c_str(), GetLength()); }

// std::less_equal gives a total order even for pointers into unrelated blocks. The end bound is
// inclusive, so a pointer at the terminator counts as inside.
bool SuiString::IsInside(const char16_t* pointer) const {
    return text_ && pointer && std::less_equal<const char16_t*>()(text_, pointer) &&
           std::less_equal<const char16_t*>()(pointer, text_ + GetLength());
}

// ---- The block --------------------------------------------------------------------------------

bool SuiString::Reserve(int count) {
    if (count <= 0 || count <= GetCapacity()) return true;
    if (count > kMaxCharacters) return Fail(kSuiErrorOutOfMemory);
    // A string with no block yet takes the inline buffer when the request fits. An inline string
    // that outgrows it falls through to the heap.
    if (!text_ && count <= kInlineCharacters) {
        UseInline();
        return true;
    }
    // Growth doubles the capacity but never goes below the request or the inline size. Capacity 20
    // asked for 25 gives 40; asked for 100, it gives 100.
    int64_t capacity = std::max<int64_t>({2 * static_cast<int64_t>(GetCapacity()), count, kInlineCharacters});
    return MoveToHeap(std::min<int64_t>(capacity, kMaxCharacters));
}

void SuiString::UseInline() {
    inline_.header.capacityBytes = 2 * kInlineCharacters;
    inline_.header.lengthBytes = 0;
    inline_.characters[0] = 0;
    text_ = inline_.characters;
}

bool SuiString::MoveToHeap(int64_t capacity) {
    // Header, the characters, the terminator and two spare bytes.
    auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(2 * capacity + 12)));
    if (!block) return Fail(kSuiErrorOutOfMemory);
    auto* header = reinterpret_cast<Header*>(block);
    int length = GetLength();
    header->capacityBytes = static_cast<int32_t>(2 * capacity);
    header->lengthBytes = 2 * length;
    auto* text = reinterpret_cast<char16_t*>(block + sizeof(Header));
    if (length) std::memcpy(text, text_, static_cast<size_t>(length) * sizeof(char16_t));
    text[length] = 0;
    // Free runs only after the copy, because the old block is the copy's source. For an inline
    // string Free releases nothing.
    Free();
    text_ = text;
    return true;
}

bool SuiString::Empty() {
    // A string with no block stays without one, so Empty never allocates.
    if (text_) SetLengthUnchecked(0);
    return true;
}

void SuiString::Free() {
    if (text_ && !IsInline()) std::free(header());
    text_ = nullptr;
}

void SuiString::TransferTo(SuiString& other) {
    if (&other == this) return;
    other.Free();
    if (IsInline()) {
        // A short text is copied into the other's own block, which never fails.
        other.UseInline();
        int length = GetLength();
        // length + 1 copies the terminator as well.
        std::memcpy(other.text_, text_, static_cast<size_t>(length + 1) * sizeof(char16_t));
        other.inline_.header.lengthBytes = 2 * length;
    } else {
        // A heap block changes owner by pointer alone, with nothing allocated or copied.
        other.text_ = text_;
    }
    // This string is left with no block, so its own Free does nothing.
    text_ = nullptr;
}

void SuiString::SetLengthUnchecked(int count) {
    header()->lengthBytes = 2 * count;
    text_[count] = 0;
}

SuiString::BufferWriter::BufferWriter(SuiString& string, int count) : string_(string) {
    // A count below 1 empties the string and leaves buffer_ null, so a later SetLength does
    // nothing.
    if (count < 1) {
        string.Empty();
        return;
    }
    if (!string.Reserve(count)) {
        ok_ = false;
        return;
    }
    // The length is set to the full count up front. The caller fills the characters and may
    // shorten the result with SetLength.
    string.SetLengthUnchecked(count);
    buffer_ = string.text_;
}

void SuiString::BufferWriter::SetLength(int k) {
    // Only shortening is done, since k must be below the length the constructor set.
    if (buffer_ && k >= 0 && k < string_.GetLength()) string_.SetLengthUnchecked(k);
}

// ---- Changing the text ------------------------------------------------------------------------

bool SuiString::Assign(const char16_t* text, int count) {
    // Reserving space in the writer can free the block that text points into, so that case goes to
    // OnMovedBlock.
    if (IsInside(text)) return OnMovedBlock([&] { return Assign(text, count); });
    int n = LengthOf(text, count);
    // A null or zero-length text empties the string instead of failing.
    if (!text || n == 0) return Empty();
    BufferWriter writer(*this, n);
    if (!writer.ok()) return false;
    std::memcpy(writer.Buffer(), text, static_cast<size_t>(n) * sizeof(char16_t));
    return true;
}

bool SuiString::Splice(int position, const char16_t* text, char16_t fill, int count) {
    int length = GetLength();
    // The sum is checked in 64 bits, so length + count cannot wrap an int.
    if (static_cast<int64_t>(length) + count > kMaxCharacters) return Fail(kSuiErrorOutOfMemory);
    if (!Reserve(length + count)) return false;
    // Characters from position onward shift right by count to open a gap. An append at the end
    // moves nothing.
    if (position < length)
        std::memmove(text_ + position + count, text_ + position, static_cast<size_t>(length - position) * sizeof(char16_t));
    // A null text means the gap is filled with fill, which is how the Repeated methods work.
    if (text)
        std::memcpy(text_ + position, text, static_cast<size_t>(count) * sizeof(char16_t));
    else
        std::fill(text_ + position, text_ + position + count, fill);
    SetLengthUnchecked(length + count);
    return true;
}

bool SuiString::Append(const char16_t* text, int count) {
    if (IsInside(text)) return OnCopy([&](SuiString& copy) { return copy.Append(text, count); });
    int n = LengthOf(text, count);
    return !text || n <= 0 || Splice(GetLength(), text, 0, n);
}

bool SuiString::AppendRepeated(char16_t c, int count) {
    // A zero character would end the text early, so it is refused, as is a negative count.
    if (c == 0 || count < 0) return Fail(kSuiErrorInvalidParameter);
    return count == 0 || Splice(GetLength(), nullptr, c, count);
}

bool SuiString::Insert(const char16_t* text, int count) {
    if (IsInside(text)) return OnCopy([&](SuiString& copy) { return copy.Insert(text, count); });
    int n = LengthOf(text, count);
    return !text || n <= 0 || Splice(0, text, 0, n);
}

bool SuiString::InsertRepeated(char16_t c, int count) {
    if (c == 0 || count < 0) return Fail(kSuiErrorInvalidParameter);
    return count == 0 || Splice(0, nullptr, c, count);
}

bool SuiString::Truncate(int count) {
    // This only shortens: count 10 on a 5-character text changes nothing, and a negative count
    // empties the string.
    if (count < GetLength()) SetLengthUnchecked(std::max(count, 0));
    return true;
}

bool SuiString::RemoveLeading(int count) {
    int length = GetLength();
    if (count <= 0 || length == 0) return true;
    // Removing more than the length empties the string.
    count = std::min(count, length);
    std::memmove(text_, text_ + count, static_cast<size_t>(length - count) * sizeof(char16_t));
    SetLengthUnchecked(length - count);
    return true;
}

bool SuiString::RemoveTrailing(int count) {
    int length = GetLength();
    if (count <= 0 || length == 0) return true;
    SetLengthUnchecked(length - std::min(count, length));
    return true;
}

bool SuiString::TrimLeft() {
    int length = GetLength(), skip = 0;
    while (skip < length && IsWhitespaceChar(text_[skip])) ++skip;
    return RemoveLeading(skip);
}

bool SuiString::TrimRight() {
    int length = GetLength(), end = length;
    while (end > 0 && IsWhitespaceChar(text_[end - 1])) --end;
    return RemoveTrailing(length - end);
}

// The right side is trimmed first, so the shift in TrimLeft does not move trailing white space it
// would then drop.
bool SuiString::Trim() { return TrimRight() && TrimLeft(); }

bool SuiString::Replace(const char16_t* find, const char16_t* with) {
    // find or with inside this text would be overwritten by the in-place rewrite, so that case
    // goes to OnCopy.
    if (IsInside(find) || IsInside(with)) return OnCopy([&](SuiString& copy) { return copy.Replace(find, with); });
    int length = GetLength();
    int findLength = TextLength(find), withLength = TextLength(with);
    // An empty find would match everywhere, so it changes nothing.
    if (length == 0 || findLength == 0) return true;
    // Non-overlapping occurrences, scanning left to right and resuming after each match.
    int count = 0;
    // For "aaaa" with find "aa" this counts 2 matches, not 3.
    for (int at = 0; at + findLength <= length;) {
        if (PrefixMatches(text_ + at, find)) {
            ++count;
            at += findLength;
        } else {
            ++at;
        }
    }
    if (count == 0) return true;
    // A length of 10 with 2 matches of a 3-character find and a 5-character with gives 14.
    int64_t newLength = length + static_cast<int64_t>(count) * (withLength - findLength);
    // On overflow, as on a failed Reserve below, the string is emptied, not left as it was.
    if (newLength > kMaxCharacters) {
        Empty();
        return Fail(kSuiErrorOutOfMemory);
    }
    // The larger of the old and new lengths is reserved, because the rewrite works inside the one
    // block.
    if (!Reserve(static_cast<int>(std::max<int64_t>(length, newLength)))) {
        Empty();
        return false;
    }
    // The text is rewritten in place: a growing text from its end backwards, a shrinking one from
    // its start, so that every character moves once.
    std::vector<int> matches;
    matches.reserve(static_cast<size_t>(count));
    // The scan repeats to record positions into the vector sized by count. Reserve keeps the text,
    // so the positions match the first pass.
    for (int at = 0; at + findLength <= length;) {
        if (PrefixMatches(text_ + at, find)) {
            matches.push_back(at);
            at += findLength;
        } else {
            ++at;
        }
    }
    auto units = [](int n) { return static_cast<size_t>(n) * sizeof(char16_t); };
    if (withLength > findLength) {
        // The walk starts from the last match: it moves the tail after the match to its final
        // place, then writes with just before it. For "a-b" with "-" as "++", "b" goes to index 3,
        // "++" to 1 and 2, and "a" stays.
        int from = length, to = static_cast<int>(newLength);
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            int tail = from - (*it + findLength);
            to -= tail;
            std::memmove(text_ + to, text_ + *it + findLength, units(tail));
            to -= withLength;
            std::memcpy(text_ + to, with, units(withLength));
            from = *it;
        }
    } else {
        // Each gap before a match is shifted left, then with is written after it. The final move
        // carries the rest after the last match, and SetLengthUnchecked adds the terminator.
        int from = 0, to = 0;
        for (int at : matches) {
            std::memmove(text_ + to, text_ + from, units(at - from));
            to += at - from;
            std::memcpy(text_ + to, with, units(withLength));
            to += withLength;
            from = at + findLength;
        }
        std::memmove(text_ + to, text_ + from, units(length - from));
    }
    SetLengthUnchecked(static_cast<int>(newLength));
    return true;
}

bool SuiString::Filter(bool (*keep)(char16_t)) {
    int length = GetLength(), to = 0;
    // Kept characters are compacted toward the front in one pass, in their original order.
    for (int from = 0; from < length; ++from)
        if (keep(text_[from])) text_[to++] = text_[from];
    if (text_) SetLengthUnchecked(to);
    return true;
}

bool SuiString::ReplaceChar(char16_t c, char16_t with) {
    // A zero replacement would cut the text, so it removes c instead.
    if (with == 0) return RemoveChar(c);
    for (int i = 0; i < GetLength(); ++i)
        if (text_[i] == c) text_[i] = with;
    return true;
}

bool SuiString::RemoveChar(char16_t c) {
    int length = GetLength(), to = 0;
    for (int from = 0; from < length; ++from)
        if (text_[from] != c) text_[to++] = text_[from];
    if (text_) SetLengthUnchecked(to);
    return true;
}

bool SuiString::RemoveNonPrintable() { return Filter(IsPrintableChar); }
bool SuiString::RemoveNonLatin1() { return Filter(IsLatin1Char); }
bool SuiString::RemoveNonAscii() { return Filter(IsAsciiChar); }

bool SuiString::ToLower() {
    for (int i = 0, n = GetLength(); i < n; ++i) text_[i] = SuiLowerChar(text_[i]);
    return true;
}

bool SuiString::ToUpper() {
    for (int i = 0, n = GetLength(); i < n; ++i) text_[i] = SuiUpperChar(text_[i]);
    return true;
}

bool SuiString::NextToken(const char16_t*& cursor, char16_t separator) {
    // The cursor points into this string, which the Assign below would overwrite, so the work goes
    // to OnMovedBlock.
    if (IsInside(cursor)) return OnMovedBlock([&] { return NextToken(cursor, separator); });
    Empty();
    const char16_t* start = SkipWhitespace(cursor);
    // Having no text left answers kSuiErrorNoMoreFiles, which a loop over tokens can use as its
    // end.
    if (!start || !*start) return Fail(kSuiErrorNoMoreFiles);
    // A separator with no token before it is refused.
    if (separator != 0 && *start == separator) return Fail(kSuiErrorInvalidParameter);
    const char16_t* end = start;
    const char16_t* next;
    // With a separator, " a , b" gives "a", and the cursor moves to "b". The last token stops at
    // the terminator, and trailing white space is trimmed from each token.
    if (separator != 0) {
        while (*end && *end != separator) ++end;
        next = end;
        if (*end == separator) {
            next = SkipWhitespace(end + 1);
            if (!*next) return Fail(kSuiErrorInvalidParameter);  // a separator with nothing after it
        }
        while (end > start && IsWhitespaceChar(end[-1])) --end;
    } else {
        // Without a separator, tokens are split at white space.
        end = SkipToWhitespace(start);
        next = SkipWhitespace(end);
    }
    if (!Assign(start, static_cast<int>(end - start))) return false;
    // The cursor moves only on success, so a failed call can be retried from the same place.
    cursor = next;
    return true;
}

int SuiString::CopyTo(char16_t* buffer, int size) const { return CopyText(buffer, c_str(), size); }

bool SuiString::StartsWith(const char16_t* prefix) const { return ::StartsWith(c_str(), prefix); }

bool SuiString::EndsWith(const char16_t* suffix) const { return ::EndsWith(c_str(), suffix); }

// ---- UTF-8 --------------------------------------------------------------------------------------

bool SuiString::AssignUtf8(const char* bytes, int count) {
    // The bytes are only compared as an address, to catch a source inside this string's own block.
    if (IsInside(reinterpret_cast<const char16_t*>(bytes))) return OnMovedBlock([&] { return AssignUtf8(bytes, count); });
    if (count < 0) count = bytes ? static_cast<int>(std::strlen(bytes)) : 0;
    if (!bytes || count == 0) return Empty();
    // The first call passes no buffer and only measures the size needed.
    int size = SuiUtf8ToUtf16(bytes, count, nullptr, 0);
    if (size <= 0) {
        Empty();
        return false;  // the platform's last error stays
    }
    BufferWriter writer(*this, size);
    if (!writer.ok()) return false;
    int written = SuiUtf8ToUtf16(bytes, count, writer.Buffer(), size);
    if (written <= 0) {
        Empty();
        return false;
    }
    // The conversion may write fewer characters than measured, so the length is cut to what was
    // written.
    writer.SetLength(written);
    return true;
}

bool SuiString::ToUtf8(char* buffer, int size) const {
    if (!buffer || size <= 0) return Fail(kSuiErrorInvalidParameter);
    // An empty string writes only a terminator.
    if (IsEmpty()) {
        buffer[0] = 0;
        return true;
    }
    // The text and its terminator.
    int needed = SuiUtf16ToUtf8(c_str(), GetLength() + 1, nullptr, 0);
    if (needed <= 0) return false;
    // needed includes the terminator, so the buffer must hold it too. A buffer that is too small
    // gets nothing written and answers kSuiErrorOutOfMemory.
    if (needed > size) return Fail(kSuiErrorOutOfMemory);
    return SuiUtf16ToUtf8(c_str(), GetLength() + 1, buffer, size) > 0;
}
