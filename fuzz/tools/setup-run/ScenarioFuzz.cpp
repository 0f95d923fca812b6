// An input is a scenario file's text. It reads, or it is refused with setuprun::BadScenario and a
// reason; no other exception and no crash. What it reads keeps its promises: program events have
// their trigger, an offered version has four parts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tools/setup-run/lib/SetupScenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const setuprun::Scenario scenario = setuprun::ParseScenario(text);
        for (const setuprun::ProgramEvent& event : scenario.programEvents) {
            fuzzsupport::Check(event.atMs.has_value() != !event.page.empty());
            fuzzsupport::Check(event.what == "instance" || event.what == "logoff" || event.what == "close");
        }
        if (scenario.updateService && scenario.updateService->offer) {
            size_t dots = 0;
            for (char c : *scenario.updateService->offer) dots += c == '.';
            fuzzsupport::Check(dots == 3);
        }
    } catch (const setuprun::BadScenario& error) {
        fuzzsupport::Check(error.what()[0] != 0);
    }
    return 0;
}
