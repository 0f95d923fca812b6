// The system's alert sounds are recorded on the simulated machine, in order, by type.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Sounds.h"
#include "host/win/sound.h"

namespace {

TEST(WinSound, MessageBeepRecordsEachSoundInOrder) {
    sim::ScopedMachine machine;
    sim::Sounds& sounds = machine->State<sim::Sounds>();
    EXPECT_TRUE(sounds.Beeps().empty());
    EXPECT_TRUE(MessageBeep(MB_SIMPLEBEEP));
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(0x1234)) << "an unknown type plays the default sound";
    EXPECT_EQ(sounds.Beeps(), (std::vector<uint32_t>{0xFFFFFFFFu, 0x30u, 0x1234u}));
    sounds.Clear();
    EXPECT_TRUE(sounds.Beeps().empty());
}

}  // namespace
