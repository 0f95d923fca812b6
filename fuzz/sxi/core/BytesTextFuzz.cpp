// Hexadecimal and Base64 text from outside: any text decodes without harm, and any bytes survive
// a round trip through both text forms.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace {

using Sxi::ByteArray;
using Sxi::String;

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cap keeps the size within int32_t, so the cast below cannot overflow.
    if (size > (1 << 20)) return 0;
    auto length = static_cast<int32_t>(size);
    String text = String::FromUtf8(reinterpret_cast<const char*>(data), length);

    ByteArray hex = ByteArray::FromHex(text);
    // Only hex-digit text may decode, and an odd digit count rounds up: 3 digits give (3 + 1) / 2
    // = 2 bytes.
    Check(hex.IsNull() || (text.IsHexDigits() && hex.Size() == (text.Length() + 1) / 2));
    // Only even-length text can equal its re-encoding, and case is ignored because the input may
    // mix cases.
    if (!hex.IsNull() && text.Length() % 2 == 0) Check(String::CompareIgnoreCase(hex.ToHex(), text) == 0);

    ByteArray strict = ByteArray::FromBase64(text, false);
    ByteArray lenient = ByteArray::FromBase64(text, true);
    Check(strict.IsNull() || strict == lenient);
    Check(lenient.Size() <= text.Length());

    ByteArray bytes(data, length);
    Check(ByteArray::FromHex(bytes.ToHex()) == bytes);
    for (uint32_t mode : {0u, 1u, 2u}) Check(ByteArray::FromBase64(bytes.ToBase64(mode), false) == bytes);
    // Once there are two bytes, a ':' separator appears, and FromHex must refuse it; a single byte
    // has no separator.
    if (bytes.Size() > 1) Check(ByteArray::FromHex(bytes.ToHex(u':')).IsNull());
    return 0;
}
