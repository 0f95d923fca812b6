/*
 * Implements SuiString over a malloc'd block: Reserve grows it and copies the text across,
 * SetLengthUnchecked writes the length and the terminator, and Splice opens a gap for insertions.
 * BufferWriter sizes the string before its buffer is filled. Operations whose argument may point
 * into the string's own block are routed through OnMovedBlock, which moves the block aside so the
 * argument still reads the old text, or through OnCopy, which works on a copy. Failures go through
 * Fail, which sets the thread's last error.
 */
#include "sui/win/core/SuiString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/win/crt.h"
#include "sui/win/core/SuiText.h"

namespace {

// Lets callers write `return Fail(code)`, setting the last error and answering false in one step.
bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// A negative count means the text is measured up to its terminator.
int LengthOf(const WCHAR* text, int count) { return count < 0 ? TextLength(text) : count; }

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

SuiString::SuiString(const WCHAR* text, int count) { Assign(text, count); }

// A negative or too large count takes the whole text: from "abcdef", 3 gives "abc" and 10 gives
// all 6 characters.
SuiString::SuiString(const SuiString& other, int count) {
    int n = other.GetLength();
    Assign(other.c_str(), count < 0 || count > n ? n : count);
}

SuiString::SuiString(UINT id) { LoadString(id); }

// Takes the other string's block and leaves it null, which reads as empty.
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

bool SuiString::Equals(const WCHAR* text) const { return StringsEqual(c_str(), text); }

uint32_t SuiString::GetHash() const { return HashText(c_str(), GetLength()); }

// std::less_equal gives a total order even for pointers into unrelated arrays. The terminator's
// address counts as inside, while a null string, whose c_str() is the literal u"", has nothing
// inside.
bool SuiString::IsInside(const WCHAR* pointer) const {
    return text_ && pointer && std::less_equal<const WCHAR*>()(text_, pointer) &&
           std::less_equal<const WCHAR*>()(pointer, text_ + GetLength());
}

// ---- The block --------------------------------------------------------------------------------

bool SuiString::Reserve(int count) {
    // Reserve never shrinks a block, and a count of zero or less does nothing.
    if (count <= 0 || count <= GetCapacity()) return true;
    if (count > kMaxCharacters) return Fail(ERROR_OUTOFMEMORY);
    // Growth doubles the capacity, but never goes below the request or 16: capacity 20 asked for
    // 25 gives 40, and an empty string asked for 3 gives 16.
    int64_t capacity = std::max<int64_t>({2 * static_cast<int64_t>(GetCapacity()), count, 16});
    capacity = std::min<int64_t>(capacity, kMaxCharacters);
    // Header, the characters, the terminator and two spare bytes.
    auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(2 * capacity + 12)));
    if (!block) return Fail(ERROR_OUTOFMEMORY);
    auto* header = reinterpret_cast<Header*>(block);
    int length = GetLength();
    // The stored capacity leaves out the terminator, whose slot lies past capacityBytes.
    header->capacityBytes = static_cast<int32_t>(2 * capacity);
    header->lengthBytes = 2 * length;
    auto* text = reinterpret_cast<WCHAR*>(block + sizeof(Header));
    // The characters are copied before Free releases the old block; a null string has length 0, so
    // there is nothing to copy.
    if (length) std::memcpy(text, text_, static_cast<size_t>(length) * sizeof(WCHAR));
    text[length] = 0;
    Free();
    text_ = text;
    return true;
}

bool SuiString::Empty() {
    // The block and its capacity are kept; only the length drops to 0.
    if (text_) SetLengthUnchecked(0);
    return true;
}

void SuiString::Free() {
    // The allocation starts at the header, not at text_.
    if (text_) std::free(header());
    text_ = nullptr;
}

void SuiString::TransferTo(SuiString& other) {
    if (&other == this) return;
    // The destination's own block is released before it takes this one.
    other.Free();
    other.text_ = text_;
    text_ = nullptr;
}

void SuiString::SetLengthUnchecked(int count) {
    // Requires a block and a count no greater than the capacity; the terminator slot past the
    // capacity makes text_[count] valid.
    header()->lengthBytes = 2 * count;
    text_[count] = 0;
}

SuiString::BufferWriter::BufferWriter(SuiString& string, int count) : string_(string) {
    if (count < 1) {
        string.Empty();
        return;
    }
    if (!string.Reserve(count)) {
        ok_ = false;
        return;
    }
    // The length and terminator are set before the caller writes, so the buffer is already a
    // terminated text of count characters.
    string.SetLengthUnchecked(count);
    buffer_ = string.text_;
}

void SuiString::BufferWriter::SetLength(int k) {
    // SetLength only shortens: a k at or above the length, or a writer without a buffer, does
    // nothing.
    if (buffer_ && k >= 0 && k < string_.GetLength()) string_.SetLengthUnchecked(k);
}

// ---- Changing the text ------------------------------------------------------------------------

bool SuiString::Assign(const WCHAR* text, int count) {
    // The text lies in this block, so the block moves into a temporary and the new block is
    // allocated while the text still reads the old one; after the move text_ is null, so the
    // recursive call does not come back here.
    if (IsInside(text)) return OnMovedBlock([&] { return Assign(text, count); });
    int n = LengthOf(text, count);
    // A null or empty text empties the string but keeps its block.
    if (!text || n == 0) return Empty();
    BufferWriter writer(*this, n);
    if (!writer.ok()) return false;
    std::memcpy(writer.Buffer(), text, static_cast<size_t>(n) * sizeof(WCHAR));
    return true;
}

bool SuiString::Splice(int position, const WCHAR* text, WCHAR fill, int count) {
    int length = GetLength();
    // The sum is taken in 64 bits so that it cannot overflow: a length of kMaxCharacters - 1 plus
    // 2 fails here.
    if (static_cast<int64_t>(length) + count > kMaxCharacters) return Fail(ERROR_OUTOFMEMORY);
    if (!Reserve(length + count)) return false;
    // Moves the tail right by count; an append (position == length) has no tail to move.
    if (position < length)
        std::memmove(text_ + position + count, text_ + position, static_cast<size_t>(length - position) * sizeof(WCHAR));
    if (text)
        std::memcpy(text_ + position, text, static_cast<size_t>(count) * sizeof(WCHAR));
    else
        std::fill(text_ + position, text_ + position + count, fill);
    SetLengthUnchecked(length + count);
    return true;
}

bool SuiString::Append(const WCHAR* text, int count) {
    // The copy has its own block, and this string stays unchanged while the copy appends, so the
    // text pointer remains valid until the copy's block is taken.
    if (IsInside(text)) return OnCopy([&](SuiString& copy) { return copy.Append(text, count); });
    int n = LengthOf(text, count);
    return !text || n <= 0 || Splice(GetLength(), text, 0, n);
}

bool SuiString::AppendRepeated(WCHAR c, int count) {
    // A zero character is refused because it would end the text early.
    if (c == 0 || count < 0) return Fail(ERROR_INVALID_PARAMETER);
    return count == 0 || Splice(GetLength(), nullptr, c, count);
}

bool SuiString::Insert(const WCHAR* text, int count) {
    if (IsInside(text)) return OnCopy([&](SuiString& copy) { return copy.Insert(text, count); });
    int n = LengthOf(text, count);
    return !text || n <= 0 || Splice(0, text, 0, n);
}

bool SuiString::InsertRepeated(WCHAR c, int count) {
    if (c == 0 || count < 0) return Fail(ERROR_INVALID_PARAMETER);
    return count == 0 || Splice(0, nullptr, c, count);
}

bool SuiString::Truncate(int count) {
    // A negative count empties the string; a count at or above the length leaves it as it is.
    if (count < GetLength()) SetLengthUnchecked(std::max(count, 0));
    return true;
}

bool SuiString::RemoveLeading(int count) {
    int length = GetLength();
    if (count <= 0 || length == 0) return true;
    // A count beyond the length removes everything.
    count = std::min(count, length);
    std::memmove(text_, text_ + count, static_cast<size_t>(length - count) * sizeof(WCHAR));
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

// Trimming the right first means the left trim's memmove moves fewer characters.
bool SuiString::Trim() { return TrimRight() && TrimLeft(); }

bool SuiString::Replace(const WCHAR* find, const WCHAR* with) {
    if (IsInside(find) || IsInside(with)) return OnCopy([&](SuiString& copy) { return copy.Replace(find, with); });
    int length = GetLength();
    int findLength = TextLength(find), withLength = TextLength(with);
    // With an empty find there is nothing to match, so the text stays as it is.
    if (length == 0 || findLength == 0) return true;
    // Non-overlapping occurrences, scanning left to right and resuming after each match.
    int count = 0;
    // The count pass skips past each match, so "aaa" with find "aa" counts one match at 0 and
    // resumes at 2.
    for (int at = 0; at + findLength <= length;) {
        if (PrefixMatches(text_ + at, find)) {
            ++count;
            at += findLength;
        } else {
            ++at;
        }
    }
    if (count == 0) return true;
    // For example, length 10 with 2 matches, find 3 and with 5 gives 10 + 2 × 2 = 14.
    int64_t newLength = length + static_cast<int64_t>(count) * (withLength - findLength);
    if (newLength > kMaxCharacters) {
        Empty();
        return Fail(ERROR_OUTOFMEMORY);
    }
    // Reserving the larger of the two lengths means a shrinking result needs no new block; on any
    // failure the string is left empty.
    if (!Reserve(static_cast<int>(std::max<int64_t>(length, newLength)))) {
        Empty();
        return false;
    }
    // The text is rewritten in place: a growing text from its end backwards, a shrinking one from
    // its start, so that every character moves once.
    std::vector<int> matches;
    matches.reserve(static_cast<size_t>(count));
    // Uses the same scan rule as the count pass, so matches.size() equals count.
    for (int at = 0; at + findLength <= length;) {
        if (PrefixMatches(text_ + at, find)) {
            matches.push_back(at);
            at += findLength;
        } else {
            ++at;
        }
    }
    auto units = [](int n) { return static_cast<size_t>(n) * sizeof(WCHAR); };
    if (withLength > findLength) {
        // Tracing "xAy" with find "A" and with "BBB": newLength is 5. The match at 1 moves "y" to
        // index 4 and writes "BBB" at 1, while "x" stays at 0, giving "xBBBy".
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
        // When with is not longer than find, every destination index is at or before its source,
        // so copying forward never overwrites unread text.
        int from = 0, to = 0;
        for (int at : matches) {
            std::memmove(text_ + to, text_ + from, units(at - from));
            to += at - from;
            std::memcpy(text_ + to, with, units(withLength));
            to += withLength;
            from = at + findLength;
        }
        // Moves the text after the last match.
        std::memmove(text_ + to, text_ + from, units(length - from));
    }
    SetLengthUnchecked(static_cast<int>(newLength));
    return true;
}

bool SuiString::Filter(bool (*keep)(WCHAR)) {
    int length = GetLength(), to = 0;
    // Compacts in place; to never passes from.
    for (int from = 0; from < length; ++from)
        if (keep(text_[from])) text_[to++] = text_[from];
    // A null string has no header to write, so its length is left alone.
    if (text_) SetLengthUnchecked(to);
    return true;
}

bool SuiString::ReplaceChar(WCHAR c, WCHAR with) {
    // A zero replacement deletes the character rather than embedding a terminator.
    if (with == 0) return RemoveChar(c);
    for (int i = 0; i < GetLength(); ++i)
        if (text_[i] == c) text_[i] = with;
    return true;
}

bool SuiString::RemoveChar(WCHAR c) {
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
    if (text_) _wcslwr(text_);
    return true;
}

bool SuiString::ToUpper() {
    if (text_) _wcsupr(text_);
    return true;
}

bool SuiString::NextToken(const WCHAR*& cursor, WCHAR separator) {
    // Empty() below would write a terminator over the first character the cursor reads, so the
    // block moves aside first.
    if (IsInside(cursor)) return OnMovedBlock([&] { return NextToken(cursor, separator); });
    Empty();
    const WCHAR* start = SkipWhitespace(cursor);
    // A null cursor, or one with only white space left, means there are no more tokens.
    if (!start || !*start) return Fail(ERROR_NO_MORE_FILES);
    if (separator != 0 && *start == separator) return Fail(ERROR_INVALID_PARAMETER);
    const WCHAR* end = start;
    const WCHAR* next;
    if (separator != 0) {
        while (*end && *end != separator) ++end;
        next = end;
        if (*end == separator) {
            next = SkipWhitespace(end + 1);
            // On every failure the cursor is left where it was, because it changes only after a
            // successful Assign.
            if (!*next) return Fail(ERROR_INVALID_PARAMETER);  // a separator with nothing after it
        }
        while (end > start && IsWhitespaceChar(end[-1])) --end;
    } else {
        // In white-space mode a token runs to the next white space, and the cursor skips the white
        // space after it.
        end = SkipToWhitespace(start);
        next = SkipWhitespace(end);
    }
    // Spaces before the separator are trimmed: " a , b" with ',' gives "a" and leaves the cursor
    // at "b".
    if (!Assign(start, static_cast<int>(end - start))) return false;
    cursor = next;
    return true;
}

int SuiString::CopyTo(WCHAR* buffer, int size) const { return CopyText(buffer, c_str(), size); }

bool SuiString::StartsWith(const WCHAR* prefix) const { return ::StartsWith(c_str(), prefix); }

bool SuiString::EndsWith(const WCHAR* suffix) const { return ::EndsWith(c_str(), suffix); }
