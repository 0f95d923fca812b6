// setup-pictures-check DIR: checks the pictures of a run of the Windows program (Setup --pages
// DIR); prints "pictures: N checked, each shows its page" (exit 0) or each fault after
// "pictures: FAILED" (exit 1).
#include <iostream>

#include "host/sim/Machine.h"
#include "tests/apps/win/linux/PicturesCheck.h"
#include "tools/support/CommandLine.h"

int main(int argc, char** argv) {
    if (argc == 2 && toolsupport::IsHelpOption(argv[1]))
        return toolsupport::PrintUsage(
            "usage: setup-pictures-check DIR\n"
            "Checks the pictures a run of Setup wrote with --pages DIR against their manifest pictures.tsv.\n");
    if (argc != 2)
        return toolsupport::UsageMistake("setup-pictures-check", argc < 2 ? "no DIR given" : "one DIR only");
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
