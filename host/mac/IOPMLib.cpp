/*
 * Bridges the simulated machine's sleep notices to IOKit power callbacks. IORegisterForSystemPower
 * adds a sleep registrant to the machine's power state, and that registrant posts each notice onto
 * the notification port's queue, so the callback runs in whatever run loop holds the port's
 * source. A process-wide table, keyed by connection, keeps the machine, the registrant token, the
 * notifier number and a shared "live" flag. IODeregisterForSystemPower and IOServiceClose clear
 * that flag and remove the registrant, which silences notices that were already queued.
 * IOAllowPowerChange looks up the connection to acknowledge a notice. The connection stays usable
 * after deregistration until it is closed.
 */
#include "host/mac/IOPMLib.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "host/mac/PostedSource.h"
#include "host/mac/world.h"
#include "host/sim/Power.h"

// The port owns one reference to its run-loop source and holds the queue strongly. The registrant
// closure holds the queue only weakly.
struct IONotificationPort {
    CFRunLoopSourceRef source = nullptr;  // the port's reference
    std::shared_ptr<hostmac::PostQueue> queue;
};

namespace {

// The service argument that every callback receives.
constexpr io_service_t kRootDomainService = 0x2203;

// A registration: the connection that acknowledges and the notifier that ends it.
struct Registration {
    sim::Machine* machine = nullptr;
    int token = 0;
    io_connect_t connection = 0;
    io_object_t notifier = 0;
    // Shared by the registration, the registrant closure and each queued post. False means that
    // posts still in the queue must not call back.
    std::shared_ptr<std::atomic<bool>> live;
};

std::mutex registrationsMutex;
std::map<io_connect_t, Registration>& Registrations() {
    static auto* registrations = new std::map<io_connect_t, Registration>;
    return *registrations;
}
// Each registration takes two consecutive numbers: a connection, then a notifier. The first
// registration gets connection 0x40000003 and notifier 0x40000004.
io_object_t nextObject = 0x40000003;

uint32_t MessageOf(sim::SleepNotice notice) {
    switch (notice) {
    case sim::SleepNotice::CanSleep: return kIOMessageCanSystemSleep;
    case sim::SleepNotice::WillSleep: return kIOMessageSystemWillSleep;
    case sim::SleepNotice::HasPoweredOn: return kIOMessageSystemHasPoweredOn;
    }
    // An unknown notice maps to message 0.
    return 0;
}

}  // namespace

io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* port, IOServiceInterestCallback callback,
                                      io_object_t* notifier) {
    if (!port || !callback || !notifier) return MACH_PORT_NULL;
    if (hostmac::InjectedStatus("IORegisterForSystemPower")) return MACH_PORT_NULL;
    sim::Machine& machine = hostmac::CurrentMachine();
    auto* made = new IONotificationPort;
    made->source = hostmac::MakePostedSource(made->queue);
    auto live = std::make_shared<std::atomic<bool>>(true);
    std::weak_ptr<hostmac::PostQueue> weak = made->queue;
    int token = machine.State<sim::Power>().AddSleepRegistrant(
        [weak, live, refcon, callback](sim::SleepNotice notice, intptr_t notification) {
            uint32_t message = MessageOf(notice);
            hostmac::Post(weak.lock(), [live, refcon, callback, message, notification] {
                // Nothing more once the notifier is gone, though the message was queued before.
                if (*live) callback(refcon, kRootDomainService, message, reinterpret_cast<void*>(notification));
            });
        });
    // The connection and notifier numbers are filled in under the lock, so that two registrations
    // never share a number.
    Registration registration{&machine, token, 0, 0, live};
    {
        std::lock_guard lock(registrationsMutex);
        registration.connection = nextObject++;
        registration.notifier = nextObject++;
        Registrations()[registration.connection] = registration;
    }
    *port = made;
    *notifier = registration.notifier;
    return registration.connection;
}

IOReturn IODeregisterForSystemPower(io_object_t* notifier) {
    if (!notifier) return kIOReturnBadArgument;
    Registration found;
    {
        std::lock_guard lock(registrationsMutex);
        for (auto& [connection, registration] : Registrations())
            if (registration.notifier == *notifier && registration.live) found = registration;
        if (!found.machine) return kIOReturnBadArgument;
        // The connection stays for acknowledgements until it is closed; it no longer counts.
        Registrations()[found.connection].notifier = 0;
    }
    *found.live = false;
    found.machine->State<sim::Power>().RemoveSleepRegistrant(found.token);
    *notifier = 0;
    return kIOReturnSuccess;
}

IOReturn IOAllowPowerChange(io_connect_t kernelPort, intptr_t notificationId) {
    Registration found;
    {
        std::lock_guard lock(registrationsMutex);
        auto it = Registrations().find(kernelPort);
        if (it == Registrations().end()) return kIOReturnBadArgument;
        found = it->second;
    }
    // The machine's power state judges the token and notification number. A refusal becomes
    // kIOReturnNotReady.
    return found.machine->State<sim::Power>().AllowPowerChange(found.token, notificationId) ? kIOReturnSuccess
                                                                                             : kIOReturnNotReady;
}

IOReturn IOServiceClose(io_connect_t connection) {
    Registration found;
    {
        std::lock_guard lock(registrationsMutex);
        auto it = Registrations().find(connection);
        if (it == Registrations().end()) return kIOReturnBadArgument;
        found = it->second;
        Registrations().erase(it);
    }
    // A nonzero notifier means the registration was never deregistered, so closing it also ends
    // the notifications.
    if (found.notifier) {
        *found.live = false;
        found.machine->State<sim::Power>().RemoveSleepRegistrant(found.token);
    }
    return kIOReturnSuccess;
}

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port) { return port ? port->source : nullptr; }

void IONotificationPortDestroy(IONotificationPortRef port) {
    if (!port) return;
    // The source is invalidated before the port's reference is released, so it stops delivering
    // before the port is deleted.
    CFRunLoopSourceInvalidate(port->source);
    CFRelease(port->source);
    delete port;
}

namespace hostmac {

int SystemPowerRegistrations() {
    std::lock_guard lock(registrationsMutex);
    int count = 0;
    // Only entries whose notifier is nonzero count; closed connections are already gone from the
    // table.
    for (const auto& [connection, registration] : Registrations())
        if (registration.notifier) ++count;
    return count;
}

}  // namespace hostmac
