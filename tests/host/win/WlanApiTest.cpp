/*
 * Exercises the simulated Windows WLAN API on a scripted machine: opening and closing client
 * handles with version negotiation, how a stopped service treats handles, interface enumeration
 * and queries, per-PHY radio settings, the limits of version 1, allocation accounting in
 * WlanFreeMemory, and injected failures. Each test gets a machine from the
 * testsupport::WlanMachine fixture or a sim::ScopedMachine, opens a handle, calls into the API,
 * frees every returned block with WlanFreeMemory and closes the handle. Blocks handed out belong
 * to the caller until freed, and hostwin::WlanOutstandingAllocations counts them. The failure test
 * relies on that count returning to its baseline.
 */
#include "host/win/wlanapi.h"

#include <gtest/gtest.h>

#include "tests/host/win/WlanScenario.h"

namespace {

using testsupport::kWlanId;
using WinWlanApi = testsupport::WlanMachine;

// Sentinel preloaded into output parameters so a test can tell whether a failing call wrote them;
// only its difference from any real handle or version matters.
const HANDLE kPoison = reinterpret_cast<HANDLE>(0xdeadbeef);
constexpr DWORD kPoisonVersion = 0xdead;

// Each row builds its own machine from JSON scenario text, asks for a client version, and expects
// an error code and a negotiated version. The table expects the lower of the client's and the
// release's versions: Windows 7 with client 2 gives 2, with client 1 gives 1, and XP SP3 with
// client 2 gives 1. XP SP2 and a missing wlanapi.dll both give ERROR_MOD_NOT_FOUND, and client
// versions 0 and 3 are rejected.
TEST(WinWlanOpen, TheServiceSpeaksItsReleasesVersionAndLeavesOutputsAloneOnFailure) {
    // The negotiated field is read only for rows whose error is ERROR_SUCCESS; failing rows leave
    // it 0.
    const struct {
        const char* what;
        const char* scenario;
        DWORD clientVersion;
        DWORD error;
        DWORD negotiated;
    } kCases[] = {
        {"Windows 7", R"({})", 2, ERROR_SUCCESS, 2},
        {"Windows 7, a version 1 client", R"({})", 1, ERROR_SUCCESS, 1},
        {"XP SP3", R"({"os": {"version": "5.1.2600", "servicePack": "3.0"}})", 2, ERROR_SUCCESS, 1},
        {"XP SP2", R"({"os": {"version": "5.1.2600", "servicePack": "2.0"}})", 2, ERROR_MOD_NOT_FOUND, 0},
        {"no wlanapi.dll", R"({"libraries": {"missing": ["wlanapi.dll"]}})", 2, ERROR_MOD_NOT_FOUND, 0},
        {"stopped", R"({"wlanService": {"running": false}})", 2, ERROR_SERVICE_NOT_ACTIVE, 0},
        {"client version 3", R"({})", 3, ERROR_INVALID_PARAMETER, 0},
        {"client version 0", R"({})", 0, ERROR_INVALID_PARAMETER, 0},
    };
    for (auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so each row's machine and scenario are destroyed before the
        // next row starts and cannot leak into it.
        sim::ScopedMachine machine;
        sim::ApplyScenarioText(*machine, c.scenario);
        HANDLE handle = kPoison;
        DWORD negotiated = kPoisonVersion;
        EXPECT_EQ(WlanOpenHandle(c.clientVersion, nullptr, &negotiated, &handle), c.error);
        // ERROR_SUCCESS is zero, so only failing rows take this branch, and both outputs must
        // still hold the sentinels.
        if (c.error) {
            EXPECT_EQ(handle, kPoison) << "untouched on failure";
            EXPECT_EQ(negotiated, kPoisonVersion);
            continue;
        }
        EXPECT_EQ(negotiated, c.negotiated);
        EXPECT_NE(handle, kPoison);
        EXPECT_EQ(WlanCloseHandle(handle, nullptr), ERROR_SUCCESS);
        // A handle closes exactly once; the second close of the same value must report
        // ERROR_INVALID_HANDLE.
        EXPECT_EQ(WlanCloseHandle(handle, nullptr), ERROR_INVALID_HANDLE) << "closed once";
    }
    // Argument checks on the default scenario: a non-null reserved pointer, a null
    // negotiated-version pointer or a null handle pointer each give ERROR_INVALID_PARAMETER.
    sim::ScopedMachine machine;
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    int reserved = 0;
    EXPECT_EQ(WlanOpenHandle(2, &reserved, &negotiated, &handle), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WlanOpenHandle(2, nullptr, nullptr, &handle), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WlanOpenHandle(2, nullptr, &negotiated, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(WinWlanApi, AStoppedServiceRefusesAndTheHandlesOpenedBeforeDieWithIt) {
    HANDLE handle = Open();
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    // While the service is stopped, calls on an existing handle and new opens both report
    // ERROR_SERVICE_NOT_ACTIVE.
    service().SetRunning(false);
    EXPECT_EQ(WlanEnumInterfaces(handle, nullptr, &list), ERROR_SERVICE_NOT_ACTIVE);
    DWORD negotiated = 0;
    HANDLE another = kPoison;
    EXPECT_EQ(WlanOpenHandle(2, nullptr, &negotiated, &another), ERROR_SERVICE_NOT_ACTIVE);
    service().SetRunning(true);
    // Restarting does not revive handles from before the stop; the old handle is invalid, and only
    // a handle opened after the restart works.
    EXPECT_EQ(WlanEnumInterfaces(handle, nullptr, &list), ERROR_INVALID_HANDLE) << "a handle of the stopped service";
    HANDLE fresh = Open();
    ASSERT_EQ(WlanEnumInterfaces(fresh, nullptr, &list), ERROR_SUCCESS) << "the first call after the start works";
    WlanFreeMemory(list);
    WlanCloseHandle(fresh, nullptr);
}

TEST_F(WinWlanApi, InterfacesAreThePresentEnabledWirelessAdaptersWithTheirState) {
    HANDLE handle = Open();
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    ASSERT_EQ(WlanEnumInterfaces(handle, nullptr, &list), ERROR_SUCCESS);
    // The scenario holds a wired adapter as well, which enumeration leaves out, so two wireless
    // interfaces remain; disabling the second one drops the count to 1.
    ASSERT_EQ(list->dwNumberOfItems, 2u) << "not the wired adapter";
    EXPECT_EQ(hostwin::GuidText(list->InterfaceInfo[0].InterfaceGuid), kWlanId);
    EXPECT_EQ(std::u16string(list->InterfaceInfo[0].strInterfaceDescription), u"Intel(R) Centrino(R) Advanced-N 6205");
    EXPECT_EQ(list->InterfaceInfo[0].isState, wlan_interface_state_disconnected);
    WlanFreeMemory(list);
    network().SetEnabled(testsupport::kOtherWlanId, false);
    ASSERT_EQ(WlanEnumInterfaces(handle, nullptr, &list), ERROR_SUCCESS);
    EXPECT_EQ(list->dwNumberOfItems, 1u) << "a disabled adapter is no interface";
    WlanFreeMemory(list);

    GUID guid = Guid();
    DWORD size = 0;
    PVOID data = kPoison;
    WLAN_OPCODE_VALUE_TYPE type = wlan_opcode_value_type_invalid;
    ASSERT_EQ(WlanQueryInterface(handle, &guid, wlan_intf_opcode_autoconf_enabled, nullptr, &size, &data, &type), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof(BOOL));
    EXPECT_EQ(*static_cast<BOOL*>(data), TRUE);
    EXPECT_EQ(type, wlan_opcode_value_type_set_by_user);
    WlanFreeMemory(data);
    ASSERT_EQ(WlanQueryInterface(handle, &guid, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(*static_cast<WLAN_INTERFACE_STATE*>(data), wlan_interface_state_disconnected);
    WlanFreeMemory(data);
    // Re-poisoned so the failing query below can be shown to leave data unwritten.
    data = kPoison;
    EXPECT_EQ(WlanQueryInterface(handle, &guid, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr),
              ERROR_INVALID_STATE) << "not connected";
    EXPECT_EQ(data, kPoison);

    ASSERT_EQ(WlanQueryInterface(handle, &guid, wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs, nullptr, &size,
                                 &data, nullptr),
              ERROR_SUCCESS);
    auto* pairs = static_cast<WLAN_AUTH_CIPHER_PAIR_LIST*>(data);
    ASSERT_EQ(pairs->dwNumberOfItems, 8u) << "open, WEP twice, WPA-PSK twice, WPA2-PSK twice, WPA2 enterprise";
    EXPECT_EQ(pairs->pAuthCipherPairList[0].AuthAlgoId, DOT11_AUTH_ALGO_80211_OPEN);
    EXPECT_EQ(pairs->pAuthCipherPairList[7].AuthAlgoId, DOT11_AUTH_ALGO_RSNA);
    // Header and all eight pairs come back in one block: the size is the offset of the pair array
    // plus 8 pair structures.
    EXPECT_EQ(size, offsetof(WLAN_AUTH_CIPHER_PAIR_LIST, pAuthCipherPairList) + 8 * sizeof(DOT11_AUTH_CIPHER_PAIR));
    WlanFreeMemory(data);

    GUID unknown = *hostwin::GuidFromText("{00000000-0000-0000-0000-000000000001}");
    GUID wired = Guid("{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}");
    // An unknown GUID and the wired adapter's GUID are both ERROR_NOT_FOUND, while a null GUID
    // pointer or an opcode the API does not handle is ERROR_INVALID_PARAMETER.
    EXPECT_EQ(WlanQueryInterface(handle, &unknown, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr), ERROR_NOT_FOUND);
    EXPECT_EQ(WlanQueryInterface(handle, &wired, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr), ERROR_NOT_FOUND);
    EXPECT_EQ(WlanQueryInterface(handle, nullptr, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WlanQueryInterface(handle, &guid, static_cast<WLAN_INTF_OPCODE>(0x123), nullptr, &size, &data, nullptr),
              ERROR_INVALID_PARAMETER);
    WlanCloseHandle(handle, nullptr);
}

TEST_F(WinWlanApi, TheRadioIsSetPerPhyAndOffItRefusesScansAndConnects) {
    HANDLE handle = Open();
    GUID guid = Guid();
    // Copies the radio state out by value before freeing the block, so later checks never read
    // freed memory.
    auto radio = [&] {
        DWORD size = 0;
        PVOID data = nullptr;
        EXPECT_EQ(WlanQueryInterface(handle, &guid, wlan_intf_opcode_radio_state, nullptr, &size, &data, nullptr), ERROR_SUCCESS);
        WLAN_RADIO_STATE state = *static_cast<WLAN_RADIO_STATE*>(data);
        WlanFreeMemory(data);
        return state;
    };
    WLAN_RADIO_STATE state = radio();
    ASSERT_EQ(state.dwNumberOfPhys, 4u) << "a, b, g and n";
    EXPECT_EQ(state.PhyRadioState[3].dwPhyIndex, 3u);
    EXPECT_EQ(state.PhyRadioState[3].dot11SoftwareRadioState, dot11_radio_state_on);

    // Turns the software radio of each of the four PHYs off in turn. The hardware field passed as
    // unknown is not applied, so hardware still reads on afterwards.
    for (DWORD phy = 0; phy < 4; ++phy) {
        WLAN_PHY_RADIO_STATE off{phy, dot11_radio_state_off, dot11_radio_state_unknown};
        EXPECT_EQ(WlanSetInterface(handle, &guid, wlan_intf_opcode_radio_state, sizeof off, &off, nullptr), ERROR_SUCCESS);
    }
    state = radio();
    EXPECT_EQ(state.PhyRadioState[0].dot11SoftwareRadioState, dot11_radio_state_off);
    EXPECT_EQ(state.PhyRadioState[0].dot11HardwareRadioState, dot11_radio_state_on) << "software only";
    // With every PHY's software radio off, a scan is refused with the NDIS power-state error.
    EXPECT_EQ(WlanScan(handle, &guid, nullptr, nullptr, nullptr), ERROR_NDIS_DOT11_POWER_STATE_INVALID);

    // PHY index 9 is outside 0..3 and is rejected; the second call passes the same structure with
    // a size of only 4 bytes.
    WLAN_PHY_RADIO_STATE bad{9, dot11_radio_state_on, dot11_radio_state_on};
    EXPECT_EQ(WlanSetInterface(handle, &guid, wlan_intf_opcode_radio_state, sizeof bad, &bad, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WlanSetInterface(handle, &guid, wlan_intf_opcode_radio_state, 4, &bad, nullptr), ERROR_INVALID_PARAMETER);
    BOOL off = FALSE;
    // Setting autoconf through the API writes through to the service's per-adapter configuration.
    EXPECT_EQ(WlanSetInterface(handle, &guid, wlan_intf_opcode_autoconf_enabled, sizeof off, &off, nullptr), ERROR_SUCCESS);
    EXPECT_FALSE(service().Config(kWlanId).autoConfig);

    PWLAN_INTERFACE_CAPABILITY capability = nullptr;
    ASSERT_EQ(WlanGetInterfaceCapability(handle, &guid, nullptr, &capability), ERROR_SUCCESS);
    EXPECT_EQ(capability->dwNumberOfSupportedPhys, 4u);
    // Capability PHY types follow the same order as the radio list: index 0 is OFDM and index 3 is
    // HT.
    EXPECT_EQ(capability->dot11PhyTypes[0], dot11_phy_type_ofdm);
    EXPECT_EQ(capability->dot11PhyTypes[3], dot11_phy_type_ht);
    WlanFreeMemory(capability);
    WlanCloseHandle(handle, nullptr);
}

// The same fixture built with the argument 1; the tests on it expect version-1 behaviour.
class WinWlanApiXp : public testsupport::WlanMachine {
protected:
    WinWlanApiXp() : WlanMachine(1) {}
};

// Under version 1, the radio and auth-cipher queries, the radio set, capabilities, BSS lists and
// directed scans report ERROR_NOT_SUPPORTED. An undirected scan and the autoconf query still work.
TEST_F(WinWlanApiXp, VersionOneLacksTheNewerCalls) {
    HANDLE handle = Open();
    GUID guid = Guid();
    DWORD size = 0;
    PVOID data = nullptr;
    for (WLAN_INTF_OPCODE opcode : {wlan_intf_opcode_radio_state, wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs})
        EXPECT_EQ(WlanQueryInterface(handle, &guid, opcode, nullptr, &size, &data, nullptr), ERROR_NOT_SUPPORTED);
    WLAN_PHY_RADIO_STATE off{0, dot11_radio_state_off, dot11_radio_state_unknown};
    EXPECT_EQ(WlanSetInterface(handle, &guid, wlan_intf_opcode_radio_state, sizeof off, &off, nullptr), ERROR_NOT_SUPPORTED);
    PWLAN_INTERFACE_CAPABILITY capability = nullptr;
    EXPECT_EQ(WlanGetInterfaceCapability(handle, &guid, nullptr, &capability), ERROR_NOT_SUPPORTED);
    PWLAN_BSS_LIST bss = nullptr;
    EXPECT_EQ(WlanGetNetworkBssList(handle, &guid, nullptr, dot11_BSS_type_any, FALSE, nullptr, &bss), ERROR_NOT_SUPPORTED);
    DOT11_SSID ssid{4, {'H', 'o', 'm', 'e'}};
    EXPECT_EQ(WlanScan(handle, &guid, &ssid, nullptr, nullptr), ERROR_NOT_SUPPORTED) << "no directed scan";
    EXPECT_EQ(WlanScan(handle, &guid, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(WlanQueryInterface(handle, &guid, wlan_intf_opcode_autoconf_enabled, nullptr, &size, &data, nullptr), ERROR_SUCCESS);
    WlanFreeMemory(data);
    WlanCloseHandle(handle, nullptr);
}

// Traced counts: two enumerations give before+2 and freeing the first gives +1. A foreign pointer
// and null change nothing. Freeing the second returns to before, WlanAllocateMemory(64) gives +1,
// and freeing it returns to before.
TEST_F(WinWlanApi, WlanFreeMemoryCountsTheBlocksHandedOut) {
    const size_t before = hostwin::WlanOutstandingAllocations();
    HANDLE handle = Open();
    PWLAN_INTERFACE_INFO_LIST first = nullptr, second = nullptr;
    ASSERT_EQ(WlanEnumInterfaces(handle, nullptr, &first), ERROR_SUCCESS);
    ASSERT_EQ(WlanEnumInterfaces(handle, nullptr, &second), ERROR_SUCCESS);
    // Each call hands out a distinct block, so both must be freed separately.
    EXPECT_NE(first, second);
    EXPECT_EQ(hostwin::WlanOutstandingAllocations(), before + 2);
    WlanFreeMemory(first);
    int notOurs = 0;
    WlanFreeMemory(&notOurs);  // left alone
    WlanFreeMemory(nullptr);
    EXPECT_EQ(hostwin::WlanOutstandingAllocations(), before + 1);
    WlanFreeMemory(second);
    PVOID block = WlanAllocateMemory(64);
    EXPECT_EQ(hostwin::WlanOutstandingAllocations(), before + 1);
    WlanFreeMemory(block);
    EXPECT_EQ(hostwin::WlanOutstandingAllocations(), before);
    WlanCloseHandle(handle, nullptr);
}

// Each entry point is armed by name with ERROR_ACCESS_DENIED and the count 1, and its next call
// must return that error. Calls() counts invocations, failing ones included.
TEST_F(WinWlanApi, EveryCallCanBeMadeToFail) {
    HANDLE handle = Open();
    GUID guid = Guid();
    DWORD size = 0, reason = 0, flags = 0;
    PVOID data = nullptr;
    LPWSTR xml = nullptr;
    PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
    PWLAN_INTERFACE_CAPABILITY capability = nullptr;
    PWLAN_BSS_LIST bss = nullptr;
    PWLAN_PROFILE_INFO_LIST profiles = nullptr;
    BOOL on = TRUE;
    WLAN_CONNECTION_PARAMETERS parameters{wlan_connection_mode_profile, u"Home", nullptr, nullptr, dot11_BSS_type_any, 0};
    testsupport::NotificationLog log;
    const struct {
        const char* point;
        std::function<DWORD()> call;
    } kCalls[] = {
        {"WlanOpenHandle", [&] { HANDLE h; DWORD v; return WlanOpenHandle(2, nullptr, &v, &h); }},
        {"WlanEnumInterfaces", [&] { return WlanEnumInterfaces(handle, nullptr, &interfaces); }},
        {"WlanQueryInterface", [&] { return WlanQueryInterface(handle, &guid, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr); }},
        {"WlanSetInterface", [&] { return WlanSetInterface(handle, &guid, wlan_intf_opcode_autoconf_enabled, sizeof on, &on, nullptr); }},
        {"WlanGetInterfaceCapability", [&] { return WlanGetInterfaceCapability(handle, &guid, nullptr, &capability); }},
        {"WlanScan", [&] { return WlanScan(handle, &guid, nullptr, nullptr, nullptr); }},
        {"WlanGetNetworkBssList", [&] { return WlanGetNetworkBssList(handle, &guid, nullptr, dot11_BSS_type_any, FALSE, nullptr, &bss); }},
        {"WlanConnect", [&] { return WlanConnect(handle, &guid, &parameters, nullptr); }},
        {"WlanDisconnect", [&] { return WlanDisconnect(handle, &guid, nullptr); }},
        {"WlanRegisterNotification", [&] { return log.Register(handle); }},
        {"WlanGetProfileList", [&] { return WlanGetProfileList(handle, &guid, nullptr, &profiles); }},
        {"WlanGetProfile", [&] { return WlanGetProfile(handle, &guid, u"Home", nullptr, &xml, &flags, nullptr); }},
        {"WlanSetProfile", [&] { return WlanSetProfile(handle, &guid, 0, u"<x/>", nullptr, TRUE, nullptr, &reason); }},
        {"WlanDeleteProfile", [&] { return WlanDeleteProfile(handle, &guid, u"Home", nullptr); }},
        {"WlanSetProfilePosition", [&] { return WlanSetProfilePosition(handle, &guid, u"Home", 0, nullptr); }},
        {"WlanCloseHandle", [&] { return WlanCloseHandle(handle, nullptr); }},
    };
    // Allocation baseline taken before any injected failure; the check after the loop proves
    // failed calls return no blocks.
    const size_t before = hostwin::WlanOutstandingAllocations();
    for (auto& c : kCalls) {
        SCOPED_TRACE(c.point);
        const int before = machine->failures().Calls(c.point);
        machine->failures().Fail(c.point, ERROR_ACCESS_DENIED, 1);
        EXPECT_EQ(c.call(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(machine->failures().Calls(c.point), before + 1);
    }
    EXPECT_EQ(hostwin::WlanOutstandingAllocations(), before) << "a failed call hands out nothing";
    // The table's close failed through injection, so the handle is still open and this real close
    // succeeds.
    EXPECT_EQ(WlanCloseHandle(handle, nullptr), ERROR_SUCCESS);
}

}  // namespace
