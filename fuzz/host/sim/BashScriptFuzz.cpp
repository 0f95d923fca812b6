// The simulated shell's script reader: any text parses to a program or to an error naming a line,
// never both, and never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "host/sim/MacBashScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::BashScript script = sim::ParseBashScript(text);
    fuzzsupport::Check(script.error.empty() || (script.steps.empty() && script.error.rfind("line ", 0) == 0));
    std::vector<std::string> parameters = {"script", "-i", "a b"};
    for (const sim::BashStep& step : script.steps)
        for (const sim::BashWord& word : step.words) word.Expand(parameters);
    return 0;
}
