/*
 * Checks that a scenario's JSON "registry" section seeds the machine's registry. Each member names
 * a key by its root and path, the members of its object become typed values, and null removes a
 * key or a value. A second scenario applied to the same machine edits the store the first one
 * built. Malformed sections throw ScenarioError, and its message names the section.
 */
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"

namespace {

using RegistryScenarioRoot = sim::Registry::Root;

TEST(SimRegistryScenario, KeysAndTypedValuesComeFromTheRegistrySection) {
    sim::ScopedMachine machine;
    // Roots are accepted in short, long and lower-case forms. Each key name is a JSON string, so
    // every backslash is written doubled, and "" names the default value.
    sim::ApplyScenarioText(*machine, R"json({
        "registry": {
            "HKLM\\Software\\Corvane\\Corvane Connect Setup": {
                "Language": "1031", "MetricsEnabled": 1, "Languages": ["1031", "1033"],
                "Blob": {"binary": "01 02 FF"}, "Path": {"expandSz": "%TEMP%"}, "Big": {"qword": 5},
                "Raw": {"type": 1, "hex": "6100"}, "": "default", "(access)": "denyWrite"
            },
            "hkcu\\Software\\Empty": {},
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC": null
        }
    })json");
    auto& registry = machine->State<sim::Registry>();
    const char* key = "Software\\Corvane\\Corvane Connect Setup";
    EXPECT_EQ(registry.GetString(RegistryScenarioRoot::LocalMachine, key, "Language"), "1031");
    EXPECT_EQ(registry.GetDword(RegistryScenarioRoot::LocalMachine, key, "MetricsEnabled"), 1u);
    // "Languages" becomes a multi-string: "1031", NUL, "1033", NUL and a closing NUL make 11
    // UTF-16 units, which is 22 bytes.
    EXPECT_EQ(registry.GetValue(RegistryScenarioRoot::LocalMachine, key, "Languages")->data.size(), 22u);
    EXPECT_EQ(registry.GetValue(RegistryScenarioRoot::LocalMachine, key, "Blob")->data, (std::vector<uint8_t>{1, 2, 0xFF}));
    EXPECT_EQ(registry.GetValue(RegistryScenarioRoot::LocalMachine, key, "Path")->type, sim::Registry::kExpandString);
    // A qword value is stored as 8 bytes even though 5 needs fewer.
    EXPECT_EQ(registry.GetValue(RegistryScenarioRoot::LocalMachine, key, "Big")->data.size(), 8u);
    // A numeric type with hex data is stored as given: the pairs "61" and "00" become the bytes
    // 'a' and 0.
    EXPECT_EQ(registry.GetValue(RegistryScenarioRoot::LocalMachine, key, "Raw")->data, (std::vector<uint8_t>{'a', 0}));
    EXPECT_EQ(registry.GetString(RegistryScenarioRoot::LocalMachine, key, ""), "default");
    EXPECT_TRUE(registry.KeyExists(RegistryScenarioRoot::CurrentUser, "Software\\Empty"));
    // A key mapped to null is removed, but its parent path is left in place.
    EXPECT_FALSE(registry.KeyExists(RegistryScenarioRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC"));
    EXPECT_TRUE(registry.KeyExists(RegistryScenarioRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones"));

    // Applied to the same machine, this edits the existing store; a null value removes just that
    // value and leaves the key.
    sim::ApplyScenarioText(*machine, R"({"registry": {"HKLM\\Software\\Corvane\\Corvane Connect Setup": {"Language": null}}})");
    EXPECT_FALSE(registry.GetValue(RegistryScenarioRoot::LocalMachine, key, "Language").has_value());
}

TEST(SimRegistryScenario, MistakesAreNamed) {
    sim::ScopedMachine machine;
    // In order: an unknown root, an empty path segment (the doubled backslash), a non-hex digit,
    // an unknown typed-value field, an array of numbers, and a section that is not an object.
    for (const char* bad : {R"({"registry": {"HKXX\\Software": {}}})", R"({"registry": {"HKLM\\\\Software": {}}})",
                            R"({"registry": {"HKLM\\Software": {"v": {"binary": "0G"}}}})",
                            R"({"registry": {"HKLM\\Software": {"v": {"unknown": 1}}}})",
                            R"({"registry": {"HKLM\\Software": {"v": [1, 2]}}})", R"({"registry": ["HKLM"]})"}) {
        try {
            sim::ApplyScenarioText(*machine, bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const sim::ScenarioError& error) {
            // Each rejection must be a ScenarioError whose message mentions the section, so
            // whoever writes the scenario can find the mistake.
            EXPECT_NE(std::string(error.what()).find("registry"), std::string::npos) << error.what();
        }
    }
}

}  // namespace
