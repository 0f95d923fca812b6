// The framework string in code pages, and the decoding of a file's bytes.
#include <cstring>

#include "host/win/codepages.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiStringSources.h"

// Converts `count` bytes in `codePage` (-1: up to the terminator) into the string. It measures the
// UTF-16 length with one MultiByteToWideChar call, sizes a buffer writer to it, converts with a
// second call and sets the length to what was written. Empty or null input leaves the string
// empty.
bool AssignFromCodePage(SuiString& out, UINT codePage, const char* bytes, int count) {
    // Bytes inside the string itself are read from a copy.
    if (out.IsInside(reinterpret_cast<const WCHAR*>(bytes))) {
        SuiString old;
        out.TransferTo(old);
        return AssignFromCodePage(out, codePage, bytes, count);
    }
    // A negative count means a terminated text; a null pointer counts as zero bytes.
    if (count < 0) count = bytes ? static_cast<int>(std::strlen(bytes)) : 0;
    // The answer is Empty's own result, so empty input succeeds with an empty string.
    if (!bytes || count == 0) return out.Empty();
    // A null output buffer asks only for the size, in UTF-16 units. The count excludes the
    // terminator, so none is counted.
    int size = MultiByteToWideChar(codePage, 0, bytes, count, nullptr, 0);
    if (size <= 0) {
        out.Empty();
        return false;  // the system's last error stays
    }
    SuiString::BufferWriter writer(out, size);
    if (!writer.ok()) return false;
    // The second call fills the writer's buffer; a zero result is a failure and empties the
    // string, as the measuring call does.
    int written = MultiByteToWideChar(codePage, 0, bytes, count, writer.Buffer(), size);
    if (written <= 0) {
        out.Empty();
        return false;
    }
    writer.SetLength(written);
    return true;
}

bool AssignAnsi(SuiString& out, const char* bytes, int count) { return AssignFromCodePage(out, CP_ACP, bytes, count); }

// Writes the text and its terminator into `buffer` in `codePage`; the whole conversion must fit,
// or nothing is written.
bool ToMultiByte(const SuiString& text, UINT codePage, char* buffer, int size) {
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Empty text still needs its terminator, so only one byte is written.
    if (text.IsEmpty()) {
        buffer[0] = 0;
        return true;
    }
    // The text and its terminator.
    int needed = WideCharToMultiByte(codePage, 0, text.c_str(), text.GetLength() + 1, nullptr, 0, nullptr, nullptr);
    // The measured size includes the terminator: "abc" in CP_ACP needs 4 bytes, so a size of 4
    // fits and 3 fails with ERROR_OUTOFMEMORY.
    if (needed <= 0) return false;
    if (needed > size) {
        SetLastError(ERROR_OUTOFMEMORY);
        return false;
    }
    return WideCharToMultiByte(codePage, 0, text.c_str(), text.GetLength() + 1, buffer, size, nullptr, nullptr) > 0;
}

bool ToAnsi(const SuiString& text, char* buffer, int size) { return ToMultiByte(text, CP_ACP, buffer, size); }

// Reuses the same self-overlap guard as AssignFromCodePage, because `out` is emptied below before
// the bytes are read.
bool DecodeText(SuiString& out, const void* bytes, int count, int* encodingOut) {
    if (out.IsInside(static_cast<const WCHAR*>(bytes))) {
        SuiString old;
        out.TransferTo(old);
        return DecodeText(out, bytes, count, encodingOut);
    }
    constexpr int kEncodingAnsi = SuiString::kEncodingAnsi, kEncodingUtf8 = SuiString::kEncodingUtf8,
                  kEncodingUtf16LE = SuiString::kEncodingUtf16LE;
    // Both outputs are reset first, so every failure below leaves an empty string and encoding 0.
    if (encodingOut) *encodingOut = 0;
    out.Empty();
    // Zero bytes is valid even with a null pointer and counts as empty ANSI text.
    if (count == 0) {
        if (encodingOut) *encodingOut = kEncodingAnsi;
        return true;
    }
    if (!bytes || count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const auto* data = static_cast<const unsigned char*>(bytes);
    // The encodings act as bit flags; each test below removes candidates until at most one should
    // remain.
    int candidates = kEncodingAnsi | kEncodingUtf8 | kEncodingUtf16LE;
    int skip = 0;
    // UTF-16LE needs whole two-byte units, so an odd count rules it out.
    if (count % 2) candidates &= ~kEncodingUtf16LE;
    // The FF FE mark settles UTF-16LE. It also leaves UTF-8 out of `candidates`, so the UTF-8 test
    // below then runs with skip 0.
    if ((candidates & kEncodingUtf16LE) && count >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        candidates = kEncodingUtf16LE;
        skip = 2;
    }
    if (candidates & kEncodingUtf8) {
        // UTF-8 is chosen only by its byte-order mark.
        if (count - skip < 3 || data[skip] != 0xEF || data[skip + 1] != 0xBB || data[skip + 2] != 0xBF) {
            // Without a mark UTF-8 is dropped. EF BB BF 41 instead becomes UTF-8 with a body of
            // "A".
            candidates &= ~kEncodingUtf8;
        } else {
            candidates = kEncodingUtf8;
            skip += 3;
        }
    }
    const unsigned char* body = data + skip;
    int size = count - skip;
    // A file holding only a byte-order mark decodes to empty text in that mark's encoding.
    if (size == 0 && skip > 0) {
        if (encodingOut) *encodingOut = candidates;
        return true;
    }
    if (candidates & (kEncodingAnsi | kEncodingUtf16LE)) {
        int tests = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_ILLEGAL_CHARS |
                    IS_TEXT_UNICODE_NULL_BYTES;
        // Only the flags left in `tests` are read; the function's own answer is ignored.
        IsTextUnicode(body, size, &tests);
        if (candidates & kEncodingUtf16LE) {
            // Illegal UTF-16 sequences drop UTF-16LE, ASCII held as 16-bit units settles it, and
            // otherwise it survives only when the statistics favour it.
            if (tests & IS_TEXT_UNICODE_ILLEGAL_CHARS)
                candidates &= ~kEncodingUtf16LE;
            else if (tests & IS_TEXT_UNICODE_ASCII16)
                candidates = kEncodingUtf16LE;
            else if (!(tests & IS_TEXT_UNICODE_STATISTICS))
                candidates &= ~kEncodingUtf16LE;
        }
        // Zero bytes or statistics that favour Unicode rule ANSI out.
        if ((candidates & kEncodingAnsi) && (tests & (IS_TEXT_UNICODE_NULL_BYTES | IS_TEXT_UNICODE_STATISTICS)))
            candidates &= ~kEncodingAnsi;
    }
    bool decoded;
    // Only a single remaining bit matches a case. Both ANSI and UTF-16LE still standing, or
    // nothing left, falls to the default.
    switch (candidates) {
    case kEncodingAnsi:
        decoded = AssignFromCodePage(out, CP_ACP, reinterpret_cast<const char*>(body), size);
        break;
    case kEncodingUtf8:
        decoded = AssignFromCodePage(out, CP_UTF8, reinterpret_cast<const char*>(body), size);
        break;
    case kEncodingUtf16LE: {
        // The body is even-sized here, since odd counts removed UTF-16LE, so size / 2 is the exact
        // number of units; they are copied as they are.
        SuiString::BufferWriter writer(out, size / 2);
        decoded = writer.ok();
        if (decoded && size >= 2) std::memcpy(writer.Buffer(), body, static_cast<size_t>(size / 2) * sizeof(WCHAR));
        break;
    }
    default:
        SetLastError(ERROR_INVALID_DATA);  // nothing left, or no way to tell ANSI from UTF-16
        return false;
    }
    if (!decoded) {
        out.Empty();
        return false;
    }
    if (encodingOut) *encodingOut = candidates;
    return true;
}
