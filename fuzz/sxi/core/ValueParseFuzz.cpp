// Values parsed from outside text: nothing crashes, and whatever parses prints back to text that
// parses to the same value.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Ip4Address.h"
#include "sxi/core/MacAddress.h"
#include "sxi/core/OsVersion.h"
#include "sxi/core/String.h"
#include "sxi/core/Version.h"

namespace {

using Sxi::String;

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    String text = String::FromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));

    int32_t value = 0, used = 0;
    // Text that ToInt accepts must be exactly what Number prints for its value, so leading zeros
    // or a plus sign must be refused.
    if (text.ToInt(value)) Check(String::Number(value) == text);
    // The second argument is size % 7, with 0 replaced by -1 (size 10 gives 3, size 14 gives -1);
    // whatever succeeds must report a used count inside the text.
    for (int32_t start : {-1, 0, 1, 3})
        if (text.ParseInt(start, size % 7 == 0 ? -1 : static_cast<int32_t>(size % 7), value, used))
            Check(used > 0 && used <= text.Length());
    double number = 0;
    if (!text.ToDouble(number)) Check(number == 0.0);

    // Each parser yields some value even for bad text, and printing that value and parsing it
    // again must give the same value.
    Sxi::Networking::Ip4Address ip(text);
    Check(Sxi::Networking::Ip4Address(ip.ToString()) == ip);
    Sxi::Networking::MacAddress mac(text);
    Check(Sxi::Networking::MacAddress(mac.ToString()) == mac);
    Sxi::Guid guid = Sxi::Guid::Parse(text);
    Check(Sxi::Guid::Parse(guid.ToString(1)) == guid);
    // A parsed Guid must print back to the input, ignoring case, using format 1 for 38-unit text
    // and 0 otherwise.
    if (!guid.IsNull()) Check(String::CompareIgnoreCase(guid.ToString(text.Length() == 38 ? 1 : 0), text) == 0);
    Sxi::Version version = Sxi::Version::Parse(text);
    Check(Sxi::Version::Parse(version.ToString()) == version);
    Sxi::OsVersion os = Sxi::OsVersion::Parse(text);
    Check(Sxi::OsVersion::Parse(os.ToString()) == os);

    // The input serves as its own format string, with an empty String among the arguments.
    String formatted = String::Format(text, "one", String(), text);
    Check(formatted.IsEmpty() || Sxi::Unicode::IsValidUtf16(formatted.Units(), formatted.Length()));
    Check(String::Join(u',', text.Split(u',')) == text);
    // After each CR LF and lone CR becomes LF, splitting into lines and joining with CR LF must
    // give every break as CR LF; "a\rb\r\nc" becomes "a\r\nb\r\nc".
    Check(String::Join(String("\r\n"), text.Replace("\r\n", "\n").Replace(u'\r', u'\n').SplitLines()) ==
          text.Replace("\r\n", "\n").Replace(u'\r', u'\n').Replace("\n", "\r\n"));
    return 0;
}
