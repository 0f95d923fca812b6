/*
 * Helpers for the scripted person's dealings with pop-ups. They hold a fixed list of pop-up markup
 * files, a filter that makes text fit a picture's file name, and the Tab count to a message-box
 * button worked out from the box's type. They also hold a polling search of the accessible tree
 * that prefers an element a person can act on over a disabled or hidden one of the same name.
 */
#include "apps/win/linux/PopupEvents.h"

#include <thread>
#include <vector>

#include "host/win/messagebox.h"

namespace setupapp {

bool IsWizardPopupFile(const std::string& name) {
    for (const char* file :
         {"SetupCancelPrompt.sui", "SetupBackPrompt.sui", "ViewEula.sui", "CustomerSupport.sui", "ErrorDetails.sui"})
        if (name == file) return true;
    return false;
}

// Each character is kept or replaced on its own, so the length never changes: "Next >" becomes
// "Next--".
std::string PictureNamePart(std::string_view text) {
    std::string part;
    for (char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        part += kept ? c : '-';
    }
    return part;
}

std::optional<int> MessageBoxTabsTo(UINT type, const std::string& label) {
    const std::vector<std::string> buttons = hostwin::MessageBoxButtonLabels(type);
    const int count = static_cast<int>(buttons.size());
    int index = -1;
    // The loop does not stop at a match, so when a label occurs twice the last index wins.
    for (int i = 0; i < count; ++i)
        if (buttons[static_cast<size_t>(i)] == label) index = i;
    if (index < 0) return std::nullopt;
    // The default-button bits shifted down give the button the focus starts on (MB_DEFBUTTON2
    // gives 1); a default past the last button falls back to the first.
    int first = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (first >= count) first = 0;
    // Tabs wrap round the buttons: with three buttons, focus on 2 and the target at 0, (0 - 2 + 3)
    // % 3 = 1 Tab.
    return (index - first + count) % count;
}

std::optional<scripted::Accessible> FindAvailable(scripted::ScriptedUser& reporter, const scripted::Accessible& root,
                                                  std::u16string_view name, LONG role,
                                                  std::chrono::milliseconds timeout) {
    // The deadline is fixed once, and each 20 ms retry walks the whole tree again until it passes.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::optional<scripted::Accessible> blocked, usable;
        // The lambda is handed itself so it can recurse; depth past 64 stops a branch, and a
        // usable match ends every level at once.
        auto walk = [&](auto& self, const scripted::Accessible& parent, int depth) -> void {
            if (depth > 64 || usable) return;
            for (const scripted::Accessible& child : scripted::ChildrenOf(parent)) {
                if (usable) return;
                if ((role == 0 || child.Role() == role) && scripted::NameMatches(child.Name(), name)) {
                    // A disabled or hidden match is kept only as the first fallback, and its
                    // children are still searched, since an enabled one may lie below or after it.
                    if (child.State() & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE)) {
                        if (!blocked) blocked = child;
                    } else {
                        usable = child;
                        return;
                    }
                }
                self(self, child, depth + 1);
            }
        };
        walk(walk, root, 0);
        if (usable) return usable;
        if (std::chrono::steady_clock::now() >= deadline) {
            // At the deadline a blocked match is preferred to the reporter's search, so acting on
            // it can say why it cannot be done.
            if (blocked) return blocked;
            // Nothing of that name: the user's own search says what there is instead.
            return reporter.Find(root, name, role);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace setupapp
