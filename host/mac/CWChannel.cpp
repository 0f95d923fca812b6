/*
 * Registers CWChannel at static initialisation and makes autoreleased channels whose band is 2 for
 * numbers sim::Is5GHzChannel accepts and 1 for the rest.
 */
#include "host/mac/CWChannel.h"

#include "host/mac/CoreWlanSupport.h"

const objc_class CWChannel::kClass{"CWChannel", hostmac::corewlan::kFramework,
                                   [](const NSObject* object) { return dynamic_cast<const CWChannel*>(object) != nullptr; }};

namespace {
[[maybe_unused]] const bool registered = (hostmac::RegisterClass(&CWChannel::kClass), true);
}

CWChannel::CWChannel(int number) : number_(number), band_(sim::Is5GHzChannel(number) ? 2 : 1) {}

CWChannel* CWChannel::Make(int number) {
    CWChannel* channel = new CWChannel(number);
    channel->autorelease();
    return channel;
}
