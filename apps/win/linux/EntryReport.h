#pragma once
// The end of the entry's run: the pages shown, the program's exit code, each router's state,
// checked against the scenario's "expect", the desktop, what the person could not do and what
// could not be pictured. The exit code to end with: the program's own unless something differs
// (kEntryExitDiffers), the plan could not be acted out (kEntryExitBadInput) or a picture could
// not be taken (kEntryExitNoPicture).
#include <ostream>
#include <string>
#include <vector>

#include "apps/win/linux/EntryPerson.h"
#include "apps/win/linux/EntryScenario.h"

namespace routersim {
class RouterWorld;
}

namespace setupapp {

int ReportEntryRun(std::ostream& out, int exitCode, const EntryScenario& scenario, routersim::RouterWorld& world,
                   const std::vector<int32_t>& pagesShown, const std::vector<std::string>& popupsShown,
                   const EntryPersonReport& person);

}  // namespace setupapp
