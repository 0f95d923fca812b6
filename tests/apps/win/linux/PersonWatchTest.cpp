// The bound on the scripted person's waits: what a wait that runs out reports, and that a new
// wait starts its own time.
#include <gtest/gtest.h>

#include <string>

#include "apps/win/linux/PersonWatch.h"

namespace {

using std::chrono::seconds;

TEST(EntryPersonWatch, AWaitPastTheLimitNamesWhatItWaitedForAndTheStepsBefore) {
    // The limit is 120 s, and Overdue gives nothing until a wait has run longer than that.
    setupapp::PersonWatch watch(seconds(120));
    const auto start = setupapp::PersonWatch::Clock::now();
    EXPECT_FALSE(watch.Overdue(start + seconds(500))) << "nothing is timed before the first wait";
    watch.Waiting("page ErrorPage to wait for the person", start);
    watch.Waiting("pop-up CustomerSupport.sui to take Escape", start + seconds(10));
    // The current wait began at start + 10, so at 130 it has run exactly 120 s and is not yet
    // overdue. At 131 it has run 121 s and is overdue.
    EXPECT_FALSE(watch.Overdue(start + seconds(130))) << "the second wait started its own time";
    const std::optional<std::string> overdue = watch.Overdue(start + seconds(131));
    ASSERT_TRUE(overdue);
    EXPECT_NE(overdue->find("waited 121 s for pop-up CustomerSupport.sui to take Escape"), std::string::npos) << *overdue;
    EXPECT_NE(overdue->find("[waits for page ErrorPage to wait for the person]"), std::string::npos) << *overdue;
}

// Twenty waits are recorded at the same moment. The report keeps step 12 and later and drops step
// 11 and earlier.
TEST(EntryPersonWatch, KeepsOnlyTheLastStepsInItsReport) {
    setupapp::PersonWatch watch(seconds(1));
    const auto start = setupapp::PersonWatch::Clock::now();
    for (int step = 0; step < 20; ++step) watch.Waiting("step " + std::to_string(step), start);
    const std::optional<std::string> overdue = watch.Overdue(start + seconds(2));
    ASSERT_TRUE(overdue);
    EXPECT_EQ(overdue->find("[waits for step 11]"), std::string::npos) << *overdue;
    EXPECT_NE(overdue->find("[waits for step 12]"), std::string::npos) << *overdue;
}

}  // namespace
