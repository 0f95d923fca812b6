// Any text as the plan of the person at the simulated Mac: it is read, or refused with a reason;
// every act read has a known verb and what that verb needs (an element to act on, milliseconds that
// are a number, nothing for close).
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/mac/linux/MacUserPlan.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::Check;
    const std::string text(reinterpret_cast<const char*>(data), size);
    setupmac::MacUserPlan plan;
    try {
        plan = setupmac::ParseMacUserPlan(text);
    } catch (const setupmac::BadMacPlan& error) {
        Check(error.what()[0] != '\0');
        return 0;
    }
    for (const auto& [key, answers] : plan) {
        Check(!key.empty() && key[0] != '_');
        (void)setupmac::IsSheetKey(key);
        for (const auto& acts : answers)
            for (const setupmac::MacUserAct& act : acts) {
                const std::string& verb = act.verb;
                if (verb == "click" || verb == "tick" || verb == "type" || verb == "select")
                    Check(!act.element.empty());
                else if (verb == "wait")
                    Check(!act.text.empty() && act.text.find_first_not_of("0123456789") == std::string::npos &&
                          act.text.size() <= 6);
                else
                    Check(verb == "close" && act.element.empty() && act.text.empty());
            }
    }
    return 0;
}
