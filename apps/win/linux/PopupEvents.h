#pragma once
// What the person at the simulated computer needs for the wizard's pop-ups and the system's
// message boxes: which markup files are pop-ups, how a picture of one is named, which keys press a
// message box's button, and the element of a name that a person can act on (a pop-up disables the
// page under it, whose buttons may bear the same names).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/win/types.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace setupapp {

// The markup files the wizard shows as pop-ups ("SetupCancelPrompt.sui", ...).
bool IsWizardPopupFile(const std::string& name);

// A text fit for a file name: letters, digits, '.', '-' and '_' kept, every other character '-'.
std::string PictureNamePart(std::string_view text);

// How many times a person presses Tab in a freshly opened box of `type` to reach the button
// `label` (the focus starts on the default button), before Enter presses it; nothing when the box
// has no such button.
std::optional<int> MessageBoxTabsTo(UINT type, const std::string& label);

// The first element under `root` with that name and role (0: any) that is neither unavailable nor
// invisible, once there is one; when only such elements are there at the timeout, the first of
// them (acting on it then tells why it cannot be done); nothing when none, and then `reporter`'s
// LastError() says what there is instead (a user with a short timeout, as it looks once more).
std::optional<scripted::Accessible> FindAvailable(scripted::ScriptedUser& reporter, const scripted::Accessible& root,
                                                  std::u16string_view name, LONG role,
                                                  std::chrono::milliseconds timeout);

}  // namespace setupapp
