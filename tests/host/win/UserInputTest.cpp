// Key state over the simulated keyboard, and recorded accessibility events.
#include "host/win/user.input.h"

#include <gtest/gtest.h>

#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"

namespace {

TEST(UserInput, KeyStateFollowsTheSimulatedKeyboard) {
    sim::ScopedMachine machine;
    auto& keys = machine->State<sim::Keyboard>();
    // GetKeyState packs the key into a SHORT: the sign bit means down and bit 0 is the toggle, so
    // a fresh machine answers 0 for shift.
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    keys.SetDown(VK_SHIFT, true);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the high bit while down";
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1) << "the first press toggles";
    // A second press without a release leaves the toggle as it was.
    keys.SetDown(VK_SHIFT, true);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1) << "a held key does not toggle again";
    keys.SetDown(VK_SHIFT, false);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 1) << "up and toggled";
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    // A full press and release flips the toggle back, so shift ends at 0.
    keys.SetDown(VK_SHIFT, true);
    keys.SetDown(VK_SHIFT, false);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    // Codes outside the key table, negative or too large, answer 0 rather than fail.
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(999), 0);

    sim::ScopedMachine other;
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "each machine has its own keyboard";
}

TEST(UserInput, WinEventsAreRecordedPerMachine) {
    sim::ScopedMachine machine;
    // No window is created for this handle; NotifyWinEvent only records it and WinEvents hands it
    // back.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, 7);
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, 8);
    auto events = hostwin::WinEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, EVENT_OBJECT_FOCUS);
    EXPECT_EQ(events[0].window, window);
    EXPECT_EQ(events[0].objectId, OBJID_CLIENT);
    EXPECT_EQ(events[1].childId, 8);
}

}  // namespace
