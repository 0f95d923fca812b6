// The main function of every GoogleTest program: the process is made safe to run beside any other
// test process first (TestIsolation.h), then its cases run.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/TestIsolation.h"

int main(int argc, char** argv) {
    const testsupport::TestIsolation isolation = testsupport::IsolateTestProcess();
    testing::InitGoogleTest(&argc, argv);
    // Said when cases run (not when ctest asks for their names), as it explains a failure to bind.
    if (!isolation.ownNetwork && !GTEST_FLAG_GET(list_tests))
        std::fprintf(stderr, "note: this test process shares the machine's network (%s): the simulated servers "
                             "listen on free ports\n",
                     isolation.sharedNetworkReason.c_str());
    const int result = RUN_ALL_TESTS();
    testsupport::EndTestIsolation(isolation, result == 0);
    return result;
}
