#pragma once
// The person at the simulated computer: a plan of what to do on each page, acted out through
// accessibility and the input stream only (tools/scripted-user), as a person with a screen reader
// would.
//
//   {"EulaPage": [[{"tick": "I accept the licence agreement"}, {"click": "Next"}]],
//    "ConfigureLanPage": [[{"type": ["Network name", "Fernweh"]}, {"click": "Next"}]],
//    "SuccessPage": [[{"click": "Next"}], [{"click": "Close"}]],
//    "SetupCancelPrompt.sui": [[{"click": "Keep going"}], [{"click": "Stop the setup"}]]}
//
// Keys are page names or the markup files of the wizard's pop-ups. A page's or pop-up's answers are
// used in turn, one list per visit; an act names an element by its accessible name: "click" and
// "tick" click it, "doubleclick" clicks it twice quickly, "type" focuses it and types the text,
// "select" ([drop-down name, item]) picks the item in the drop-down (PersonSelect.h), "answer"
// presses that button ("OK", "Cancel", "Yes", ...) of the message box that is open, "wait" pauses
// for that many milliseconds. A page the plan does not name is left to itself.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace setupapp {

struct UserAct {
    std::string verb;     // click, tick, doubleclick, type, select, answer, wait
    std::string element;  // the accessible name; answer: the button's label
    std::string text;     // type: the text; select: the item; wait: the milliseconds
};

using UserPlanAnswers = std::vector<std::vector<UserAct>>;
using UserPlanPages = std::map<std::string, UserPlanAnswers>;

class BadPlan : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a plan (BadPlan names the page and the act at fault).
UserPlanPages ParseUserPlan(const std::string& json);

}  // namespace setupapp
