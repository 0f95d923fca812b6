// The simulated machine's system events as window messages of the Windows stand-in.
#include "host/win/sysevents.h"

#include "host/sim/Machine.h"
#include "host/sim/SystemEvents.h"
#include "host/win/drives.h"
#include "host/win/power.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

void PostToTopLevelWindows(UINT message, WPARAM wParam) {
    for (const TopLevelWindow& window : TopLevelWindows()) PostFromSystem(window.handle, message, wParam, 0);
}

void Deliver(sim::SystemEvent event) {
    switch (event) {
    case sim::SystemEvent::Suspend:
        PostToTopLevelWindows(WM_POWERBROADCAST, PBT_APMSUSPEND);
        break;
    case sim::SystemEvent::Resume:
        PostToTopLevelWindows(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
        PostToTopLevelWindows(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
        break;
    case sim::SystemEvent::PowerStatusChanged:
        PostToTopLevelWindows(WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE);
        break;
    case sim::SystemEvent::BatteryPercentChanged:
        NotifyBatteryPercentage();
        break;
    case sim::SystemEvent::DevicesChanged:
        PostToTopLevelWindows(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED);
        break;
    }
}

}  // namespace

std::shared_ptr<void> ConnectSystemEvents(sim::Machine& machine) {
    sim::SystemEvents& events = machine.State<sim::SystemEvents>();
    int token = events.Subscribe(&Deliver);
    // The events outlive the window layer that holds the connection (made before it, destroyed after).
    return std::shared_ptr<void>(nullptr, [&events, token](void*) { events.Unsubscribe(token); });
}

}  // namespace hostwin
