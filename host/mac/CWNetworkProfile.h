#pragma once
// CWNetworkProfile and CWMutableNetworkProfile (CoreWLAN 2): a remembered network, its SSID (as
// text and as bytes) and its security code. Two profiles are equal with the same SSID and security.
// The stand-in keeps the network's identifiers of the system's store with it, so that a commit
// keeps them.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFData.h"
#include "host/mac/CFString.h"
#include "host/mac/NSObject.h"
#include "host/mac/ObjcClasses.h"

class CWNetworkProfile : public NSObject {
public:
    static const objc_class kClass;
    // An autoreleased profile.
    static CWNetworkProfile* Make(const std::string& ssid, int security, const std::string& networkId,
                                  const std::string& passwordId);

    const NSString* ssid() const;  // nil without SSID
    const NSData* ssidData() const;
    NSInteger security() const { return security_; }
    bool isEqual(const NSObject* other) const override;

    const std::string& SsidBytes() const { return ssid_; }
    const std::string& NetworkId() const { return networkId_; }
    const std::string& PasswordId() const { return passwordId_; }

protected:
    CWNetworkProfile() = default;
    std::string ssid_;
    NSInteger security_ = 0;
    std::string networkId_, passwordId_;
};

class CWMutableNetworkProfile : public CWNetworkProfile {
public:
    static const objc_class kClass;
    // +networkProfile: a new empty (open) profile, autoreleased.
    static CWMutableNetworkProfile* networkProfile();
    void setSsidData(const NSData* data);
    void setSecurity(NSInteger security) { security_ = security; }
};
