#pragma once
// The simulated machine's display: monitors and their work areas, colour depth, resolution, the
// font the stand-ins draw text with, visual styles, the screen saver, the user's interface
// settings, colour-scheme and metric overrides. Running programs hear of every change: each
// change is announced to the subscribers (the Windows stand-in turns it into WM_SETTINGCHANGE or
// WM_SYSCOLORCHANGE for every top-level window).
//
// Attach it with machine.State<sim::Display>(). A new machine has one monitor of 1280 x 800 at
// (0, 0) with a 40-pixel taskbar along the bottom (work area 0, 0, 1280, 760), 32 bits per pixel,
// 96 dots per inch, DejaVu fonts from the system's font folder and visual styles off.
//
// Scenario section "display":
//   {"monitors": [{"bounds": [0, 0, 1280, 800], "work": [0, 0, 1280, 760]}, {"bounds": [...]}],
//    "taskbar": {"edge": "bottom" | "top" | "left" | "right", "size": 40}   (the primary monitor's work
//                area, when "work" is not given for it),
//    "bitsPerPixel": 32 | 24 | 16 | 8, "dpi": 96, "fontMode": "dejavu" | "fixed",
//    "fontFolder": "/usr/share/fonts/truetype/dejavu", "visualStyles": false,
//    "screenSaverRunning": false, "presenter": "" | "x11", "flags": {"animation": true, ...},
//    "colors": {"window": "#FFFFFF", ...}, "metrics": {"cxDrag": 4, ...}}
// The first monitor is the primary one and has its top-left corner at (0, 0). Colour names are
// those of ColorNames(); flag names those of FlagNames(); metric names are the platform face's own.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

struct DisplayRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

struct Monitor {
    DisplayRect bounds;
    DisplayRect work;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

enum class FontMode { DejaVu, Fixed };
enum class TaskbarEdge { Bottom, Top, Left, Right };

struct DisplaySettings {
    std::vector<Monitor> monitors{{{0, 0, 1280, 800}, {0, 0, 1280, 760}}};
    TaskbarEdge taskbarEdge = TaskbarEdge::Bottom;
    int taskbarSize = 40;
    int bitsPerPixel = 32;
    int dpi = 96;
    FontMode fontMode = FontMode::DejaVu;
    std::string fontFolder = "/usr/share/fonts/truetype/dejavu";
    bool visualStyles = false;
    bool screenSaverRunning = false;
    // How windows are shown beyond the machine: "" (headless) or "x11" (mirrored into the X server
    // of DISPLAY by a program that links the presenter).
    std::string presenter;
    std::map<std::string, bool, std::less<>> flags;              // overrides of FlagNames()
    std::map<std::string, uint32_t, std::less<>> colors;         // 0x00RRGGBB, by ColorNames()
    std::map<std::string, int32_t, std::less<>> metrics;         // by the platform face's names
};

// An animation a program drew on the screen: the caption of a window flying from one rectangle to
// another (minimising to or restoring from the taskbar), in screen coordinates, over a time on the
// machine's clock.
struct DisplayAnimation {
    uint64_t window = 0;  // the platform face's window handle, as a number
    DisplayRect from, to;
    uint64_t startMs = 0;  // the machine's tick count when it began
    uint32_t durationMs = 0;
};

// What a change touched, so that the platform face can tell the programs in its own terms.
enum class DisplayChange { Settings, Colors, Metrics, Monitors, Depth };

class Display {
public:
    using Listener = std::function<void(DisplayChange)>;

    // The colour-scheme entries, in the order of the Windows system-colour indexes.
    static const std::vector<std::string_view>& ColorNames();
    // The interface settings a display has, with their defaults.
    static const std::vector<std::pair<std::string_view, bool>>& FlagNames();

    DisplaySettings Settings() const;
    // Replaces the settings quietly (the situation at start).
    void SetSettings(DisplaySettings settings);

    // Changes the settings through `change` and announces what differs afterwards, in this order:
    // Monitors, Depth, Colors, Metrics, Settings (fonts, styles, flags, screen saver, DPI).
    void Change(const std::function<void(DisplaySettings&)>& change);

    // One colour override (0x00RRGGBB) by the scheme's index, if the display has one.
    std::optional<uint32_t> ColorOverride(int index) const;
    std::optional<int32_t> MetricOverride(std::string_view name) const;
    // A flag's value (its default unless overridden); false for an unknown name.
    bool Flag(std::string_view name) const;

    int Subscribe(Listener listener);
    void Unsubscribe(int token);

    // The animations drawn on the screen, oldest first.
    void RecordAnimation(const DisplayAnimation& animation);
    std::vector<DisplayAnimation> Animations() const;

private:
    mutable std::mutex mutex_;
    DisplaySettings settings_;
    std::vector<DisplayAnimation> animations_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextToken_ = 1;
};

// The rectangle around all monitors (the virtual screen).
DisplayRect VirtualScreen(const DisplaySettings& settings);

// The work area a taskbar of `size` pixels along `edge` leaves on a monitor.
DisplayRect WorkAreaWithTaskbar(const DisplayRect& bounds, TaskbarEdge edge, int size);

}  // namespace sim
