// DrawAnimatedRects: the animation is recorded on the machine's display in screen coordinates and
// takes its time on the machine's clock.
#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/user.animate.h"
#include "host/win/user.position.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::WindowRecorder;

class WinAnimate : public ::testing::Test {
protected:
    // A manual clock that advances on sleep makes DrawAnimatedRects's wait move the tick count by
    // exactly the animation's length, so the tests can compare tick counts with
    // kCaptionAnimationMs rather than measure real time.
    void SetUp() override { machine->clock().UseManual(/*advanceOnSleep=*/true); }
    // Returns the display's recorded animations by value, in the order they were drawn; the tests
    // index the result by that order.
    std::vector<sim::DisplayAnimation> Animations() { return machine->State<sim::Display>().Animations(); }
    sim::ScopedMachine machine;
};

TEST_F(WinAnimate, TheCaptionAnimationIsRecordedAndTakesItsTimeOnTheMachineClock) {
    WindowRecorder windows;
    HWND top = windows.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 400, 300);
    ASSERT_NE(top, nullptr);
    // Create takes x, y, width and height, so the window's rectangle is {100, 50, 100 + 400, 50 +
    // 300} = {100, 50, 500, 350}, the same rectangle expected in the recording below.
    const RECT window{100, 50, 500, 350};
    const RECT tray{1180, 760, 1264, 800};
    const uint64_t before = machine->clock().TickCountMs();
    ASSERT_TRUE(DrawAnimatedRects(top, IDANI_CAPTION, &window, &tray));
    EXPECT_EQ(machine->clock().TickCountMs(), before + kCaptionAnimationMs) << "returns when the animation is over";

    // A child's rectangles are in its parent's client coordinates.
    HWND child = windows.Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, top);
    // The screen position of the parent's client origin; the child's recorded rectangles must be
    // its own rectangles shifted by it.
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    const RECT inParent{0, 0, 50, 20};
    const RECT corner{300, 200, 350, 220};
    ASSERT_TRUE(DrawAnimatedRects(child, IDANI_CAPTION, &inParent, &corner));

    const std::vector<sim::DisplayAnimation> drawn = Animations();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].window, reinterpret_cast<uintptr_t>(top));
    EXPECT_EQ(drawn[0].from, (sim::DisplayRect{100, 50, 500, 350}));
    EXPECT_EQ(drawn[0].to, (sim::DisplayRect{1180, 760, 1264, 800}));
    EXPECT_EQ(drawn[0].startMs, before);
    EXPECT_EQ(drawn[0].durationMs, kCaptionAnimationMs);
    // Both of the child's rectangles shift by the same origin, so {0, 0, 50, 20} is recorded as
    // {origin.x, origin.y, origin.x + 50, origin.y + 20}.
    EXPECT_EQ(drawn[1].from, (sim::DisplayRect{origin.x, origin.y, origin.x + 50, origin.y + 20}));
    EXPECT_EQ(drawn[1].to, (sim::DisplayRect{origin.x + 300, origin.y + 200, origin.x + 350, origin.y + 220}));
}

TEST_F(WinAnimate, OnlyTheCaptionAnimationOfAWindowThatExistsIsDrawn) {
    WindowRecorder windows;
    HWND top = windows.Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    const RECT a{0, 0, 10, 10}, b{20, 20, 30, 30};
    struct Case {
        const char* what;
        HWND window;
        int animation;
        const RECT* from;
        const RECT* to;
        DWORD error;
    };
    const Case cases[] = {
        {"the opening animation", top, IDANI_OPEN, &a, &b, ERROR_INVALID_PARAMETER},
        {"no first rectangle", top, IDANI_CAPTION, nullptr, &b, ERROR_INVALID_PARAMETER},
        {"no second rectangle", top, IDANI_CAPTION, &a, nullptr, ERROR_INVALID_PARAMETER},
        {"a window that is gone", reinterpret_cast<HWND>(0x7FFF0001), IDANI_CAPTION, &a, &b, ERROR_INVALID_WINDOW_HANDLE},
    };
    const uint64_t before = machine->clock().TickCountMs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared first so that the checked error comes from this call and not from an earlier
        // case.
        SetLastError(0);
        EXPECT_FALSE(DrawAnimatedRects(c.window, c.animation, c.from, c.to));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the refused calls recorded an animation or advanced the clock.
    EXPECT_TRUE(Animations().empty());
    EXPECT_EQ(machine->clock().TickCountMs(), before) << "nothing was animated";
    // A null window is accepted, and its rectangles are recorded as they are given.
    EXPECT_TRUE(DrawAnimatedRects(nullptr, IDANI_CAPTION, &a, &b)) << "no window: screen coordinates";
    EXPECT_EQ(Animations().size(), 1u);
}

}  // namespace
