/*
 * Builds remembered-network profiles, immutable and mutable, from the SSID bytes, a security code
 * and the store's two identifiers. Both classes are registered with the run-time class table at
 * load time. Profiles made by Make carry the identifiers, while those made by networkProfile start
 * empty and are filled through the setters.
 */
#include "host/mac/CWNetworkProfile.h"

#include "host/mac/CoreWlanSupport.h"

using namespace hostmac::corewlan;

const objc_class CWNetworkProfile::kClass{
    "CWNetworkProfile", kFramework, [](const NSObject* object) { return dynamic_cast<const CWNetworkProfile*>(object) != nullptr; }};
const objc_class CWMutableNetworkProfile::kClass{
    "CWMutableNetworkProfile", kFramework,
    [](const NSObject* object) { return dynamic_cast<const CWMutableNetworkProfile*>(object) != nullptr; }};

namespace {
[[maybe_unused]] const bool profileRegistered =
    (hostmac::RegisterClass(&CWNetworkProfile::kClass), hostmac::RegisterClass(&CWMutableNetworkProfile::kClass), true);
}

CWNetworkProfile* CWNetworkProfile::Make(const std::string& ssid, int security, const std::string& networkId,
                                         const std::string& passwordId) {
    CWNetworkProfile* profile = new CWNetworkProfile();
    profile->ssid_ = ssid;
    profile->security_ = security;
    profile->networkId_ = networkId;
    profile->passwordId_ = passwordId;
    profile->autorelease();
    return profile;
}

// Empty SSID bytes answer nil, while ssidData below answers empty data for the same profile.
const NSString* CWNetworkProfile::ssid() const { return ssid_.empty() ? nullptr : String(ssid_); }

const NSData* CWNetworkProfile::ssidData() const {
    const NSData* data = NSData::Make(ssid_);
    data->autorelease();
    return data;
}

bool CWNetworkProfile::isEqual(const NSObject* other) const {
    auto* profile = dynamic_cast<const CWNetworkProfile*>(other);
    // Equality ignores the two store identifiers, so a profile rebuilt from the same SSID and
    // security matches one read from the store. A mutable profile can compare equal too, because
    // the cast accepts the subclass.
    return profile && profile->ssid_ == ssid_ && profile->security_ == security_;
}

CWMutableNetworkProfile* CWMutableNetworkProfile::networkProfile() {
    CWMutableNetworkProfile* profile = new CWMutableNetworkProfile();
    profile->autorelease();
    return profile;
}

// Nil data clears the SSID; otherwise the bytes are kept as they are, with no text decoding.
void CWMutableNetworkProfile::setSsidData(const NSData* data) { ssid_ = data ? data->Bytes() : std::string(); }
