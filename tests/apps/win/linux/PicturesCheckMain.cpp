// setup-pictures-check DIR: checks the pictures of a run of the Windows program (Setup --pages
// DIR); prints "pictures: N checked, each shows its page" (exit 0) or each fault after
// "pictures: FAILED" (exit 1). A DIR that cannot be read (missing, a file) is one line on the
// error stream and exit 2, as a command line it cannot take.
#include <iostream>

#include "host/input/InputFile.h"
#include "host/sim/Machine.h"
#include "tests/apps/win/linux/PicturesCheck.h"
#include "tools/support/CommandLine.h"

int main(int argc, char** argv) {
    if (argc == 2 && toolsupport::IsHelpOption(argv[1]))
        return toolsupport::PrintUsage(
            "usage: setup-pictures-check DIR\n"
            "Checks the pictures a run of Setup wrote with --pages DIR against their manifest pictures.tsv.\n"
            "Exit 0 when each shows its page, 1 when one does not (each fault listed), 2 for a command line\n"
            "it cannot take or a DIR that cannot be read.\n");
    // The tool has no option: a word that starts with a dash is a mistake, not a folder.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return toolsupport::UsageMistake("setup-pictures-check", std::string("unknown option '") + argv[i] + "'");
    if (argc != 2)
        return toolsupport::UsageMistake("setup-pictures-check", argc < 2 ? "no DIR given" : "one DIR only");
    if (std::string why; !hostinput::CheckInputFolder(argv[1], why)) {
        std::cerr << "setup-pictures-check: " << hostinput::CannotRead(argv[1], why) << "\n";
        return toolsupport::kUsageExit;
    }
    // The titles are drawn through the Windows stand-in, on a machine of the check's own.
    sim::ScopedMachine machine;
    int count = 0;
    const std::vector<std::string> problems = setuptest::CheckPictures(argv[1], count);
    if (problems.empty()) {
        std::cout << "pictures: " << count << " checked, each shows its page\n";
        return 0;
    }
    std::cout << "pictures: FAILED\n";
    for (const std::string& problem : problems) std::cout << "picture " << problem << "\n";
    return 1;
}
