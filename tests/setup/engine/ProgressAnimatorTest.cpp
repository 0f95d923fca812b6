// The progress animator: where a range starts, how the bar advances tick by tick and slows down
// towards the end, and what holds, stops or ignores it.
#include "setup/engine/ProgressAnimator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/setup/engine/support/HeadlessHost.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace {

using setuptest::Utf8;

class Element : public ProgressElement {
public:
    void SetBooleanProperty(const Sxi::String& name, bool value) override { Set(name, value ? "true" : "false"); }
    void SetNumberProperty(const Sxi::String& name, int32_t value) override { Set(name, std::to_string(value)); }
    void SetStringProperty(const Sxi::String& name, const Sxi::String& value) override { Set(name, Utf8(value)); }
    void StartTimer(int32_t timerId, int32_t periodMs) override {
        timerCalls.push_back("start " + std::to_string(timerId) + " " + std::to_string(periodMs));
    }
    void KillTimer(int32_t timerId) override { timerCalls.push_back("kill " + std::to_string(timerId)); }

    void Set(const Sxi::String& name, std::string value) {
        properties[Utf8(name)] = value;
        ++writes;
    }

    std::map<std::string, std::string> properties;
    std::vector<std::string> timerCalls;
    int writes = 0;
};

void TickUntilHeldOn(ProgressAnimator& animator) {
    for (int ticks = 0; !animator.IsHeld() && ticks < 10000; ++ticks) animator.Tick();
}

class ProgressAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { animator.Attach(&element, 1, 100); }

    // Ticks until the bar stops moving (held); the number of ticks taken.
    int TickUntilHeld() {
        int ticks = 0;
        for (; !animator.IsHeld() && ticks < 10000; ++ticks) animator.Tick();
        return ticks;
    }

    Element element;
    ProgressAnimator animator;
};

TEST_F(ProgressAnimatorTest, AttachingResetsTheFourProperties) {
    EXPECT_TRUE(animator.IsAttached());
    EXPECT_EQ(element.properties["ProgressBarTextVisible"], "false");
    EXPECT_EQ(element.properties["ProgressBarProgress"], "0");
    EXPECT_EQ(element.properties["ProgressBarPercentageText"], "");
    EXPECT_EQ(element.properties["ProgressBarTitleText"], "");
    EXPECT_TRUE(element.timerCalls.empty());

    // Attaching again while animating kills the running timer first.
    animator.Start(0, 50, 10, "Searching");
    animator.Attach(&element, 1, 100);
    EXPECT_EQ(element.timerCalls, (std::vector<std::string>{"start 1 100", "kill 1"}));
    EXPECT_EQ(animator.CurrentPosition(), 0);
}

TEST_F(ProgressAnimatorTest, StartShowsTheTitleAndStartsTheTimerOnce) {
    animator.Start(10, 40, 30, "Connecting");
    EXPECT_EQ(element.properties["ProgressBarTextVisible"], "true");
    EXPECT_EQ(element.properties["ProgressBarTitleText"], "Connecting");
    // The bar stood at 0, below the start: it continues from there.
    EXPECT_EQ(element.properties["ProgressBarProgress"], "0");
    EXPECT_EQ(animator.BaseInterval(), 30 * 1000 / 400);
    animator.Start(40, 60, 10, "Configuring");
    EXPECT_EQ(element.timerCalls, (std::vector<std::string>{"start 1 100"}));
    EXPECT_EQ(element.properties["ProgressBarTitleText"], "Configuring");
}

TEST_F(ProgressAnimatorTest, AStartBelowTheBarDropsItAndOneAboveContinuesFromIt) {
    animator.Start(0, 100, 0, "fast");
    while (animator.CurrentPosition() < 800) animator.Tick();
    const int32_t reached = animator.CurrentPosition();
    ASSERT_GE(reached, 800);

    animator.Start(60, 100, 10, "again");
    EXPECT_EQ(animator.CurrentPosition(), 600);
    EXPECT_EQ(element.properties["ProgressBarProgress"], "600");
    EXPECT_EQ(element.properties["ProgressBarPercentageText"], "60");

    ProgressAnimator low;
    Element lowElement;
    low.Attach(&lowElement, 1, 100);
    low.Start(0, 10, 1, "first");
    TickUntilHeldOn(low);
    ASSERT_EQ(low.CurrentPosition(), 100);
    low.Start(60, 100, 10, "second");
    EXPECT_EQ(low.CurrentPosition(), 100);
    // The interval is counted from where the bar is, not from the start.
    EXPECT_EQ(low.BaseInterval(), 10 * 1000 / (1000 - 100));
}

TEST_F(ProgressAnimatorTest, AnEmptyRangeHoldsTheBarWhereItIs) {
    animator.Start(0, 30, 3, "first");
    for (int i = 0; i < 5; ++i) animator.Tick();
    const int32_t position = animator.CurrentPosition();
    const int writes = element.writes;
    animator.Start(50, 50, 10, "empty");
    EXPECT_TRUE(animator.IsHeld());
    for (int i = 0; i < 20; ++i) animator.Tick();
    EXPECT_EQ(animator.CurrentPosition(), position);
    EXPECT_EQ(element.writes, writes);
    animator.Start(70, 20, 10, "backwards");
    EXPECT_TRUE(animator.IsHeld());
    EXPECT_EQ(animator.CurrentPosition(), position);
}

TEST_F(ProgressAnimatorTest, FiftySecondsFromZeroToHundredTakesWellOverFiftySeconds) {
    animator.Start(0, 100, 50, "Configuring");
    EXPECT_EQ(animator.BaseInterval(), 50);
    // One tenth of a percent about every 50 ms at first: 100 ms ticks take one step, then two
    // (the remainder carries), while the interval grows from 50 ms.
    std::vector<int32_t> positions;
    for (int i = 0; i < 5; ++i) {
        animator.Tick();
        positions.push_back(animator.CurrentPosition());
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 3, 5, 7, 9}));
    EXPECT_EQ(element.properties["ProgressBarProgress"], "9");
    EXPECT_EQ(element.properties["ProgressBarPercentageText"], "0");

    const int ticks = 5 + TickUntilHeld();
    EXPECT_EQ(animator.CurrentPosition(), 1000);
    EXPECT_EQ(element.properties["ProgressBarPercentageText"], "100");
    // The interval ends near six times its base; the whole range takes about 3.5 times as long as
    // asked, never less than asked and never more than six times as long.
    EXPECT_GE(animator.CurrentInterval(), 295);
    EXPECT_GT(ticks * 100, 150 * 1000);
    EXPECT_LT(ticks * 100, 200 * 1000);
}

TEST_F(ProgressAnimatorTest, TheBarSlowsDownAsItNearsTheEnd) {
    animator.Start(0, 100, 20, "slowing");
    int32_t previous = 0;
    int firstQuarter = 0;
    int lastQuarter = 0;
    while (!animator.IsHeld()) {
        animator.Tick();
        const int32_t now = animator.CurrentPosition();
        ASSERT_GE(now, previous);
        ASSERT_LE(now, 1000);
        if (now <= 250) ++firstQuarter;
        if (previous >= 750) ++lastQuarter;
        previous = now;
    }
    EXPECT_GT(lastQuarter, 3 * firstQuarter);
}

TEST_F(ProgressAnimatorTest, AZeroSecondRangeRunsToItsEnd) {
    animator.Start(20, 50, 0, "instant");
    EXPECT_EQ(animator.CurrentInterval(), 1);
    const int ticks = TickUntilHeld();
    EXPECT_EQ(animator.CurrentPosition(), 500);
    EXPECT_LT(ticks, 20);
}

TEST_F(ProgressAnimatorTest, StopDetachesAndKeepsTheProperties) {
    animator.Start(0, 100, 10, "Searching");
    for (int i = 0; i < 10; ++i) animator.Tick();
    const auto properties = element.properties;
    animator.Stop();
    EXPECT_FALSE(animator.IsAttached());
    EXPECT_FALSE(animator.IsTimerRunning());
    EXPECT_EQ(element.timerCalls.back(), "kill 1");
    EXPECT_EQ(element.properties, properties);
    // Detached: a start and ticks change nothing until the animator is attached again.
    animator.Start(0, 100, 10, "ignored");
    animator.Tick();
    EXPECT_EQ(element.properties, properties);
    EXPECT_EQ(element.timerCalls.size(), 2u);
}

TEST_F(ProgressAnimatorTest, RestartRunsTheStoredRangeAgain) {
    animator.Start(20, 60, 4, "Updating");
    TickUntilHeld();
    ASSERT_EQ(animator.CurrentPosition(), 600);
    animator.Restart();
    EXPECT_FALSE(animator.IsHeld());
    EXPECT_EQ(animator.CurrentPosition(), 200);
    EXPECT_EQ(element.properties["ProgressBarTitleText"], "Updating");
    TickUntilHeld();
    EXPECT_EQ(animator.CurrentPosition(), 600);
}

// The wizard window ticks the animator only while the wizard is working.
TEST(ProgressAnimatorHost, TicksWhileNotWorkingDoNotMoveTheBar) {
    setuptest::TestApplication app;
    setuptest::RecordingSetup host;
    host.Initialize();
    host.Progress().Start(0, 100, 10, "Searching");
    EXPECT_TRUE(host.Called("StartTimer(1,100)"));
    host.SetBooleanProperty("Working", false);
    for (int i = 0; i < 10; ++i) host.OnTimer(1);
    EXPECT_EQ(host.Progress().CurrentPosition(), 0);
    host.SetBooleanProperty("Working", true);
    for (int i = 0; i < 10; ++i) host.OnTimer(1);
    EXPECT_GT(host.Progress().CurrentPosition(), 0);
    EXPECT_EQ(host.NumberProperty("ProgressBarProgress"), host.Progress().CurrentPosition());
    const int32_t position = host.Progress().CurrentPosition();
    host.OnTimer(2);
    EXPECT_EQ(host.Progress().CurrentPosition(), position);
}

}  // namespace
