/*
 * Picks an item from a drop-down at the keyboard, and names the reason when the list or the item
 * is missing.
 */
#include "apps/win/linux/PersonSelect.h"

#include "host/win/oleacc.h"
#include "host/win/user.input.h"
#include "host/win/wide.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace setupapp {

namespace {
// More items than any list of the program holds.
constexpr int kSelectMostItems = 256;
}  // namespace

bool SelectInDropDown(scripted::ScriptedUser& user, const scripted::Accessible& window, const std::string& listName,
                      const std::string& itemName, std::string& problem) {
    std::optional<scripted::Accessible> list = user.Find(window, hostwin::FromUtf8(listName), ROLE_SYSTEM_COMBOBOX);
    if (!list || !user.Click(*list)) {
        problem = user.LastError();
        return false;
    }
    user.WaitIdle();
    const std::u16string wanted = hostwin::FromUtf8(itemName);
    // Home moves to the first item, so the walk covers the whole list whatever was selected
    // before.
    user.Press(VK_HOME);
    // The walk stops when the box shows the item, when Down no longer changes the value, or after
    // kSelectMostItems steps, whichever comes first.
    for (int step = 0; step < kSelectMostItems && list->Value() != wanted; ++step) {
        const std::u16string before = list->Value();
        user.Press(VK_DOWN);
        if (list->Value() == before) break;  // the last item
    }
    if (list->Value() != wanted) {
        // Escape closes the list without committing, so a miss leaves the selection as Home and
        // Down left it.
        user.Press(VK_ESCAPE);
        problem = "no item '" + itemName + "' in '" + listName + "'";
        return false;
    }
    user.Press(VK_RETURN);
    return true;
}

}  // namespace setupapp
