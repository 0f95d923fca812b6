#pragma once
// The person at the simulated Mac: a plan of what to do on each page of the wizard, and on each
// sheet, acted out through the input stream only (tools/scripted-user/MacScriptedUser), finding an
// element by its Id or by the text it shows.
//
//   {"EulaPage": [[{"tick": "EulaAccept"}, {"click": "NextButton"}]],
//    "ConfigureLanPage": [[{"type": ["ConfigureLanSsid", "Fernweh"]}, {"click": "NextButton"}]],
//    "SetupCancelPrompt.sui": [[{"click": "Cancel"}], [{"click": "Ok"}]]}
//
// A key is a page's name, or a sheet's markup file (a name ending in ".sui"). Its answers are used in
// turn, one list per visit; the acts: "click" clicks the element, "tick" clicks a check box that is
// not ticked yet, "type" [element, text] clears the field and types the text, "select" [element,
// text] chooses the item of a drop-down or list with that text, "wait" pauses for that many
// milliseconds of the machine, "close" [] clicks the wizard window's close button. Keys beginning
// with "_" are notes.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace setupmac {

struct MacUserAct {
    std::string verb;     // click, tick, type, select, wait, close
    std::string element;  // the element's Id or shown text
    std::string text;     // type, select: the text; wait: the milliseconds
};

using MacUserAnswers = std::vector<std::vector<MacUserAct>>;
using MacUserPlan = std::map<std::string, MacUserAnswers>;

class BadMacPlan : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a plan; BadMacPlan names the key and the act at fault.
MacUserPlan ParseMacUserPlan(const std::string& json);
// Whether a plan key names a sheet's markup file.
bool IsSheetKey(const std::string& key);

}  // namespace setupmac
