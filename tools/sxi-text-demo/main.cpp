// sxi-text-demo: shows texts and bytes through the Sxi text core: UTF-16 units and code points,
// the byte encodings with and without byte-order marks, hexadecimal and Base64 forms, the hash,
// the decoding of bytes (byte-order-mark detection, ill-formed UTF-8), locale-aware order,
// formatting and value types.
//
// Usage: sxi-text-demo                      a tour with built-in samples
//        sxi-text-demo TEXT...              each UTF-8 argument in every form
//        sxi-text-demo --hex HEX...         decode bytes given in hexadecimal
//        sxi-text-demo --base64 TEXT...     decode bytes given in Base64
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Ip4Address.h"
#include "sxi/core/OsVersion.h"
#include "sxi/core/String.h"

namespace {

using Sxi::ByteArray;
using Sxi::String;
using Sxi::TextEncoding;
namespace Flag = Sxi::EncodeFlag;

// Writes a String to standard output as UTF-8.
void Print(const String& s) {
    ByteArray bytes = s.ToUtf8(Flag::NoTerminator);
    std::fwrite(bytes.Data(), 1, static_cast<size_t>(bytes.Size()), stdout);
}

void Line(const char* label, const String& value) {
    std::printf("  %-16s ", label);
    Print(value);
    std::printf("\n");
}

String Units(const String& s) {
    Sxi::Array<String> units;
    for (int32_t i = 0; i < s.Length(); ++i) units.Append(String::Hex(s[i], 4));
    return String::Join(u' ', units);
}

String CodePoints(const String& s) {
    Sxi::Array<String> points;
    for (int32_t i = 0; i < s.Length(); ++i)
        if (uint32_t c = s.CodePointAt(i)) points.Append("U+" + String::Hex(c, 4));  // 0: second half of a pair
    return String::Join(u' ', points);
}

const char* EncodingName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Ascii7: return "7-bit ASCII";
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16LE: return "UTF-16LE";
    case TextEncoding::Utf16BE: return "UTF-16BE";
    case TextEncoding::Utf32LE: return "UTF-32LE";
    case TextEncoding::Utf32BE: return "UTF-32BE";
    default: return "none (no byte-order mark)";
    }
}

void ShowText(const String& s) {
    std::printf("== \"");
    Print(s);
    std::printf("\"\n");
    std::printf("  %-16s %d\n", "UTF-16 units", s.Length());
    Line("units", Units(s));
    Line("code points", CodePoints(s));
    Line("UTF-8", s.ToUtf8(Flag::NoTerminator).ToHex(u' '));
    Line("UTF-16LE + mark", s.ToUtf16LE(Flag::ByteOrderMark | Flag::NoTerminator).ToHex(u' '));
    Line("UTF-32BE", s.ToUtf32BE(Flag::NoTerminator).ToHex(u' '));
    ByteArray ascii = s.ToAscii(Flag::NoTerminator);
    Line("7-bit ASCII", s.IsAscii() ? ascii.ToHex(u' ') : String("(not 7-bit text)"));
    Line("hex of UTF-8", s.ToUtf8(Flag::NoTerminator).ToHex());
    Line("Base64 of UTF-8", s.ToUtf8(Flag::NoTerminator).ToBase64());
    std::printf("  %-16s 0x%08X\n", "hash", static_cast<unsigned>(s.HashCode()));
}

void ShowBytes(const ByteArray& bytes) {
    std::printf("== bytes ");
    Print(bytes.IsNull() ? String("(none: not valid text of that form)") : bytes.ToHex(u' '));
    std::printf("\n");
    if (bytes.IsNull()) return;
    TextEncoding found;
    String marked = String::FromBytes(bytes.Data(), bytes.Size(), found);
    std::printf("  %-16s %s\n", "byte-order mark", EncodingName(found));
    if (found != TextEncoding::None) {
        Line("text", marked);
        Line("units", Units(marked));
        return;
    }
    String utf8 = String::FromUtf8(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    Line("as UTF-8", utf8);
    Line("units", Units(utf8));
    int32_t replaced = utf8.CountOf(0xFFFD);
    if (replaced > 0) std::printf("  %-16s %d U+FFFD in place of ill-formed input\n", "", replaced);
}

void ShowLocaleOrder() {
    const char* words[] = {"nube", ("\xC3\xB1" "and\xC3\xBA"), "Nube", "oso", "co-op", "coop"};
    for (auto [lcid, name] : {std::pair{0x0409u, "en-US"}, {0x0C0Au, "es-ES"}}) {
        Sxi::Array<String> list;
        for (const char* w : words) list.Append(String::FromUtf8(w));
        Sxi::Locale locale(lcid);
        list.Sort([locale](const String& a, const String& b) { return String::Compare(a, b, locale) < 0; });
        std::printf("  %-16s ", name);
        for (const String& w : list) {
            Print(w);
            std::printf("  ");
        }
        std::printf("\n");
    }
}

void ShowFormatting() {
    const int done = 3, steps = 7;
    Line("Format", String::Format("%1 of %2 steps done (%3%%)", String::Number(done), String::Number(steps),
                                  String::Number(done * 100 / steps)));
    for (auto [lcid, name] : {std::pair{0x0409u, "en-US"}, {0x0407u, "de-DE"}, {0x040Cu, "fr-FR"}, {0x0439u, "hi-IN"}})
        Line(name, String::FormatNumber(-1234567, Sxi::Locale(lcid)));
    Line("ToTitleCase", String("wI-fI sETUP assistant").ToTitleCase(Sxi::Locale(0x0409)));
    Line("XmlEscaped", String::FromUtf8("<ssid name=\"Caf\xc3\xa9 & Bar\"/>").XmlEscaped());
    Line("PercentEncoded", String::FromUtf8("p@ss w\xC3\xB6rd/1").PercentEncoded());
    Line("Guid::Create", Sxi::Guid::Create().ToString(1));
    Line("OsVersion", Sxi::OsVersion::Parse("6.1.1.0.7601").ToString());
    Sxi::Networking::Ip4Address router(String("192.168.1.1"));
    Line("Ip4Address", Sxi::String::Format("%1 (type %2, usable: %3)", router.ToString(),
                                           String::Number(router.Type()), router.IsUsable() ? "yes" : "no"));
}

void Tour() {
    std::printf("Sxi text core: Strings are immutable, shared UTF-16; bytes travel as ByteArrays.\n\n");
    for (const char* sample : {"Corvane Connect Setup", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln",
                               "Wi-Fi \xF0\x9F\x93\xB6 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}) {
        ShowText(String::FromUtf8(sample));
        std::printf("\n");
    }
    std::printf("Decoding bytes: a byte-order mark decides; without one the demo falls back to UTF-8.\n\n");
    for (const char* hex : {"EFBBBF4772C3BC C39F65", "FFFE41003DD800DE", "0000FEFF0001F600", "FEFF00410042",
                            "4B C3 B6 6C 6E", "41 C0 80 42 ED A0 80 43 E2 82 F5"}) {
        std::string digits;
        for (const char* p = hex; *p; ++p)
            if (*p != ' ') digits += *p;
        ShowBytes(ByteArray::FromHex(String(digits.c_str())));
        std::printf("\n");
    }
    std::printf("Locale-aware order (case and accents weigh last; Spanish sorts \xC3\xB1 after n):\n");
    ShowLocaleOrder();
    std::printf("\nFormatting and values:\n");
    ShowFormatting();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Tour();
        return 0;
    }
    std::string mode = argv[1];
    if (mode == "--help" || mode == "-h") {
        std::printf("usage: sxi-text-demo [TEXT... | --hex HEX... | --base64 TEXT...]\n");
        return 0;
    }
    if (mode == "--hex" || mode == "--base64") {
        for (int i = 2; i < argc; ++i) {
            String text = String::FromUtf8(argv[i]);
            ShowBytes(mode == "--hex" ? ByteArray::FromHex(text) : ByteArray::FromBase64(text, false));
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        ShowText(String::FromUtf8(argv[i]));
        if (i + 1 < argc) std::printf("\n");
    }
    return 0;
}
