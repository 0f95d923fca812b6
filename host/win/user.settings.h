#pragma once
// Inside of the Windows stand-in (not for product code): how changes of the simulated machine's
// display reach the programs' windows. The window layer connects a machine when it makes the
// machine's window table; dropping the returned connection disconnects.
//
// Each change goes to every top-level window, hidden ones too (never to message-only windows):
// at once through its procedure for the calling thread's windows, through the owning thread's
// queue for another thread's:
//   colours                 WM_SYSCOLORCHANGE, then WM_SETTINGCHANGE(0)
//   metrics                 WM_SETTINGCHANGE(SPI_SETNONCLIENTMETRICS)
//   monitors, colour depth  WM_DISPLAYCHANGE(bits per pixel, primary width and height), then
//                           WM_SETTINGCHANGE(SPI_SETWORKAREA)
//   other settings          WM_SETTINGCHANGE(0)
#include <memory>

namespace sim {
class Machine;
}

namespace hostwin {

std::shared_ptr<void> ConnectDisplay(sim::Machine& machine);

}  // namespace hostwin
