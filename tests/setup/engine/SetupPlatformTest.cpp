// The platform seam of the steps: the installed platform answers, and without one the null platform
// answers E_NOTIMPL and says once per operation that it is missing.
#include "setup/engine/SetupPlatform.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/setup/engine/support/HeadlessHost.h"

namespace {

// A PPPoE configuration whose two operations both answer 1, so an installed platform's answers can
// be told apart from the null platform's not-implemented code.
class FixedPPPoEConfig : public PPPoEConfig {
public:
    int32_t Initialize() override { return 1; }
    int32_t HangUpConnection() override { return 1; }
};

// A platform that reports 0 for the connection check, the opposite of the 1 the null platform
// gives, so the test can see which of the two answered.
class FixedPlatform : public SetupPlatform {
public:
    std::unique_ptr<PPPoEConfig> CreatePPPoEConfig() override { return std::make_unique<FixedPPPoEConfig>(); }
    int32_t HasInternetConnection() override { return 0; }
};

// Counts exact whole-line matches rather than searching for a substring; the count is what shows
// that a message was logged once and not once per call.
int CountLines(const std::vector<std::string>& lines, const std::string& wanted) {
    int count = 0;
    for (const std::string& line : lines) count += line == wanted;
    return count;
}

TEST(SetupPlatform, TheNullPlatformAnswersNotImplementedAndSaysSoOncePerOperation) {
    platform::ScopedMachine machine;
    setuptest::TestApplication app;
    SetupPlatform::Install(nullptr);
    // Three rounds of the same calls, so that logging on every call instead of once per operation
    // would show up as a count of 3.
    for (int i = 0; i < 3; ++i) {
        auto config = SetupPlatform::Instance().CreatePPPoEConfig();
        EXPECT_EQ(config->Initialize(), setuptest::kNotImplemented);
        EXPECT_EQ(config->HangUpConnection(), setuptest::kNotImplemented);
        EXPECT_EQ(SetupPlatform::Instance().HasInternetConnection(), 1) << "without a platform: not connected";
    }
    const auto lines = app.LogLines();
    EXPECT_EQ(CountLines(lines, "0 SetupPlatform: PPPoEConfig::Initialize is not available: no platform services are "
                                "installed."),
              1);
    EXPECT_EQ(CountLines(lines, "0 SetupPlatform: PPPoEConfig::HangUpConnection is not available: no platform services "
                                "are installed."),
              1);

    EXPECT_EQ(CountLines(lines, "0 SetupPlatform: HasInternetConnection is not available: no platform services are "
                                "installed."),
              1);

    // Installing a real platform makes Instance hand back that very object, not a copy or a
    // wrapper.
    FixedPlatform platform;
    SetupPlatform::Install(&platform);
    EXPECT_EQ(&SetupPlatform::Instance(), &platform);
    EXPECT_EQ(SetupPlatform::Instance().CreatePPPoEConfig()->Initialize(), 1);
    EXPECT_EQ(SetupPlatform::Instance().HasInternetConnection(), 0);
    // Installing null again puts the null platform back, so the installed pointer does not outlive
    // this local platform object at the end of the test.
    SetupPlatform::Install(nullptr);
    EXPECT_NE(&SetupPlatform::Instance(), &platform);
}

}  // namespace
