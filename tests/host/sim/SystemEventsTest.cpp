/*
 * Checks the machine's system event feed: power changes, suspend and resume, and drive insertion
 * or removal each reach a subscriber as a SystemEvent, in the order they happened, and an
 * unsubscribed listener hears nothing more. It also checks how PowerStatus::Laptop derives battery
 * flags from the charge. Finally it checks how the scenario's power, drives and driveKinds
 * sections set the power status and drive kinds, and that unknown values are refused with
 * ScenarioError.
 */
#include "host/sim/SystemEvents.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Drives.h"
#include "host/sim/Machine.h"
#include "host/sim/Power.h"
#include "host/sim/Scenario.h"

namespace {

using sim::SystemEvent;

TEST(SimSystemEvents, ChangesToTheWorldAreAnnouncedInOrder) {
    sim::ScopedMachine machine;
    std::vector<SystemEvent> heard;
    auto& events = machine->State<sim::SystemEvents>();
    // Unsubscribe needs the returned token later; the lambda captures heard by reference, so heard
    // must outlive the subscription.
    int token = events.Subscribe([&](SystemEvent event) { heard.push_back(event); });

    auto& power = machine->State<sim::Power>();
    power.Change(sim::PowerStatus::Desktop());  // unchanged: nothing to announce
    // Going from desktop to a charging laptop changes both the line status and the percent, so
    // this one call yields two events, the power status first.
    power.Change(sim::PowerStatus::Laptop(90, true));
    // Only the AC line changes here, so a single PowerStatusChanged follows and no
    // BatteryPercentChanged.
    power.Change(sim::PowerStatus::Laptop(90, false, 7200));  // on battery, same charge
    power.Suspend();
    power.Resume();
    // Inserting a drive letter announces DevicesChanged once, and removing it announces it once
    // more.
    sim::InsertDrive(*machine, 'F', "usb");
    sim::RemoveDrive(*machine, 'F');
    EXPECT_EQ(heard, (std::vector<SystemEvent>{SystemEvent::PowerStatusChanged, SystemEvent::BatteryPercentChanged,
                                               SystemEvent::PowerStatusChanged, SystemEvent::Suspend,
                                               SystemEvent::Resume, SystemEvent::DevicesChanged,
                                               SystemEvent::DevicesChanged}));
    events.Unsubscribe(token);
    // After Unsubscribe this suspend must not reach the listener, so the count stays at the seven
    // events above.
    power.Suspend();
    EXPECT_EQ(heard.size(), 7u);
}

TEST(SimSystemEvents, LaptopFlagsFollowTheChargeThresholds) {
    using sim::PowerStatus;
    // On battery, 67 gives the high flag, 66 gives no flag, 32 gives low and 4 gives critical.
    // While charging, 50 gives only the charging flag, but a full 100 reports high.
    EXPECT_EQ(PowerStatus::Laptop(67, false).batteryFlag, PowerStatus::kBatteryHigh);
    EXPECT_EQ(PowerStatus::Laptop(66, false).batteryFlag, 0);
    EXPECT_EQ(PowerStatus::Laptop(32, false).batteryFlag, PowerStatus::kBatteryLow);
    EXPECT_EQ(PowerStatus::Laptop(4, false).batteryFlag, PowerStatus::kBatteryCritical);
    EXPECT_EQ(PowerStatus::Laptop(50, true).batteryFlag, PowerStatus::kBatteryCharging);
    EXPECT_EQ(PowerStatus::Laptop(100, true).batteryFlag, PowerStatus::kBatteryHigh);
    EXPECT_EQ(PowerStatus::Laptop(50, true, 600).batteryLifeSeconds, PowerStatus::kTimeUnknown)
        << "no remaining time while on mains";
}

TEST(SimSystemEvents, ScenarioSectionsSetPowerAndDriveKinds) {
    sim::ScopedMachine machine;
    sim::ApplyScenarioText(*machine, R"({
        "power": {"acLine": false, "battery": {"percent": 25, "lifeSeconds": 1500, "fullLifeSeconds": 9000}},
        "drives": {"E": "stick"},
        "driveKinds": {"E": "removable", "z": "network"}
    })");
    sim::PowerStatus status = machine->State<sim::Power>().Status();
    // The section sets acLine false, which reads back as kAcOffline; the section gives no flag, so
    // the flag comes from the percent, and 25 comes out low.
    EXPECT_EQ(status.acLine, sim::PowerStatus::kAcOffline);
    EXPECT_EQ(status.batteryPercent, 25);
    EXPECT_EQ(status.batteryFlag, sim::PowerStatus::kBatteryLow);
    EXPECT_EQ(status.batteryLifeSeconds, 1500u);
    EXPECT_EQ(status.batteryFullLifeSeconds, 9000u);
    // Drive letters match without regard to case, both in the section and in Kind: lowercase z was
    // set and uppercase Z is read. A letter the section does not name, such as C, reads as Fixed.
    EXPECT_EQ(machine->State<sim::DriveKinds>().Kind('e'), sim::DriveKind::Removable);
    EXPECT_EQ(machine->State<sim::DriveKinds>().Kind('Z'), sim::DriveKind::Network);
    EXPECT_EQ(machine->State<sim::DriveKinds>().Kind('C'), sim::DriveKind::Fixed);

    // A battery given as a string other than none is refused, and so is an unknown drive kind.
    EXPECT_THROW(sim::ApplyScenarioText(*machine, R"({"power": {"battery": "spare"}})"), sim::ScenarioError);
    EXPECT_THROW(sim::ApplyScenarioText(*machine, R"({"driveKinds": {"E": "floppy"}})"), sim::ScenarioError);
    // The battery value none together with the AC line on brings back exactly the desktop status,
    // replacing the laptop status set above.
    sim::ApplyScenarioText(*machine, R"({"power": {"acLine": true, "battery": "none"}})");
    EXPECT_EQ(machine->State<sim::Power>().Status(), sim::PowerStatus::Desktop());
}

}  // namespace
