// Any text as a person's plan: it is read, or refused with a reason; every act read has a known verb
// and what that verb needs (a name to act on, milliseconds that are a number).
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/win/linux/UserPlan.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    setupapp::UserPlanPages plan;
    try {
        plan = setupapp::ParseUserPlan(text);
    } catch (const setupapp::BadPlan& error) {
        fuzzsupport::Check(error.what()[0] != '\0');
        return 0;
    }
    for (const auto& [key, answers] : plan) {
        fuzzsupport::Check(key.empty() || (key[0] != '_' && key[0] != '$'));
        for (const auto& acts : answers)
            for (const setupapp::UserAct& act : acts) {
                const std::string& verb = act.verb;
                fuzzsupport::Check(verb == "click" || verb == "tick" || verb == "doubleclick" || verb == "answer" ||
                                   verb == "type" || verb == "select" || verb == "wait");
                if (verb == "wait")
                    fuzzsupport::Check(!act.text.empty() && act.text.find_first_not_of("0123456789") == std::string::npos);
            }
    }
    return 0;
}
