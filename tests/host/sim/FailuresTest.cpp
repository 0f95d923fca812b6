#include "host/sim/Failures.h"

#include <gtest/gtest.h>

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

}  // namespace
