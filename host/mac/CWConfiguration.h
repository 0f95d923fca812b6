#pragma once
// CWConfiguration and CWMutableConfiguration (CoreWLAN 2): an interface's remembered networks
// (networkProfiles, in preference order) and whether joined networks are remembered. A snapshot:
// changes reach the system only through -[CWInterface commitConfiguration:authorization:error:].
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFArray.h"
#include "host/mac/CWNetworkProfile.h"
#include "host/mac/NSSet.h"

class CWMutableConfiguration;

class CWConfiguration : public NSObject {
public:
    static const objc_class kClass;
    // An autoreleased snapshot (the profiles retained).
    static CWConfiguration* Make(const std::vector<const CWNetworkProfile*>& profiles, bool remember);

    const NSOrderedSet* networkProfiles() const;
    BOOL rememberJoinedNetworks() const { return remember_; }
    // A new mutable copy holding one reference.
    CWMutableConfiguration* mutableCopy() const;

    const std::vector<const CWNetworkProfile*>& Profiles() const { return profiles_; }

protected:
    CWConfiguration() = default;
    ~CWConfiguration() override;
    std::vector<const CWNetworkProfile*> profiles_;
    bool remember_ = true;
};

class CWMutableConfiguration : public CWConfiguration {
public:
    static const objc_class kClass;
    // Members that are not network profiles are ignored, as the framework refuses them.
    void setNetworkProfiles(const NSArray* profiles);
    void setRememberJoinedNetworks(BOOL remember) { remember_ = remember != NO; }

private:
    friend class CWConfiguration;
    CWMutableConfiguration() = default;
};
