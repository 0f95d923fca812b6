#include "setup/engine/WebText.h"

#include "sxi/core/ByteArray.h"
#include "sxi/core/StringBuilder.h"

namespace {

bool IsAsciiLetterOrDigit(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

const char* HtmlReference(uint32_t c) {
    switch (c) {
    case '&': return "&amp;";
    case '>': return "&gt;";
    case '<': return "&lt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
    }
}

}  // namespace

Sxi::String UrlEncode(const Sxi::String& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Byte by byte over the UTF-8 form: an ASCII character is its own byte, so the rule for ASCII
    // is unchanged, and a character from U+0080 up is escaped as its UTF-8 bytes, as addresses
    // carry them.
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    Sxi::StringBuilder out(bytes.Size());
    for (int32_t i = 0; i < bytes.Size(); ++i) {
        const uint8_t c = bytes.Data()[i];
        if (IsAsciiLetterOrDigit(c)) {
            out.Append(c);
        } else {
            out.Append('%');
            out.Append(static_cast<uint32_t>(kDigits[c >> 4]));
            out.Append(static_cast<uint32_t>(kDigits[c & 0xF]));
        }
    }
    return out.ToString();
}

Sxi::String MakeBreakableHtml(const Sxi::String& text, int32_t maxRun) {
    if (text.IsEmpty()) return Sxi::String();
    const bool breaks = maxRun > 0 && maxRun < text.Length();
    Sxi::StringBuilder out(text.Length());
    int32_t run = 0;
    bool afterSpace = false;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t unit = text.At(i);
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;  // the second half of a pair, taken with its first
        const uint32_t c = text.CodePointAt(i);
        if (breaks && ++run > maxRun) {
            out.Append(Sxi::String("<wbr/>"));
            run = 1;  // this character starts the next run, so no run grows past maxRun
        }
        if (c == ' ') {
            run = 0;
            out.Append(afterSpace ? Sxi::String("&nbsp;") : Sxi::String(" "));
            afterSpace = true;
            continue;
        }
        afterSpace = false;
        if (const char* reference = HtmlReference(c))
            out.Append(Sxi::String(reference));
        else
            out.Append(c);
    }
    return out.ToString();
}
