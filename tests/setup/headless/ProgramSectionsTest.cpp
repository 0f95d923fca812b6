// The scenario sections only the Windows program's entry acts out: the update service it asks and
// its own events (a second start, a log-off, an order to end). Read with the rest; a mistake in them
// is refused naming the key at fault.
#include <gtest/gtest.h>

#include <string>

#include "tools/setup-run/lib/SetupScenario.h"

namespace {

TEST(ProgramSections, UpdateServiceAndProgramEventsAreReadApartFromTheRouterEvents) {
    const setuprun::Scenario scenario = setuprun::ParseScenario(R"({
        "updateService": {"offer": "2.1.0.3", "faults": ["delay=50"], "junction": "C:\\Users\\Public"},
        "events": [
            {"at": 5, "do": "restart", "router": "cv"},
            {"page": "ConfigureLanPage", "do": "instance", "switches": "-lcid 1031"},
            {"at": 9000, "do": "logoff"},
            {"page": "ConnectingPage", "do": "close"}
        ]})");
    ASSERT_TRUE(scenario.updateService);
    EXPECT_EQ(scenario.updateService->offer, "2.1.0.3");
    EXPECT_EQ(scenario.updateService->faults, std::vector<std::string>{"delay=50"});
    EXPECT_EQ(scenario.updateService->junction, "C:\\Users\\Public");
    // The headless run only sees the router's event; the machine never sees the update service.
    ASSERT_EQ(scenario.events.size(), 1u);
    EXPECT_EQ(scenario.events[0].what, "restart");
    EXPECT_FALSE(scenario.machine.contains("updateService"));
    ASSERT_EQ(scenario.programEvents.size(), 3u);
    EXPECT_EQ(scenario.programEvents[0].what, "instance");
    EXPECT_EQ(scenario.programEvents[0].page, "ConfigureLanPage");
    EXPECT_EQ(scenario.programEvents[0].switches, "-lcid 1031");
    EXPECT_FALSE(scenario.programEvents[0].atMs);
    EXPECT_EQ(scenario.programEvents[1].atMs, 9000u);
    EXPECT_EQ(scenario.programEvents[2].what, "close");
}

TEST(ProgramSections, NullOfferMeansNothingOffered) {
    const setuprun::Scenario none = setuprun::ParseScenario(R"({"updateService": {"offer": null}})");
    ASSERT_TRUE(none.updateService);
    EXPECT_FALSE(none.updateService->offer);
    // Without the section the program's entry runs no update service at all.
    EXPECT_FALSE(setuprun::ParseScenario("{}").updateService);
}

struct ProgramSectionMistake {
    const char* name;
    const char* text;
    const char* names;  // what the message names
};

class ProgramSectionMistakes : public ::testing::TestWithParam<ProgramSectionMistake> {};

TEST_P(ProgramSectionMistakes, AreRefusedNamingTheKey) {
    const ProgramSectionMistake& c = GetParam();
    try {
        setuprun::ParseScenario(c.text);
        ADD_FAILURE() << "accepted";
    } catch (const setuprun::BadScenario& error) {
        EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramSectionMistakes,
    ::testing::Values(
        ProgramSectionMistake{"UnknownUpdateKey", R"({"updateService": {"offer": "2.0.0.7", "mirror": true}})", "mirror"},
        ProgramSectionMistake{"OfferNotAVersion", R"({"updateService": {"offer": "2.0"}})", "updateService.offer"},
        ProgramSectionMistake{"OfferWithATrailingDot", R"({"updateService": {"offer": "2.0.0.7."}})", "updateService.offer"},
        ProgramSectionMistake{"OfferPartTooLarge", R"({"updateService": {"offer": "2.0.0.70000"}})", "updateService.offer"},
        ProgramSectionMistake{"FaultsNotAList", R"({"updateService": {"faults": "truncate"}})", "updateService.faults"},
        ProgramSectionMistake{"EventWithoutTrigger", R"({"events": [{"do": "logoff"}]})", "events[0]"},
        ProgramSectionMistake{"EventWithBothTriggers", R"({"events": [{"do": "close", "at": 1, "page": "EulaPage"}]})",
                              "events[0]"},
        ProgramSectionMistake{"EventOnAnUnknownPage", R"({"events": [{"do": "logoff", "page": "LastPage"}]})", "LastPage"},
        ProgramSectionMistake{"SwitchesForALogoff", R"({"events": [{"do": "logoff", "at": 1, "switches": "-verbose"}]})",
                              "switches"},
        // A number beyond what JSON numbers hold is refused as the text it is, not thrown past the reader.
        ProgramSectionMistake{"NumberOutOfRange", "3e666666", "not JSON"},
        ProgramSectionMistake{"RouterKeyOnAProgramEvent", R"({"events": [{"do": "logoff", "at": 1, "router": "cv"}]})",
                              "router"}),
    [](const ::testing::TestParamInfo<ProgramSectionMistake>& info) { return std::string(info.param.name); });

}  // namespace
