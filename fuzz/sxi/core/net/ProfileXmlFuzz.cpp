// Profile documents as the WLAN service hands them back (another program may have stored them):
// any bytes read without harm, to the default profile or to codes the Wi-Fi model knows, and a
// valid profile read survives being written and read again.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanSsid.h"

namespace {

using fuzzsupport::Check;

bool KnownAuthentication(int32_t a) { return (a >= 0 && a <= 3) || a == 5 || a == 6 || a == 0x7fff; }
bool KnownEncryption(int32_t e) { return (e >= 0 && e <= 3) || e == 0x7fff; }

// Control characters cannot travel in XML text; only the name has a way around that.
bool PlainText(const Sxi::String& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        if (text[i] < 0x20 || text[i] == 0xFFFE || text[i] == 0xFFFF) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    using namespace Sxi::Networking;
    WLanConnectionProfile read =
        WLanConnectionProfile::FromXml(Sxi::String::FromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size)));
    const WLanSecurity& security = read.GetSecurity();
    Check(KnownAuthentication(security.authentication) && KnownEncryption(security.unicastEncryption));
    Check(security.unicastEncryption == security.groupEncryption);
    Check(read.GetMode() == 0 || read.GetMode() == 1);
    // One text for each byte string: the SSID read is the text of its own bytes.
    Check(SsidFromBytes(SsidBytes(read.GetSsid())) == read.GetSsid());
    if (read.IsValid() && PlainText(read.GetKey())) {
        WLanConnectionProfile again = WLanConnectionProfile::FromXml(read.ToXml());
        Check(again.GetSsid() == read.GetSsid() && again.GetKey() == read.GetKey());
        Check(again.GetSecurity() == read.GetSecurity() && again.GetMode() == read.GetMode());
    }
    return 0;
}
