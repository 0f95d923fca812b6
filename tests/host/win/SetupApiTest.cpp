/*
 * Exercises the device-setup and configuration-manager calls on the network fixture's machine. A
 * class name maps to a class GUID, and the GUID yields a device-information set. Each enumerated
 * element opens a driver key, answers registry properties and carries a devnode number for status
 * queries. A set is a snapshot taken when it is created and is released with
 * SetupDiDestroyDeviceInfoList. machine->failures().Fail(name, error, 1) makes only the next call
 * of that function fail with the given code.
 */
#include "host/win/setupapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/com.h"
#include "host/win/registry.h"
#include "tests/host/win/NetScenario.h"

namespace {

using WinSetupApi = testsupport::NetMachine;

// Walks indices from 0 until enumeration fails and collects devnode numbers. The end must be
// reported as ERROR_NO_MORE_ITEMS, so any other failure partway through fails the test.
std::vector<DWORD> DevicesOf(HDEVINFO set) {
    std::vector<DWORD> devices;
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) devices.push_back(data.DevInst);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    return devices;
}

TEST_F(WinSetupApi, TheNetClassListsItsPresentDevicesInOrder) {
    GUID classes[4];
    // Starts at 99 to show that the needed count is written even when the call fails.
    DWORD count = 99;
    EXPECT_FALSE(SetupDiClassGuidsFromNameW(u"net", classes, 0, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(count, 1u) << "the count needed is answered anyway";
    // The class name is matched without regard to case.
    ASSERT_TRUE(SetupDiClassGuidsFromNameW(u"Net", classes, 4, &count));
    EXPECT_TRUE(IsEqualGUID(classes[0], hostwin::kNetClassGuid));
    // An unknown class is no error: the call succeeds with a count of 0.
    EXPECT_TRUE(SetupDiClassGuidsFromNameW(u"Modem", classes, 4, &count));
    EXPECT_EQ(count, 0u);

    // DIGCF_PRESENT leaves out devices that are not present, so the two sets hold 4 and 5
    // elements.
    HDEVINFO present = SetupDiGetClassDevsW(&classes[0], nullptr, nullptr, DIGCF_PRESENT);
    HDEVINFO all = SetupDiGetClassDevsW(&classes[0], nullptr, nullptr, 0);
    ASSERT_NE(present, INVALID_HANDLE_VALUE);
    std::vector<DWORD> devices = DevicesOf(present);
    EXPECT_EQ(devices.size(), 4u) << "the absent device is left out";
    EXPECT_EQ(DevicesOf(all).size(), 5u);
    // Changing the network after the sets were made leaves their contents as they were.
    network().SetEnabled(testsupport::kWirelessId, true);
    EXPECT_EQ(DevicesOf(present), devices) << "a set is a snapshot";

    SP_DEVINFO_DATA wrongSize{};
    // Any cbSize other than sizeof(SP_DEVINFO_DATA) is rejected with ERROR_INVALID_USER_BUFFER.
    wrongSize.cbSize = 28;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(present, 0, &wrongSize));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(present));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(all));
    // A set that has already been destroyed cannot be destroyed again.
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(present));
    // One armed failure makes the next creation return INVALID_HANDLE_VALUE.
    machine->failures().Fail("SetupDiGetClassDevsW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(SetupDiGetClassDevsW(&classes[0], nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
}

TEST_F(WinSetupApi, DriverKeysDescriptionsAndNodeStatus) {
    HDEVINFO set = SetupDiGetClassDevsW(&hostwin::kNetClassGuid, nullptr, nullptr, DIGCF_PRESENT);
    SP_DEVINFO_DATA wired{};
    wired.cbSize = sizeof wired;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &wired));

    // DIREG_DRV opens the driver key, which holds the adapter's NetCfgInstanceId; the hardware key
    // asked for with DIREG_DEV cannot be opened.
    HKEY key = SetupDiOpenDevRegKey(set, &wired, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
    ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    WCHAR id[64] = {};
    // The size is in bytes: 64 WCHARs make 128.
    DWORD size = sizeof id;
    ASSERT_EQ(RegQueryValueExW(key, u"NetCfgInstanceId", nullptr, nullptr, reinterpret_cast<BYTE*>(id), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(id), u"{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}");
    RegCloseKey(key);
    EXPECT_EQ(SetupDiOpenDevRegKey(set, &wired, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ), reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE))
        << "failure is INVALID_HANDLE_VALUE, not null";

    DWORD needed = 0, type = 0;
    BYTE small[8];
    // An 8-byte buffer is too small, so the call fails and reports the bytes needed. That is the
    // UTF-16 description with its NUL: 35 units, or 70 bytes.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &wired, SPDRP_DEVICEDESC, &type, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, sizeof(u"Realtek PCIe GBE Family Controller"));
    std::vector<BYTE> buffer(needed);
    // The required-size pointer may be null once the buffer is big enough.
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &wired, SPDRP_DEVICEDESC, &type, buffer.data(), needed, nullptr));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data())), u"Realtek PCIe GBE Family Controller");
    EXPECT_EQ(type, REG_SZ);

    // Node status of each present device: started, disabled (problem 22), hidden.
    const struct {
        ULONG status;
        ULONG problem;
    } kExpected[] = {{0x0180200A, 0}, {DN_HAS_PROBLEM, CM_PROB_DISABLED}, {0x0180200A, 0}, {0x0180200A | DN_NO_SHOW_IN_DM, 0}};
    // kExpected follows the enumeration order of the four present devices. The disabled device
    // reports only DN_HAS_PROBLEM, with problem CM_PROB_DISABLED.
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
        // Both outputs start at a sentinel, so the checks prove that each one is written.
        ULONG status = 0xdead, problem = 0xdead;
        ASSERT_EQ(CM_Get_DevNode_Status(&status, &problem, data.DevInst, 0), CR_SUCCESS);
        EXPECT_EQ(status, kExpected[i].status) << i;
        EXPECT_EQ(problem, kExpected[i].problem) << i;
    }
    ULONG status = 0, problem = 0;
    // An unknown devnode and a null status pointer are each refused with their own CR code, and an
    // armed failure comes back as the armed CR code.
    EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, 0x7777, 0), CR_NO_SUCH_DEVNODE);
    EXPECT_EQ(CM_Get_DevNode_Status(nullptr, &problem, wired.DevInst, 0), CR_INVALID_POINTER);
    machine->failures().Fail("CM_Get_DevNode_Status", CR_FAILURE, 1);
    EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, wired.DevInst, 0), CR_FAILURE);

    // Problem 1: a device whose configuration is missing.
    machine->State<sim::Network>().AddAdapter([] {
        sim::SimAdapter adapter;
        adapter.id = "{00000000-0000-0000-0000-0000000000A1}";
        adapter.problem = sim::kProblemNotConfigured;
        adapter.index = 40;
        return adapter;
    }());
    // A set made after the adapter was added includes it, at index 4 behind the four earlier
    // devices.
    HDEVINFO later = SetupDiGetClassDevsW(&hostwin::kNetClassGuid, nullptr, nullptr, DIGCF_PRESENT);
    ASSERT_TRUE(SetupDiEnumDeviceInfo(later, 4, &data));
    EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, data.DevInst, 0), CR_SUCCESS);
    // A device with a problem reports only DN_HAS_PROBLEM, here with CM_PROB_NOT_CONFIGURED.
    EXPECT_EQ(status, DN_HAS_PROBLEM);
    EXPECT_EQ(problem, CM_PROB_NOT_CONFIGURED);
    SetupDiDestroyDeviceInfoList(later);
    SetupDiDestroyDeviceInfoList(set);
}

}  // namespace

namespace {

// Each function consumes an armed failure on its next call and reports the armed code. The
// enumeration right after the failed one succeeds, which shows that one failure is used up.
TEST_F(WinSetupApi, EveryFunctionAnswersAnArmedFailure) {
    GUID classes[1];
    DWORD count = 0;
    machine->failures().Fail("SetupDiClassGuidsFromNameW", ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(SetupDiClassGuidsFromNameW(u"Net", classes, 1, &count));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    HDEVINFO set = SetupDiGetClassDevsW(&hostwin::kNetClassGuid, nullptr, nullptr, DIGCF_PRESENT);
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    machine->failures().Fail("SetupDiEnumDeviceInfo", ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
    machine->failures().Fail("SetupDiOpenDevRegKey", ERROR_GEN_FAILURE, 1);
    EXPECT_EQ(SetupDiOpenDevRegKey(set, &data, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ), reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    BYTE buffer[512];
    machine->failures().Fail("SetupDiGetDeviceRegistryPropertyW", ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_DEVICEDESC, nullptr, buffer, sizeof buffer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    SetupDiDestroyDeviceInfoList(set);
}

}  // namespace
