/*
 * Reads the Linux entry's command line into EntryOptions, or ends it early with an exit code: 0
 * once help has been printed, kEntryExitBadInput after one line naming the fault.
 */
#include "apps/win/linux/EntryOptions.h"

#include "tools/support/CommandLine.h"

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
    // One line, as every tool says a command line it cannot take.
    auto mistake = [&](const std::string& what) {
        err << "Setup: " << what << " (Setup --help shows the usage)\n";
        return kEntryExitBadInput;
    };
    // Arguments are read in order from argv[1]; a help option anywhere returns at once, whatever
    // came before it.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (toolsupport::IsHelpOption(arg)) {
            out << kEntryUsage;
            return 0;
        }
        if (arg == "--present") {
            options.present = true;
            continue;
        }
        if (arg == "--") {
            // Everything after "--" goes to WinMain unread, joined by single blanks: "-- /q /log
            // x" gives "/q /log x".
            for (++i; i < argc; ++i) options.switches += (options.switches.empty() ? "" : " ") + std::string(argv[i]);
            break;
        }
        // Any argument left that does not begin with "-" is refused.
        if (arg.rfind("-", 0) != 0) return mistake("unexpected argument '" + arg + "'");
        // OptionMistake is given the argument, whether another one follows it, and the three
        // options that take a value. A non-empty fault ends the parse; otherwise the next argument
        // becomes the value of --scenario, --user or, failing both, --pages, and a repeated option
        // keeps its last value.
        if (std::string fault = toolsupport::OptionMistake(arg, i + 1 < argc, {"--scenario", "--user", "--pages"});
            !fault.empty())
            return mistake(fault);
        (arg == "--scenario" ? options.scenario : arg == "--user" ? options.user : options.pages) = argv[++i];
    }
    // Only --scenario is required; the other options stay empty or false.
    if (options.scenario.empty()) return mistake("no --scenario FILE given");
    return std::nullopt;
}

}  // namespace setupapp
