#pragma once
// The person picks an item of a drop-down as one does at the keyboard: a click opens the list,
// Home and Down walk it until the box shows the item, Enter commits it and closes the list.
#include <string>

namespace scripted {
class Accessible;
class ScriptedUser;
}

namespace setupapp {

// False with the reason when the drop-down or the item is not there (the list is closed again
// with Escape then).
bool SelectInDropDown(scripted::ScriptedUser& user, const scripted::Accessible& window, const std::string& listName,
                      const std::string& itemName, std::string& problem);

}  // namespace setupapp
