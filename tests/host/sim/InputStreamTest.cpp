// The input stream's held keys: the press, the keyboard's repeats and the release, paced on the
// machine's clock.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"

namespace {

// The queued events as "down", "repeat" or "up" each with its pause: "down+0 repeat+500 up+100".
std::string HeldKeyEvents(sim::InputStream& stream) {
    std::string text;
    while (auto event = stream.TakeFront()) {
        if (!text.empty()) text += ' ';
        text += event->kind == sim::InputEvent::Kind::KeyUp ? "up" : event->repeat ? "repeat" : "down";
        text += "+" + std::to_string(event->pauseMs);
    }
    return text;
}

TEST(InputStreamHold, AHeldKeyRepeatsAfterTheDelayAtTheIntervalUntilItsRelease) {
    struct Case {
        uint64_t holdMs;
        sim::KeyRepeat repeat;
        uint64_t pauseMs;
        const char* expected;
    };
    const Case cases[] = {
        {300, {500, 33}, 0, "down+0 up+300"},                                 // let go before the delay
        {500, {500, 33}, 0, "down+0 up+500"},                                 // the release wins a tie
        {600, {500, 40}, 20, "down+20 repeat+500 repeat+40 repeat+40 up+20"},  // the pause comes first
        {700, {250, 0}, 0, "down+0 up+700"},                                  // no interval: no repeats
        {0, {500, 33}, 0, "down+0 up+0"},
    };
    for (const Case& c : cases) {
        sim::InputStream stream;
        stream.Hold(0x20, c.holdMs, c.repeat, c.pauseMs);
        EXPECT_EQ(HeldKeyEvents(stream), c.expected) << c.holdMs;
    }
}

TEST(InputStreamHold, TheKeyboardKeepsTheMachinesRepeatSettings) {
    sim::Keyboard keyboard;
    EXPECT_EQ(keyboard.Repeat().delayMs, 500u);
    EXPECT_EQ(keyboard.Repeat().intervalMs, 33u);
    keyboard.SetRepeat({250, 100});
    sim::InputStream stream;
    stream.Hold(sim::kKeypadEnterKey, 500, keyboard.Repeat());
    EXPECT_EQ(HeldKeyEvents(stream), "down+0 repeat+250 repeat+100 repeat+100 up+50");
}

}  // namespace
