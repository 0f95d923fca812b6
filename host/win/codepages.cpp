/*
 * Converts between UTF-16 and multi-byte text for the two Windows conversion calls, which check
 * their arguments, resolve the code page through the current machine's locale table and then build
 * the whole result in a temporary string before copying it out. UTF-8 goes through the
 * hand-written DecodeUtf8 and EncodeUtf8, and the ANSI pages go through iconv by way of Converter.
 * Each decoder and encoder appends to its output and answers whether the input was clean. The
 * caller uses that answer to fail with ERROR_NO_UNICODE_TRANSLATION or to report the default
 * character. Every failure goes through CodepagesFail, so it sets the last error and answers 0.
 */
#include "host/win/codepages.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/sim/Machine.h"
#include "host/sim/Utf16.h"
#include "host/win/inject.h"
#include "host/win/nls.table.h"

namespace {

// The iconv names of the ANSI code pages the locale table uses.
const char* IconvName(UINT codePage) {
    // Only these fourteen pages are converted; any other number answers null, which Resolve turns
    // into 0 and the public calls into ERROR_INVALID_PARAMETER.
    switch (codePage) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
    }
}

// These four pages get U+FFFD for a bad byte on decode and may take a two-byte default character
// on encode.
bool IsDoubleByte(UINT codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

UINT AnsiCodePageOf(LCID locale) {
    const hostwin::nls::LocaleRow* row = hostwin::nls::FindLocale(locale);
    // A locale missing from the table, or a row whose ansiCodePage is 0, falls back to 1252.
    return row && row->ansiCodePage ? row->ansiCodePage : 1252;
}

// The code page a caller's identifier stands for; 0 when the stand-in does not offer it.
UINT Resolve(UINT codePage) {
    // The answer follows the locale of whichever machine is current at the time of the call, so
    // CP_ACP can differ between machines.
    const auto& identity = sim::Machine::Current().locale;
    if (codePage == CP_ACP) return AnsiCodePageOf(identity.systemLcid);
    if (codePage == CP_THREAD_ACP) return AnsiCodePageOf(identity.userLcid);
    // CP_UTF8 and the listed pages pass through unchanged; CP_OEMCP (1) and every other number
    // give 0.
    if (codePage == CP_UTF8 || IconvName(codePage)) return codePage;
    return 0;
}

// Both conversion calls answer 0 on failure, so this sets the error and produces that value in one
// step.
int CodepagesFail(DWORD error) {
    SetLastError(error);
    return 0;
}

// ---- UTF-8 ------------------------------------------------------------------------------------

// Decodes UTF-8 into `out`; bad sequences become U+FFFD (one for each maximal bad prefix).
// Answers false when any sequence was bad.
bool DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out) {
    bool clean = true;
    size_t i = 0;
    while (i < n) {
        unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        // A lead 0xC2..0xDF takes one continuation byte, 0xE0..0xEF two and 0xF0..0xF4 three;
        // 0x80..0xC1 (stray continuations and the overlong C0/C1 leads) gets -1.
        int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        // Without this, 0xF5..0xFF would fall into the c >= 0xE0 branch above and be read as
        // three-byte leads.
        if (c > 0xF4) extra = -1;
        // Keeps the 5, 4 or 3 payload bits of the lead byte; for a bad lead the value is never
        // used.
        uint32_t cp = extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        size_t j = i + 1;
        // A bad lead skips the loop with j = i + 1, so it yields one U+FFFD for that single byte.
        bool good = extra > 0;
        for (int k = 0; good && k < extra; ++k, ++j) {
            if (j >= n || (s[j] & 0xC0) != 0x80) {
                good = false;
                break;
            }
            // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
            if (k == 0 && ((c == 0xE0 && s[j] < 0xA0) || (c == 0xED && s[j] > 0x9F) || (c == 0xF0 && s[j] < 0x90) ||
                           (c == 0xF4 && s[j] > 0x8F))) {
                good = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
        }
        if (!good) {
            clean = false;
            out.push_back(u'\uFFFD');
            // The byte that broke the sequence is not consumed, so it is decoded afresh: E2 82 41
            // gives U+FFFD then 'A', and a sequence cut off by the end of input consumes
            // everything up to n.
            i = std::max(j, i + 1);
            continue;
        }
        // Splits into a surrogate pair, e.g. U+1F600: 0xF600 after the subtraction, high 0xD800 +
        // 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i = j;
    }
    return clean;
}

// Encodes UTF-16 as UTF-8 (unpaired surrogates become U+FFFD); answers false when there was one.
bool EncodeUtf8(const char16_t* s, size_t n, std::string& out) {
    // The bytes come from sim::Utf16ToUtf8; the scan below only decides the answer, stepping over
    // a high unit followed by a low one as a pair and failing on any other surrogate.
    out = sim::Utf16ToUtf8(std::u16string_view(s, n));
    for (size_t i = 0; i < n; ++i) {
        bool high = s[i] >= 0xD800 && s[i] < 0xDC00, low = s[i] >= 0xDC00 && s[i] < 0xE000;
        if (high && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            ++i;
        else if (high || low)
            return false;
    }
    return true;
}

// ---- ANSI code pages through iconv -----------------------------------------------------------

class Converter {
public:
    // iconv_open answers (iconv_t)-1 on failure, which ok() tests; the destructor closes only a
    // descriptor that opened.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as it can; answers the errno of the stop (0 when all input was used).
    int Run(const char*& in, size_t& inLeft, std::string& out) {
        while (inLeft > 0) {
            char buffer[256];
            char* to = buffer;
            size_t toLeft = sizeof buffer;
            // Output goes through a 256-byte buffer; E2BIG only means the buffer filled, so the
            // loop drains it and carries on. Any other errno stops with `in` at the offending
            // byte.
            size_t done = iconv(cd_, const_cast<char**>(&in), &inLeft, &to, &toLeft);
            out.append(buffer, to - buffer);
            if (done == static_cast<size_t>(-1) && errno != E2BIG) return errno;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

bool DecodeAnsi(UINT codePage, const char* s, size_t n, std::u16string& out) {
    Converter converter("UTF-16LE", IconvName(codePage));
    // A pair iconv cannot open answers false and appends nothing.
    if (!converter.ok()) return false;
    bool clean = true;
    std::string bytes;
    while (n > 0) {
        // Each stop costs one input byte and one replacement, then conversion resumes at the next
        // byte.
        int stop = converter.Run(s, n, bytes);
        if (stop == 0) break;
        clean = false;
        // An undefined byte (or a cut double-byte sequence) is replaced and passed over.
        char16_t replacement = IsDoubleByte(codePage) ? u'\uFFFD' : static_cast<char16_t>(static_cast<unsigned char>(*s));
        // `bytes` holds UTF-16LE as iconv produces it, so the replacement is appended low byte
        // first.
        bytes.push_back(static_cast<char>(replacement & 0xFF));
        bytes.push_back(static_cast<char>(replacement >> 8));
        ++s;
        --n;
    }
    // Pairs are joined little-endian; an odd trailing byte cannot occur from whole replacements
    // and would be dropped by the i + 1 bound.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return clean;
}

bool EncodeAnsi(UINT codePage, const char16_t* s, size_t n, const std::string& defaultChar, std::string& out) {
    Converter converter(IconvName(codePage), "UTF-16LE");
    if (!converter.ok()) return false;
    bool clean = true;
    std::string units;
    for (size_t i = 0; i < n; ++i) {
        // iconv reads UTF-16LE, so each unit is laid out low byte first.
        units.push_back(static_cast<char>(s[i] & 0xFF));
        units.push_back(static_cast<char>(s[i] >> 8));
    }
    const char* in = units.data();
    size_t left = units.size();
    while (left > 0) {
        int stop = converter.Run(in, left, out);
        if (stop == 0) break;
        clean = false;
        // The default character is added once for each character that cannot be converted,
        // whatever its length.
        out += defaultChar;
        // Pass over the unit, or the surrogate pair, that the code page lacks.
        size_t at = units.size() - left;
        char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(units[at]) | (static_cast<unsigned char>(units[at + 1]) << 8));
        // A high surrogate with at least 4 bytes left skips as a pair; otherwise one unit is
        // skipped, and min keeps a short tail from overrunning.
        size_t skip = unit >= 0xD800 && unit < 0xDC00 && left >= 4 ? 4 : 2;
        in += std::min(skip, left);
        left -= std::min(skip, left);
    }
    return clean;
}

}  // namespace

UINT GetACP() { return Resolve(CP_ACP); }

// CP_ACP and CP_THREAD_ACP are aliases rather than pages, so they are not valid here even though
// Resolve maps them.
BOOL IsValidCodePage(UINT codePage) { return codePage != CP_ACP && codePage != CP_THREAD_ACP && Resolve(codePage) != 0; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide, int cchWide) {
    // With this call's failure switch on, it answers 0 before any argument check.
    if (hostwin::Injected("MultiByteToWideChar")) return 0;
    // Rejects a null or empty input, a negative output size, a null buffer with a non-zero size
    // and an output buffer at the same address as the input.
    if (!multiByte || cbMultiByte == 0 || cchWide < 0 || (cchWide > 0 && !wide) ||
        (wide && static_cast<const void*>(wide) == static_cast<const void*>(multiByte)))
        return CodepagesFail(ERROR_INVALID_PARAMETER);
    UINT page = Resolve(codePage);
    if (!page) return CodepagesFail(ERROR_INVALID_PARAMETER);
    // UTF-8 takes only MB_ERR_INVALID_CHARS; the ANSI pages also accept MB_PRECOMPOSED, which
    // changes nothing in the decode.
    if (page == CP_UTF8 ? (flags & ~MB_ERR_INVALID_CHARS) != 0 : (flags & ~(MB_ERR_INVALID_CHARS | MB_PRECOMPOSED)) != 0)
        return CodepagesFail(ERROR_INVALID_FLAGS);
    // Any negative count measures up to the NUL and includes it, e.g. "héllo" in UTF-8 gives 7
    // bytes and 6 units.
    size_t n = cbMultiByte < 0 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
    std::u16string text;
    bool clean = page == CP_UTF8 ? DecodeUtf8(reinterpret_cast<const unsigned char*>(multiByte), n, text)
                                 : DecodeAnsi(page, multiByte, n, text);
    // This is checked before the size query, so a sizing call also fails on bad input.
    if (!clean && (flags & MB_ERR_INVALID_CHARS)) return CodepagesFail(ERROR_NO_UNICODE_TRANSLATION);
    if (cchWide == 0) return static_cast<int>(text.size());
    // A short buffer gets nothing written; there is no partial output.
    if (text.size() > static_cast<size_t>(cchWide)) return CodepagesFail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(wide, text.data(), text.size() * sizeof(WCHAR));
    return static_cast<int>(text.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWide, LPSTR multiByte, int cbMultiByte,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) {
    if (hostwin::Injected("WideCharToMultiByte")) return 0;
    if (!wide || cchWide == 0 || cbMultiByte < 0 || (cbMultiByte > 0 && !multiByte) ||
        (multiByte && static_cast<const void*>(wide) == static_cast<const void*>(multiByte)))
        return CodepagesFail(ERROR_INVALID_PARAMETER);
    UINT page = Resolve(codePage);
    if (!page) return CodepagesFail(ERROR_INVALID_PARAMETER);
    // Any negative count includes the terminating NUL unit, as on the decode side.
    size_t n = cchWide < 0 ? std::char_traits<char16_t>::length(wide) + 1 : static_cast<size_t>(cchWide);
    std::string bytes;
    bool clean;
    if (page == CP_UTF8) {
        // A default character or flag pointer is refused before the flags are looked at.
        if (defaultChar || usedDefaultChar) return CodepagesFail(ERROR_INVALID_PARAMETER);
        if (flags & ~WC_ERR_INVALID_CHARS) return CodepagesFail(ERROR_INVALID_FLAGS);
        clean = EncodeUtf8(wide, n, bytes);
        if (!clean && (flags & WC_ERR_INVALID_CHARS)) return CodepagesFail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        if (flags & ~WC_NO_BEST_FIT_CHARS) return CodepagesFail(ERROR_INVALID_FLAGS);
        // A null or empty defaultChar gives "?"; on a double-byte page two bytes are taken when
        // the second is non-zero, otherwise one.
        std::string fallback = defaultChar && *defaultChar ? std::string(defaultChar, IsDoubleByte(page) && defaultChar[1] ? 2 : 1) : "?";
        clean = EncodeAnsi(page, wide, n, fallback, bytes);
        // Set whenever the encode was not clean, which includes a page iconv could not open.
        if (usedDefaultChar) *usedDefaultChar = clean ? FALSE : TRUE;
    }
    // A size of 0 answers the bytes needed and writes nothing.
    if (cbMultiByte == 0) return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(cbMultiByte)) return CodepagesFail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(multiByte, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}
