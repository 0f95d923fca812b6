#pragma once
// One 802.11 information element of a beacon, the reader of a beacon's element buffer, and the
// security offers of the RSN and WPA elements.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/net/WLanSecurity.h"

namespace Sxi::Networking {

class WLanBeaconIE {
public:
    static constexpr uint8_t kIdRsn = 48;
    static constexpr uint8_t kIdVendor = 221;  // a WPA element is a vendor element of OUI 00-50-F2, type 1

    // Id 255, length 0, all data zero.
    WLanBeaconIE() = default;
    // The element at `raw`: its id, its length and that many data bytes (the caller has checked
    // that they are there).
    explicit WLanBeaconIE(const uint8_t* raw);

    uint8_t Id() const { return id_; }
    uint8_t Length() const { return length_; }
    const uint8_t* Data() const { return data_; }
    // Its size in the buffer: length + 2.
    int Size() const { return length_ + 2; }

    // Same id, same length and the same data bytes within the length.
    bool operator==(const WLanBeaconIE& other) const;
    bool operator!=(const WLanBeaconIE& other) const { return !(*this == other); }

    // A well-formed RSN or WPA element.
    bool IsSecurityElement() const;
    // Appends every security the element offers (nothing when it is not a well-formed security
    // element), skipping securities already in the list.
    void AppendSecurities(Array<WLanSecurity>& securities) const;
    Array<WLanSecurity> GetSecurities() const;

private:
    uint8_t id_ = 255;
    uint8_t length_ = 0;
    uint8_t data_[255] = {};
};

// Appends every complete element of the buffer and answers the number of bytes they take: the
// reading stops at the first element that does not fit (callers compare with the length).
uint32_t ParseInformationElements(const uint8_t* buffer, uint32_t length, Array<WLanBeaconIE>& elements);
Array<WLanBeaconIE> ParseInformationElements(const uint8_t* buffer, uint32_t length);

// A cipher suite (OUI and type) as an encryption code, and an AKM suite as an authentication code;
// the suite's own OUI (00-50-F2 WPA, 00-0F-AC RSN) decides between WPA and WPA2.
int32_t EncryptionFromCipherSuite(const uint8_t suite[4]);
int32_t AuthenticationFromAkmSuite(const uint8_t suite[4]);

// Adds the mixed-cipher combinations an access point offering both TKIP and AES accepts:
// {2,3,2} and {2,2,3} when {2,2,2} and {2,3,3} are there, and the same for WPA2-PSK (5).
void AddMixedCipherSecurities(Array<WLanSecurity>& securities);

}  // namespace Sxi::Networking
