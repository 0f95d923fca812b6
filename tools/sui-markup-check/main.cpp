// sui-markup-check [--resources] [--dump] [--lenient] FILE...
// Parses markup screens (or, with --resources, resource files) with the framework's readers and
// every element type the program registers, so each element's properties are checked by its class.
// Exit 0 when every file parsed; 1 after one line on standard error for each failing file (the file
// and the reader's error text, or why it cannot be read); 2 on bad usage. Warnings (a RadioButton
// without RadioGroupId) go to standard error too and leave the exit alone.
//   --dump     prints what each document built: every element's type with the properties,
//              bindings (name=~"expression") and texts the document set, children indented
//   --lenient  elements of names no class of this process registers become placeholders that
//              take any property, text and children (a registered element still refuses a
//              property it does not have)
#include <cstring>
#include <iostream>
#include <vector>

#include "host/input/InputFile.h"
#include "host/sim/Machine.h"
#include "sui/win/core/SuiRuntime.h"
#include "tools/sui-markup-check/MarkupCheck.h"
#include "tools/support/CommandLine.h"

int main(int argc, char** argv) {
    MarkupCheckOptions options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (toolsupport::IsHelpOption(argv[i]))
            return toolsupport::PrintUsage("usage: sui-markup-check [--resources] [--dump] [--lenient] FILE...\n");
        if (std::strcmp(argv[i], "--resources") == 0) options.resources = true;
        else if (std::strcmp(argv[i], "--dump") == 0) options.dump = true;
        else if (std::strcmp(argv[i], "--lenient") == 0) options.lenient = true;
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            return toolsupport::UsageMistake("sui-markup-check", std::string("unknown option '") + argv[i] + "'");
        else files.push_back(argv[i]);
    }
    if (files.empty()) return toolsupport::UsageMistake("sui-markup-check", "no FILE given");
    sim::ScopedMachine machine;
    if (!StartMarkupCheckFramework()) {
        std::cerr << "sui-markup-check: the framework did not start\n";
        return 2;
    }
    int status = 0;
    for (const std::string& file : files) {
        std::string text, why;
        if (!hostinput::ReadInputFile(file, text, why)) {
            std::cerr << "sui-markup-check: " << hostinput::CannotRead(file, why) << "\n";
            status = 1;
            continue;
        }
        std::string output, warnings;
        if (!CheckMarkupFile(file, options, output, warnings)) {
            while (!output.empty() && output.back() == '\n') output.pop_back();
            std::cerr << file << ": " << output << "\n";
            status = 1;
            continue;
        }
        if (files.size() > 1 && options.dump) std::cout << "== " << file << "\n";
        std::cout << output;
        for (size_t start = 0, end; start < warnings.size(); start = end + 1) {
            end = warnings.find('\n', start);
            std::cerr << file << ": " << warnings.substr(start, end - start) << "\n";
            if (end == std::string::npos) break;
        }
    }
    SuiUninitialize();
    return status;
}
