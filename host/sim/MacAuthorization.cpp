/*
 * Holds the simulated Mac's answer for the administrator-password dialog and the list of prompts
 * it showed, each read and changed under one mutex so any thread sees whole values. The scenario
 * section "authorization" sets the answer from its text when the scenario loads.
 */
#include "host/sim/MacAuthorization.h"

#include <nlohmann/json.hpp>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"

namespace sim {

void MacAuthorization::SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

MacAuthorization::Answer MacAuthorization::GetAnswer() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

void MacAuthorization::Record(MacAuthorizationPrompt prompt) {
    std::lock_guard lock(mutex_);
    prompts_.push_back(std::move(prompt));
}

std::vector<MacAuthorizationPrompt> MacAuthorization::Prompts() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers walk the prompts without holding the lock.
    return prompts_;
}

namespace {

void LoadAuthorization(Machine& machine, const nlohmann::json& section, const ScenarioContext&) {
    // Any text other than the three names goes to fields::Fail and leaves the answer as it was.
    const std::string answer = fields::Text(section, "authorization");
    MacAuthorization& authorization = machine.State<MacAuthorization>();
    if (answer == "allow")
        authorization.SetAnswer(MacAuthorization::Answer::Allow);
    else if (answer == "cancel")
        authorization.SetAnswer(MacAuthorization::Answer::Cancel);
    else if (answer == "deny")
        authorization.SetAnswer(MacAuthorization::Answer::Deny);
    else
        fields::Fail("authorization", "is \"allow\", \"cancel\" or \"deny\"");
}

const ScenarioSection kAuthorizationSection("authorization", LoadAuthorization, SectionOrder::kIdentity + 3);

}  // namespace

}  // namespace sim
