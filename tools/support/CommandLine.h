#pragma once
// How every tool and program entry answers its command line, so that a person (or a script) meets
// one habit everywhere: --help (or -h) prints the usage on standard output and ends with 0; a
// command line the tool cannot take prints one line on standard error, naming the tool and what is
// wrong, and ends with 2. What a tool does with a good command line keeps its own exit codes.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace toolsupport {

constexpr int kUsageExit = 2;

inline bool IsHelpOption(std::string_view argument) { return argument == "--help" || argument == "-h"; }

// The one line of a command-line mistake; answers kUsageExit.
inline int UsageMistake(const char* tool, const std::string& what) {
    std::fprintf(stderr, "%s: %s (%s --help shows the usage)\n", tool, what.c_str(), tool);
    return kUsageExit;
}

// The usage on standard output; answers 0.
inline int PrintUsage(const char* usage) {
    std::fputs(usage, stdout);
    return 0;
}

inline bool IsOneOf(std::string_view argument, std::initializer_list<std::string_view> options) {
    for (std::string_view option : options)
        if (argument == option) return true;
    return false;
}

// A port number from 0 to 65535 written in digits only; false for anything else ("", "-1", "80x").
inline bool ParsePortNumber(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::stoi(text);
    if (value > 65535) return false;
    port = value;
    return true;
}

// What is wrong with an option found at argv[i]: one the tool does not have, or one whose value is
// missing (it is last). `valued` lists the options that take a value.
inline std::string OptionMistake(const std::string& option, bool hasValue,
                                 std::initializer_list<std::string_view> valued) {
    if (!IsOneOf(option, valued)) return "unknown option '" + option + "'";
    if (!hasValue) return option + " needs a value";
    return {};
}

}  // namespace toolsupport
