// The setup's adapter changes through the privileged commands on the Mac: the commands each
// operation sends, the captive-network list, the composed deletions, the PPP hang-up and the
// restore record that a run ending without its shut-down leaves to the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/sim/MacDisk.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/AutosaveSuspension.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "setup/router/CorvaneConnectWiredAdapter.h"
#include "setup/router/PrivilegedAdapterCommands.h"
#include "setup/mac/MacSetupPlatform.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "tests/apps/mac/MacAppTestSupport.h"

namespace {

using mactest::U8;
using Sxi::Networking::WLanConnectionProfile;

// The expected command texts below are built from these service ids, and the PPP tests expect
// kPppoe to be the id of the scenario's PPPoE service.
const char kWifi[] = "0F6E9B2A-7C41-4D85-A3E2-6B9C0D1E2F71";
const char kEthernet[] = "C7D3A1F0-5B2E-4A89-9C61-1E0F2D3B4A50";
const char kPppoe[] = "3E5F7A9B-2C4D-4E6F-8A0B-1C2D3E4F5A13";
// The fixture's constructor points the restore record at this path, and Record() reads it back
// from the simulated disk.
const char kRecord[] = "/Users/anna/Library/Application Support/Corvane/Corvane Connect Setup/adapters-to-restore.txt";

// Records each command as "WORD ARG..." (a key as "(key)") and answers the code set for its word.
class RecordingCommands : public PrivilegedAdapterCommands {
public:
    // Every command in the order it was sent, as Send built it. Tests clear it between calls so
    // that they compare only one operation's commands.
    std::vector<std::string> sent;
    // Each list handed to SetCaptiveNetworkSsids, in order, so a test sees every version of the
    // list and not only the last one.
    std::vector<std::vector<std::string>> captiveLists;
    // The code answered for each command word. A word with no entry answers 0, which the adapters
    // count as success.
    std::map<std::string, int32_t> codes;

    int32_t FlushDnsCache(const Sxi::String& id) override { return Send("FLUSHDNSCACHE " + U8(id)); }
    int32_t Enable(const Sxi::String& id, bool on) override { return Send("ENABLE " + U8(id) + Flag(on)); }
    int32_t EnableDhcp(const Sxi::String& id) override { return Send("ENABLEDHCP " + U8(id)); }
    int32_t RefreshDhcp(const Sxi::String& id) override { return Send("REFRESHDHCP " + U8(id)); }
    int32_t SetAutosave(const Sxi::String& id, bool on) override { return Send("SETAUTOSAVE " + U8(id) + Flag(on)); }
    int32_t Power(const Sxi::String& id, bool on) override { return Send("POWER " + U8(id) + Flag(on)); }
    int32_t Disconnect(const Sxi::String& id) override { return Send("DISCONNECT " + U8(id)); }
    int32_t DeleteProfile(const Sxi::String& id, const Sxi::String& ssid) override {
        return Send("DELETEPROFILE " + U8(id) + " " + U8(ssid));
    }
    // The key is written as "(key)", or as "-" when empty, so no recorded command holds a key and
    // expected texts can be compared whole. For example, Profile("Home", "secret-key") saved at
    // index 2 gives "SAVEPROFILE <id> Home (key) 5 3 2".
    int32_t SaveProfile(const Sxi::String& id, const Sxi::String& ssid, const Sxi::String& key, int32_t auth, int32_t cipher,
                        int32_t index) override {
        return Send("SAVEPROFILE " + U8(id) + " " + U8(ssid) + (key.IsEmpty() ? " -" : " (key)") + " " +
                    std::to_string(auth) + " " + std::to_string(cipher) + " " + std::to_string(index));
    }
    // CONNECT ends with the save flag where SAVEPROFILE has the index: Connect gives " 0" and
    // ConnectAndSave gives " 1".
    int32_t Connect(const Sxi::String& id, const Sxi::String& ssid, const Sxi::String& key, int32_t auth, int32_t cipher,
                    bool save) override {
        return Send("CONNECT " + U8(id) + " " + U8(ssid) + (key.IsEmpty() ? " -" : " (key)") + " " + std::to_string(auth) +
                    " " + std::to_string(cipher) + Flag(save));
    }
    // This always reports success, so these tests never see a failed handover of the captive list.
    bool SetCaptiveNetworkSsids(const Sxi::Array<Sxi::String>& ssids) override {
        std::vector<std::string> list;
        for (const Sxi::String& ssid : ssids) list.push_back(U8(ssid));
        captiveLists.push_back(list);
        return true;
    }

private:
    // The flag carries its own leading space, so it can be appended straight after the id.
    static std::string Flag(bool on) { return on ? " 1" : " 0"; }
    int32_t Send(const std::string& command) {
        sent.push_back(command);
        // The word is the text before the first space. For "POWER <id> 0" it is "POWER", and the
        // answer comes from codes["POWER"].
        auto code = codes.find(command.substr(0, command.find(' ')));
        return code == codes.end() ? 0 : code->second;
    }
};

// The 10.7 MacBook beside the factory router, its PPPoE service enabled.
std::shared_ptr<sim::Machine> MachineWithPppoe() {
    // The named scenario is loaded as JSON, and the service called PPPoE is switched on before the
    // machine is built from it.
    std::ifstream in(sim::NamedScenarioFile("mac107-wifi"));
    nlohmann::json scenario = nlohmann::json::parse(in);
    for (auto& service : scenario["networkPreferences"]["services"])
        if (service["name"] == "PPPoE") service["enabled"] = true;
    // One file per process: the cases of this fixture run side by side as separate processes
    // (a share each, or one case each under ctest), and one must never read another's half-written file.
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / ("mac107-wifi-pppoe-" + std::to_string(::getpid()) + ".json");
    // The temporary stream is flushed and closed at the end of this statement, before
    // LoadScenarioFile opens the file.
    std::ofstream(file) << scenario.dump();
    std::shared_ptr<sim::Machine> machine = sim::LoadScenarioFile(file);
    std::filesystem::remove(file);
    return machine;
}

class MacAdapterCommands : public ::testing::Test {
protected:
    // Members are built in declaration order (commands, machine, scoped), so machine is loaded
    // before scoped takes it, and the recorder exists before it is installed.
    MacAdapterCommands() : machine(MachineWithPppoe()), scoped(machine) {
        machine->clock().UseManual(true);
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
        // The recorder is installed before any adapter exists, so every privileged command in a
        // test reaches commands.
        PrivilegedAdapterCommands::Install(&commands);
        SetAdapterRestoreRecordFile(kRecord);
    }
    // Teardown restores autosave while the recorder is still installed. Any command it sends
    // therefore lands in commands and not on the machine.
    ~MacAdapterCommands() override {
        RestoreAdapterAutosave();
        ForgetCaptiveNetworkSsidsForTesting();
        SetAdapterRestoreRecordFile(Sxi::String());
        PrivilegedAdapterCommands::Install(nullptr);
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }
    // Returns nullopt when the file is absent; tests use this to check that the record was
    // removed.
    std::optional<std::string> Record() { return machine->State<sim::MacDisk>().ReadFile(kRecord); }

    RecordingCommands commands;
    std::shared_ptr<sim::Machine> machine;
    sim::ScopedMachine scoped;
};

// WPA2-PSK with AES on both ciphers. This appears in the expected commands as auth 5 and cipher 3.
WLanConnectionProfile Profile(const char* ssid, const char* key) {
    return WLanConnectionProfile(ssid, key, Sxi::Networking::WLanAuthenticationWpa2Psk, Sxi::Networking::WLanEncryptionAes,
                                 Sxi::Networking::WLanEncryptionAes, 0);
}

// Each case runs twice, answering 0 and then 5. It expects exactly one command with the expected
// text, and a true result only for 0.
TEST_F(MacAdapterCommands, EveryChangeIsOneCommandAndSucceedsExactlyWithCodeZero) {
    CorvaneConnectWifiAdapter wifi{Sxi::String(kWifi)};
    CorvaneConnectWiredAdapter wired{Sxi::String(kEthernet)};
    const std::string w = kWifi, e = kEthernet;
    struct Case {
        std::function<bool()> call;
        std::string command;
    } cases[] = {
        {[&] { return wifi.FlushDnsCache(); }, "FLUSHDNSCACHE " + w},
        {[&] { return wifi.SetEnabled(false); }, "ENABLE " + w + " 0"},
        {[&] { return wifi.EnableDhcp(); }, "ENABLEDHCP " + w},
        {[&] { return wifi.RefreshDhcpLease(); }, "REFRESHDHCP " + w},
        {[&] { return wifi.SetAutosave(true); }, "SETAUTOSAVE " + w + " 1"},
        {[&] { return wifi.SetPower(false); }, "POWER " + w + " 0"},
        {[&] { return wifi.Disconnect(); }, "DISCONNECT " + w},
        {[&] { return wifi.DeleteProfiles("Holiday Flat"); }, "DELETEPROFILE " + w + " Holiday Flat"},
        {[&] { return wifi.SaveProfile(Profile("Home", "secret-key"), 2); }, "SAVEPROFILE " + w + " Home (key) 5 3 2"},
        {[&] { return wifi.Connect(Profile("Home", "secret-key")); }, "CONNECT " + w + " Home (key) 5 3 0"},
        {[&] { return wifi.ConnectAndSave(Profile("Home", "secret-key")); }, "CONNECT " + w + " Home (key) 5 3 1"},
        {[&] { return wired.FlushDnsCache(); }, "FLUSHDNSCACHE " + e},
        {[&] { return wired.SetEnabled(true); }, "ENABLE " + e + " 1"},
        {[&] { return wired.EnableDhcp(); }, "ENABLEDHCP " + e},
        {[&] { return wired.RefreshDhcpLease(); }, "REFRESHDHCP " + e},
    };
    for (const Case& c : cases) {
        const std::string word = c.command.substr(0, c.command.find(' '));
        for (int32_t code : {0, 5}) {
            commands.sent.clear();
            // Codes left from earlier cases stay in the map. This is harmless, because each call
            // sends only its own word, and that word is set just before the call.
            commands.codes[word] = code;
            EXPECT_EQ(c.call(), code == 0) << c.command;
            EXPECT_EQ(commands.sent, std::vector<std::string>{c.command});
        }
    }
}

TEST_F(MacAdapterCommands, TheCaptiveListGetsEachNetworkOnceBeforeItsJoin) {
    CorvaneConnectWifiAdapter wifi{Sxi::String(kWifi)};
    // Nothing has been listed yet, so clearing hands no list over.
    ClearCaptiveNetworkSsids();
    EXPECT_TRUE(commands.captiveLists.empty()) << "a list never made is not handed over";
    commands.codes["CONNECT"] = 5;  // a failed join keeps its network listed
    wifi.Connect(Profile("Corvane45678", "k"));
    // The same network joined again is already listed, so no second list goes out. That is why the
    // expected lists below number three, not four.
    wifi.ConnectAndSave(Profile("Corvane45678", "k"));
    wifi.Connect(Profile("Home", "k"));
    ClearCaptiveNetworkSsids();
    // One list per new network, then the empty list from the final clear.
    const std::vector<std::vector<std::string>> expected = {{"Corvane45678"}, {"Corvane45678", "Home"}, {}};
    EXPECT_EQ(commands.captiveLists, expected);
    EXPECT_TRUE(CaptiveNetworkSsids().empty());
}

TEST_F(MacAdapterCommands, DeletionsReadTheProfileHereAndDeleteItsNetworkThere) {
    CorvaneConnectWifiAdapter wifi{Sxi::String(kWifi)};
    // A default profile, and an index past the stored profiles, both fail without sending
    // anything.
    EXPECT_FALSE(wifi.DeleteProfile(WLanConnectionProfile()));
    EXPECT_FALSE(wifi.DeleteProfileAt(7));  // no such stored profile: an empty one
    EXPECT_TRUE(commands.sent.empty());
    ASSERT_GE(wifi.GetProfileCount(), 1);
    // The SSID is read locally from the adapter's stored profiles. The command then carries only
    // the id and that SSID.
    const std::string ssid = U8(wifi.GetProfileAt(0).GetSsid());
    EXPECT_TRUE(wifi.DeleteProfileAt(0));
    EXPECT_EQ(commands.sent, std::vector<std::string>{"DELETEPROFILE " + std::string(kWifi) + " " + ssid});
}

TEST_F(MacAdapterCommands, AnEnabledPppServiceIsSwitchedOffAndOnAndTheOthersAreOnlyLogged) {
    // Only the PPPoE service is enabled in this scenario, so exactly one off-and-on pair is
    // expected.
    DisconnectPppConnections();
    const std::vector<std::string> expected = {"ENABLE " + std::string(kPppoe) + " 0", "ENABLE " + std::string(kPppoe) + " 1"};
    EXPECT_EQ(commands.sent, expected);
    EXPECT_FALSE(Record().has_value()) << "the record goes once the service is back";
}

TEST_F(MacAdapterCommands, TheWiringStepsHangUpIsThePppSwitch) {
    std::unique_ptr<PPPoEConfig> config = MacSetupPlatform::Instance().CreatePPPoEConfig();
    ASSERT_EQ(config->Initialize(), 0);
    EXPECT_TRUE(commands.sent.empty()) << "looking sends nothing";
    EXPECT_EQ(config->HangUpConnection(), 0);
    // The hang-up sends the same two commands as DisconnectPppConnections: off, then on.
    EXPECT_EQ(commands.sent.size(), 2u);
    EXPECT_FALSE(MacSetupPlatform::Instance().IsDaylightAdjustmentDisabled());
}

TEST_F(MacAdapterCommands, ASwitchTheRunDidNotUndoIsUndoneAtTheNextStart) {
    commands.codes["ENABLE"] = 0;
    // Switching autosave off writes an "autosave <id>" line to the record, so the change can still
    // be undone if the run never reaches its shut-down.
    DisableAdapterAutosave();
    ASSERT_EQ(commands.sent, std::vector<std::string>{"SETAUTOSAVE " + std::string(kWifi) + " 0"});
    const std::optional<std::string> left = Record();
    ASSERT_EQ(left, "autosave " + std::string(kWifi) + "\n");
    // The PPP service switched off when the run ended: its switch on never came.
    commands.codes["ENABLE"] = 5;
    // With ENABLE answering 5, the switch-on fails, and a "ppp <id>" line is appended after the
    // autosave line.
    DisconnectPppConnections();
    EXPECT_EQ(Record(), *left + "ppp " + kPppoe + "\n");
    // The crash: nothing of the run's memory survives, the record does.
    const std::string crashed = *Record();
    // Whatever the in-memory restore does to the record, the saved text is written back, leaving
    // the disk as a crash would.
    RestoreAdapterAutosave();
    machine->State<sim::MacDisk>().WriteFile(kRecord, crashed);

    commands.sent.clear();
    // The count is the number of settings restored by the call. Here the first call restores
    // autosave (1) and keeps the failing ppp line. The next call restores PPP (1) and removes the
    // file. The last finds no record and returns 0.
    EXPECT_EQ(RestoreRecordedAdapterSettings(), 1);  // the service refuses still: kept
    EXPECT_EQ(commands.sent, (std::vector<std::string>{"SETAUTOSAVE " + std::string(kWifi) + " 1", "ENABLE " + std::string(kPppoe) + " 1"}));
    EXPECT_EQ(Record(), "ppp " + std::string(kPppoe) + "\n");
    commands.codes["ENABLE"] = 0;
    EXPECT_EQ(RestoreRecordedAdapterSettings(), 1);
    EXPECT_FALSE(Record().has_value());
    EXPECT_EQ(RestoreRecordedAdapterSettings(), 0);
}

TEST_F(MacAdapterCommands, AStrangeRecordRestoresNothingItDidNotWrite) {
    // Only the last line has a known word followed by an id. The unknown line, the bare
    // "autosave", the blank line and the bare "ppp" send nothing. The record is still removed
    // afterwards.
    machine->State<sim::MacDisk>().WriteFile(kRecord, "format C:\nautosave\n\nppp\nautosave " + std::string(kWifi) + "\n");
    EXPECT_EQ(RestoreRecordedAdapterSettings(), 1);
    EXPECT_EQ(commands.sent, std::vector<std::string>{"SETAUTOSAVE " + std::string(kWifi) + " 1"});
    EXPECT_FALSE(Record().has_value());
}

TEST_F(MacAdapterCommands, WithoutTheCommandsTheAdaptersAreChangedHereAndNoListIsKept) {
    // Without privileged commands, the adapter works on the machine directly, and no captive list
    // is kept.
    PrivilegedAdapterCommands::Install(nullptr);
    CorvaneConnectWifiAdapter wifi{Sxi::String(kWifi)};
    wifi.Connect(Profile("Corvane45678", "corvane-label-5678"));
    EXPECT_TRUE(CaptiveNetworkSsids().empty());
    EXPECT_TRUE(commands.sent.empty());
    // The recorder is put back before teardown, so the destructor's restore runs as it does in the
    // other tests.
    PrivilegedAdapterCommands::Install(&commands);
}

}  // namespace
