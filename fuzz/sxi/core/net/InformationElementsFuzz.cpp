// A beacon's information-element buffer from the air: any bytes are read without harm, the
// elements read cover exactly the bytes reported, and every security read from an element carries
// codes the Wi-Fi model knows.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/net/WLanBeaconIE.h"

namespace {

using fuzzsupport::Check;

bool KnownAuthentication(int32_t a) { return a == 0 || a == 2 || a == 3 || a == 5 || a == 6 || a == 0x7fff; }
bool KnownEncryption(int32_t e) { return (e >= 0 && e <= 3) || e == 0x7fff; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    using namespace Sxi::Networking;
    Sxi::Array<WLanBeaconIE> elements;
    uint32_t consumed = ParseInformationElements(data, static_cast<uint32_t>(size), elements);
    Check(consumed <= size);
    Check(size - consumed < 2 || data[consumed + 1] + 2u > size - consumed);
    uint32_t offset = 0;
    Sxi::Array<WLanSecurity> all;
    for (const WLanBeaconIE& element : elements) {
        Check(element.Id() == data[offset] && element.Length() == data[offset + 1]);
        Check(std::memcmp(element.Data(), data + offset + 2, element.Length()) == 0);
        offset += static_cast<uint32_t>(element.Size());
        Sxi::Array<WLanSecurity> securities = element.GetSecurities();
        Check(securities.IsEmpty() != element.IsSecurityElement());
        for (const WLanSecurity& s : securities)
            Check(KnownAuthentication(s.authentication) && KnownEncryption(s.unicastEncryption) &&
                  KnownEncryption(s.groupEncryption));
        element.AppendSecurities(all);
    }
    Check(offset == consumed);
    AddMixedCipherSecurities(all);
    return 0;
}
