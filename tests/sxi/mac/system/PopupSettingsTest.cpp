// The Mac pop-up key "AJMF": the Wi-Fi join-mode fallback read from and written to every Wi-Fi
// interface of the network preferences, and the portable list operations over it.
#include "sxi/mac/system/MacPopups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/Scenario.h"
#include "sxi/core/PopupSettings.h"
#include "tests/sxi/mac/system/MacMachine.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

using Sxi::String;
namespace OsPopups = Sxi::OsPopups;

// Converts to UTF-8 without a terminator so gtest compares and prints plain byte strings.
std::string PopupSettingsUtf8(const String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Runs each test as root against a fresh network. The captured original settings are forgotten on
// both construction and destruction, so each test's OriginalSettings is taken from its own
// network.
class MacPopups : public mactest::MacMachine {
protected:
    MacPopups() {
        // Without this, originals captured by an earlier test would stand in for this test's
        // network, and the AJMF=DoNothing and AJMF=Prompt checks below would read stale values.
        OsPopups::ForgetOriginalSettingsForTesting();
        // The Wi-Fi preferences are written under the preferences lock, which is root's (the daemon's).
        sim::MacProcessFacts facts = processes().Facts(own());
        // Real and effective user and group ids, and the group list, are all zeroed, so any check
        // of them sees root.
        facts.uid = facts.euid = 0;
        facts.gid = facts.egid = 0;
        facts.groups = {0};
        // The changed facts count only once they are written back for this process.
        processes().SetFacts(own(), facts);
    }
    // Forgets again so the captured originals do not outlive this test.
    ~MacPopups() override { OsPopups::ForgetOriginalSettingsForTesting(); }

    // A wired service first, then one Wi-Fi service per configuration (a JSON object, or "" for an
    // interface without configuration), all in the current set's order.
    void Network(const std::vector<std::string>& wifiConfigurations) {
        std::string order = "\"SVC-ETH\"";
        std::string services =
            R"({"id": "SVC-ETH", "interface": {"type": "Ethernet", "bsdName": "en0", "configuration": {}}})";
        // For example, Network({"{}", ""}) orders SVC-ETH, SVC-WIFI0, SVC-WIFI1. WIFI0 is en1 with
        // an empty configuration; WIFI1 is en2 with no configuration key at all.
        for (size_t i = 0; i < wifiConfigurations.size(); ++i) {
            std::string id = "SVC-WIFI" + std::to_string(i);
            order += ", \"" + id + "\"";
            services += R"(, {"id": ")" + id + R"(", "interface": {"type": "IEEE80211", "bsdName": "en)" +
                        std::to_string(i + 1) + "\"";
            // An empty string leaves the key out entirely, which is not the same as an empty
            // object "{}": the getter and setter treat the two differently below.
            if (!wifiConfigurations[i].empty()) services += ", \"configuration\": " + wifiConfigurations[i];
            services += "}}";
        }
        sim::ApplyScenarioText(*machine, R"({"networkPreferences": {"currentSet": "S", "sets": [{"id": "S", "serviceOrder": [)" +
                                             order + "]}], \"services\": [" + services + "]}}");
    }
    // The simulated preferences store, which also counts commits and applies and records the lock
    // holder.
    sim::MacNetworkPreferences& stored() { return machine->State<sim::MacNetworkPreferences>(); }
    // The stored first "JoinModeFallback" entry of a Wi-Fi service by its number.
    std::string StoredMode(int wifi) {
        // The service is dereferenced unchecked, so wifi must be a number the last Network call
        // created.
        auto configuration = stored().Stored().Service("SVC-WIFI" + std::to_string(wifi))->interface->configuration;
        const sim::PlistValue* value = configuration ? configuration->Find("JoinModeFallback") : nullptr;
        if (!value) return "(none)";
        // For an array, the first item's text is returned; otherwise the value's own text.
        return value->kind == sim::PlistValue::Kind::Array ? value->items.at(0).text : value->text;
    }
};

TEST_F(MacPopups, TheGetterCombinesEveryWifiInterface) {
    // Expected getter results. No Wi-Fi gives DoNothing. An empty configuration, an empty array or
    // a number gives Automatic. Across interfaces, Prompt beats JoinOpen in either order, JoinOpen
    // beats DoNothing, and KeepLooking beats DoNothing. An unknown or wrongly cased value gives
    // the empty answer, and so does a lone interface without a configuration. That interface is
    // passed over when another one has a mode.
    struct Case {
        std::vector<std::string> wifi;
        const char* expected;
    } cases[] = {
        {{}, "DoNothing"},
        {{"{}"}, "Automatic"},
        {{R"({"JoinModeFallback": []})"}, "Automatic"},
        {{R"({"JoinModeFallback": 7})"}, "Automatic"},
        {{R"({"JoinModeFallback": "JoinOpen"})"}, "JoinOpen"},
        {{R"({"JoinModeFallback": ["Prompt"]})", R"({"JoinModeFallback": ["JoinOpen"]})"}, "Prompt"},
        {{R"({"JoinModeFallback": ["JoinOpen"]})", R"({"JoinModeFallback": ["Prompt"]})"}, "Prompt"},
        {{R"({"JoinModeFallback": ["JoinOpen"]})", R"({"JoinModeFallback": ["DoNothing"]})"}, "JoinOpen"},
        {{R"({"JoinModeFallback": ["DoNothing"]})", R"({"JoinModeFallback": ["KeepLooking"]})"}, "KeepLooking"},
        {{R"({"JoinModeFallback": ["Bogus", "Prompt"]})"}, ""},
        {{R"({"JoinModeFallback": ["prompt"]})"}, ""},
        {{""}, ""},
        {{"", R"({"JoinModeFallback": ["JoinOpen"]})"}, "JoinOpen"},
    };
    for (const Case& c : cases) {
        std::string name;
        // Labels the trace with each configuration, writing "(none)" for an interface that has no
        // configuration.
        for (const std::string& config : c.wifi) name += (config.empty() ? "(none)" : config) + " ";
        SCOPED_TRACE(name);
        Network(c.wifi);
        EXPECT_EQ(PopupSettingsUtf8(OsPopups::GetAirPortJoinMode()), c.expected);
        // CurrentSettings carries AJMF only when the getter has an answer. An empty answer leaves
        // the key out, so the text is empty rather than "AJMF=".
        EXPECT_EQ(PopupSettingsUtf8(OsPopups::ToText(OsPopups::CurrentSettings())),
                  *c.expected ? std::string("AJMF=") + c.expected : std::string());
    }
    Network({"{}", "{}"});
    // Only the IEEE80211 services count; the Ethernet service does not.
    EXPECT_EQ(OsPopups::WifiServiceIds().Count(), 2u);
    // With the preferences failing to open, the getter answers empty rather than DoNothing.
    machine->failures().Fail("SCPreferencesCreate", 1003, 1);
    EXPECT_TRUE(OsPopups::GetAirPortJoinMode().IsEmpty()) << "preferences that cannot be opened";
}

TEST_F(MacPopups, TheSetterWritesCommitsAndAppliesEachInterface) {
    Network({R"({"JoinModeFallback": ["Prompt"], "Other": 1})", "{}"});
    // Baselines, since Network itself may already have committed.
    int commits = stored().Commits(), applies = stored().Applies();
    EXPECT_TRUE(OsPopups::SetAirPortJoinMode("Prompt"));
    // Commits are counted per written interface. WIFI0 already held Prompt, so only WIFI1 is
    // written: one commit.
    EXPECT_EQ(stored().Commits(), commits + 1) << "the interface that had it already is not written";
    EXPECT_EQ(StoredMode(0), "Prompt");
    EXPECT_EQ(StoredMode(1), "Prompt");

    EXPECT_TRUE(OsPopups::SetAirPortJoinMode("KeepLooking"));
    // Both interfaces change this time: 1 + 2 = 3 commits and 3 applies since the baseline.
    EXPECT_EQ(stored().Commits(), commits + 3);
    EXPECT_EQ(stored().Applies(), applies + 3);
    EXPECT_EQ(StoredMode(0), "KeepLooking");
    sim::MacNetworkConfiguration now = stored().Stored();
    const sim::PlistValue* other = now.Service("SVC-WIFI0")->interface->configuration->Find("Other");
    ASSERT_NE(other, nullptr) << "the rest of the configuration stays";
    EXPECT_EQ(other->integer, 1);
    // A holder of 0 means no session still holds the preferences lock after the setter returns.
    EXPECT_EQ(stored().Holder(), 0u) << "the lock went with the session";

    int creates = machine->failures().Calls("SCPreferencesCreate");
    // Modes are validated first, with an exact, case-sensitive match; the call count below proves
    // no preferences were opened.
    EXPECT_FALSE(OsPopups::SetAirPortJoinMode("prompt"));
    EXPECT_FALSE(OsPopups::SetAirPortJoinMode(String()));
    EXPECT_EQ(machine->failures().Calls("SCPreferencesCreate"), creates) << "refused before the preferences open";

    machine->failures().Fail("SCPreferencesLock", 3002, 1);
    // A lock that cannot be taken fails the whole setter.
    EXPECT_FALSE(OsPopups::SetAirPortJoinMode("Prompt"));
}

TEST_F(MacPopups, AnEarlierInterfaceFailingIsAFailureThoughTheLastSucceeds) {
    Network({"{}", "", "{}"});
    // The result is false because WIFI1 has no configuration, yet the loop does not stop at it.
    EXPECT_FALSE(OsPopups::SetAirPortJoinMode("JoinOpen")) << "the middle interface has no configuration";
    EXPECT_EQ(StoredMode(0), "JoinOpen");
    EXPECT_EQ(StoredMode(2), "JoinOpen") << "every interface is visited";

    Network({"{}", "{}"});
    // The one failure lands on the first interface written. WIFI0 keeps no mode at all, while
    // WIFI1 is still written and the call still reports failure.
    machine->failures().Fail("SCNetworkInterfaceSetConfiguration", 1001, 1);
    EXPECT_FALSE(OsPopups::SetAirPortJoinMode("JoinOpen"));
    EXPECT_EQ(StoredMode(0), "(none)");
    EXPECT_EQ(StoredMode(1), "JoinOpen");
}

TEST_F(MacPopups, DisablingWithoutWifiSucceedsAndWritesNothing) {
    Network({});
    int commits = stored().Commits();
    // Reading the originals captures DoNothing, the same answer the getter gives with no Wi-Fi.
    EXPECT_EQ(PopupSettingsUtf8(OsPopups::ToText(OsPopups::OriginalSettings())), "AJMF=DoNothing");
    EXPECT_TRUE(OsPopups::DisableAllOsPopups());
    // Disabling matches the current DoNothing, so nothing is committed.
    EXPECT_EQ(stored().Commits(), commits);
}

TEST_F(MacPopups, AFailedSecondInterfaceRevertsTheFirst) {
    Network({R"({"JoinModeFallback": ["Prompt"]})", R"({"JoinModeFallback": ["JoinOpen"]})"});
    // The originals combine to Prompt, because Prompt beats JoinOpen.
    EXPECT_EQ(PopupSettingsUtf8(OsPopups::ToText(OsPopups::OriginalSettings())), "AJMF=Prompt");
    mactest::TraceLines traces;
    // The final 1 skips one call, so the first interface's write succeeds and the second fails.
    machine->failures().Fail("SCNetworkInterfaceSetConfiguration", 1001, 1, 1);
    EXPECT_FALSE(OsPopups::DisableAllOsPopups());
    // DisableAllOsPopups restores what it already wrote when a later interface fails, and traces
    // the failure.
    EXPECT_EQ(StoredMode(0), "Prompt") << "put back by the revert";
    EXPECT_NE(traces.All().find("SetOsPopups: Applying of settings AJMF=DoNothing failed!"), std::string::npos)
        << traces.All();

    // The failure is used up, so a second attempt writes both interfaces.
    EXPECT_TRUE(OsPopups::DisableAllOsPopups());
    EXPECT_EQ(StoredMode(0), "DoNothing");
    EXPECT_EQ(StoredMode(1), "DoNothing");
    EXPECT_TRUE(OsPopups::RevertToOriginal());
    // RevertToOriginal brings back the captured values, and the getter again combines them to
    // Prompt.
    EXPECT_EQ(PopupSettingsUtf8(OsPopups::GetAirPortJoinMode()), "Prompt");
}

TEST_F(MacPopups, TheTextFormAndValidationOfTheKey) {
    // Round trip: the text form parses into settings and prints back unchanged.
    EXPECT_EQ(PopupSettingsUtf8(OsPopups::ToText(OsPopups::ParseSettings("AJMF=Prompt"))), "AJMF=Prompt");
    // A wrongly cased value or a key given twice makes the whole parse empty, not just that entry.
    EXPECT_TRUE(OsPopups::ParseSettings("AJMF=prompt").IsEmpty());
    EXPECT_TRUE(OsPopups::ParseSettings("AJMF=Prompt;AJMF=Prompt").IsEmpty());
    // Keys other than AJMF are not validated here.
    EXPECT_TRUE(OsPopups::ValidateSettingForKey("OTHER", "anything"));
    for (const char* value : {"Prompt", "DoNothing", "Automatic", "JoinOpen", "KeepLooking"})
        EXPECT_TRUE(OsPopups::IsValidJoinMode(value)) << value;
    // Matching is exact: no case folding and no trimming.
    for (const char* value : {"", "prompt", "Prompt ", "DONOTHING"}) EXPECT_FALSE(OsPopups::IsValidJoinMode(value)) << value;

    mactest::TraceLines traces;
    // An unknown key is traced at level 1 but still reports success.
    EXPECT_TRUE(OsPopups::ApplySettingsForKey("CMNT", "False"));
    EXPECT_EQ(traces.lines, std::vector<std::string>{"1 ApplySettingsForKey('CMNT', 'False'): 'CMNT' is an unexpected key!"});
    // The fixture forgot the originals and this test captured none, so there is nothing to disable
    // from.
    EXPECT_FALSE(OsPopups::DisableAllOsPopups()) << "nothing captured";
}

}  // namespace
