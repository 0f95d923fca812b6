// The "display" section of scenario files (host/sim/Display.h lists its members).
#include <algorithm>
#include <string>

#include "host/sim/Display.h"
#include "host/sim/Scenario.h"

namespace sim {

namespace {

using nlohmann::json;

// Every loader error carries the "display: " prefix, so the scenario error names the section.
[[noreturn]] void DisplayScenarioFail(const std::string& what) { throw ScenarioError("display: " + what); }

DisplayRect RectOf(const json& value, const std::string& where) {
    // Exactly four integers are required. Floats, strings or a wrong count all fail with the same
    // message.
    if (!value.is_array() || value.size() != 4 || !std::all_of(value.begin(), value.end(), [](const json& v) {
            return v.is_number_integer();
        }))
        DisplayScenarioFail(where + " must be [left, top, right, bottom]");
    DisplayRect rect{value[0].get<int32_t>(), value[1].get<int32_t>(), value[2].get<int32_t>(), value[3].get<int32_t>()};
    // A zero or negative width or height fails, so [0, 0, 0, 10] is refused as empty.
    if (rect.Width() <= 0 || rect.Height() <= 0) DisplayScenarioFail(where + " is empty");
    return rect;
}

uint32_t ColourOf(const json& value, const std::string& where) {
    // A value that is not a string becomes empty text and so fails the check below.
    std::string text = value.is_string() ? value.get<std::string>() : "";
    if (text.size() != 7 || text[0] != '#' ||
        !std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        DisplayScenarioFail(where + " must be a colour #RRGGBB");
    // The six hex digits parse into 0x00RRGGBB; for example "#FF8000" gives 0xFF8000.
    return static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

// Matching is case-sensitive, so "Bottom" is refused.
TaskbarEdge EdgeOf(const std::string& name) {
    if (name == "bottom") return TaskbarEdge::Bottom;
    if (name == "top") return TaskbarEdge::Top;
    if (name == "left") return TaskbarEdge::Left;
    if (name == "right") return TaskbarEdge::Right;
    DisplayScenarioFail("taskbar edge '" + name + "' is not bottom, top, left or right");
}

void Load(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_object()) DisplayScenarioFail("the section must be an object");
    // Starting from the current settings lets members the section leaves out keep their values.
    DisplaySettings settings = machine.State<Display>().Settings();
    // Monitors are collected first and built after the loop. The primary's work area needs the
    // taskbar edge and size, and "taskbar" may come after "monitors" in the object.
    std::vector<std::pair<DisplayRect, std::optional<DisplayRect>>> monitors;
    for (const auto& [key, value] : section.items()) {
        if (key.empty() || key[0] == '_' || key[0] == '$') continue;
        if (key == "monitors") {
            if (!value.is_array() || value.empty()) DisplayScenarioFail("monitors must be a list of at least one monitor");
            for (const json& monitor : value) {
                if (!monitor.is_object() || !monitor.contains("bounds")) DisplayScenarioFail("each monitor needs its bounds");
                std::optional<DisplayRect> work;
                if (monitor.contains("work")) work = RectOf(monitor["work"], "a monitor's work area");
                monitors.emplace_back(RectOf(monitor["bounds"], "a monitor's bounds"), work);
            }
            // Only the primary is pinned to (0, 0); the others may lie anywhere.
            if (monitors[0].first.left != 0 || monitors[0].first.top != 0)
                DisplayScenarioFail("the first (primary) monitor must start at 0, 0");
        } else if (key == "taskbar") {
            if (!value.is_object()) DisplayScenarioFail("taskbar must be an object");
            if (value.contains("edge")) settings.taskbarEdge = EdgeOf(value["edge"].get<std::string>());
            // The size is not range-checked here; WorkAreaWithTaskbar clamps it when the work area
            // is made.
            if (value.contains("size")) settings.taskbarSize = value["size"].get<int>();
        } else if (key == "bitsPerPixel") {
            int bits = value.get<int>();
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) DisplayScenarioFail("bitsPerPixel must be 8, 16, 24 or 32");
            settings.bitsPerPixel = bits;
        } else if (key == "dpi") {
            int dpi = value.get<int>();
            if (dpi < 48 || dpi > 480) DisplayScenarioFail("dpi must lie between 48 and 480");
            settings.dpi = dpi;
        } else if (key == "fontMode") {
            std::string mode = value.get<std::string>();
            if (mode != "dejavu" && mode != "fixed") DisplayScenarioFail("fontMode must be dejavu or fixed");
            settings.fontMode = mode == "fixed" ? FontMode::Fixed : FontMode::DejaVu;
        } else if (key == "fontFolder") {
            settings.fontFolder = value.get<std::string>();
        } else if (key == "visualStyles") {
            settings.visualStyles = value.get<bool>();
        } else if (key == "screenSaverRunning") {
            settings.screenSaverRunning = value.get<bool>();
        } else if (key == "presenter") {
            settings.presenter = value.get<std::string>();
            if (!settings.presenter.empty() && settings.presenter != "x11") DisplayScenarioFail("presenter must be \"\" or \"x11\"");
        } else if (key == "flags") {
            for (const auto& item : value.items()) {
                const std::string& name = item.key();
                const auto& known = Display::FlagNames();
                if (std::none_of(known.begin(), known.end(), [&](const auto& f) { return f.first == name; }))
                    DisplayScenarioFail("unknown flag '" + name + "'");
                // Only names in FlagNames are accepted; a value that is not a boolean throws from
                // get.
                settings.flags[name] = item.value().get<bool>();
            }
        } else if (key == "colors") {
            for (const auto& [name, colour] : value.items()) {
                const auto& known = Display::ColorNames();
                // The empty-name test keeps the blank colour slot from being set.
                if (name.empty() || std::find(known.begin(), known.end(), name) == known.end())
                    DisplayScenarioFail("unknown colour '" + name + "'");
                settings.colors[name] = ColourOf(colour, "colour '" + name + "'");
            }
        } else if (key == "metrics") {
            // Metric names are not checked against any list; each value must read as an int32_t.
            for (const auto& [name, number] : value.items()) settings.metrics[name] = number.get<int32_t>();
        } else {
            DisplayScenarioFail("unknown member '" + key + "'");
        }
    }
    // A section with a taskbar but no monitors rebuilds the list from the current primary's bounds
    // alone. That gives the new taskbar a work area to recompute.
    if (monitors.empty() && section.contains("taskbar")) monitors.emplace_back(settings.monitors[0].bounds, std::nullopt);
    if (!monitors.empty()) {
        settings.monitors.clear();
        for (size_t i = 0; i < monitors.size(); ++i) {
            const auto& [bounds, work] = monitors[i];
            // An explicit work area wins. Otherwise the primary subtracts the taskbar, so bounds
            // (0, 0, 1280, 800) with a 40-pixel bottom taskbar give (0, 0, 1280, 760). Other
            // monitors take their full bounds.
            DisplayRect area = work ? *work
                                    : i == 0 ? WorkAreaWithTaskbar(bounds, settings.taskbarEdge, settings.taskbarSize)
                                             : bounds;
            settings.monitors.push_back({bounds, area});
        }
    }
    // SetSettings replaces the settings quietly, so loading a scenario announces nothing to
    // listeners.
    machine.State<Display>().SetSettings(std::move(settings));
}

// This global object pairs the section name with Load and the kDevices order.
ScenarioSection displaySection("display", &Load, SectionOrder::kDevices);

}  // namespace

}  // namespace sim
