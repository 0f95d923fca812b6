/*
 * Checks Sxi::Registry's free functions and Sxi::RegistryKey against the machine's registry store
 * under HKEY_CURRENT_USER\Software\Corvane\Test. Some tests seed typed raw bytes straight into the
 * store and read them back through the API. Others write through the API and inspect the stored
 * type and bytes. Failures are injected per system call through machine->failures().
 */
#include "sxi/win/system/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"

namespace {

using Root = sim::Registry::Root;
namespace Registry = Sxi::Registry;

// Encodes text as UTF-16 registry data, two bytes per unit with the low byte first, so u"ab" gives
// {'a',0,'b',0}; no terminator is added, so callers that want one include it in the view's length.
std::vector<uint8_t> Utf16(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

// Copies each String's units, by its Length, into std::u16string so that returned lists can be
// compared with EXPECT_EQ.
std::vector<std::u16string> RegistryTexts(const Sxi::Array<Sxi::String>& strings) {
    std::vector<std::u16string> texts;
    for (const Sxi::String& s : strings) texts.emplace_back(s.Units(), static_cast<size_t>(s.Length()));
    return texts;
}

class SxiRegistry : public ::testing::Test {
protected:
    sim::Registry& store() { return machine->State<sim::Registry>(); }
    // Stores any type and bytes directly, bypassing the writers, so the readers can be fed
    // malformed data.
    void Seed(const char* name, uint32_t type, std::vector<uint8_t> data) {
        store().SetRaw(Root::CurrentUser, kPath, name, type, std::move(data));
    }

    // kPath and path name the same key, one for the store and one for the API under test; change
    // both together.
    static constexpr const char* kPath = "Software\\Corvane\\Test";
    const Sxi::String path{"Software\\Corvane\\Test"};
    sim::ScopedMachine machine;
};

TEST_F(SxiRegistry, ReadStringTakesOnlyNonEmptyRegSz) {
    Seed("plain", REG_SZ, Utf16(std::u16string(u"abc", 4)));  // with its terminator
    Seed("bare", REG_SZ, Utf16(u"abc"));                       // without: the last unit goes
    Seed("odd", REG_SZ, {'a', 0, 'b'});                         // an odd byte count
    Seed("empty", REG_SZ, {0, 0});
    Seed("expand", REG_EXPAND_SZ, Utf16(std::u16string(u"%TEMP%", 7)));
    Seed("number", REG_DWORD, {1, 0, 0, 0});
    const Sxi::String fallback("fallback");
    struct Case {
        const char* name;
        const char16_t* expected;
    };
    // A trailing NUL is dropped; without one the last unit is cut, so "abc" reads "ab"; a lone odd
    // byte is ignored, leaving "a"; an empty, REG_EXPAND_SZ, REG_DWORD or missing value yields the
    // fallback.
    for (const Case& c : {Case{"plain", u"abc"}, Case{"bare", u"ab"}, Case{"odd", u"a"}, Case{"empty", u"fallback"},
                          Case{"expand", u"fallback"}, Case{"number", u"fallback"}, Case{"missing", u"fallback"}})
        EXPECT_EQ(Registry::ReadString(HKEY_CURRENT_USER, path, c.name, fallback), Sxi::String(c.expected)) << c.name;
    EXPECT_EQ(Registry::ReadString(HKEY_CURRENT_USER, "Software\\Missing", "plain", fallback), fallback);
}

TEST_F(SxiRegistry, WritersStoreTheDocumentedBytes) {
    // The last argument allows the key to be created, since nothing has made it before this test.
    Registry::KeyHandle key = Registry::Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, true);
    ASSERT_FALSE(key.IsNull());
    EXPECT_EQ(Registry::WriteString(key, "text", "abc"), static_cast<LONG>(ERROR_SUCCESS));
    // Strings are stored with their terminator: "abc" takes 8 bytes, and an empty string takes the
    // 2 bytes of one NUL.
    EXPECT_EQ(store().GetValue(Root::CurrentUser, kPath, "text")->data, Utf16(std::u16string(u"abc", 4)));
    EXPECT_EQ(Registry::WriteString(key, "none", ""), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(store().GetValue(Root::CurrentUser, kPath, "none")->data.size(), 2u) << "the single NUL";
    EXPECT_EQ(Registry::WriteDword(key, "number", 0x01020304), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(store().GetDword(Root::CurrentUser, kPath, "number"), 0x01020304u);
    EXPECT_EQ(Registry::WriteBinary(key, "bytes", Sxi::ByteArray("\x01\x02", 2)), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(store().GetValue(Root::CurrentUser, kPath, "bytes")->type, REG_BINARY);

    Sxi::Array<Sxi::String> pair;
    pair.Append("a");
    pair.Append("b");
    // Each item ends in NUL and one more NUL closes the list, so {a, b} is 5 units; an empty list
    // stores only the closing NUL.
    EXPECT_EQ(Registry::WriteMultiString(key, "list", pair), static_cast<LONG>(ERROR_SUCCESS));
    auto stored = store().GetValue(Root::CurrentUser, kPath, "list");
    EXPECT_EQ(stored->type, REG_MULTI_SZ);
    EXPECT_EQ(stored->data, Utf16(std::u16string(u"a\0b\0\0", 5))) << "10 bytes";
    EXPECT_EQ(RegistryTexts(Registry::ReadMultiString(key, "list")), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(Registry::WriteMultiString(key, "nothing", Sxi::Array<Sxi::String>()), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(store().GetValue(Root::CurrentUser, kPath, "nothing")->data.size(), 2u);

    // A default, null KeyHandle makes the write return 1 rather than ERROR_SUCCESS.
    EXPECT_EQ(Registry::WriteString(Registry::KeyHandle(), "x", "y"), 1) << "a null handle";
}

TEST_F(SxiRegistry, TypedReadersRefuseOtherTypesAndSizes) {
    Seed("four", REG_BINARY, {1, 2, 3, 4});
    Seed("short", REG_DWORD, {1, 2});
    Seed("long", REG_DWORD, {1, 2, 3, 4, 5, 6, 7, 8});
    Seed("dword", REG_DWORD, {7, 0, 0, 0});
    Seed("empty", REG_BINARY, {});
    Seed("unclosed", REG_MULTI_SZ, Utf16(std::u16string(u"a\0b\0", 4)));
    Seed("stops", REG_MULTI_SZ, Utf16(std::u16string(u"a\0\0c\0\0", 6)));
    // ReadDword accepts only REG_DWORD of exactly four bytes, read low byte first so that
    // {7,0,0,0} is 7, and otherwise returns the default 99; ReadBinary takes only non-empty
    // REG_BINARY data.
    EXPECT_EQ(Registry::ReadDword(HKEY_CURRENT_USER, path, "four", 99), 99u);
    EXPECT_EQ(Registry::ReadDword(HKEY_CURRENT_USER, path, "short", 99), 99u);
    EXPECT_EQ(Registry::ReadDword(HKEY_CURRENT_USER, path, "long", 99), 99u);
    EXPECT_EQ(Registry::ReadDword(HKEY_CURRENT_USER, path, "dword", 99), 7u);
    EXPECT_EQ(Registry::ReadBinary(HKEY_CURRENT_USER, path, "four").Size(), 4);
    EXPECT_TRUE(Registry::ReadBinary(HKEY_CURRENT_USER, path, "dword").IsNull());
    EXPECT_TRUE(Registry::ReadBinary(HKEY_CURRENT_USER, path, "empty").IsNull());
    // Without the closing NUL only "a" comes back, and reading stops at the first empty item, so
    // "c" after "a\0\0" is never returned.
    EXPECT_EQ(RegistryTexts(Registry::ReadMultiString(HKEY_CURRENT_USER, path, "unclosed")), std::vector<std::u16string>{u"a"});
    EXPECT_EQ(RegistryTexts(Registry::ReadMultiString(HKEY_CURRENT_USER, path, "stops")), std::vector<std::u16string>{u"a"});
    // A zero-length value still exists, but the empty name does not.
    EXPECT_TRUE(Registry::ValueExists(HKEY_CURRENT_USER, path, "empty"));
    EXPECT_FALSE(Registry::ValueExists(HKEY_CURRENT_USER, path, ""));
}

TEST_F(SxiRegistry, KeysAreListedCreatedAndDeleted) {
    store().CreateKey(Root::CurrentUser, "Software\\Corvane\\Test\\b\\deep");
    store().CreateKey(Root::CurrentUser, "Software\\Corvane\\Test\\A");
    store().SetDword(Root::CurrentUser, kPath, "z", 1);
    store().SetDword(Root::CurrentUser, kPath, std::string(300, 'v'), 2);  // longer than the first buffer
    // Only direct children are listed, not "deep", and they come back as "A" then "b" rather than
    // in creation order.
    EXPECT_EQ(RegistryTexts(Registry::EnumSubKeys(HKEY_CURRENT_USER, path)), (std::vector<std::u16string>{u"A", u"b"}));
    auto values = RegistryTexts(Registry::EnumValueNames(HKEY_CURRENT_USER, path));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].size(), 300u);
    EXPECT_TRUE(Registry::EnumSubKeys(HKEY_CURRENT_USER, "Software\\Missing").IsEmpty());

    store().CreateKey(Root::CurrentUser, "Software\\Corvane\\Test\\" + std::string(300, 'k'));
    EXPECT_TRUE(Registry::EnumSubKeys(HKEY_CURRENT_USER, path).IsEmpty()) << "a name beyond 255 units empties the list";
    EXPECT_FALSE(Registry::DeleteKeyTree(HKEY_CURRENT_USER, path, true)) << "its subkeys cannot be listed";
    store().DeleteTree(Root::CurrentUser, "Software\\Corvane\\Test\\" + std::string(300, 'k'));

    // Without recursion a key with subkeys is not deleted. With recursion the whole tree goes and
    // the parent stays. A second delete fails because the key is gone.
    EXPECT_FALSE(Registry::DeleteKeyTree(HKEY_CURRENT_USER, path, false));
    EXPECT_TRUE(Registry::DeleteKeyTree(HKEY_CURRENT_USER, path, true));
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, path));
    EXPECT_TRUE(Registry::KeyExists(HKEY_CURRENT_USER, "Software\\Corvane"));
    EXPECT_FALSE(Registry::DeleteKeyTree(HKEY_CURRENT_USER, path, true));

    // CreateKey makes the missing intermediate key and succeeds again when the key already exists;
    // deleting an absent value reports false.
    EXPECT_TRUE(Registry::CreateKey(HKEY_CURRENT_USER, "Software\\Corvane\\New\\Deeper"));
    EXPECT_TRUE(Registry::CreateKey(HKEY_CURRENT_USER, "Software\\Corvane\\New\\Deeper"));
    EXPECT_TRUE(Registry::DeleteValue(HKEY_CURRENT_USER, "Software\\Corvane", "absent") == false);
}

TEST_F(SxiRegistry, TheLastCopyOfAHandleClosesTheKey) {
    HKEY raw = nullptr;
    {
        Registry::KeyHandle first = Registry::Open(HKEY_CURRENT_USER, "Software", KEY_READ, false);
        raw = first.Get();
        // Copies share one open key: after the first is cleared the copy still queries it, and
        // once the last copy leaves scope a second RegCloseKey fails with ERROR_INVALID_HANDLE.
        Registry::KeyHandle copy = first;
        first = Registry::KeyHandle();
        EXPECT_EQ(copy.Get(), raw);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(raw, u"x", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND))
            << "still open";
    }
    EXPECT_EQ(RegCloseKey(raw), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(SxiRegistry, RegistryKeyOpensWithItsMaskAndSharesItsState) {
    // A null root or an empty path gives a null key, and writes or DeleteKey on a default key
    // return false.
    EXPECT_TRUE(Sxi::RegistryKey(nullptr, path).IsNull());
    EXPECT_TRUE(Sxi::RegistryKey(HKEY_CURRENT_USER, "").IsNull());
    EXPECT_FALSE(Sxi::RegistryKey().WriteString("a", "b"));
    EXPECT_FALSE(Sxi::RegistryKey().DeleteKey());

    Sxi::RegistryKey key(HKEY_CURRENT_USER, path);
    ASSERT_FALSE(key.IsNull());
    // The handle must carry exactly the mask 0x2001F, so any change to the mask RegistryKey opens
    // with fails here.
    EXPECT_EQ(hostwin::RegistryHandleAccess(key.Handle().Get()), 0x2001Fu);
    EXPECT_TRUE(key.WriteBool("flag", true));
    // Values written through key read back through copy, and a bool is stored as the DWORD 1.
    Sxi::RegistryKey copy = key;
    EXPECT_TRUE(copy.ReadBool("flag"));
    EXPECT_EQ(copy.ReadDword("flag"), 1u);
    EXPECT_TRUE(key.WriteString("name", "value"));
    EXPECT_EQ(copy.ReadString("name"), Sxi::String("value"));
    EXPECT_TRUE(copy.ValueExists("name"));
    EXPECT_TRUE(copy.DeleteValue("name"));
    EXPECT_FALSE(copy.DeleteValue("name"));

    store().CreateKey(Root::CurrentUser, "Software\\Corvane\\Test\\Child");
    // DeleteKey removes the key even with a child under it, and the store no longer has it.
    EXPECT_TRUE(key.DeleteKey());
    EXPECT_TRUE(key.IsNull());
    EXPECT_FALSE(copy.IsNull()) << "only the object itself becomes null";
    EXPECT_FALSE(store().KeyExists(Root::CurrentUser, kPath));
}

// A key that failed to open, or a write the system refused, is reported as a failure.
TEST_F(SxiRegistry, WritesThatFailAreNotReportedAsDone) {
    // Unelevated, the machine-wide key does not open: the object is not null but its handle is, so
    // writes fail and ReadDword gives 0.
    machine->user.isElevated = false;
    Sxi::RegistryKey locked(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Corvane Connect Setup");
    EXPECT_FALSE(locked.IsNull());
    EXPECT_TRUE(locked.Handle().IsNull());
    EXPECT_FALSE(locked.WriteString("a", "b"));
    EXPECT_FALSE(locked.WriteDword("a", 1));
    EXPECT_EQ(locked.ReadDword("a"), 0u);
    EXPECT_FALSE(Registry::WriteString(HKEY_LOCAL_MACHINE, "Software\\Corvane", "a", "b"));

    Sxi::RegistryKey key(HKEY_CURRENT_USER, path);
    // Every RegSetValueExW fails until ClearAll, so each writer, whether through a key or by root
    // and path, must report false; afterwards the same write succeeds.
    machine->failures().Fail("RegSetValueExW", ERROR_WRITE_FAULT);
    EXPECT_FALSE(key.WriteString("a", "b"));
    EXPECT_FALSE(key.WriteBool("a", true));
    EXPECT_FALSE(Registry::WriteDword(HKEY_CURRENT_USER, path, "a", 1));
    EXPECT_FALSE(Registry::WriteMultiString(HKEY_CURRENT_USER, path, "a", Sxi::Array<Sxi::String>()));
    machine->failures().ClearAll();
    EXPECT_TRUE(key.WriteString("a", "b"));
}

}  // namespace
