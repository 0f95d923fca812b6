/*
 * Checks the simulated display settings. The tests cover the defaults of a new machine and how a
 * "display" scenario section sets monitors, taskbar, colour depth, dpi, font mode, flags, colour
 * overrides and metric overrides, and rejects bad values. They also check that Change edits the
 * settings through a callback and tells each subscriber what kind of setting changed. After
 * Unsubscribe, a subscriber hears nothing more.
 */
#include "host/sim/Display.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace {

TEST(SimDisplay, ANewMachineHasOneMonitorWithABottomTaskbar) {
    sim::ScopedMachine machine;
    sim::DisplaySettings display = machine->State<sim::Display>().Settings();
    ASSERT_EQ(display.monitors.size(), 1u);
    // The 800-pixel-high monitor loses its bottom 40 pixels to the taskbar, leaving a work area
    // 760 high.
    EXPECT_EQ(display.monitors[0].bounds, (sim::DisplayRect{0, 0, 1280, 800}));
    EXPECT_EQ(display.monitors[0].work, (sim::DisplayRect{0, 0, 1280, 760}));
    EXPECT_EQ(display.bitsPerPixel, 32);
    EXPECT_EQ(display.dpi, 96);
    EXPECT_FALSE(display.visualStyles);
    EXPECT_TRUE(machine->State<sim::Display>().Flag("animation"));
    EXPECT_FALSE(machine->State<sim::Display>().Flag("keyboardCues"));
}

TEST(SimDisplay, TheScenarioSectionSetsMonitorsTaskbarAndOverrides) {
    sim::ScopedMachine machine;
    // The first monitor gives only bounds, so its work area comes from the taskbar; the second
    // gives its own work area.
    sim::ApplyScenarioText(*machine, R"({"display": {
        "monitors": [{"bounds": [0, 0, 1024, 768]}, {"bounds": [1024, 0, 2944, 1080], "work": [1024, 0, 2944, 1050]}],
        "taskbar": {"edge": "left", "size": 60}, "bitsPerPixel": 8, "dpi": 120, "fontMode": "fixed",
        "visualStyles": true, "flags": {"keyboardCues": true}, "colors": {"window": "#102030"},
        "metrics": {"cxDrag": 9}}})");
    sim::Display& display = machine->State<sim::Display>();
    sim::DisplaySettings s = display.Settings();
    ASSERT_EQ(s.monitors.size(), 2u);
    // A left taskbar 60 wide moves the left edge of the primary's work area from 0 to 60.
    EXPECT_EQ(s.monitors[0].work, (sim::DisplayRect{60, 0, 1024, 768})) << "the taskbar's edge takes the primary's work area";
    EXPECT_EQ(s.monitors[1].work, (sim::DisplayRect{1024, 0, 2944, 1050}));
    EXPECT_EQ(s.fontMode, sim::FontMode::Fixed);
    EXPECT_TRUE(display.Flag("keyboardCues"));
    // A "#rrggbb" string reads as 0x102030; colour 8 was never set, so it has no override.
    EXPECT_EQ(display.ColorOverride(5), 0x102030u) << "window is colour 5";
    EXPECT_FALSE(display.ColorOverride(8));
    EXPECT_EQ(display.MetricOverride("cxDrag"), 9);

    // Each is refused: an unknown flag, a colour that is not "#rrggbb", a lone monitor whose
    // bounds start away from 0,0, a depth of 12 bits and an unknown taskbar edge.
    for (const char* bad : {R"({"display": {"flags": {"sparkles": true}}})", R"({"display": {"colors": {"window": "red"}}})",
                            R"({"display": {"monitors": [{"bounds": [10, 0, 100, 100]}]}})",
                            R"({"display": {"bitsPerPixel": 12}})", R"({"display": {"taskbar": {"edge": "middle"}}})"})
        EXPECT_THROW(sim::ApplyScenarioText(*machine, bad), sim::ScenarioError) << bad;
}

TEST(SimDisplay, ChangesAreAnnouncedByWhatTheyTouched) {
    sim::ScopedMachine machine;
    sim::Display& display = machine->State<sim::Display>();
    std::vector<sim::DisplayChange> heard;
    // Subscribe returns the token that Unsubscribe needs later.
    int token = display.Subscribe([&](sim::DisplayChange change) { heard.push_back(change); });
    // One change touches both colours and visual styles, so it is announced twice, Colors first
    // and then Settings.
    display.Change([](sim::DisplaySettings& s) {
        s.colors["btnFace"] = 0xEEEEEE;
        s.visualStyles = true;
    });
    // The settings stay as they were, so nothing is announced.
    display.Change([](sim::DisplaySettings&) {});
    display.Change([](sim::DisplaySettings& s) { s.monitors[0].work.bottom = 700; });
    EXPECT_EQ(heard, (std::vector<sim::DisplayChange>{sim::DisplayChange::Colors, sim::DisplayChange::Settings,
                                                      sim::DisplayChange::Monitors}))
        << "nothing for a change that changed nothing";
    display.Unsubscribe(token);
    // The dpi change is not heard after the unsubscribe, so three announcements remain.
    display.Change([](sim::DisplaySettings& s) { s.dpi = 144; });
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
