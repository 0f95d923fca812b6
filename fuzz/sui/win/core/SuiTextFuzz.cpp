// Arbitrary bytes through the framework string's readers of outside text: DecodeText, the
// unescapers, NextToken and Format. Nothing may crash, and escaping then unescaping gives the
// text back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiString.h"

namespace {

using fuzzsupport::Check;

bool Same(const SuiString& a, const SuiString& b) {
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.GetLength()) * sizeof(WCHAR)) == 0;
}

// escape then unescape is the identity on texts without NUL characters.
void CheckRoundTrip(const SuiString& text, bool (SuiString::*escape)(), bool (SuiString::*unescape)()) {
    SuiString s(text);
    Check((s.*escape)());
    Check((s.*unescape)());
    Check(Same(s, text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool started = SuiInitialize(false);
    (void)machine;
    (void)started;
    if (size > (1 << 16)) return 0;

    SuiString decoded;
    int encoding = 0;
    if (decoded.DecodeText(data, static_cast<int>(size), &encoding))
        Check(encoding == SuiString::kEncodingAnsi || encoding == SuiString::kEncodingUtf8 ||
              encoding == SuiString::kEncodingUtf16LE);
    else
        Check(decoded.IsEmpty());

    // The bytes as UTF-16 units (any odd byte dropped), cut at the first NUL.
    std::u16string units(size / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(WCHAR));
    units.resize(std::char_traits<char16_t>::length(units.c_str()));
    SuiString text(units.c_str(), static_cast<int>(units.size()));

    for (bool (SuiString::*unescape)() : {&SuiString::XmlUnescape, &SuiString::UrlDecode, &SuiString::CUnescape,
                                          &SuiString::RcUnescape, &SuiString::RemoveMnemonicMarkers}) {
        SuiString s(text);
        if (!(s.*unescape)()) Check(s.IsEmpty());
    }
    CheckRoundTrip(text, &SuiString::XmlEscape, &SuiString::XmlUnescape);
    CheckRoundTrip(text, &SuiString::UrlEncode, &SuiString::UrlDecode);
    CheckRoundTrip(text, &SuiString::CEscape, &SuiString::CUnescape);
    CheckRoundTrip(text, &SuiString::RcEscape, &SuiString::RcUnescape);
    CheckRoundTrip(text, &SuiString::EscapeAmpersands, &SuiString::RemoveMnemonicMarkers);

    for (WCHAR separator : {WCHAR{0}, WCHAR{u','}, WCHAR{u';'}}) {
        const WCHAR* cursor = text.c_str();
        SuiString token;
        for (int guard = 0; guard <= text.GetLength() + 1 && token.NextToken(cursor, separator); ++guard) {
            Check(!token.IsEmpty());
            Check(cursor >= text.c_str() && cursor <= text.c_str() + text.GetLength());
        }
    }

    SuiString formatted;
    if (!formatted.Format(text.c_str(), 42, u"word", int64_t{-7}, uint64_t{1} << 40)) Check(formatted.IsEmpty());
    return 0;
}
