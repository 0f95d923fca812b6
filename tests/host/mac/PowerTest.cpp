// The power-source API and the system power notifications of the Mac stand-in.
#include "host/mac/IOPMLib.h"
#include "host/mac/IOPowerSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/CFNumber.h"
#include "host/sim/Power.h"
#include "host/sim/Scenario.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Gives the tests the machine's power state, whose changes are what the IOPS and IOPM calls
// report.
class MacPower : public mactest::MacTest {
protected:
    sim::Power& power() { return machine->State<sim::Power>(); }
    // Runs the default mode with a zero timeout, returning after one handled source, and repeats
    // while a source was handled, so every pending callback runs and the pump never waits.
    static void Pump() {
        while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
        }
    }
};

// The first power source's description, or null (a new reference).
CFDictionaryRef FirstDescription(CFIndex* count = nullptr) {
    // Null here when the info call fails, as when its switch is armed.
    CFTypeRef info = IOPSCopyPowerSourcesInfo();
    if (!info) return nullptr;
    CFArrayRef list = IOPSCopyPowerSourcesList(info);
    if (count) *count = CFArrayGetCount(list);
    CFDictionaryRef description = nullptr;
    if (CFArrayGetCount(list) > 0) {
        // The description is got, not copied; the retain gives the caller its own reference, which
        // outlives the release of info below.
        description = IOPSGetPowerSourceDescription(info, CFArrayGetValueAtIndex(list, 0));
        CFRetain(description);
    }
    CFRelease(list);
    CFRelease(info);
    return description;
}

// Returns INT32_MIN when the key is absent, so an absent figure differs from every value the tests
// expect, including -1.
int32_t Number(CFDictionaryRef description, const char* key) {
    int32_t value = INT32_MIN;
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(description, hostmac::ConstantString(key)));
    if (number) CFNumberGetValue(number, kCFNumberSInt32Type, &value);
    return value;
}

// Takes the value under the key to be a CFString.
std::string Text(CFDictionaryRef description, const char* key) {
    return hostmac::Utf8(static_cast<CFStringRef>(CFDictionaryGetValue(description, hostmac::ConstantString(key))));
}

TEST_F(MacPower, ADesktopListsNoPowerSourceAndABatteryIsDescribedByItsRawFigures) {
    CFIndex count = -1;
    EXPECT_EQ(FirstDescription(&count), nullptr);
    EXPECT_EQ(count, 0) << "the information exists, its list is empty";

    // The raw figures are reported as they are, max 8 and current 1, and not scaled to the 13
    // percent.
    sim::ApplyScenarioText(*machine, R"({"power": {"acLine": false, "battery": {"percent": 13,
        "maxCapacity": 8, "currentCapacity": 1, "minutesToEmpty": 90}}})");
    CFDictionaryRef battery = FirstDescription(&count);
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CFDictionaryGetValue(battery, CFSTR(kIOPSIsPresentKey)), kCFBooleanTrue);
    EXPECT_EQ(Text(battery, kIOPSPowerSourceStateKey), kIOPSBatteryPowerValue);
    EXPECT_EQ(Number(battery, kIOPSMaxCapacityKey), 8);
    EXPECT_EQ(Number(battery, kIOPSCurrentCapacityKey), 1);
    EXPECT_EQ(Number(battery, kIOPSTimeToEmptyKey), 90);
    CFRelease(battery);

    // Without raw figures they follow the percent and the remaining time.
    power().SetMacFigures({});
    power().SetStatus(sim::PowerStatus::Laptop(57, false));
    battery = FirstDescription();
    EXPECT_EQ(Number(battery, kIOPSMaxCapacityKey), 100);
    EXPECT_EQ(Number(battery, kIOPSCurrentCapacityKey), 57);
    // Laptop(57, false) gives no remaining time, which is reported as -1.
    EXPECT_EQ(Number(battery, kIOPSTimeToEmptyKey), -1) << "still being worked out";
    CFRelease(battery);
    power().SetStatus(sim::PowerStatus::Laptop(80, true));
    battery = FirstDescription();
    EXPECT_EQ(Text(battery, kIOPSPowerSourceStateKey), kIOPSACPowerValue);
    EXPECT_EQ(CFDictionaryGetValue(battery, CFSTR(kIOPSIsChargingKey)), kCFBooleanTrue);
    CFRelease(battery);

    // A string where a capacity number belongs makes the scenario throw.
    EXPECT_THROW(sim::ApplyScenarioText(*machine, R"({"power": {"battery": {"maxCapacity": "full"}}})"),
                 sim::ScenarioError);
    machine->failures().Fail("IOPSCopyPowerSourcesInfo", 1, 1);
    EXPECT_EQ(IOPSCopyPowerSourcesInfo(), nullptr);
}

// Counts each change into the int given as context.
void CountChange(void* context) { ++*static_cast<int*>(context); }

TEST_F(MacPower, TheNotificationSourceCallsBackInItsRunLoopForEachChange) {
    int changes = 0;
    CFRunLoopSourceRef source = IOPSNotificationCreateRunLoopSource(&CountChange, &changes);
    ASSERT_NE(source, nullptr);
    // The source exists but is in no run loop yet, so this change is held until one runs it.
    power().Change(sim::PowerStatus::Laptop(50, true));
    Pump();
    EXPECT_EQ(changes, 0) << "not in a run loop: nothing heard";

    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    Pump();
    EXPECT_EQ(changes, 1) << "the change waited for the run loop";
    // Change only queues the call; the count moves on the next Pump.
    power().Change(sim::PowerStatus::Laptop(50, false, 600));
    EXPECT_EQ(changes, 1) << "only while the run loop runs";
    Pump();
    EXPECT_EQ(changes, 2);
    // The same status as before makes no call, since only a difference counts as a change.
    power().Change(sim::PowerStatus::Laptop(50, false, 600));
    Pump();
    EXPECT_EQ(changes, 2) << "no change, no call";

    // Once removed from the run loop and released, the source hears no further change.
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
    power().Change(sim::PowerStatus::Laptop(40, false, 600));
    Pump();
    EXPECT_EQ(changes, 2);

    machine->failures().Fail("IOPSNotificationCreateRunLoopSource", 1, 1);
    EXPECT_EQ(IOPSNotificationCreateRunLoopSource(&CountChange, &changes), nullptr);
}

// A registrant of system power that records what it hears and acknowledges when told to.
struct Registrant {
    // Connection from IORegisterForSystemPower; MACH_PORT_NULL means the registration failed.
    io_connect_t root = MACH_PORT_NULL;
    IONotificationPortRef port = nullptr;
    io_object_t notifier = 0;
    // When false, Heard records messages but never answers, which lets a test hold up a sleep.
    bool acknowledge = true;
    std::vector<uint32_t> messages;

    // Records every message and answers each with the argument the message brought, except
    // HasPoweredOn, which needs no answer.
    static void Heard(void* refcon, io_service_t, uint32_t message, void* argument) {
        auto* self = static_cast<Registrant*>(refcon);
        self->messages.push_back(message);
        if (self->acknowledge && message != kIOMessageSystemHasPoweredOn)
            IOAllowPowerChange(self->root, reinterpret_cast<intptr_t>(argument));
    }
    // Adds the port's source to the current run loop in the default mode, so messages arrive only
    // while the loop runs, as in Pump.
    bool Register() {
        root = IORegisterForSystemPower(this, &port, &Heard, &notifier);
        if (root == MACH_PORT_NULL) return false;
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
        return true;
    }
    // Undoes Register: the source leaves the run loop before the notifier, port and connection go.
    void Deregister() {
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port), kCFRunLoopDefaultMode);
        IODeregisterForSystemPower(&notifier);
        IONotificationPortDestroy(port);
        IOServiceClose(root);
    }
};

TEST_F(MacPower, ASleepWaitsForEveryRegistrantsAcknowledgement) {
    Registrant quick, slow;
    slow.acknowledge = false;
    ASSERT_TRUE(quick.Register());
    ASSERT_TRUE(slow.Register());
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 2);

    // A request with false is a forced sleep, which sends only WillSleep; a second request while
    // the first is pending is refused.
    ASSERT_TRUE(power().RequestSleep(false));
    EXPECT_FALSE(power().RequestSleep(false)) << "one sleep at a time";
    Pump();
    EXPECT_EQ(quick.messages, std::vector<uint32_t>{kIOMessageSystemWillSleep}) << "a forced sleep asks nothing";
    EXPECT_EQ(slow.messages, std::vector<uint32_t>{kIOMessageSystemWillSleep});
    EXPECT_FALSE(power().Asleep()) << "one registrant has not answered";
    // An answer carrying an id that matches no pending message is refused and does not count, so
    // slow is still unanswered.
    EXPECT_EQ(IOAllowPowerChange(slow.root, 0x7777), kIOReturnNotReady) << "a number that asks nothing";
    // Machine time in milliseconds: at 29999 the wait is not over, and the 30000th completes it.
    machine->clock().Advance(29999);
    EXPECT_FALSE(power().Asleep());
    machine->clock().Advance(1);
    EXPECT_TRUE(power().Asleep()) << "30 s of machine time";

    // Waking sends HasPoweredOn to every registrant, which needs no answer.
    power().WakeUp();
    Pump();
    EXPECT_EQ(quick.messages.back(), kIOMessageSystemHasPoweredOn);
    EXPECT_EQ(slow.messages.back(), kIOMessageSystemHasPoweredOn);

    // A registrant that goes is waited for no more.
    ASSERT_TRUE(power().RequestSleep(false));
    Pump();
    EXPECT_FALSE(power().Asleep());
    // Deregistering drops the only unanswered registrant, so the pending sleep completes at once,
    // without any time passing.
    slow.Deregister();
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 1);
    EXPECT_TRUE(power().Asleep());
    power().WakeUp();
    Pump();
    // slow heard WillSleep, HasPoweredOn and WillSleep, then nothing more once it had left.
    EXPECT_EQ(slow.messages.size(), 3u) << "nothing after deregistering";
    ASSERT_TRUE(power().RequestSleep(false));
    Pump();
    EXPECT_TRUE(power().Asleep()) << "the quick one alone needs no time at all";
    power().WakeUp();
    Pump();
    quick.Deregister();
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 0);
}

TEST_F(MacPower, AnIdleSleepAsksFirstAndEachUnansweredQuestionCostsThirtySeconds) {
    Registrant quick;
    ASSERT_TRUE(quick.Register());
    // A request with true is an idle sleep: CanSystemSleep comes first and WillSleep follows once
    // it is answered.
    ASSERT_TRUE(power().RequestSleep(true));
    Pump();
    EXPECT_EQ(quick.messages, (std::vector<uint32_t>{kIOMessageCanSystemSleep, kIOMessageSystemWillSleep}));
    EXPECT_TRUE(power().Asleep()) << "both answered at once";
    power().WakeUp();
    Pump();

    // Without answers, each question waits out 30000 ms: CanSystemSleep, then WillSleep, so sleep
    // comes after 60000 ms in all.
    quick.acknowledge = false;
    quick.messages.clear();
    ASSERT_TRUE(power().RequestSleep(true));
    Pump();
    EXPECT_EQ(quick.messages, std::vector<uint32_t>{kIOMessageCanSystemSleep});
    machine->clock().Advance(30000);
    Pump();
    EXPECT_EQ(quick.messages.back(), kIOMessageSystemWillSleep) << "asked again after the time-out";
    EXPECT_FALSE(power().Asleep());
    machine->clock().Advance(30000);
    EXPECT_TRUE(power().Asleep());
    power().WakeUp();
    Pump();
    quick.Deregister();

    // A failed registration returns MACH_PORT_NULL, and Register returns false before touching the
    // run loop.
    machine->failures().Fail("IORegisterForSystemPower", 1, 1);
    Registrant failing;
    EXPECT_FALSE(failing.Register());
}

}  // namespace
