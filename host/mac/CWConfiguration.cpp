/*
 * Implements the configuration snapshot as a vector of retained profile pointers. Make and
 * mutableCopy each retain every profile they copy in, setNetworkProfiles retains the new list
 * before releasing the old, and the destructor releases what is left. Make autoreleases its
 * result, while mutableCopy leaves the caller one reference.
 */
#include "host/mac/CWConfiguration.h"

#include "host/mac/CoreWlanSupport.h"

const objc_class CWConfiguration::kClass{
    "CWConfiguration", hostmac::corewlan::kFramework,
    [](const NSObject* object) { return dynamic_cast<const CWConfiguration*>(object) != nullptr; }};
const objc_class CWMutableConfiguration::kClass{
    "CWMutableConfiguration", hostmac::corewlan::kFramework,
    [](const NSObject* object) { return dynamic_cast<const CWMutableConfiguration*>(object) != nullptr; }};

namespace {
[[maybe_unused]] const bool cwConfigurationRegistered =
    (hostmac::RegisterClass(&CWConfiguration::kClass), hostmac::RegisterClass(&CWMutableConfiguration::kClass), true);
}

CWConfiguration* CWConfiguration::Make(const std::vector<const CWNetworkProfile*>& profiles, bool remember) {
    CWConfiguration* configuration = new CWConfiguration();
    for (const CWNetworkProfile* profile : profiles) configuration->profiles_.push_back(static_cast<const CWNetworkProfile*>(profile->retain()));
    configuration->remember_ = remember;
    configuration->autorelease();
    return configuration;
}

CWConfiguration::~CWConfiguration() {
    for (const CWNetworkProfile* profile : profiles_) profile->release();
}

const NSOrderedSet* CWConfiguration::networkProfiles() const {
    // A new ordered set on each call, in the stored order.
    return NSOrderedSet::Make(std::vector<const NSObject*>(profiles_.begin(), profiles_.end()));
}

CWMutableConfiguration* CWConfiguration::mutableCopy() const {
    CWMutableConfiguration* copy = new CWMutableConfiguration();
    for (const CWNetworkProfile* profile : profiles_) copy->profiles_.push_back(static_cast<const CWNetworkProfile*>(profile->retain()));
    copy->remember_ = remember_;
    return copy;
}

void CWMutableConfiguration::setNetworkProfiles(const NSArray* profiles) {
    // Only members that are CWNetworkProfile objects are kept, each retained; a null array leaves
    // the list empty.
    std::vector<const CWNetworkProfile*> kept;
    if (profiles)
        for (const void* value : profiles->Values())
            if (auto* profile = dynamic_cast<const CWNetworkProfile*>(static_cast<const NSObject*>(value)))
                kept.push_back(static_cast<const CWNetworkProfile*>(profile->retain()));
    // Old profiles are released only after the new ones are retained, so setting the same profiles
    // again cannot free them midway.
    for (const CWNetworkProfile* profile : profiles_) profile->release();
    profiles_ = std::move(kept);
}
