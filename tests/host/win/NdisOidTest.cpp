/*
 * Checks the adapter's NDIS query path through DeviceIoControl. The fixture opens the device for
 * each test, Query sends one OID and trims the answer to the bytes returned, and At reads
 * fixed-size fields from the answer at byte offsets. The tests walk the capability block and the
 * BSSID list field by field, and check the too-small-buffer and unsupported answers. They also arm
 * named failure points, each of which hands out an answer with exactly one field replaced.
 */
#include "host/win/ndisoid.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/win/devio.h"
#include "host/win/files.h"
#include "tests/host/win/WlanScenario.h"

namespace {

class WinNdisOid : public testsupport::WlanMachine {
protected:
    // An access mask of 0 asks for neither read nor write; the handle is used only for
    // DeviceIoControl.
    WinNdisOid() {
        device_ = CreateFileW(u"\\\\.\\{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~WinNdisOid() override { CloseHandle(device_); }

    // The object's bytes; the error when the query fails.
    DWORD Query(DWORD oid, std::string* bytes, DWORD size = 0x80000) {
        // The buffer starts as size zero bytes. On failure it keeps that size and content, so
        // callers must check the returned code before reading it.
        bytes->assign(size, '\0');
        DWORD returned = 0;
        if (!DeviceIoControl(device_, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, sizeof oid, bytes->data(), size, &returned, nullptr))
            return GetLastError();
        // Shrinks the string to the byte count the driver wrote, so bytes.size() is the answer's
        // own length.
        bytes->resize(returned);
        return ERROR_SUCCESS;
    }
    template <class T>
    static T At(const std::string& bytes, size_t offset) {
        T value;
        // memcpy reads a field that may be unaligned without breaking aliasing rules. The caller
        // must keep offset plus sizeof(T) within bytes.size(), because nothing here checks it.
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }

    HANDLE device_ = INVALID_HANDLE_VALUE;
};

TEST_F(WinNdisOid, TheCapabilityListsTheCardsAuthenticationAndEncryptionPairs) {
    std::string bytes;
    ASSERT_EQ(Query(OID_802_11_CAPABILITY, &bytes, 1024), ERROR_SUCCESS);
    // The capability block holds Length at 0, Version at 4, the PMKID count at 8 and the pair
    // count at 12, then 8-byte (authentication, encryption) pairs from offset 16.
    ASSERT_EQ(At<ULONG>(bytes, 12), 8u) << "open; WEP open and shared; four WPA/WPA2-PSK pairs; WPA2 with AES";
    // Eight pairs of 8 bytes after the 16-byte head give 80 bytes, which the Length field at 0
    // must also report.
    EXPECT_EQ(bytes.size(), 16u + 8 * 8);
    EXPECT_EQ(At<ULONG>(bytes, 0), bytes.size());
    EXPECT_EQ(At<ULONG>(bytes, 16), Ndis802_11AuthModeOpen);
    EXPECT_EQ(At<ULONG>(bytes, 20), Ndis802_11EncryptionDisabled);
    // The last pair, index 7, starts at 16 + 7 * 8 = 72.
    EXPECT_EQ(At<ULONG>(bytes, 16 + 7 * 8), Ndis802_11AuthModeWPA2);
    EXPECT_EQ(At<ULONG>(bytes, 20 + 7 * 8), Ndis802_11Encryption3Enabled);
    // 20 bytes cannot hold the 80-byte answer, so the query is refused.
    EXPECT_EQ(Query(OID_802_11_CAPABILITY, &bytes, 20), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Query(OID_802_11_BSSID_LIST_SCAN, &bytes, 1024), ERROR_NOT_SUPPORTED);
}

TEST_F(WinNdisOid, TheBssidListHoldsTheLastScanAsRecordsLedByTheirLength) {
    std::string bytes;
    ASSERT_EQ(Query(OID_802_11_BSSID_LIST, &bytes), ERROR_SUCCESS);
    // The list is a ULONG record count at 0, followed by that many variable-length records, each
    // led by its own length.
    ASSERT_EQ(At<ULONG>(bytes, 0), 6u);
    size_t at = 4;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        ULONG length = At<ULONG>(bytes, at);
        // Each record length keeps the next record 4-byte aligned and stays inside the answer, so
        // the walk can advance by length alone.
        ASSERT_EQ(length % 4, 0u);
        ASSERT_LE(at + length, bytes.size());
        // The SSID length is at +12 with its bytes from +16. The IE length is at +112 and the IEs
        // start at +116; their first 12 bytes are the fixed timestamp, beacon interval and
        // capabilities.
        ULONG ssidLength = At<ULONG>(bytes, at + 12);
        names.emplace_back(bytes.data() + at + 16, ssidLength);
        ULONG ieLength = At<ULONG>(bytes, at + 112);
        EXPECT_LE(116 + ieLength, length);
        if (i == 0) {  // Home: WPA2, 2.4 GHz channel 11, quality 70
            EXPECT_EQ(std::memcmp(bytes.data() + at + 4, "\x00\x24\x01\xAA\xBB\x01", 6), 0);
            EXPECT_EQ(At<ULONG>(bytes, at + 48), 1u) << "privacy";
            EXPECT_EQ(At<LONG>(bytes, at + 52), -65) << "dBm";
            EXPECT_EQ(At<ULONG>(bytes, at + 56), Ndis802_11OFDM24);
            // The configuration block starts at +60, and its frequency field sits 12 bytes into
            // it.
            EXPECT_EQ(At<ULONG>(bytes, at + 60 + 12), 2462000u) << "the channel's frequency in kHz";
            EXPECT_EQ(At<ULONG>(bytes, at + 92), Ndis802_11Infrastructure);
            // +116+10 skips the 8-byte timestamp and the 2-byte beacon interval; bit 0x10 of the
            // capabilities agrees with the Privacy field at +48.
            EXPECT_EQ(At<USHORT>(bytes, at + 116 + 10) & 0x10, 0x10) << "the fixed fields' capabilities";
            // After the 12 fixed bytes: the name, the rates, the channel, RSN and HT capabilities.
            std::string elements = bytes.substr(at + 116 + 12, ieLength - 12);
            // The name element leads: id 0, length 4, then the four letters.
            EXPECT_EQ(elements.substr(0, 6), std::string("\x00\x04Home", 6));
            EXPECT_NE(elements.find(std::string("\x30\x14\x01\x00\x00\x0F\xAC\x04", 8)), std::string::npos);
            // The HT capabilities element starts 28 bytes before the end, which makes it the last
            // element: a two-byte header and 26 bytes of body.
            EXPECT_EQ(static_cast<uint8_t>(elements[elements.size() - 28]), 45) << "HT capabilities last";
        }
        if (i == 2) {
            EXPECT_EQ(At<ULONG>(bytes, at + 56), Ndis802_11DS) << "OldLink is 802.11b only";
        }
        if (i == 5) {
            EXPECT_EQ(At<ULONG>(bytes, at + 56), Ndis802_11OFDM5);
        }
        at += length;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(names, (std::vector<std::string>{"Home", "Cafe", "OldLink", "Mixed", "", "Fast"}));
    // 64 bytes cannot hold even the first record, because its fixed part alone runs to 116 bytes.
    EXPECT_EQ(Query(OID_802_11_BSSID_LIST, &bytes, 64), ERROR_INSUFFICIENT_BUFFER);

    service().SetHardwareRadio(testsupport::kWlanId, false);
    ASSERT_EQ(Query(OID_802_11_BSSID_LIST, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes.size(), 4u) << "nothing heard with the radio off";
}

TEST_F(WinNdisOid, BrokenRecordsAreHandedOutOnRequest) {
    std::string good;
    ASSERT_EQ(Query(OID_802_11_BSSID_LIST, &good), ERROR_SUCCESS);
    // Kept for the ieOverrun case: an IE length equal to the whole record length must overrun the
    // record, since 116 bytes come before the IEs.
    const ULONG firstLength = At<ULONG>(good, 4);
    const struct {
        const char* point;
        size_t offset;  // of the field that is broken
        ULONG value;
    } kCases[] = {
        {"OID_802_11_BSSID_LIST:zeroLength", 4, 0},
        {"OID_802_11_BSSID_LIST:hugeCount", 0, 0x7FFFFFFF},
        {"OID_802_11_BSSID_LIST:overlong", 4, 0x00100000},
        {"OID_802_11_BSSID_LIST:ieOverrun", 4 + 112, firstLength},
    };
    // Each case arms its point for one query with code 0. The query still succeeds, but hands out
    // the list with one field replaced.
    for (auto& c : kCases) {
        SCOPED_TRACE(c.point);
        machine->failures().Fail(c.point, 0, 1);
        std::string broken;
        ASSERT_EQ(Query(OID_802_11_BSSID_LIST, &broken), ERROR_SUCCESS);
        ASSERT_EQ(broken.size(), good.size());
        EXPECT_EQ(At<ULONG>(broken, c.offset), c.value);
        std::string repaired = broken;
        // Copying the good 4 bytes back over the broken field must restore the good answer, which
        // proves no other byte changed.
        std::memcpy(repaired.data() + c.offset, good.data() + c.offset, 4);
        EXPECT_EQ(repaired, good) << "only that field is broken";
    }
    // The capability block has its own point; the pair count becomes 0x7FFFFFFF while the answer
    // still fits the 1024-byte buffer.
    machine->failures().Fail("OID_802_11_CAPABILITY:hugeCount", 0, 1);
    std::string capability;
    ASSERT_EQ(Query(OID_802_11_CAPABILITY, &capability, 1024), ERROR_SUCCESS);
    EXPECT_EQ(At<ULONG>(capability, 12), 0x7FFFFFFFu);
}

}  // namespace
