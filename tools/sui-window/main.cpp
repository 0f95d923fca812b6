// sui-window MARKUP [--frame F] [--resources R] [--png OUT] [--present] [--input FILE] [--fixed-font] [--visual-styles]
//            [--flash-stand-in]
// Shows a Window, SableDialog or SableWizard from a markup document on a simulated machine,
// headless unless --present mirrors it on the X11 display (then it runs until it is closed).
//   --frame F      the dialog frame document (default: SableDialogFrame.sui beside the tool)
//   --resources R  a folder (or one file) of resources the markup names
//   --png OUT      the window as PNG after its first paint
//   --input FILE   an input script (see InputScript.h: move, click, key, type, wait, png)
//   --fixed-font   text in the display's built-in fixed font (its glyphs are blocks) instead of
//                  DejaVu, for pictures compared pixel for pixel
//   --visual-styles  the display's visual styles on: controls in their themed look
//   --flash-stand-in  FlashPlayer elements show a stand-in control (the movie's name on its
//                     background colour); without it the machine has no Flash and they stay empty
// Headless, the run ends as cancelled once the script is done. The exit code is the dialog
// result; 2 with one line for a command line it cannot take (as every tool), 125 when the tool
// cannot run (unreadable files, a document that does not load, told by the markup reader with its
// line; a malformed script line is reported with its line number).
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/sui-window/SuiWindowTool.h"
#include "tools/support/CommandLine.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (toolsupport::IsHelpOption(argv[i]))
            return toolsupport::PrintUsage(
                "usage: sui-window MARKUP [--frame F] [--resources R] [--png OUT] [--present] [--input FILE]\n"
                "                  [--fixed-font] [--visual-styles] [--flash-stand-in]\n");
    suiwindow::ToolOptions options;
    std::string error;
    if (!suiwindow::ParseArguments(argc, argv, options, error)) return toolsupport::UsageMistake("sui-window", error);
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) options.defaultFrame = (self.parent_path() / "SableDialogFrame.sui").string();
    return suiwindow::RunSuiWindow(options, std::cerr);
}
