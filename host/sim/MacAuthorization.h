#pragma once
// The simulated Mac's authorization service: what the administrator-password dialog answers, and
// every prompt it showed. The scenario section "authorization" sets the answer: "allow" (the
// default), "cancel" (the user closes the dialog) or "deny" (wrong password three times). A
// console user who is no administrator is always denied.
//
// Attach it with machine.State<sim::MacAuthorization>().
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class Machine;

struct MacAuthorizationPrompt {
    std::string user;  // who was asked
    std::string tool;  // the program to run with the rights
};

class MacAuthorization {
public:
    enum class Answer { Allow, Cancel, Deny };
    explicit MacAuthorization(Machine&) {}

    void SetAnswer(Answer answer);
    Answer GetAnswer() const;
    void Record(MacAuthorizationPrompt prompt);
    std::vector<MacAuthorizationPrompt> Prompts() const;

private:
    mutable std::mutex mutex_;
    Answer answer_ = Answer::Allow;
    std::vector<MacAuthorizationPrompt> prompts_;
};

}  // namespace sim
