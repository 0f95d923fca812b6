#pragma once
// System power notifications of IOKit: a program registers for the machine's sleep and wake and
// hears them through a notification port's run-loop source.
// Kept from the platform: IORegisterForSystemPower answers the root power domain's connection
// (MACH_PORT_NULL on failure) with a new notification port and a notifier object; the port's
// run-loop source (IONotificationPortGetRunLoopSource, owned by the port) calls the callback in the
// run loop it is added to, with the message and, as the message argument, the number that
// acknowledges it; an idle sleep sends kIOMessageCanSystemSleep, then every sleep
// kIOMessageSystemWillSleep, and a wake kIOMessageSystemHasPoweredOn; the machine sleeps once
// every registrant has answered each sleep message with IOAllowPowerChange (connection, number),
// or 30 s of machine time after the message; IODeregisterForSystemPower ends the notifications and
// releases the notifier; IONotificationPortDestroy releases the port and its source.
// Not kept: vetoing an idle sleep (IOCancelPowerChange).
// Failure switch: "IORegisterForSystemPower" (MACH_PORT_NULL).
#include "host/mac/types.h"

#include "host/mac/CFRunLoop.h"
#include "host/mac/IOKitLib.h"

using io_connect_t = mach_port_t;
using io_service_t = io_object_t;
using IOReturn = kern_return_t;
constexpr IOReturn kIOReturnSuccess = 0;
constexpr IOReturn kIOReturnBadArgument = static_cast<IOReturn>(0xE00002C2u);
constexpr IOReturn kIOReturnNotReady = static_cast<IOReturn>(0xE00002D8u);

constexpr uint32_t kIOMessageCanSystemSleep = 0xE0000270u;
constexpr uint32_t kIOMessageSystemWillSleep = 0xE0000280u;
constexpr uint32_t kIOMessageSystemHasPoweredOn = 0xE0000300u;

struct IONotificationPort;
using IONotificationPortRef = IONotificationPort*;
using IOServiceInterestCallback = void (*)(void* refcon, io_service_t service, uint32_t messageType,
                                           void* messageArgument);

io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* port, IOServiceInterestCallback callback,
                                      io_object_t* notifier);
IOReturn IODeregisterForSystemPower(io_object_t* notifier);
IOReturn IOAllowPowerChange(io_connect_t kernelPort, intptr_t notificationId);
IOReturn IOServiceClose(io_connect_t connection);
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port);
void IONotificationPortDestroy(IONotificationPortRef port);

namespace hostmac {

// How many system power registrations (notifiers) are alive now, on any machine (for tests).
int SystemPowerRegistrations();

}  // namespace hostmac
