// Any text as an input script: it parses, or it is refused naming the line at fault; parsed steps
// keep their coordinates in the screen's range and their lines in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tools/sui-window/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<suiwindow::ScriptStep> steps;
    std::string error;
    if (!suiwindow::ParseInputScript(text, steps, error)) {
        fuzzsupport::Check(error.rfind("line ", 0) == 0);
        return 0;
    }
    int line = 0;
    for (const auto& step : steps) {
        fuzzsupport::Check(step.line > line);
        line = step.line;
        fuzzsupport::Check(step.x >= -32768 && step.x <= 32767 && step.y >= -32768 && step.y <= 32767);
    }
    return 0;
}
