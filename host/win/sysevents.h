#pragma once
// Inside of the Windows stand-in (not for product code): how the simulated machine's system events
// (host/sim/SystemEvents.h) reach the programs' windows. The window layer connects a machine when
// it makes the machine's window table; dropping the returned connection disconnects.
//
// The system's notifications become messages posted to every top-level window, as the system
// broadcasts them (posted rather than sent: the owning thread handles them in its message loop):
//   Suspend                WM_POWERBROADCAST PBT_APMSUSPEND
//   Resume                 WM_POWERBROADCAST PBT_APMRESUMEAUTOMATIC, then PBT_APMRESUMESUSPEND
//   PowerStatusChanged     WM_POWERBROADCAST PBT_APMPOWERSTATUSCHANGE
//   BatteryPercentChanged  WM_POWERBROADCAST PBT_POWERSETTINGCHANGE, only to the windows registered
//                          for GUID_BATTERY_PERCENTAGE_REMAINING (host/win/power.h)
//   DevicesChanged         WM_DEVICECHANGE DBT_DEVNODES_CHANGED
#include <memory>

namespace sim {
class Machine;
}

namespace hostwin {

std::shared_ptr<void> ConnectSystemEvents(sim::Machine& machine);

}  // namespace hostwin
