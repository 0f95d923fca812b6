/*
 * Reads 802.11 information elements out of a beacon's element buffer and turns RSN and WPA
 * elements into security offers. ParseInformationElements copies each whole element into a
 * WLanBeaconIE. ReadSecurityBody checks an element's layout and records where its group cipher,
 * pairwise list and AKM list sit. AppendSecurities maps those suites through
 * EncryptionFromCipherSuite and AuthenticationFromAkmSuite and pairs every AKM with every pairwise
 * cipher in the caller's list, and AddMixedCipherSecurities can then extend such a list.
 */
#include "sxi/core/net/WLanBeaconIE.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Sxi::Networking {

namespace {

constexpr uint8_t kWpaOui[3] = {0x00, 0x50, 0xF2};
constexpr uint8_t kRsnOui[3] = {0x00, 0x0F, 0xAC};

bool HasOui(const uint8_t* suite, const uint8_t (&oui)[3]) { return std::memcmp(suite, oui, 3) == 0; }

// Suite counts are stored low byte first: bytes 02 00 give 2.
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The fields of a well-formed security element, as positions in its data.
struct SecurityBody {
    const uint8_t* group = nullptr;
    const uint8_t* pairwise = nullptr;
    uint32_t pairwiseCount = 0;
    const uint8_t* akm = nullptr;
    uint32_t akmCount = 0;
};

// What a field that ends exactly at the end of the element means.
enum class AtEnd { Invalid, Continue, Valid };

// Walks the element's body; false when it is not a well-formed RSN or WPA element.
bool ReadSecurityBody(uint8_t id, uint8_t length, const uint8_t* data, SecurityBody& body) {
    // p and remaining track the unread body; a WPA element starts them after its OUI and type
    // byte, so both kinds are read from the version field on.
    const uint8_t* p = data;
    uint32_t remaining = length;
    if (id == WLanBeaconIE::kIdVendor) {
        if (length < 4 || !HasOui(data, kWpaOui) || data[3] != 1) return false;
        if (length == 4) return false;  // nothing after the OUI and type
        p += 4;
        remaining -= 4;
    } else if (id != WLanBeaconIE::kIdRsn) {
        return false;
    }

    // Takes one field: Invalid when it does not fit, otherwise its rule for ending the element.
    // `done` is set when the element ends well-formed with this field.
    bool done = false;
    auto take = [&](uint32_t size, AtEnd atEnd, const uint8_t** field) {
        if (remaining < size) return false;
        if (field) *field = p;
        if (remaining == size) {
            if (atEnd == AtEnd::Invalid) return false;
            if (atEnd == AtEnd::Valid) done = true;
        }
        p += size;
        remaining -= size;
        return true;
    };

    const uint8_t* countField = nullptr;
    // Example: a 10-byte RSN body with both counts zero reads version, group, pairwise count, an
    // empty pairwise list, AKM count and an empty AKM list, which ends it and sets done. A body
    // that stops right after the pairwise count is refused, because the empty pairwise list then
    // ends it under AtEnd::Invalid.
    if (!take(2, AtEnd::Invalid, nullptr)) return false;  // version
    if (!take(4, AtEnd::Invalid, &body.group)) return false;
    if (!take(2, AtEnd::Continue, &countField)) return false;
    body.pairwiseCount = Little16(countField);
    if (!take(4 * body.pairwiseCount, AtEnd::Invalid, &body.pairwise)) return false;
    if (!take(2, AtEnd::Continue, &countField)) return false;
    body.akmCount = Little16(countField);
    if (!take(4 * body.akmCount, AtEnd::Valid, &body.akm)) return false;
    if (done) return true;
    if (!take(2, AtEnd::Valid, nullptr)) return false;  // RSN capabilities
    if (done) return true;
    if (!take(2, AtEnd::Continue, &countField)) return false;  // PMKID count
    uint32_t pmkids = Little16(countField);
    if (!take(16 * pmkids, AtEnd::Valid, nullptr)) return false;
    // Anything after the PMKID list (a group management cipher suite, say) is not accepted.
    return done;
}

template <class T>
void AddUnique(std::vector<T>& list, const T& value) {
    // Keeps the first occurrence and its position, so the pairing below follows suite order.
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// length_ is at most 255, so the copy fits data_; bytes past the length keep their zero start.
WLanBeaconIE::WLanBeaconIE(const uint8_t* raw) : id_(raw[0]), length_(raw[1]) {
    std::memcpy(data_, raw + 2, length_);
}

bool WLanBeaconIE::operator==(const WLanBeaconIE& other) const {
    return id_ == other.id_ && length_ == other.length_ && std::memcmp(data_, other.data_, length_) == 0;
}

bool WLanBeaconIE::IsSecurityElement() const {
    SecurityBody body;
    return ReadSecurityBody(id_, length_, data_, body);
}

void WLanBeaconIE::AppendSecurities(Array<WLanSecurity>& securities) const {
    SecurityBody body;
    if (!ReadSecurityBody(id_, length_, data_, body)) return;
    // The group cipher stands in for a pairwise suite of type 0 and for an empty pairwise list.
    int32_t group = EncryptionFromCipherSuite(body.group);
    std::vector<int32_t> pairwise, akms;
    for (uint32_t i = 0; i < body.pairwiseCount; ++i) {
        int32_t encryption = EncryptionFromCipherSuite(body.pairwise + 4 * i);
        AddUnique(pairwise, encryption == WLanEncryptionNone ? group : encryption);
    }
    for (uint32_t i = 0; i < body.akmCount; ++i) AddUnique(akms, AuthenticationFromAkmSuite(body.akm + 4 * i));
    // The placeholders keep the pairing from yielding nothing: two AKM suites and no pairwise
    // suite still give two securities, each using the group cipher as unicast and group.
    if (akms.empty()) akms.push_back(WLanAuthenticationUnknown);
    if (pairwise.empty()) pairwise.push_back(group);
    for (int32_t akm : akms) {
        for (int32_t cipher : pairwise) {
            WLanSecurity security(akm, cipher, group);
            // Entries already present, such as those from the beacon's other security element, are
            // not added again.
            if (securities.Find(security) == securities.End()) securities.Append(security);
        }
    }
}

Array<WLanSecurity> WLanBeaconIE::GetSecurities() const {
    Array<WLanSecurity> securities;
    AppendSecurities(securities);
    return securities;
}

uint32_t ParseInformationElements(const uint8_t* buffer, uint32_t length, Array<WLanBeaconIE>& elements) {
    if (buffer == nullptr) return 0;
    uint32_t offset = 0;
    // Continues while two header bytes remain and the declared length fits after them. With length
    // 10 and a first length byte of 9, 9 > 8, so nothing is appended and 0 is answered. offset
    // never passes length, so the subtractions cannot wrap.
    while (length - offset >= 2 && buffer[offset + 1] <= length - offset - 2) {
        elements.Append(WLanBeaconIE(buffer + offset));
        offset += buffer[offset + 1] + 2u;
    }
    return offset;
}

Array<WLanBeaconIE> ParseInformationElements(const uint8_t* buffer, uint32_t length) {
    Array<WLanBeaconIE> elements;
    ParseInformationElements(buffer, length, elements);
    return elements;
}

int32_t EncryptionFromCipherSuite(const uint8_t suite[4]) {
    // A suite with any other OUI is Unknown whatever its type byte.
    if (!HasOui(suite, kWpaOui) && !HasOui(suite, kRsnOui)) return WLanEncryptionUnknown;
    switch (suite[3]) {
    case 0: return WLanEncryptionNone;  // use the group cipher
    case 1:
    case 5: return WLanEncryptionWep;  // WEP-40, WEP-104
    case 2: return WLanEncryptionTkip;
    case 4: return WLanEncryptionAes;  // CCMP
    default: return WLanEncryptionUnknown;
    }
}

int32_t AuthenticationFromAkmSuite(const uint8_t suite[4]) {
    bool wpa = HasOui(suite, kWpaOui);
    if (!wpa && !HasOui(suite, kRsnOui)) return WLanAuthenticationUnknown;
    switch (suite[3]) {
    // The same type byte means WPA under the WPA OUI and WPA2 under the RSN OUI.
    case 1: return wpa ? WLanAuthenticationWpa : WLanAuthenticationWpa2;        // 802.1X
    case 2: return wpa ? WLanAuthenticationWpaPsk : WLanAuthenticationWpa2Psk;  // PSK
    default: return WLanAuthenticationUnknown;
    }
}

void AddMixedCipherSecurities(Array<WLanSecurity>& securities) {
    auto has = [&](const WLanSecurity& s) { return securities.Find(s) != securities.End(); };
    // Each authentication is checked on its own, and mixed entries go after the existing ones, so
    // earlier entries keep their positions.
    for (int32_t auth : {WLanAuthenticationWpaPsk, WLanAuthenticationWpa2Psk}) {
        if (!has({auth, WLanEncryptionTkip, WLanEncryptionTkip}) || !has({auth, WLanEncryptionAes, WLanEncryptionAes}))
            continue;
        for (WLanSecurity mixed : {WLanSecurity(auth, WLanEncryptionAes, WLanEncryptionTkip),
                                   WLanSecurity(auth, WLanEncryptionTkip, WLanEncryptionAes)})
            if (!has(mixed)) securities.Append(mixed);
    }
}

}  // namespace Sxi::Networking
