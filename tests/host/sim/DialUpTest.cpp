/*
 * Checks the dial-up state that a scenario's "dialUp" section builds on a simulated machine. Each
 * listed entry becomes a phonebook entry; here only the first, which sets no "connected" field,
 * also gets a live connection, and HangUp ends that connection by its handle. The second test
 * feeds one bad section at a time and expects a ScenarioError that names the section, the list
 * index and the field.
 */
#include "host/sim/DialUp.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace {

TEST(SimDialUp, TheScenarioSectionMakesEntriesAndTheirConnections) {
    sim::ScopedMachine machine;
    // A number (5) or a name ("phone") both give the entry's type; an entry without "phonebook"
    // goes into the system phonebook.
    sim::ApplyScenarioText(*machine, R"({"dialUp": [
        {"entry": "Home DSL", "deviceType": "PPPoE", "entryType": 5, "hangUpMs": 0},
        {"entry": "Dial-in", "deviceType": "modem", "entryType": "phone", "connected": false,
         "phonebook": "D:\\own.pbk"}]})");
    sim::DialUp& dialUp = machine->State<sim::DialUp>();
    auto connections = dialUp.Connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].entry.name, "Home DSL");
    EXPECT_EQ(connections[0].entry.type, sim::kDialUpBroadband);
    EXPECT_EQ(connections[0].entry.phonebook, dialUp.SystemPhonebook());
    // The phonebook path and the entry name both match without regard to case, but an entry is
    // found only in its own phonebook.
    EXPECT_EQ(dialUp.FindEntry("d:\\OWN.pbk", "DIAL-IN")->type, sim::kDialUpPhone);
    EXPECT_FALSE(dialUp.FindEntry(dialUp.SystemPhonebook(), "Dial-in"));
    EXPECT_TRUE(dialUp.HangUp(connections[0].handle));
    EXPECT_TRUE(dialUp.Connections().empty()) << "a hang-up time of 0 ends the connection at once";
    // The connection is gone after the first hang-up, so the same handle no longer hangs up.
    EXPECT_FALSE(dialUp.HangUp(connections[0].handle));
}

TEST(SimDialUp, MistakesNameTheirField) {
    struct Case {
        const char* section;
        const char* message;
    };
    // Each section is set under the "dialUp" key, so a section that is an object rather than a
    // list fails before any entry is read.
    const Case cases[] = {
        {R"({})", "dialUp: must be a list of entries"},
        {R"([{"deviceType": "PPPoE"}])", "dialUp[0].entry: is missing"},
        {R"([{"entry": "A"}])", "dialUp[0].deviceType: is missing"},
        {R"([{"entry": "A", "deviceType": "PPPoE", "entryType": "dsl"}])",
         "dialUp[0].entryType: must be phone, vpn, direct, internet, broadband or 1 to 5"},
        {R"([{"entry": "A", "deviceType": "PPPoE", "entryType": 6}])",
         "dialUp[0].entryType: must be phone, vpn, direct, internet, broadband or 1 to 5"},
        {R"([{"entry": "A", "deviceType": "PPPoE-over-a-long-name"}])",
         "dialUp[0].deviceType: is longer than 16 characters"},  // the service's record holds 16
        {R"([{"entry": "A", "deviceType": "PPPoE", "speed": 9600}])", "dialUp[0].speed: is not a known field"},
        {R"([{"entry": "A", "deviceType": "PPPoE", "hangUpMs": -1}])",
         "dialUp[0].hangUpMs: must be a whole number of milliseconds"},
    };
    for (const Case& c : cases) {
        // Each case gets a new machine, so no entry from an earlier case is left behind.
        sim::ScopedMachine machine;
        // Stays "no error" only if the section is accepted, which then fails the comparison.
        std::string message = "no error";
        try {
            sim::ApplyScenarioText(*machine, std::string(R"({"dialUp": )") + c.section + "}");
        } catch (const sim::ScenarioError& error) {
            message = error.what();
        }
        EXPECT_EQ(message, std::string("section 'dialUp': ") + c.message) << c.section;
    }
}

}  // namespace
