/*
 * Tests the RAS calls against a dial-up scenario on a simulated machine with a manual clock.
 * RasEnumConnectionsW lists only dialled entries through the two-call size protocol.
 * RasGetEntryPropertiesW reads phone-book entries whether dialled or not. A hang-up returns at
 * once, but the connection stays listed as disconnected until the clock passes the entry's
 * hangUpMs. Every call can be made to fail once, and the dial-up state logs each call for
 * checking.
 */
#include "host/win/ras.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/DialUp.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace {

// A VPN first, then the DSL line that hangs up in 2.5 s, and a phone-book entry that is not dialled.
constexpr char kDialUpScenario[] = R"json({"dialUp": [
    {"entry": "Office VPN", "deviceType": "vpn", "entryType": "vpn", "deviceName": "WAN Miniport (PPTP)"},
    {"entry": "Home DSL", "deviceType": "PPPoE", "entryType": "broadband", "deviceName": "WAN Miniport (PPPoE)",
     "hangUpMs": 2500},
    {"entry": "Old Modem", "deviceType": "modem", "entryType": "phone", "connected": false}
]})json";

class WinRas : public ::testing::Test {
protected:
    WinRas() {
        // The clock is manual, so the DSL line's 2500 ms hang-up delay passes only when a test
        // calls Advance.
        machine->clock().UseManual();
        sim::ApplyScenarioText(*machine, kDialUpScenario);
    }
    sim::DialUp& dialUp() { return machine->State<sim::DialUp>(); }

    // The active connections through the size protocol.
    std::vector<RASCONNW> Connections() {
        DWORD bytes = 0;
        DWORD count = 0;
        // The first call, with a null buffer, reports the bytes and count needed. A machine with
        // no connections answers ERROR_SUCCESS here instead.
        EXPECT_EQ(RasEnumConnectionsW(nullptr, &bytes, &count), ERROR_BUFFER_TOO_SMALL);
        std::vector<RASCONNW> list(count);
        if (list.empty()) return list;
        // The call checks the first element's dwSize, so only that one is set.
        list[0].dwSize = sizeof(RASCONNW);
        EXPECT_EQ(RasEnumConnectionsW(list.data(), &bytes, &count), ERROR_SUCCESS);
        return list;
    }
    // Index 1 is Home DSL, the second dialled entry in scenario order; at() throws once it has
    // gone.
    HRASCONN Dsl() { return Connections().at(1).hrasconn; }

    sim::ScopedMachine machine;
};

TEST_F(WinRas, ConnectionsAreListedThroughTheSizeProtocol) {
    // Marker written before the short call, to show that a short buffer leaves the array
    // untouched.
    const HRASCONN kPoison = reinterpret_cast<HRASCONN>(0xdeadbeef);
    DWORD bytes = 0;
    // count starts at 99 to show that the call overwrites it with 2.
    DWORD count = 99;
    ASSERT_EQ(RasEnumConnectionsW(nullptr, &bytes, &count), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(bytes, 2 * sizeof(RASCONNW)) << "the entry that is not dialled is no connection";
    EXPECT_EQ(count, 2u);

    std::vector<RASCONNW> list(2);
    list[0].dwSize = sizeof(RASCONNW);
    list[0].hrasconn = kPoison;
    // Room for one entry while two are needed: the call fails and writes the needed 2 *
    // sizeof(RASCONNW) back.
    DWORD shortBytes = sizeof(RASCONNW);
    EXPECT_EQ(RasEnumConnectionsW(list.data(), &shortBytes, &count), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(shortBytes, 2 * sizeof(RASCONNW));
    EXPECT_EQ(list[0].hrasconn, kPoison) << "untouched when short";
    // A dwSize 4 bytes short is refused with ERROR_INVALID_SIZE even though the byte count is
    // large enough.
    list[0].dwSize = sizeof(RASCONNW) - 4;
    EXPECT_EQ(RasEnumConnectionsW(list.data(), &bytes, &count), ERROR_INVALID_SIZE);
    list[0].dwSize = sizeof(RASCONNW);
    ASSERT_EQ(RasEnumConnectionsW(list.data(), &bytes, &count), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(list[0].szEntryName), u"Office VPN");
    EXPECT_EQ(std::u16string(list[1].szEntryName), u"Home DSL");
    EXPECT_EQ(std::u16string(list[1].szDeviceType), u"PPPoE");
    EXPECT_EQ(std::u16string(list[1].szDeviceName), u"WAN Miniport (PPPoE)");
    EXPECT_EQ(std::u16string(list[1].szPhonebook),
              u"C:\\ProgramData\\Microsoft\\Network\\Connections\\Pbk\\rasphone.pbk");
    EXPECT_EQ(list[1].dwSize, sizeof(RASCONNW));
    EXPECT_NE(list[0].hrasconn, list[1].hrasconn);
    EXPECT_NE(list[1].hrasconn, nullptr);
    // A null byte count is a parameter error even with a valid buffer.
    EXPECT_EQ(RasEnumConnectionsW(list.data(), nullptr, &count), ERROR_INVALID_PARAMETER);
}

TEST_F(WinRas, AMachineWithoutConnectionsListsNone) {
    sim::ScopedMachine empty;
    DWORD bytes = 0;
    DWORD count = 7;
    // With nothing to list, the size call succeeds with zero instead of returning
    // ERROR_BUFFER_TOO_SMALL, and count is overwritten from 7.
    EXPECT_EQ(RasEnumConnectionsW(nullptr, &bytes, &count), ERROR_SUCCESS);
    EXPECT_EQ(count, 0u);
}

TEST_F(WinRas, EntryPropertiesFollowTheSizeProtocolAndThePhonebook) {
    DWORD bytes = 0;
    ASSERT_EQ(RasGetEntryPropertiesW(nullptr, u"Home DSL", nullptr, &bytes, nullptr, nullptr), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(bytes, sizeof(RASENTRYW));
    RASENTRYW entry{};
    // A dwSize larger than the structure is refused as well as a smaller one.
    entry.dwSize = sizeof(RASENTRYW) + 8;
    EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"Home DSL", &entry, &bytes, nullptr, nullptr), ERROR_INVALID_SIZE);
    entry.dwSize = sizeof(RASENTRYW);
    // Starts non-zero to show that the call writes 0 for an entry with no device info.
    DWORD deviceInfo = 55;
    // The path taken from a live connection names the same phone book as null does.
    ASSERT_EQ(RasGetEntryPropertiesW(Connections()[1].szPhonebook, u"home dsl", &entry, &bytes, nullptr, &deviceInfo),
              ERROR_SUCCESS)
        << "names compare without regard to case";
    EXPECT_EQ(entry.dwType, RASET_Broadband);
    EXPECT_EQ(std::u16string(entry.szDeviceType), RASDT_PPPoE);
    EXPECT_EQ(deviceInfo, 0u);

    ASSERT_EQ(RasGetEntryPropertiesW(nullptr, u"Old Modem", &entry, &bytes, nullptr, nullptr), ERROR_SUCCESS)
        << "an entry need not be dialled";
    EXPECT_EQ(entry.dwType, RASET_Phone);
    EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"Nobody", &entry, &bytes, nullptr, nullptr),
              ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    // Any other phone-book path holds none of the scenario's entries.
    EXPECT_EQ(RasGetEntryPropertiesW(u"D:\\other.pbk", u"Home DSL", &entry, &bytes, nullptr, nullptr),
              ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

TEST_F(WinRas, AHangUpReturnsAtOnceAndTheConnectionGoesAfterItsTime) {
    const HRASCONN dsl = Dsl();
    RASCONNSTATUSW status{};
    status.dwSize = sizeof(RASCONNSTATUSW);
    ASSERT_EQ(RasGetConnectStatusW(dsl, &status), ERROR_SUCCESS);
    EXPECT_EQ(status.rasconnstate, RASCS_Connected);
    EXPECT_EQ(std::u16string(status.szDeviceType), u"PPPoE");

    // The handle stays valid and reports RASCS_Disconnected, and the connection stays listed until
    // 2500 ms have passed.
    ASSERT_EQ(RasHangUpW(dsl), ERROR_SUCCESS);
    ASSERT_EQ(RasGetConnectStatusW(dsl, &status), ERROR_SUCCESS);
    EXPECT_EQ(status.rasconnstate, RASCS_Disconnected) << "going, not gone";
    EXPECT_EQ(Connections().size(), 2u);
    // At 2499 ms the handle still answers; the final 1 ms reaches 2500 and removes the connection.
    machine->clock().Advance(2499);
    EXPECT_EQ(RasGetConnectStatusW(dsl, &status), ERROR_SUCCESS);
    EXPECT_EQ(RasHangUpW(dsl), ERROR_SUCCESS) << "a second hang-up changes nothing";
    machine->clock().Advance(1);
    EXPECT_EQ(RasGetConnectStatusW(dsl, &status), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RasHangUpW(dsl), ERROR_INVALID_HANDLE);
    ASSERT_EQ(Connections().size(), 1u);
    EXPECT_EQ(std::u16string(Connections()[0].szEntryName), u"Office VPN");
    DWORD bytes = 0;
    EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"Home DSL", nullptr, &bytes, nullptr, nullptr), ERROR_BUFFER_TOO_SMALL)
        << "the entry stays in the phone book";

    // A dwSize of 4 is refused even for a live handle.
    status.dwSize = 4;
    EXPECT_EQ(RasGetConnectStatusW(Connections()[0].hrasconn, &status), ERROR_INVALID_SIZE);
    EXPECT_EQ(RasHangUpW(nullptr), ERROR_INVALID_HANDLE);
    // A call on an unknown handle is logged with "?" in place of the entry name.
    EXPECT_EQ(dialUp().Calls().back(), "RasHangUpW(?)");
}

TEST_F(WinRas, EveryCallHasItsFailureSwitch) {
    const HRASCONN dsl = Dsl();
    constexpr DWORD kRasFailure = 668;  // the connection dropped
    DWORD bytes = 0;
    DWORD count = 0;
    RASCONNSTATUSW status{};
    status.dwSize = sizeof(RASCONNSTATUSW);
    // Each switch is armed for one call just before it, and the armed code comes back as the
    // call's own result.
    machine->failures().Fail("RasEnumConnectionsW", kRasFailure, 1);
    EXPECT_EQ(RasEnumConnectionsW(nullptr, &bytes, &count), kRasFailure);
    machine->failures().Fail("RasGetEntryPropertiesW", kRasFailure, 1);
    EXPECT_EQ(RasGetEntryPropertiesW(nullptr, u"Home DSL", nullptr, &bytes, nullptr, nullptr), kRasFailure);
    machine->failures().Fail("RasHangUpW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(RasHangUpW(dsl), ERROR_ACCESS_DENIED);
    machine->failures().Fail("RasGetConnectStatusW", kRasFailure, 1);
    EXPECT_EQ(RasGetConnectStatusW(dsl, &status), kRasFailure);
    // Each switch fired once: the calls work again and the failed hang-up left the line up.
    ASSERT_EQ(RasGetConnectStatusW(dsl, &status), ERROR_SUCCESS);
    EXPECT_EQ(status.rasconnstate, RASCS_Connected);
    // The first two enumerations come from Dsl() resolving the handle, and the third is the failed
    // one. Failed calls are logged too, and calls on a handle name the entry behind it.
    EXPECT_EQ(dialUp().Calls(),
              (std::vector<std::string>{"RasEnumConnectionsW", "RasEnumConnectionsW", "RasEnumConnectionsW",
                                        "RasGetEntryPropertiesW(Home DSL)", "RasHangUpW(Home DSL)",
                                        "RasGetConnectStatusW(Home DSL)", "RasGetConnectStatusW(Home DSL)"}));
}

}  // namespace
