#pragma once
// The power sources of IOKit's power-source API (IOPS): the machine's battery as a list of power
// sources, each with its description dictionary, and a run-loop source that tells of changes.
// Kept from the platform: IOPSCopyPowerSourcesInfo answers an opaque blob (a new reference) and
// IOPSCopyPowerSourcesList the list of its power sources (a new reference; empty on a computer
// without a battery); IOPSGetPowerSourceDescription answers a description that the blob owns
// (NULL for a source that is not in it); a description holds "Is Present", "Power Source State"
// ("AC Power" or "Battery Power"), "Max Capacity", "Current Capacity" and "Time to Empty" (minutes,
// -1 while it is still being worked out) as CoreFoundation values, with "Name", "Type" and "Is
// Charging"; IOPSNotificationCreateRunLoopSource answers a source (a new reference) whose callback
// runs in the run loop that the source is added to whenever the machine's power status changes.
// Failure switches: "IOPSCopyPowerSourcesInfo" (NULL), "IOPSNotificationCreateRunLoopSource" (NULL).
#include "host/mac/types.h"

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFRunLoop.h"

#define kIOPSIsPresentKey "Is Present"
#define kIOPSPowerSourceStateKey "Power Source State"
#define kIOPSACPowerValue "AC Power"
#define kIOPSBatteryPowerValue "Battery Power"
#define kIOPSMaxCapacityKey "Max Capacity"
#define kIOPSCurrentCapacityKey "Current Capacity"
#define kIOPSTimeToEmptyKey "Time to Empty"
#define kIOPSIsChargingKey "Is Charging"
#define kIOPSNameKey "Name"
#define kIOPSTypeKey "Type"
#define kIOPSInternalBatteryType "InternalBattery"

using IOPowerSourceCallbackType = void (*)(void* context);

CFTypeRef IOPSCopyPowerSourcesInfo();
CFArrayRef IOPSCopyPowerSourcesList(CFTypeRef blob);
CFDictionaryRef IOPSGetPowerSourceDescription(CFTypeRef blob, CFTypeRef powerSource);
CFRunLoopSourceRef IOPSNotificationCreateRunLoopSource(IOPowerSourceCallbackType callback, void* context);
