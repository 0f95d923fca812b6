#pragma once
// The command line of the program's Linux entry and the entry's own exit codes.
//
//   Setup --scenario FILE [--present] [--user PLAN] [--pages DIR] [-- SWITCHES]
#include <optional>
#include <ostream>
#include <string>

namespace setupapp {

// Beside the program's own exit code, the entry ends with one of these.
constexpr int kEntryExitDiffers = 1;      // routers, pages or desktop differ from the scenario's "expect"
constexpr int kEntryExitBadInput = 2;     // a bad scenario, plan or command line; a plan that cannot be acted out
constexpr int kEntryExitNoPicture = 3;    // --pages: a page, pop-up or message box could not be pictured

struct EntryOptions {
    std::string scenario;
    std::string user;
    std::string pages;
    std::string switches;  // for WinMain, as the system hands them over (no leading blank)
    bool present = false;
};

extern const char* const kEntryUsage;

// The options of argv; otherwise the exit code to end with at once: 0 for --help, the usage
// written to `out`; kEntryExitBadInput for a command line it cannot take, one line naming the
// fault written to `err`.
std::optional<int> ParseEntryOptions(int argc, const char* const* argv, EntryOptions& options, std::ostream& out,
                                     std::ostream& err);

}  // namespace setupapp
