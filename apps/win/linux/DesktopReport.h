#pragma once
// What the run left on the simulated desktop besides the routers: the pop-ups shown, the message
// boxes (with the person's answers), what the shell was asked to open, and the clipboard's text;
// printed at the end and checked against the scenario's "expect":
//
//   "popups": ["SetupCancelPrompt.sui", ...]     the pop-ups shown, in order
//   "messageBoxes": ["TEXT", ...]                one text per box, in order, each found in the
//                                                box's "caption: text"
//   "opened": ["TEXT", ...]                      one text per shell request, in order, each found
//                                                in its file and parameters
//   "clipboard": ["TEXT", ...]                   texts the clipboard's text holds
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace setupapp {

struct DesktopExpect {
    std::optional<std::vector<std::string>> popups;
    std::optional<std::vector<std::string>> messageBoxes;
    std::optional<std::vector<std::string>> opened;
    std::vector<std::string> clipboard;
};

// Takes these keys out of the scenario's "expect" (the rest is setup-run's); throws
// std::runtime_error naming a key of the wrong form.
DesktopExpect TakeDesktopExpect(nlohmann::json& scenario);

// Prints the desktop's state (from the current machine) and returns the differences from what was
// expected, one line each.
std::vector<std::string> ReportDesktop(const DesktopExpect& expect, const std::vector<std::string>& popupsShown);

}  // namespace setupapp
