// Registry keys, the one-operation functions and registry value paths, against the registry of the
// simulated machine.
#include "sui/win/core/Registry.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Registry.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using Root = sim::Registry::Root;
using suitest::U16Text;

// The fixture exposes the simulated registry for direct setup and inspection, without going
// through the code under test.
class RegistryKeyTest : public suitest::FrameworkTest {
protected:
    sim::Registry& store() { return machine->State<sim::Registry>(); }
};

// A path is a root name in short or long upper-case form, a key path, then a doubled backslash
// before the value name. A value name may hold single backslashes: HKCU\A\\b\c splits into key A
// and value b\c. Without a doubled backslash the rest is all key.
TEST_F(RegistryKeyTest, ValuePathsSplitIntoRootKeyPathAndValueName) {
    struct Case {
        const char16_t* path;
        HKEY root;
        const char16_t* key;
        const char16_t* value;
    };
    const Case cases[] = {
        {u"HKLM\\Software\\X\\\\Setting", HKEY_LOCAL_MACHINE, u"Software\\X", u"Setting"},
        {u"HKLM\\\\Setting", HKEY_LOCAL_MACHINE, u"", u"Setting"},
        {u"HKLM", HKEY_LOCAL_MACHINE, u"", u""},
        {u"HKLM\\", HKEY_LOCAL_MACHINE, u"", u""},
        {u"HKCU\\A\\\\b\\c", HKEY_CURRENT_USER, u"A", u"b\\c"},
        {u"HKCU\\A\\B", HKEY_CURRENT_USER, u"A\\B", u""},
        {u"HKCU\\A\\\\", HKEY_CURRENT_USER, u"A", u""},
        {u"HKEY_CURRENT_USER\\A", HKEY_CURRENT_USER, u"A", u""},
        {u"HKEY_CLASSES_ROOT\\.txt", HKEY_CLASSES_ROOT, u".txt", u""},
        {u"HKCR\\\\x", HKEY_CLASSES_ROOT, u"", u"x"},
        {u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG, u"", u""},
        {u"HKCC\\System", HKEY_CURRENT_CONFIG, u"System", u""},
        {u"HKEY_LOCAL_MACHINE\\S\\\\v", HKEY_LOCAL_MACHINE, u"S", u"v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.path));
        HKEY root = nullptr;
        SuiString key, value;
        ASSERT_TRUE(ParseRegistryValuePath(c.path, root, key, value));
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(U16Text(key), c.key);
        EXPECT_EQ(U16Text(value), c.value);
    }
    // Lower case, an unknown or partial root, an empty text or a leading backslash all fail with
    // ERROR_INVALID_PARAMETER. They also set root to null and empty both outputs.
    for (const char16_t* bad : {u"hklm\\Software", u"HKLM2\\Software", u"", u"\\Software", u"HKU\\x", u"HKC"}) {
        SCOPED_TRACE(suitest::Utf8(bad));
        HKEY root = HKEY_CURRENT_USER;
        SuiString key(u"old"), value(u"old");
        SetLastError(0);
        EXPECT_FALSE(ParseRegistryValuePath(bad, root, key, value));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(root, nullptr);
        EXPECT_TRUE(key.IsEmpty() && value.IsEmpty());
    }
    // LookupRegistryRoot compares only the given number of characters. LookupRegistryRootName
    // needs the whole text to be a root name.
    EXPECT_EQ(LookupRegistryRoot(u"HKCUX", 4), HKEY_CURRENT_USER) << "a prefix of the given length";
    EXPECT_EQ(LookupRegistryRoot(u"HKCU", 0), nullptr);
    EXPECT_EQ(LookupRegistryRootName(u"HKCUX"), nullptr);
}

// Raw UTF-16LE bytes of a text, with or without the terminator, and an optional odd trailing byte.
std::vector<uint8_t> Bytes(const char16_t* text, bool terminated, bool oddByte = false) {
    // Each character is stored low byte first, as REG_SZ data holds it.
    std::vector<uint8_t> out;
    for (const char16_t* p = text; *p; ++p) {
        out.push_back(static_cast<uint8_t>(*p & 0xFF));
        out.push_back(static_cast<uint8_t>(*p >> 8));
    }
    // The terminator is two zero bytes, one full UTF-16 character.
    if (terminated) out.insert(out.end(), {0, 0});
    if (oddByte) out.push_back(0x41);
    return out;
}

// REG_SZ data may come without a terminator. The reader still keeps the last character and drops a
// stray odd byte. A lone byte gives an empty string, and the "previous" content is always
// replaced.
TEST_F(RegistryKeyTest, StringsKeepTheirLastCharacterWithOrWithoutATerminator) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"terminated", Bytes(u"abc", true), u"abc"},
        {"unterminated", Bytes(u"abc", false), u"abc"},
        {"one character without terminator", Bytes(u"x", false), u"x"},
        {"an odd byte after the text", Bytes(u"abc", false, true), u"abc"},
        {"an odd byte after the terminator", Bytes(u"abc", true, true), u"abc"},
        {"empty", {}, u""},
        {"only a terminator", Bytes(u"", true), u""},
        {"a single byte", {0x41}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().SetRaw(Root::CurrentUser, "Software\\T", c.name, REG_SZ, c.bytes);
        SuiString out(u"previous");
        EXPECT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, u"Software\\T", hostwin::FromUtf8(c.name).c_str(), out));
        EXPECT_EQ(U16Text(out), c.expected);
    }
}

// An injected ERROR_MORE_DATA on the read makes the string read start over, and the retry
// succeeds.
TEST_F(RegistryKeyTest, AStringThatGrowsDuringTheReadIsReadAgain) {
    store().SetString(Root::CurrentUser, "Software\\T", "S", "grown");
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Software\\T", KEY_QUERY_VALUE, false));
    // The size query succeeds, the read finds more data: the read starts over.
    machine->failures().Fail("RegQueryValueExW", ERROR_MORE_DATA, 1, 1);
    SuiString out;
    EXPECT_TRUE(key.GetString(u"S", out));
    EXPECT_EQ(U16Text(out), u"grown");

    // It gives up after three retries, with the output empty.
    int before = machine->failures().Calls("RegQueryValueExW");
    // When every query fails, four calls are made, the first read and three retries. The output is
    // then emptied and the error is left as the last error.
    machine->failures().Fail("RegQueryValueExW", ERROR_MORE_DATA);
    out.Assign(u"x");
    EXPECT_FALSE(key.GetString(u"S", out));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(machine->failures().Calls("RegQueryValueExW") - before, 4);
    // Clearing the injected failure keeps it from reaching later cases.
    machine->failures().Clear("RegQueryValueExW");
}

// A typed read refuses REG_EXPAND_SZ for a string and an 8-byte REG_DWORD for a number. It sets
// ERROR_INVALID_PARAMETER and zeroes or empties the output.
TEST_F(RegistryKeyTest, TypedReadsRefuseOtherTypesAndSizes) {
    store().SetRaw(Root::CurrentUser, "Software\\T", "Expand", REG_EXPAND_SZ, Bytes(u"%TEMP%", true));
    store().SetRaw(Root::CurrentUser, "Software\\T", "Wide", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0});
    store().SetBinary(Root::CurrentUser, "Software\\T", "Blob", {1, 2, 3, 4, 5});
    store().SetDword(Root::CurrentUser, "Software\\T", "Number", 42);

    SuiString text(u"x");
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, u"Software\\T", u"Expand", text));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(text.IsEmpty());

    DWORD number = 7;
    EXPECT_FALSE(ReadRegistryDword(HKEY_CURRENT_USER, u"Software\\T", u"Wide", number));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(number, 0u);
    // ReadRegistryDwordOr returns its default for a value of the wrong size or a missing key, and
    // the stored 42 otherwise.
    EXPECT_EQ(ReadRegistryDwordOr(HKEY_CURRENT_USER, u"Software\\T", u"Wide", 9), 9u);
    EXPECT_EQ(ReadRegistryDwordOr(HKEY_CURRENT_USER, u"Software\\T", u"Number", 9), 42u);
    EXPECT_EQ(ReadRegistryDwordOr(HKEY_CURRENT_USER, u"Software\\Missing", u"Number", 9), 9u);

    uint8_t buffer[3] = {};
    EXPECT_TRUE(ReadRegistryBinary(HKEY_CURRENT_USER, u"Software\\T", u"Blob", buffer, 3) == false);
    // A buffer shorter than the 5-byte blob passes on the registry's ERROR_MORE_DATA. A wrong type
    // or a null buffer gives ERROR_INVALID_PARAMETER instead.
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA) << "a short buffer is the registry's own error";
    uint8_t whole[8] = {};
    EXPECT_TRUE(ReadRegistryBinary(HKEY_CURRENT_USER, u"Software\\T", u"Blob", whole, 8));
    EXPECT_EQ(whole[4], 5);
    EXPECT_FALSE(ReadRegistryBinary(HKEY_CURRENT_USER, u"Software\\T", u"Number", whole, 8));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ReadRegistryBinary(HKEY_CURRENT_USER, u"Software\\T", u"Blob", nullptr, 8));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeyTest, WritesMakeTheKeyAndStoreTheirValues) {
    // Writing creates the missing keys along the path. The stored string includes its terminator.
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, u"Software\\New\\Deep", u"S", u"text"));
    EXPECT_EQ(store().GetValue(Root::CurrentUser, "Software\\New\\Deep", "S")->data, Bytes(u"text", true));
    // WriteRegistryText stores only the given count of characters, here "abc".
    ASSERT_TRUE(WriteRegistryText(HKEY_CURRENT_USER, u"Software\\New", u"Cut", u"abcdef", 3));
    EXPECT_EQ(store().GetString(Root::CurrentUser, "Software\\New", "Cut"), "abc");
    // A null string is stored as an empty terminated string.
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, u"Software\\New", u"Null", nullptr));
    EXPECT_EQ(store().GetValue(Root::CurrentUser, "Software\\New", "Null")->data, Bytes(u"", true));
    ASSERT_TRUE(WriteRegistryDword(HKEY_CURRENT_USER, u"Software\\New", u"D", 0x01020304));
    EXPECT_EQ(store().GetDword(Root::CurrentUser, "Software\\New", "D"), 0x01020304u);
    const uint8_t blob[] = {9, 8, 7};
    ASSERT_TRUE(WriteRegistryBinary(HKEY_CURRENT_USER, u"Software\\New", u"B", blob, 3));
    EXPECT_EQ(store().GetValue(Root::CurrentUser, "Software\\New", "B")->data, std::vector<uint8_t>({9, 8, 7}));
    // A null blob is refused with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(WriteRegistryBinary(HKEY_CURRENT_USER, u"Software\\New", u"B", nullptr, 3));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    SuiString text(u"round trip");
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, u"Software\\New", u"R", text.c_str()));
    SuiString back;
    ASSERT_TRUE(ReadRegistryString(HKEY_CURRENT_USER, u"Software\\New", u"R", back));
    EXPECT_EQ(U16Text(back), u"round trip");

    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, u"Software\\New", u"R"));
    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, u"Software\\New", u"R"));
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, u"Software\\New", u"R"));
    // A missing value leaves ERROR_FILE_NOT_FOUND. An empty value name is rejected with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, u"Software\\New", u""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Subkeys come back as a then b, though b was created first.
TEST_F(RegistryKeyTest, EnumerationAndDeletionOfKeys) {
    store().CreateKey(Root::CurrentUser, "Software\\E\\b\\x");
    store().CreateKey(Root::CurrentUser, "Software\\E\\a");
    std::string longName(300, 'n');
    store().SetDword(Root::CurrentUser, "Software\\E", "first", 1);
    store().SetDword(Root::CurrentUser, "Software\\E", longName, 2);

    StringList list;
    ASSERT_TRUE(EnumRegistrySubKeys(HKEY_CURRENT_USER, u"Software\\E", list));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(U16Text(*list.GetAt(0)), u"a");
    EXPECT_EQ(U16Text(*list.GetAt(1)), u"b");
    ASSERT_TRUE(EnumRegistryValues(HKEY_CURRENT_USER, u"Software\\E", list));
    // The 300-character value name does not fit the first buffer, so it is read again with a
    // larger one.
    ASSERT_EQ(list.GetCount(), 2) << "a name longer than the first buffer is read with a larger one";
    EXPECT_EQ(list.GetAt(1)->GetLength(), 300);

    // An injected failure of the key enumeration makes the call fail and empties the list.
    machine->failures().Fail("RegEnumKeyExW", ERROR_ACCESS_DENIED, 1, 1);
    EXPECT_FALSE(EnumRegistrySubKeys(HKEY_CURRENT_USER, u"Software\\E", list));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(list.GetCount(), 0) << "a failed enumeration leaves no partial list";

    // A non-recursive delete of a key with subkeys fails with ERROR_ACCESS_DENIED. The recursive
    // delete removes the whole tree.
    EXPECT_FALSE(DeleteRegistryKey(HKEY_CURRENT_USER, u"Software\\E", false));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "not without its subkeys";
    EXPECT_TRUE(DeleteRegistryKey(HKEY_CURRENT_USER, u"Software\\E", true));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, u"Software\\E"));
    // EnsureRegistryKey recreates the deleted parent on its way to the new key.
    EXPECT_TRUE(EnsureRegistryKey(HKEY_CURRENT_USER, u"Software\\E\\again"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, u"Software\\E\\again"));
}

TEST_F(RegistryKeyTest, FailuresBecomeTheLastErrorAndLeaveNoKeyOpen) {
    store().SetString(Root::CurrentUser, "Software\\T", "S", "v");
    RegistryKey key;
    SuiString out;
    // A key never opened fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(key.GetString(u"S", out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << "no key open";

    // Injected open and query errors reach the caller unchanged as the last error.
    machine->failures().Fail("RegOpenKeyExW", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, u"Software\\T", u"S", out));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Software\\T", KEY_QUERY_VALUE, false));
    machine->failures().Fail("RegQueryValueExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(key.GetString(u"S", out));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // A failed Open also closes the key it held before, so GetDwordOr then falls back to its
    // default.
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, u"Software\\Missing", KEY_QUERY_VALUE, false));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.IsOpen()) << "a failed open closes the key it held";
    EXPECT_EQ(key.GetDwordOr(u"S", 5), 5u);
}

}  // namespace
