// Display changes of the simulated machine as the messages the system broadcasts.
#include "host/win/user.settings.h"

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

// The values of SPI_SETNONCLIENTMETRICS and SPI_SETWORKAREA, which travel as the wParam of
// WM_SETTINGCHANGE.
constexpr WPARAM kSetNonClientMetrics = 0x002A;
constexpr WPARAM kSetWorkArea = 0x002F;

// Windows of the calling thread get the message at once through SendMessageW. Windows of other
// threads get it queued on their own thread, so that their procedures run on their own threads.
void Tell(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const TopLevelWindow& window : TopLevelWindows()) {
        if (window.thread == ThreadId())
            SendMessageW(window.handle, message, wParam, lParam);
        else
            PostFromSystem(window.handle, message, wParam, lParam);
    }
}

void UserSettingsDeliver(sim::Machine& machine, sim::DisplayChange change) {
    switch (change) {
    case sim::DisplayChange::Colors:
        Tell(WM_SYSCOLORCHANGE, 0, 0);
        Tell(WM_SETTINGCHANGE, 0, 0);
        break;
    case sim::DisplayChange::Metrics:
        Tell(WM_SETTINGCHANGE, kSetNonClientMetrics, 0);
        break;
    case sim::DisplayChange::Monitors:
    case sim::DisplayChange::Depth: {
        sim::DisplaySettings display = machine.State<sim::Display>().Settings();
        // The primary monitor is the first in the list. Its size goes into WM_DISPLAYCHANGE with
        // the width in the low word and the height in the high word.
        const sim::DisplayRect& primary = display.monitors.front().bounds;
        Tell(WM_DISPLAYCHANGE, static_cast<WPARAM>(display.bitsPerPixel),
             static_cast<LPARAM>(MAKELONG(static_cast<WORD>(primary.Width()), static_cast<WORD>(primary.Height()))));
        Tell(WM_SETTINGCHANGE, kSetWorkArea, 0);
        break;
    }
    case sim::DisplayChange::Settings:
        Tell(WM_SETTINGCHANGE, 0, 0);
        break;
    }
}

}  // namespace

// The shared_ptr holds no object. Only its deleter matters: when the last copy goes, the
// subscription is dropped.
std::shared_ptr<void> ConnectDisplay(sim::Machine& machine) {
    sim::Display& display = machine.State<sim::Display>();
    sim::Machine* which = &machine;
    int token = display.Subscribe([which](sim::DisplayChange change) { UserSettingsDeliver(*which, change); });
    // The display outlives the window layer that holds the connection (made before it).
    return std::shared_ptr<void>(nullptr, [&display, token](void*) { display.Unsubscribe(token); });
}

}  // namespace hostwin
