// Arbitrary bytes through the framework string's readers of outside text: the unescapers,
// NextToken and Format. Nothing may crash, and escaping then unescaping gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiString.h"

namespace {

using fuzzsupport::Check;

bool Same(const SuiString& a, const SuiString& b) {
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.GetLength()) * sizeof(char16_t)) == 0;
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
    static bool started = SuiCoreStart();
    (void)machine;
    (void)started;
    if (size > (1 << 16)) return 0;

    // The bytes as UTF-16 units (any odd byte dropped), cut at the first NUL.
    std::u16string units(size / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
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

    for (char16_t separator : {char16_t{0}, char16_t{u','}, char16_t{u';'}}) {
        const char16_t* cursor = text.c_str();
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
