#pragma once
// sui-window: shows a Window, SableDialog or SableWizard from markup on a simulated machine,
// headless unless presented on X11, optionally plays an input script and writes PNG files; the
// exit code is the dialog result (125 when the tool cannot run, among them a document of any root
// that does not load: the reader's message is written to `errors`).
#include <ostream>
#include <string>

namespace suiwindow {

struct ToolOptions {
    std::string markup;     // host path of the markup document
    std::string frame;      // host path of a dialog frame ("": the default frame beside the tool)
    std::string resources;  // host folder (or file) copied to the program's resource folder
    std::string png;        // written after the first paint
    std::string input;      // host path of an input script
    bool present = false;   // mirror the window on the X11 display and run until it is closed
    bool fixedFont = false;  // the display's built-in fixed font stands in for every face
    bool visualStyles = false;  // the display draws with visual styles (themed controls)
    bool flashStandIn = false;  // a stand-in Flash control shows FlashPlayer elements (the machine has none)
    std::string defaultFrame;  // host path of the default frame
};

constexpr int kToolFailed = 125;

// False with a one-line message for a command line the tool cannot take (the tool then ends with 2).
bool ParseArguments(int argc, const char* const* argv, ToolOptions& options, std::string& error);
int RunSuiWindow(const ToolOptions& options, std::ostream& errors);

}  // namespace suiwindow
