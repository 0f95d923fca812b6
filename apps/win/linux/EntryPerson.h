#pragma once
// The scripted person at the simulated computer while the program runs: waits for each page and
// pop-up, has it pictured (--pages) and acts out the plan's next answer for it once it waits for
// them. A pop-up or message box that opens while the person acts is dealt with there and then,
// before the rest of the answer; what the plan leaves alone gets the wizard's Next on a page,
// Escape (nothing confirmed) in a pop-up and the default button in a message box.
#include <string>
#include <vector>

#include "apps/win/linux/EntryPictures.h"
#include "apps/win/linux/UserPlan.h"
#include "host/win/types.h"

namespace sim {
class Machine;
}

namespace setupapp {

class PersonWatch;

// How much faster than a person's the machine's time runs while a plan acts.
constexpr double kEntryClockPace = 20;

struct EntryPersonReport {
    std::vector<std::string> problems;  // acts of the plan that could not be done
    std::vector<std::string> pictures;  // pages, pop-ups and message boxes that could not be pictured
};

// Runs on a thread of its own until the program has ended (PageEvents().ended). `uiThread` is the
// program's UI thread; `throughX`: the person acts through the X server (--present).
void RunEntryPerson(sim::Machine& machine, DWORD uiThread, const UserPlanPages& plan, PictureFolder& pictures,
                    bool throughX, PersonWatch& watch, EntryPersonReport& report);

// Ends the program as a log-off would have it end, from the UI thread.
void EndEntryProgram(DWORD uiThread);

}  // namespace setupapp
