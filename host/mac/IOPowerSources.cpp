/*
 * Builds IOKit power-source dictionaries from the current machine's power status and posts
 * power-change callbacks. IOPSCopyPowerSourcesInfo makes a blob that maps the battery's name to
 * its description; it is empty when the machine reports no battery. IOPSCopyPowerSourcesList and
 * IOPSGetPowerSourceDescription read that blob back and never touch the machine.
 * IOPSNotificationCreateRunLoopSource subscribes to the machine's system events and posts the
 * callback to the source's queue for power-status changes only. The source's teardown ends the
 * subscription.
 */
#include "host/mac/IOPowerSources.h"

#include <memory>

#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/PostedSource.h"
#include "host/mac/world.h"
#include "host/sim/Power.h"
#include "host/sim/SystemEvents.h"

namespace {

// The only source name this code ever puts in a blob.
constexpr const char* kBatteryName = "InternalBattery-0";

void SetNumber(CFMutableDictionaryRef description, const char* key, int32_t value) {
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    CFDictionarySetValue(description, hostmac::ConstantString(key), number);
    // The dictionary retains the number with the CFType callbacks, so this release leaves the
    // dictionary as its only owner.
    CFRelease(number);
}

void SetText(CFMutableDictionaryRef description, const char* key, const char* value) {
    CFDictionarySetValue(description, hostmac::ConstantString(key), hostmac::ConstantString(value));
}

// The battery's description as the system words it.
CFDictionaryRef Describe(const sim::PowerStatus& status, const sim::MacBatteryFigures& figures) {
    CFMutableDictionaryRef description = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                   &kCFTypeDictionaryValueCallBacks);
    // Only an AC line reported offline counts as battery power. Any other AC state describes the
    // source as "AC Power".
    bool onBattery = status.acLine == sim::PowerStatus::kAcOffline;
    SetText(description, kIOPSNameKey, kBatteryName);
    SetText(description, kIOPSTypeKey, kIOPSInternalBatteryType);
    // The battery is reported present unless its flag is exactly the unknown value.
    CFDictionarySetValue(description, CFSTR(kIOPSIsPresentKey),
                         status.batteryFlag == sim::PowerStatus::kBatteryUnknown ? kCFBooleanFalse : kCFBooleanTrue);
    SetText(description, kIOPSPowerSourceStateKey, onBattery ? kIOPSBatteryPowerValue : kIOPSACPowerValue);
    // Charging needs the charging bit and a known flag, so the unknown value never reads as
    // charging, whatever bits it has.
    CFDictionarySetValue(description, CFSTR(kIOPSIsChargingKey),
                         (status.batteryFlag & sim::PowerStatus::kBatteryCharging) &&
                                 status.batteryFlag != sim::PowerStatus::kBatteryUnknown
                             ? kCFBooleanTrue
                             : kCFBooleanFalse);
    SetNumber(description, kIOPSMaxCapacityKey, figures.MaxCapacity(status));
    SetNumber(description, kIOPSCurrentCapacityKey, figures.CurrentCapacity(status));
    // On AC power, Time to Empty is 0 rather than the figures' estimate.
    SetNumber(description, kIOPSTimeToEmptyKey, onBattery ? figures.MinutesToEmpty(status) : 0);
    return description;
}

}  // namespace

// The blob is a dictionary from each power source's name to its description.
CFTypeRef IOPSCopyPowerSourcesInfo() {
    if (hostmac::InjectedStatus("IOPSCopyPowerSourcesInfo")) return nullptr;
    sim::Power& power = hostmac::CurrentMachine().State<sim::Power>();
    sim::PowerStatus status = power.Status();
    CFMutableDictionaryRef blob = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // A machine with no battery gets an empty dictionary, which is still a new reference the
    // caller must release.
    if (status.HasBattery()) {
        CFDictionaryRef description = Describe(status, power.MacFigures());
        CFDictionarySetValue(blob, hostmac::ConstantString(kBatteryName), description);
        // The blob now holds the description, so dropping this reference leaves the blob as its
        // owner.
        CFRelease(description);
    }
    return blob;
}

CFArrayRef IOPSCopyPowerSourcesList(CFTypeRef blob) {
    // Anything that does not cast to a dictionary, NULL included, answers NULL instead of a list.
    auto* sources = hostmac::As<NSDictionary>(blob);
    if (!sources) return nullptr;
    CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    // Each key (source name) is appended. The array retains the names through
    // kCFTypeArrayCallBacks.
    for (const auto& [name, description] : sources->Entries()) CFArrayAppendValue(list, name);
    return list;
}

CFDictionaryRef IOPSGetPowerSourceDescription(CFTypeRef blob, CFTypeRef powerSource) {
    auto* sources = hostmac::As<NSDictionary>(blob);
    if (!sources || !powerSource) return nullptr;
    // A get, not a copy: the description belongs to the blob and lasts only as long as the blob
    // does.
    return static_cast<CFDictionaryRef>(CFDictionaryGetValue(sources, powerSource));
}

CFRunLoopSourceRef IOPSNotificationCreateRunLoopSource(IOPowerSourceCallbackType callback, void* context) {
    if (!callback || hostmac::InjectedStatus("IOPSNotificationCreateRunLoopSource")) return nullptr;
    sim::Machine& machine = hostmac::CurrentMachine();
    auto& events = machine.State<sim::SystemEvents>();
    // The subscription ends with the source; the token is known only after the source exists.
    auto token = std::make_shared<int>(0);
    std::shared_ptr<hostmac::PostQueue> queue;
    // The teardown closure keeps a reference to the machine's event state, and it runs when the
    // source goes.
    CFRunLoopSourceRef source = hostmac::MakePostedSource(queue, [&events, token] { events.Unsubscribe(*token); });
    std::weak_ptr<hostmac::PostQueue> weak = queue;
    *token = events.Subscribe([weak, callback, context](sim::SystemEvent event) {
        // Other system events are dropped here, and nothing is queued for them.
        if (event != sim::SystemEvent::PowerStatusChanged) return;
        hostmac::Post(weak.lock(), [callback, context] { callback(context); });
    });
    return source;
}
