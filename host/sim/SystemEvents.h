#pragma once
// Events the simulated machine's system announces to running programs: the computer going to
// sleep and waking up, its power supply changing, and devices (drives) arriving or leaving.
//
// A platform stand-in subscribes and turns each event into its own notification (the Windows
// stand-in posts WM_POWERBROADCAST and WM_DEVICECHANGE to the top-level windows, host/win/sysevents.cpp).
// Tests raise events directly, or through the helpers that change the world and announce it
// (sim::Power::Change, sim::InsertDrive, sim::RemoveDrive).
//
// Attach it with machine.State<sim::SystemEvents>().
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace sim {

enum class SystemEvent {
    Suspend,                // the computer goes to sleep
    Resume,                 // it woke up again
    PowerStatusChanged,     // mains or battery, charge or remaining time changed
    BatteryPercentChanged,  // the battery's charge in percent changed
    DevicesChanged,         // a device (such as a drive) arrived or left
};

class SystemEvents {
public:
    using Listener = std::function<void(SystemEvent)>;

    // Returns a token for Unsubscribe.
    int Subscribe(Listener listener);
    void Unsubscribe(int token);

    // Tells every subscriber, in order of subscription, on the calling thread. A subscriber may
    // subscribe or unsubscribe meanwhile; that applies from the next event on.
    void Raise(SystemEvent event);

private:
    std::mutex mutex_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextToken_ = 1;
};

}  // namespace sim
