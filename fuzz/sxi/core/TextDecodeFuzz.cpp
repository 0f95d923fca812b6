// Any bytes decode into a well-formed String by every decoder, and well-formed text survives a
// round trip through every encoding.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace {

using Sxi::String;
using Sxi::TextEncoding;

using fuzzsupport::Check;

// Every decoder's result must be valid UTF-16 with a zero unit just past its length, which the
// second check reads.
void CheckWellFormed(const String& s) {
    Check(Sxi::Unicode::IsValidUtf16(s.Units(), s.Length()));
    Check(s.Units()[s.Length()] == 0);
}

void CheckRoundTrips(const String& s) {
    namespace Flag = Sxi::EncodeFlag;
    // Codes 2 through 6 are each cast to a TextEncoding; text encoded with a byte order mark must
    // decode back to itself, and FromBytes must report that same encoding.
    for (int code = 2; code <= 6; ++code) {
        auto encoding = static_cast<TextEncoding>(code);
        Sxi::ByteArray bytes = s.Encode(encoding, Flag::ByteOrderMark | Flag::NoTerminator);
        TextEncoding found;
        Check(String::FromBytes(bytes.Data(), bytes.Size(), found) == s);
        Check(found == encoding);
    }
    Sxi::ByteArray utf8 = s.ToUtf8(Flag::NoTerminator);
    Check(String::FromUtf8(reinterpret_cast<const char*>(utf8.Data()), utf8.Size()) == s);
    // Only ASCII text can round-trip through ASCII; any other text must give a null ToAscii
    // result.
    if (s.IsAscii()) {
        Sxi::ByteArray ascii = s.ToAscii(Flag::NoTerminator);
        Check(String::FromAscii(reinterpret_cast<const char*>(ascii.Data()), ascii.Size()) == s);
    } else {
        Check(s.ToAscii().IsNull());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    auto length = static_cast<int32_t>(size);
    TextEncoding found;
    // The divisions drop trailing partial units: 7 bytes give 3 UTF-16 units or 1 UTF-32 unit.
    String decoded[] = {
        String::FromBytes(data, length, found),
        String::FromUtf8(reinterpret_cast<const char*>(data), length),
        String::FromAscii(reinterpret_cast<const char*>(data), length),
        String::FromUtf16LE(data, length / 2),
        String::FromUtf16BE(data, length / 2),
        String::FromUtf32LE(data, length / 4),
        String::FromUtf32BE(data, length / 4),
    };
    // FromBytes may report no encoding only when it decoded nothing.
    Check(found != TextEncoding::None || decoded[0].IsEmpty());
    for (const String& s : decoded) {
        CheckWellFormed(s);
        CheckRoundTrips(s);
    }
    return 0;
}
