#include "apps/win/linux/EntryOptions.h"

namespace setupapp {

const char* const kEntryUsage =
    "usage: Setup --scenario FILE [--present] [--user PLAN] [--pages DIR] [-- SWITCHES]\n"
    "Runs the Windows program on the scenario's simulated computer. --user: a plan of what the person\n"
    "does on each page (by accessible names); --pages: print each page, pop-up and message box shown\n"
    "and write its picture into DIR, taken once the window has painted it; --present: show the\n"
    "windows on the X display (DISPLAY), where a person clicks through the wizard in real time (with\n"
    "--user the plan acts there through X input). Exit: the program's code; 1 when the routers, pages\n"
    "or desktop differ from the scenario's \"expect\"; 2 for a bad scenario, plan or command line;\n"
    "3 when a page, pop-up or message box could not be pictured.\n";

std::optional<int> ParseEntryOptions(int argc, const char* const* argv, EntryOptions& options, std::ostream& out,
                                     std::ostream& err) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            out << kEntryUsage;
            return 0;
        }
        if (arg == "--present") {
            options.present = true;
            continue;
        }
        if (arg == "--") {
            for (++i; i < argc; ++i) options.switches += (options.switches.empty() ? "" : " ") + std::string(argv[i]);
            break;
        }
        if ((arg == "--scenario" || arg == "--user" || arg == "--pages") && i + 1 < argc) {
            (arg == "--scenario" ? options.scenario : arg == "--user" ? options.user : options.pages) = argv[++i];
            continue;
        }
        err << "Setup: unknown argument '" << arg << "'\n" << kEntryUsage;
        return kEntryExitBadInput;
    }
    if (options.scenario.empty()) {
        err << kEntryUsage;
        return kEntryExitBadInput;
    }
    return std::nullopt;
}

}  // namespace setupapp
