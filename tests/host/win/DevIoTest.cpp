/*
 * Checks device handles opened by name through CreateFileW on the NetMachine fixture's network,
 * and the DeviceIoControl query of the physical medium that those handles answer. QueryMedium
 * passes the medium object id as input, reads the answer into a DWORD and returns the error code,
 * so each test compares failures directly. Disabled, absent and unknown names fail to open, and a
 * driver without a medium opens but refuses the query. The machine's failure switches make a
 * chosen call fail a given number of times.
 */
#include "host/win/devio.h"

#include <gtest/gtest.h>

#include "tests/host/win/NetScenario.h"

namespace {

using WinDevIo = testsupport::NetMachine;

// Returns ERROR_SUCCESS or the last error. returned starts at 0xdead, so a success that never
// writes the byte count fails the size check. outSize lets a caller offer less room than a DWORD.
DWORD QueryMedium(HANDLE device, DWORD* medium, DWORD outSize = sizeof(DWORD)) {
    DWORD oid = OID_GEN_PHYSICAL_MEDIUM, returned = 0xdead;
    if (!DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, sizeof oid, medium, outSize, &returned, nullptr))
        return GetLastError();
    EXPECT_EQ(returned, sizeof(DWORD));
    return ERROR_SUCCESS;
}

TEST_F(WinDevIo, AnAdaptersDeviceAnswersItsPhysicalMedium) {
    // A file is written at a disk path resembling the device name; the open below must reach the
    // device, not this file.
    machine->disk().WriteFile("C:\\.\\{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "a file, not the device");
    HANDLE device = CreateFileW(testsupport::kWiredDevice, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << "the device, found without regard to case";
    DWORD medium = 0xdead;
    EXPECT_EQ(QueryMedium(device, &medium), ERROR_SUCCESS);
    EXPECT_EQ(medium, sim::kMedium8023);
    // Two bytes cannot hold the four-byte medium, so the query fails with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(QueryMedium(device, &medium, 2), ERROR_INSUFFICIENT_BUFFER);

    DWORD oid = 0x0D010217, returned = 0;  // an object this driver does not answer
    char buffer[64];
    EXPECT_FALSE(DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, sizeof oid, buffer, sizeof buffer, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // An unknown control code fails with ERROR_INVALID_FUNCTION. An unknown object under the known
    // code gave ERROR_NOT_SUPPORTED instead.
    EXPECT_FALSE(DeviceIoControl(device, 0x00220000, &oid, sizeof oid, buffer, sizeof buffer, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    // Fail takes a function name, an error and a count; with 1 only the next DeviceIoControl
    // fails, here the one inside QueryMedium.
    machine->failures().Fail("DeviceIoControl", ERROR_GEN_FAILURE, 1);
    EXPECT_EQ(QueryMedium(device, &medium), ERROR_GEN_FAILURE);
    DWORD read = 0;
    // A device handle opened this way refuses ReadFile.
    EXPECT_FALSE(ReadFile(device, buffer, 1, &read, nullptr)) << "a device is not a file";
    EXPECT_TRUE(CloseHandle(device));
}

TEST_F(WinDevIo, DisabledAbsentAndUnknownDevicesDoNotOpen) {
    for (const char16_t* name : {u"\\\\.\\{3F2B7C10-5D4E-4A8B-9E61-0C7D2A9B4E02}", u"\\\\.\\{0F0E0D0C-0B0A-4908-8706-050403020107}",
                                 u"\\\\.\\{00000000-0000-0000-0000-000000000000}", u"\\\\.\\PhysicalDrive0"}) {
        // Clearing the last error first shows that each failed open sets ERROR_FILE_NOT_FOUND
        // itself.
        SetLastError(0);
        EXPECT_EQ(CreateFileW(name, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    // A driver without a medium opens but answers no query.
    HANDLE bluetooth = CreateFileW(u"\\\\.\\{1B2C3D4E-5F60-4718-293A-4B5C6D7E8F05}", 0, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(bluetooth, INVALID_HANDLE_VALUE);
    DWORD medium = 0;
    EXPECT_EQ(QueryMedium(bluetooth, &medium), ERROR_NOT_SUPPORTED);
    CloseHandle(bluetooth);

    // Enabling the adapter through the fixture's network makes its device openable, though the
    // same name failed in the loop above.
    network().SetEnabled(testsupport::kWirelessId, true);
    HANDLE wireless = CreateFileW(u"\\\\.\\{3F2B7C10-5D4E-4A8B-9E61-0C7D2A9B4E02}", 0, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(wireless, INVALID_HANDLE_VALUE) << "enabled, it opens";
    EXPECT_EQ(QueryMedium(wireless, &medium), ERROR_SUCCESS);
    EXPECT_EQ(medium, sim::kMediumNative80211);
    CloseHandle(wireless);
    // One forced CreateFileW failure refuses even the wired device, which opens normally.
    machine->failures().Fail("CreateFileW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(CreateFileW(testsupport::kWiredDevice, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
