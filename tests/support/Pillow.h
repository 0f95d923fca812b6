#pragma once
// Runs Python scripts that use PIL (Debian's python3-pil), the independent reference of the drawing
// tests: with the first python3 that can import it. Nothing when none can (the test then skips).
#include <optional>
#include <string>

#include "tests/support/Command.h"

namespace testsupport {

inline std::optional<std::string> PillowPython() {
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
        int status = -1;
        RunCommand(std::string(candidate) + " -c 'import PIL' 2>/dev/null", &status);
        if (status == 0) return std::string(candidate);
    }
    return std::nullopt;
}

inline std::optional<std::string> RunPillow(const std::string& script) {
    auto python = PillowPython();
    if (!python) return std::nullopt;
    TempFile file(script, ".py");
    if (file.Path().empty()) return std::nullopt;
    int status = -1;
    std::string output = RunCommand(*python + " " + file.Path() + " 2>&1", &status);
    if (status != 0) return std::nullopt;
    return output;
}

}  // namespace testsupport
