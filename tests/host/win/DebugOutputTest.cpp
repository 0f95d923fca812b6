/*
 * Checks that OutputDebugStringW records into the current sim machine. DebugOutput returns each
 * call's text as a separate string and DebugOutputText joins them. A nested ScopedMachine starts
 * empty and keeps its writes to itself, and the outer machine's record is in effect again once the
 * inner scope ends.
 */
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/win/debugoutput.h"

namespace {

TEST(WinDebugOutput, EachMachineKeepsWhatItsProgramsWrote) {
    sim::ScopedMachine machine;
    OutputDebugStringW(u"first ");
    // A null string adds no entry, so the list holds two entries, not three.
    OutputDebugStringW(nullptr);
    OutputDebugStringW(u"second\r\n");
    EXPECT_EQ(hostwin::DebugOutput(), (std::vector<std::u16string>{u"first ", u"second\r\n"}));
    EXPECT_EQ(hostwin::DebugOutputText(), "first second\r\n");
    {
        sim::ScopedMachine other;
        EXPECT_TRUE(hostwin::DebugOutput().empty());
        OutputDebugStringW(u"elsewhere");
    }
    EXPECT_EQ(hostwin::DebugOutput().size(), 2u);
    hostwin::ClearDebugOutput();
    EXPECT_TRUE(hostwin::DebugOutput().empty());
}

}  // namespace
