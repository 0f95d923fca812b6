// The reader of SetupMac's Linux entry: the person's plan.
#include <string>

#include <gtest/gtest.h>

#include "apps/mac/linux/MacUserPlan.h"

namespace {

// The plan maps each page or sheet key to a list of answers, and each answer is a list of acts; a
// "type" act keeps the list's first item as the element and its second as the text.
TEST(MacUserPlanReader, ReadsPagesAndSheetsWithEveryVerb) {
    const setupmac::MacUserPlan plan = setupmac::ParseMacUserPlan(R"({
        "_": "a note",
        "ConfigureLanPage": [[{"type": ["ConfigureLanSsid", "Fernweh"]}, {"select": ["LocaleList", "Deutsch"]},
                              {"tick": "AcceptedEula"}, {"wait": 250}, {"close": []}, {"click": "NextButton"}]],
        "SetupCancelPrompt.sui": [[{"click": "Cancel"}], [{"click": "Ok"}]]})");
    // The JSON has three keys but the plan holds two, so the "_" note is not kept as a page.
    ASSERT_EQ(plan.size(), 2u);
    const auto& acts = plan.at("ConfigureLanPage").at(0);
    ASSERT_EQ(acts.size(), 6u);
    EXPECT_EQ(acts[0].verb, "type");
    EXPECT_EQ(acts[0].element, "ConfigureLanSsid");
    EXPECT_EQ(acts[0].text, "Fernweh");
    EXPECT_EQ(acts[1].text, "Deutsch");
    // A wait's milliseconds come back as text, 250 as "250".
    EXPECT_EQ(acts[3].text, "250");
    EXPECT_EQ(acts[4].verb, "close");
    EXPECT_EQ(plan.at("SetupCancelPrompt.sui").size(), 2u);
    // A sheet key is a name that ends in ".sui": the bare suffix and a page name are not sheets.
    EXPECT_TRUE(setupmac::IsSheetKey("SetupCancelPrompt.sui"));
    EXPECT_FALSE(setupmac::IsSheetKey(".sui"));
    EXPECT_FALSE(setupmac::IsSheetKey("EulaPage"));
}

// Each bad plan must throw BadMacPlan, with a message that holds the case's reason text, which for
// most cases names the key.
TEST(MacUserPlanReader, RefusesWhatItCannotActOutNamingTheKey) {
    struct Case {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {"[1]", "an object of pages"},
        {"{\"EulaPage\": {}}", "EulaPage: a list of answers"},
        {"{\"EulaPage\": [{}]}", "EulaPage: each answer is a list of acts"},
        {"{\"EulaPage\": [[{\"click\": \"A\", \"tick\": \"B\"}]]}", "one verb"},
        {"{\"EulaPage\": [[{\"press\": \"A\"}]]}", "unknown act 'press'"},
        {"{\"EulaPage\": [[{\"click\": \"\"}]]}", "'click' takes"},
        {"{\"EulaPage\": [[{\"type\": [\"A\"]}]]}", "'type' takes [element, text]"},
        {"{\"EulaPage\": [[{\"wait\": -5}]]}", "'wait' takes milliseconds"},
        {"{\"EulaPage\": [[{\"wait\": 6000000}]]}", "'wait' takes milliseconds"},
        {"{\"EulaPage\": [[{\"close\": \"now\"}]]}", "'close' takes []"},
        {"{\"\": []}", "a key names"},
        {"{\"EulaPage\": [[", "not JSON"},
        {"{\"EulaPage\": [[{\"wait\": 1e400}]]}", "not JSON"},  // a number beyond any type
    };
    for (const Case& c : cases) {
        try {
            setupmac::ParseMacUserPlan(c.json);
            // Reached only when parsing did not throw. Any exception other than BadMacPlan is not
            // caught here and fails the test.
            ADD_FAILURE() << c.json << " was read";
        } catch (const setupmac::BadMacPlan& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.json << ": " << error.what();
        }
    }
}

}  // namespace
