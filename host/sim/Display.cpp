/*
 * Keeps the display settings, the recorded animations and the change listeners behind one mutex,
 * and hands readers copies rather than references. Change takes a copy of the settings before the
 * caller's edit and compares it with the result to decide which kinds of change to announce. The
 * listeners are copied under the lock and called after it is released, so a listener may read or
 * change the display again. Flag falls back to the static defaults table when no override exists,
 * and the two free helpers work on settings and rectangles without touching a Display.
 */
#include "host/sim/Display.h"

#include <algorithm>

namespace sim {

const std::vector<std::string_view>& Display::ColorNames() {
    // A name's position is its system-colour index. The blank entry keeps the names after it at
    // their indexes; ColorOverride and the scenario loader both refuse it.
    static const std::vector<std::string_view> names{
        "scrollBar", "background", "activeCaption", "inactiveCaption", "menu", "window", "windowFrame",
        "menuText", "windowText", "captionText", "activeBorder", "inactiveBorder", "appWorkspace", "highlight",
        "highlightText", "btnFace", "btnShadow", "grayText", "btnText", "inactiveCaptionText", "btnHighlight",
        "3dDkShadow", "3dLight", "infoText", "infoBk", "", "hotLight", "gradientActiveCaption",
        "gradientInactiveCaption", "menuHilight", "menuBar"};
    return names;
}

const std::vector<std::pair<std::string_view, bool>>& Display::FlagNames() {
    static const std::vector<std::pair<std::string_view, bool>> names{
        {"animation", true},          // minimise and restore animation
        {"menuAnimation", true},      {"tooltipAnimation", true}, {"dropShadow", true},
        {"keyboardCues", false},      // underline access keys at all times
        {"fontSmoothing", true},      {"dragFullWindows", true},  {"highContrast", false},
    };
    return names;
}

DisplayRect VirtualScreen(const DisplaySettings& settings) {
    // Starting from a zero rectangle rather than the first monitor means the result always
    // contains (0, 0). One monitor at (100, 100, 200, 200) yields (0, 0, 200, 200), and an empty
    // monitor list yields all zeros.
    DisplayRect all{0, 0, 0, 0};
    for (const Monitor& m : settings.monitors) {
        all.left = std::min(all.left, m.bounds.left), all.top = std::min(all.top, m.bounds.top);
        all.right = std::max(all.right, m.bounds.right), all.bottom = std::max(all.bottom, m.bounds.bottom);
    }
    return all;
}

DisplayRect WorkAreaWithTaskbar(const DisplayRect& bounds, TaskbarEdge edge, int size) {
    DisplayRect work = bounds;
    // The size is clamped to between zero and the monitor's shorter side, so the work area never
    // turns inside out. A size of 900 along the bottom of 1280 x 800 becomes 800, giving (0, 0,
    // 1280, 0); negative bounds clamp the size to zero.
    size = std::clamp(size, 0, std::max(0, std::min(bounds.Width(), bounds.Height())));
    switch (edge) {
    case TaskbarEdge::Bottom: work.bottom -= size; break;
    case TaskbarEdge::Top: work.top += size; break;
    case TaskbarEdge::Left: work.left += size; break;
    case TaskbarEdge::Right: work.right -= size; break;
    }
    return work;
}

DisplaySettings Display::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void Display::SetSettings(DisplaySettings settings) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
}

void Display::Change(const std::function<void(DisplaySettings&)>& change) {
    std::vector<DisplayChange> changes;
    std::vector<std::pair<int, Listener>> listeners;
    {
        std::lock_guard lock(mutex_);
        // The copy is needed because `change` edits settings_ in place, and nothing else records
        // how they looked before.
        DisplaySettings before = settings_;
        change(settings_);
        const DisplaySettings& after = settings_;
        // Each kind is pushed at most once, in this fixed order, however many fields changed.
        // Changing dpi and a flag together announces a single Settings.
        if (before.monitors != after.monitors) changes.push_back(DisplayChange::Monitors);
        if (before.bitsPerPixel != after.bitsPerPixel) changes.push_back(DisplayChange::Depth);
        if (before.colors != after.colors) changes.push_back(DisplayChange::Colors);
        if (before.metrics != after.metrics) changes.push_back(DisplayChange::Metrics);
        if (before.fontMode != after.fontMode || before.fontFolder != after.fontFolder ||
            before.visualStyles != after.visualStyles || before.screenSaverRunning != after.screenSaverRunning ||
            before.flags != after.flags || before.dpi != after.dpi || before.taskbarEdge != after.taskbarEdge ||
            before.taskbarSize != after.taskbarSize)
            changes.push_back(DisplayChange::Settings);
        // Copying under the lock lets a listener subscribe or unsubscribe during the calls without
        // disturbing the loop below.
        listeners = listeners_;
    }
    // Told outside the lock: a listener may read the display or change it again.
    for (DisplayChange what : changes)
        for (auto& [token, listener] : listeners) listener(what);
}

std::optional<uint32_t> Display::ColorOverride(int index) const {
    const auto& names = ColorNames();
    // The index is checked before locking, because the names table is static and never changes. An
    // out-of-range index or the blank slot gives no override.
    if (index < 0 || static_cast<size_t>(index) >= names.size() || names[static_cast<size_t>(index)].empty())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = settings_.colors.find(names[static_cast<size_t>(index)]);
    if (it == settings_.colors.end()) return std::nullopt;
    return it->second;
}

std::optional<int32_t> Display::MetricOverride(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = settings_.metrics.find(name);
    if (it == settings_.metrics.end()) return std::nullopt;
    return it->second;
}

bool Display::Flag(std::string_view name) const {
    {
        std::lock_guard lock(mutex_);
        auto it = settings_.flags.find(name);
        // An override wins even when it equals the default. The lock is released before the
        // defaults table is searched, because that table never changes.
        if (it != settings_.flags.end()) return it->second;
    }
    for (const auto& [known, value] : FlagNames())
        if (known == name) return value;
    return false;
}

void Display::RecordAnimation(const DisplayAnimation& animation) {
    std::lock_guard lock(mutex_);
    animations_.push_back(animation);
}

std::vector<DisplayAnimation> Display::Animations() const {
    std::lock_guard lock(mutex_);
    return animations_;
}

int Display::Subscribe(Listener listener) {
    std::lock_guard lock(mutex_);
    // Tokens start at 1 and only grow, so one handed out is never reused.
    int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void Display::Unsubscribe(int token) {
    std::lock_guard lock(mutex_);
    // An unknown token or one already removed leaves the list unchanged.
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

}  // namespace sim
