// sui-strings COMMAND ...: see SuiStringsTool.h. Exit 0; 1 with the reader's (or the check's)
// message on standard error; 2 for bad usage.
#include <iostream>
#include <string>
#include <vector>

#include "tools/sui-strings/SuiStringsTool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return suistrings::Run(args, std::cout, std::cerr);
}
