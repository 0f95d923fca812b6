// sui-mac-window FILE --dump|--values [--resource-file] [--resources DIR] [--set NAME=LITERAL]...
// [--lcid N]: reads FILE with the Mac framework's readers on a simulated Mac and prints its tree
// (or the resource file's entries) as the markup fixtures' dump writes it, or the resolved value of
// each property the document set; the problems read past go to the standard error. Exit 0 when the
// file read, 1 when it gave nothing, 2 for a bad command line or a file or folder it names that
// cannot be read (FILE, --resources, --input: one line names it and why).
// Showing: [--png OUT] [--screen-png OUT] [--layout] [--size WxH] [--fixed-font] [--input SCRIPT]
// [--present] shows the root in a titled window (laid out, or arranged in WxH), plays the input
// script on it (named steps find elements by Id, then by shown text), writes the window or the
// screen as PNG and prints each element's rectangles (MacWindowShow.h); with --present it mirrors
// the window on the X11 display of DISPLAY and runs until the window is closed (headless, with one
// line on the standard error, when there is no server); 125 when the window cannot be shown or a
// step of the script fails.
// A Window root shows in its own window (MacWindowElementShow.h): --refuse-close answers NO when
// its close box asks (each question printed as "close? ID: YES|NO"), --change NAME=LITERAL changes
// a global after the script (in turn, a layout apart), and each web page load prints "load: URL".
// Each host report prints on stdout in order ("controlHit: ID", "openURL: ADDRESS", ...);
// --veto-text ID makes the host refuse that element's text changes and --consume-keys ID makes it
// swallow that element's keystrokes.
// --inspect opens the element inspector on the shown tree, docked to the right of its window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "host/mac/NSAssertionHandler.h"
#include "tools/sui-mac-window/MacMarkupTool.h"
#include "tools/support/CommandLine.h"

namespace {

const char kMacWindowUsage[] =
    "usage: sui-mac-window FILE --dump|--values [--resource-file] [--resources DIR] [--set NAME=LITERAL]...\n"
    "       [--lcid N] [--png OUT] [--screen-png OUT] [--layout] [--size WxH] [--fixed-font] [--input SCRIPT]\n"
    "       [--present] [--inspect]\n"
    "       controls: [--veto-text ID] [--consume-keys ID]\n"
    "       a Window root: [--refuse-close] [--change NAME=LITERAL]...\n";

int MacWindowMistake(const std::string& what) { return toolsupport::UsageMistake("sui-mac-window", what); }

// NAME=LITERAL of --set and --change; false when there is no name before the '='.
bool MacWindowPair(const std::string& pair, std::vector<std::pair<std::string, std::string>>& into) {
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    into.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    return true;
}

// The program's handler: an assertion is printed and the framework goes on with its fallback.
class PrintingHandler : public NSAssertionHandler {
protected:
    void respondToFailure(const char* method, const NSObject*, const char* file, int line,
                          const NSString* description) override {
        std::fprintf(stderr, "assertion: %s (%s:%d, %s)\n", description ? description->UTF8String() : "", file, line, method);
    }
};

}  // namespace

int main(int argc, char** argv) {
    MacMarkupOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (toolsupport::IsHelpOption(arg)) return toolsupport::PrintUsage(kMacWindowUsage);
        if (!arg.empty() && arg[0] != '-') {
            if (!options.file.empty()) return MacWindowMistake("unexpected argument '" + arg + "'");
            options.file = arg;
            continue;
        }
        if (arg == "--dump") options.dump = true;
        else if (arg == "--values") options.values = true;
        else if (arg == "--resource-file") options.resourceFile = true;
        else if (arg == "--layout") options.layout = true;
        else if (arg == "--fixed-font") options.fixedFont = true;
        else if (arg == "--refuse-close") options.refuseClose = true;
        else if (arg == "--present") options.present = true;
        else if (arg == "--inspect") options.inspect = true;
        else if (std::string mistake = toolsupport::OptionMistake(
                     arg, i + 1 < argc, {"--resources", "--lcid", "--png", "--screen-png", "--input", "--change", "--veto-text",
                                         "--consume-keys", "--size", "--set"});
                 !mistake.empty())
            return MacWindowMistake(mistake);
        else {
            const std::string value = argv[++i];
            if (arg == "--resources") options.resourcesFolder = value;
            else if (arg == "--lcid") options.lcid = std::atoi(value.c_str());
            else if (arg == "--png") options.png = value;
            else if (arg == "--screen-png") options.screenPng = value;
            else if (arg == "--input") options.input = value;
            else if (arg == "--veto-text") options.vetoText = value;
            else if (arg == "--consume-keys") options.consumeKeys = value;
            else if (arg == "--change" && !MacWindowPair(value, options.changes))
                return MacWindowMistake("--change takes NAME=LITERAL, not '" + value + "'");
            else if (arg == "--set" && !MacWindowPair(value, options.globals))
                return MacWindowMistake("--set takes NAME=LITERAL, not '" + value + "'");
            else if (arg == "--size" &&
                     (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
                      options.height <= 0))
                return MacWindowMistake("--size takes WIDTHxHEIGHT, not '" + value + "'");
        }
    }
    if (options.file.empty()) return MacWindowMistake("no FILE given");
    if (!options.dump && !options.values && !options.Shows())
        return MacWindowMistake("nothing to do: give --dump, --values or one of the showing options");

    sim::ScopedMachine machine;
    machine->State<sim::MacProcesses>();  // the machine is a Mac from here on
    machine->State<sim::Display>().Change([&](sim::DisplaySettings& display) {
        if (options.fixedFont) display.fontMode = sim::FontMode::Fixed;
        if (options.present) display.presenter = "x11";
    });
    auto* handler = new PrintingHandler;
    NSAssertionHandler::setCurrentHandler(handler);
    handler->release();
    SUIInitialize();
    MacMarkupResult result = RunMacMarkupTool(options);
    SUIUninitialize();
    NSAssertionHandler::setCurrentHandler(nullptr);
    if (!result.error.empty()) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return options.Shows() && result.error.rfind("cannot read", 0) != 0 ? 125 : 2;
    }
    for (const std::string& line : result.problems) std::fprintf(stderr, "%s\n", line.c_str());
    std::fputs(result.output.c_str(), stdout);
    return result.read ? 0 : 1;
}
