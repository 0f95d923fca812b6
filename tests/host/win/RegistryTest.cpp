/*
 * Exercises the host's Reg* functions against the machine's simulated registry store. The tests
 * cover value-query sizes, names that ignore case, key creation and deletion, enumeration order,
 * per-handle access masks, elevation rules for the local machine, injected failures and the seeded
 * time-zone data. Each test gets a fresh ScopedMachine from the fixture. store() reaches the same
 * registry the Reg* calls use, so tests seed keys there and check them through handles, or the
 * reverse. The Open and Create helpers record a failed call without stopping the test.
 */
#include "host/win/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/win/handles.h"

namespace {

using RegistryRoot = sim::Registry::Root;

class WinRegistry : public ::testing::Test {
protected:
    sim::Registry& store() { return machine->State<sim::Registry>(); }

    // EXPECT records a failure without ending the test; key starts as nullptr, so a failed open
    // returns nullptr unless the call writes something else.
    HKEY Open(HKEY root, const char16_t* path, REGSAM access) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(root, path, 0, access, &key), static_cast<LONG>(ERROR_SUCCESS));
        return key;
    }
    // Uses the default class and security; disposition, when given, receives whether the key was
    // new or already there.
    HKEY Create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, disposition),
                  static_cast<LONG>(ERROR_SUCCESS));
        return key;
    }
    // Walks indices from 0 until ERROR_NO_MORE_ITEMS. size goes in as the buffer length in
    // characters and comes back as the name length without its NUL, which sizes the u16string
    // exactly. Any other result is recorded and ends the walk.
    std::vector<std::u16string> SubkeyNames(HKEY key) {
        std::vector<std::u16string> names;
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            DWORD size = 256;
            LONG result = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (result == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
            EXPECT_EQ(result, static_cast<LONG>(ERROR_SUCCESS));
            if (result != ERROR_SUCCESS) break;
            names.emplace_back(name, size);
        }
        return names;
    }

    sim::ScopedMachine machine;
};

TEST_F(WinRegistry, QueryAnswersTheSizeAndMoreDataForAShortBuffer) {
    store().SetString(RegistryRoot::CurrentUser, "Software\\Corvane", "Name", "abc");
    HKEY key = Open(HKEY_CURRENT_USER, u"Software\\Corvane", KEY_QUERY_VALUE);

    DWORD type = 0, size = 0;
    // A null data buffer with a size pointer asks only for the type and the byte count.
    ASSERT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, nullptr, &size), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u) << "three units and the stored terminator";

    BYTE buffer[16] = {};
    // 4 bytes is short of the 8 needed, so the call reports ERROR_MORE_DATA and writes back the
    // size it needs.
    size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer, &size), static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 8u);
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer, &size), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"abc");

    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // A data buffer with no size pointer is refused.
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer, nullptr), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);
}

TEST_F(WinRegistry, ValuesKeepTheirBytesAsWrittenAndNamesIgnoreCase) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Corvane");
    // Four bytes cover "xy" only; the size reads back as 4, so no NUL is added to REG_SZ data.
    const char16_t unterminated[] = u"xy";  // written without its NUL
    ASSERT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), 4),
              static_cast<LONG>(ERROR_SUCCESS));
    DWORD size = 0, type = 0;
    // Queried as "TEXT" though set as "Text": value names compare without case.
    ASSERT_EQ(RegQueryValueExW(key, u"TEXT", nullptr, &type, nullptr, &size), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(size, 4u);
    // A null name writes the default value, kept under the empty name; zero bytes still make a
    // value that exists.
    EXPECT_EQ(RegSetValueExW(key, nullptr, 0, REG_BINARY, nullptr, 0), static_cast<LONG>(ERROR_SUCCESS));
    // Key paths in the store ignore case too.
    ASSERT_TRUE(store().GetValue(RegistryRoot::CurrentUser, "software\\CORVANE", "").has_value()) << "the default value";
    EXPECT_EQ(store().GetValue(RegistryRoot::CurrentUser, "software\\CORVANE", "")->data.size(), 0u);

    EXPECT_EQ(RegDeleteValueW(key, u"text"), static_cast<LONG>(ERROR_SUCCESS));
    // A second delete of the same value finds nothing.
    EXPECT_EQ(RegDeleteValueW(key, u"text"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
}

TEST_F(WinRegistry, CreateMakesMissingParentsAndReportsWhetherItMadeTheKey) {
    HKEY missing = nullptr;
    // The open fails and writes nullptr into the out handle.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B", 0, KEY_READ, &missing),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing, nullptr);
    DWORD disposition = 0;
    // Software\A did not exist either; create makes every missing level, as the KeyExists check
    // below confirms.
    HKEY made = Create(HKEY_CURRENT_USER, u"Software\\A\\B", KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // A different case and a trailing backslash still name the same key, which is opened rather
    // than made again.
    HKEY again = Create(HKEY_CURRENT_USER, u"software\\a\\b\\", KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_NE(made, again) << "each open is a handle of its own";
    EXPECT_TRUE(store().KeyExists(RegistryRoot::CurrentUser, "Software\\A"));

    HKEY bad = nullptr;
    // A leading backslash makes a bad path, not a missing key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &bad), static_cast<LONG>(ERROR_BAD_PATHNAME));
    EXPECT_EQ(RegCloseKey(made), static_cast<LONG>(ERROR_SUCCESS));
    // A second close is refused because the first one ended the handle.
    EXPECT_EQ(RegCloseKey(made), static_cast<LONG>(ERROR_INVALID_HANDLE));
    RegCloseKey(again);
}

TEST_F(WinRegistry, DeletingAKeyWithSubkeysFailsAndAHandleToADeletedKeyKnowsIt) {
    store().CreateKey(RegistryRoot::CurrentUser, "Software\\Tree\\Leaf");
    // A key with a subkey cannot be deleted, so the leaf must go first.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree"), static_cast<LONG>(ERROR_ACCESS_DENIED));
    // This handle outlives the key it names; calls on it after the deletion report
    // ERROR_KEY_DELETED rather than not-found.
    HKEY leaf = Open(HKEY_CURRENT_USER, u"Software\\Tree\\Leaf", KEY_ALL_ACCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree\\Leaf"), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree"), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(leaf, u"x", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_KEY_DELETED));
    BYTE one = 1;
    EXPECT_EQ(RegSetValueExW(leaf, u"x", 0, REG_BINARY, &one, 1), static_cast<LONG>(ERROR_KEY_DELETED));
    EXPECT_FALSE(store().KeyExists(RegistryRoot::CurrentUser, "Software\\Tree"));
    RegCloseKey(leaf);
}

TEST_F(WinRegistry, SubkeysEnumerateInNameOrderAndValuesInTheOrderSet) {
    // Subkeys are created out of order and in mixed case.
    for (const char* name : {"gamma", "Alpha", "beta", "ALPHA2"}) store().CreateKey(RegistryRoot::CurrentUser, std::string("Software\\E\\") + name);
    for (const char* name : {"z", "a", "m"}) store().SetDword(RegistryRoot::CurrentUser, "Software\\E", name, 1);
    HKEY key = Open(HKEY_CURRENT_USER, u"Software\\E", KEY_READ);
    // Names sort without regard to case, and a name sorts before a longer one that it prefixes:
    // "Alpha" comes before "ALPHA2".
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::u16string>{u"Alpha", u"ALPHA2", u"beta", u"gamma"}));

    std::vector<std::u16string> values;
    // Values come back by index in the order they were first set, not sorted; the loop stops at
    // the first result that is not success.
    for (DWORD i = 0;; ++i) {
        WCHAR name[8];
        DWORD size = 8;
        if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        values.emplace_back(name, size);
    }
    EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"a", u"m"}));

    WCHAR small[5];
    DWORD size = 5;
    // A size of 5 holds the five letters but not the NUL.
    EXPECT_EQ(RegEnumKeyExW(key, 0, small, &size, nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_MORE_DATA))
        << "\"Alpha\" and its NUL need six units";
    WCHAR enough[6];
    size = 6;
    EXPECT_EQ(RegEnumKeyExW(key, 0, enough, &size, nullptr, nullptr, nullptr, nullptr), static_cast<LONG>(ERROR_SUCCESS));
    // On success, size counts the characters without the NUL.
    EXPECT_EQ(size, 5u);
    RegCloseKey(key);
}

TEST_F(WinRegistry, EachHandleKeepsItsAccessMask) {
    store().CreateKey(RegistryRoot::CurrentUser, "Software\\Masked\\Sub");
    // The WOW64 view flag is kept in the handle's recorded mask alongside the granted rights.
    HKEY reader = Open(HKEY_CURRENT_USER, u"Software\\Masked", KEY_QUERY_VALUE | KEY_WOW64_64KEY);
    EXPECT_EQ(hostwin::RegistryHandleAccess(reader), KEY_QUERY_VALUE | KEY_WOW64_64KEY);
    BYTE one = 1;
    // Query rights alone allow neither setting a value, nor enumerating subkeys, nor creating a
    // child.
    EXPECT_EQ(RegSetValueExW(reader, u"v", 0, REG_BINARY, &one, 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
    WCHAR name[16];
    DWORD size = 16;
    EXPECT_EQ(RegEnumKeyExW(reader, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(reader, u"New", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    RegCloseKey(reader);

    // A mask given as a raw number is honoured, and with it the set succeeds.
    HKEY writer = Open(HKEY_CURRENT_USER, u"Software\\Masked", 0x2001F);
    EXPECT_EQ(RegSetValueExW(writer, u"v", 0, REG_BINARY, &one, 1), static_cast<LONG>(ERROR_SUCCESS));
    RegCloseKey(writer);
}

TEST_F(WinRegistry, TheLocalMachineChangesOnlyForAnElevatedAdministrator) {
    store().CreateKey(RegistryRoot::LocalMachine, "SOFTWARE\\Corvane");
    // Only the user's elevation flag changes; everything up to the switch back runs as a
    // non-elevated user.
    machine->user.isElevated = false;
    HKEY key = nullptr;
    // Write access to a local-machine key is refused when the handle is opened, not at the first
    // write.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Corvane", 0, KEY_WRITE, &key),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Other", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    BYTE one = 1;
    // Even the predefined root handle cannot set a value here.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"v", 0, REG_BINARY, &one, 1), static_cast<LONG>(ERROR_ACCESS_DENIED));
    key = Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Corvane", KEY_READ);
    RegCloseKey(key);
    // MAXIMUM_ALLOWED grants what the user may have instead of failing.
    key = Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Corvane", MAXIMUM_ALLOWED);
    EXPECT_EQ(hostwin::RegistryHandleAccess(key), KEY_READ) << "the most a plain user may have";
    RegCloseKey(key);
    // Current-user keys stay writable without elevation.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Mine"));

    machine->user.isElevated = true;
    // The store can deny access per key, and this denial holds even for an elevated user.
    store().DenyAccess(RegistryRoot::LocalMachine, "SOFTWARE\\Locked", false, true);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Locked", 0, KEY_SET_VALUE, &key),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
}

TEST_F(WinRegistry, FailureSwitchesFailTheNamedCall) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\F");
    // The last argument is a count: this call fails once with the given error, and the retry below
    // succeeds.
    machine->failures().Fail("RegSetValueExW", ERROR_WRITE_FAULT, 1);
    BYTE one = 1;
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, &one, 1), static_cast<LONG>(ERROR_WRITE_FAULT));
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, &one, 1), static_cast<LONG>(ERROR_SUCCESS));
    machine->failures().Fail("RegOpenKeyExW", ERROR_ACCESS_DENIED);
    // other starts non-null to show that the failed open writes nullptr back.
    HKEY other = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\F", 0, KEY_READ, &other), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(other, nullptr);
    RegCloseKey(key);
}

TEST_F(WinRegistry, TheMachineHoldsATimeZoneDatabase) {
    // The machine comes with this key already seeded; nothing in the test creates it.
    HKEY zones = Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones", KEY_READ);
    auto names = SubkeyNames(zones);
    EXPECT_GE(names.size(), 5u);
    EXPECT_NE(std::find(names.begin(), names.end(), u"W. Europe Standard Time"), names.end());
    // Subkeys come back in the store's own name order, checked with its CompareNames.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return sim::Registry::CompareNames(a, b) < 0;
    }));
    RegCloseKey(zones);

    HKEY berlin = Open(HKEY_LOCAL_MACHINE,
                       u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\W. Europe Standard Time", KEY_READ);
    BYTE tzi[64];
    DWORD size = sizeof tzi, type = 0;
    // 64 bytes is more than the record needs, and size comes back as the real length.
    ASSERT_EQ(RegQueryValueExW(berlin, u"TZI", nullptr, &type, tzi, &size), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_BINARY);
    // The 44 bytes are three 4-byte biases at offsets 0, 4 and 8, followed by the standard and
    // daylight SYSTEMTIME dates at offsets 12 and 28.
    ASSERT_EQ(size, 44u);
    // Reads a little-endian signed 32-bit number at a byte offset: the bytes C4 FF FF FF give -60.
    auto le32 = [&](int at) { return static_cast<int32_t>(tzi[at] | tzi[at + 1] << 8 | tzi[at + 2] << 16 | tzi[at + 3] << 24); };
    EXPECT_EQ(le32(0), -60) << "bias: UTC = local - 60 minutes";
    EXPECT_EQ(le32(8), -60) << "daylight bias";
    // Offset 2 of each SYSTEMTIME is the month; offset 6 is the day field, which here counts the
    // week of the month, with 5 meaning the last.
    EXPECT_EQ(tzi[12 + 2], 10) << "standard time returns in October";
    EXPECT_EQ(tzi[28 + 2], 3) << "daylight time begins in March";
    EXPECT_EQ(tzi[28 + 6], 5) << "in the last week";
    RegCloseKey(berlin);
}

}  // namespace
