#include "host/sim/Failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"

namespace {

TEST(SimFailures, UnarmedPointsPassAndAreCounted) {
    sim::Failures failures;
    EXPECT_FALSE(failures.Take("RegOpenKeyExW"));
    EXPECT_FALSE(failures.Take("RegOpenKeyExW"));
    EXPECT_EQ(failures.Calls("RegOpenKeyExW"), 2);
    EXPECT_EQ(failures.Calls("CreateFileW"), 0);
}

TEST(SimFailures, ArmedPointFailsTheGivenNumberOfTimesAfterSkipping) {
    sim::Failures failures;
    failures.Fail("WriteFile", 112, /*times=*/2, /*skip=*/1);
    EXPECT_FALSE(failures.Take("WriteFile"));
    EXPECT_EQ(failures.Take("WriteFile"), 112u);
    EXPECT_EQ(failures.Take("WriteFile"), 112u);
    EXPECT_FALSE(failures.Take("WriteFile"));
}

TEST(SimFailures, AlwaysUntilCleared) {
    sim::Failures failures;
    failures.Fail("LoadLibraryW", 126);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(failures.Take("LoadLibraryW"), 126u);
    failures.Clear("LoadLibraryW");
    EXPECT_FALSE(failures.Take("LoadLibraryW"));
    failures.Fail("A", 1);
    failures.Fail("B", 2);
    failures.ClearAll();
    EXPECT_FALSE(failures.Take("A"));
    EXPECT_FALSE(failures.Take("B"));
}

// A watcher sees every point a stand-in consults, before its switch answers, and not the points it
// consults itself; once removed it sees nothing.
TEST(SimFailures, AWatcherSeesEachConsultedPointButNotItsOwn) {
    sim::Failures failures;
    failures.Fail("CreateFileW", 5, 1);
    std::vector<std::string> seen;
    failures.SetWatcher([&](std::string_view point) {
        seen.emplace_back(point);
        EXPECT_FALSE(failures.Take("MoveFileExW")) << "the watcher's own call";
    });
    EXPECT_EQ(failures.Take("CreateFileW"), 5u);
    EXPECT_FALSE(failures.Take("WriteFile"));
    failures.SetWatcher(nullptr);
    EXPECT_FALSE(failures.Take("CloseHandle"));
    EXPECT_EQ(seen, (std::vector<std::string>{"CreateFileW", "WriteFile"}));
    EXPECT_EQ(failures.Calls("MoveFileExW"), 2) << "still counted";
}

// A switch armed for a path that never ran is the test's fault: it is named, whether it was
// cleared, armed anew or left armed; one that fired or may legitimately stay quiet is not.
TEST(SimFailures, SwitchesThatNeverFiredAreNamed) {
    sim::Failures failures;
    failures.Fail("Fired", 5, 1);
    EXPECT_EQ(failures.Take("Fired"), 5u);
    failures.Fail("ClearedUnfired", 5);
    failures.Clear("ClearedUnfired");
    failures.Fail("Rearmed", 5);
    failures.Fail("Rearmed", 6, 1);
    EXPECT_EQ(failures.Take("Rearmed"), 6u);
    failures.Fail("SkippedPast", 5, 1, /*skip=*/3);
    failures.Take("SkippedPast");
    failures.Fail("Optional", 5);
    failures.MarkOptional("Optional");
    failures.Fail("FiredThenCleared", 5);
    failures.Take("FiredThenCleared");
    failures.ClearAll();
    EXPECT_EQ(failures.Unfired(), (std::vector<std::string>{"ClearedUnfired", "Rearmed", "SkippedPast"}));
}

TEST(SimFailuresDeathTest, AMachineEndingWithAnUnfiredSwitchFailsTheTest) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            sim::ScopedMachine machine;
            machine->failures().Fail("RegSetValueExW", 5, 1);
        },
        "never fired: \"RegSetValueExW\"");
    sim::ScopedMachine quiet;
    quiet->failures().Fail("RegSetValueExW", 5, 1);
    quiet->failures().MarkOptional("RegSetValueExW");
}

}  // namespace
