// An input is a Mac scenario file's text: setup-run's own reader, then the keys only Mac runs read
// ("base", "crashAt", "expectMac") and the shipped machine they name. It loads, or it is refused
// with setuprun::BadScenario and a reason; no other exception and no crash. What loads keeps its
// promises: the machine's sections are an object, a crash at a command counts 1 to 1000.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tools/setup-run/lib/SetupScenario.h"
#include "tools/setup-run/mac/MacScenarioRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::Check;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const setuprun::Scenario scenario = setuprun::ParseScenario(text);
        const setuprun::MacScenarioMachine loaded = setuprun::LoadMacMachine(scenario);
        Check(loaded.sections.is_object());
        Check(!loaded.sections.contains("base") || loaded.sections.contains("os"));
        if (!loaded.crashWord.empty()) Check(loaded.crashCount >= 1 && loaded.crashCount <= 1000);
        Check(!(loaded.crashPage && !loaded.crashWord.empty()));
    } catch (const setuprun::BadScenario& error) {
        Check(error.what()[0] != 0);
    }
    return 0;
}
