// Change notifications of registry keys: one signal per request, for the key's own values or
// subkeys, never for a deeper key; the key's deletion; the handle's end; refusals.
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/win/handles.h"
#include "host/win/registry.h"
#include "host/win/sync.h"

namespace {

using Root = sim::Registry::Root;

// Each test starts with Software\A\B under the current user and a manual-reset event that starts
// unsignalled. A signal stays set until ResetEvent, so tests reset the event before reusing it.
class RegistryNotify : public ::testing::Test {
protected:
    void SetUp() override {
        store().CreateKey(Root::CurrentUser, "Software\\A\\B");
        event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
    }
    void TearDown() override {
        // Tests that close key themselves set it to nullptr, so it is not closed a second time
        // here.
        if (key) RegCloseKey(key);
        CloseHandle(event);
    }
    sim::Registry& store() { return machine->State<sim::Registry>(); }
    // Opens path with KEY_NOTIFY only and asks for one asynchronous notification on event, without
    // the subtree. The handle lands in key, where TearDown closes it.
    void Watch(const char16_t* path, DWORD filter) {
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_NOTIFY, &key), static_cast<LONG>(ERROR_SUCCESS));
        ASSERT_EQ(RegNotifyChangeKeyValue(key, FALSE, filter, event, TRUE), static_cast<LONG>(ERROR_SUCCESS));
    }
    // Polls with a zero timeout, so it never blocks; waiting on a manual-reset event leaves the
    // signal set.
    bool Signalled() { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

    sim::ScopedMachine machine;
    HANDLE event = nullptr;
    HKEY key = nullptr;
};

TEST_F(RegistryNotify, ValueChangesOfTheKeyItselfSignalOncePerRequest) {
    Watch(u"Software\\A", REG_NOTIFY_CHANGE_LAST_SET);
    store().SetString(Root::CurrentUser, "Software\\A\\B", "Deeper", "x");
    store().CreateKey(Root::CurrentUser, "Software\\A\\C");
    EXPECT_FALSE(Signalled()) << "a deeper key's value and a new subkey are not value changes of the key";

    // Through the stand-in's own calls as well as the seeding helpers.
    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, KEY_SET_VALUE, &writer), static_cast<LONG>(ERROR_SUCCESS));
    DWORD one = 1;
    // The DWORD goes in as its 4 raw bytes through a handle opened only for KEY_SET_VALUE, yet it
    // reaches the request made on the separate KEY_NOTIFY handle.
    ASSERT_EQ(RegSetValueExW(writer, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_TRUE(Signalled());

    // Used up: the next change needs a new request.
    ResetEvent(event);
    // Deleting the value is itself a last-set change, so the missing signal shows that the request
    // was consumed, not that the change was ignored.
    ASSERT_EQ(RegDeleteValueW(writer, u"V"), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_FALSE(Signalled());
    // Re-arms the same handle and event; a set made through the store then fires it, so changes
    // from both paths reach notifications.
    ASSERT_EQ(RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event, TRUE), static_cast<LONG>(ERROR_SUCCESS));
    store().SetDword(Root::CurrentUser, "Software\\A", "V", 2);
    EXPECT_TRUE(Signalled());
    RegCloseKey(writer);
}

TEST_F(RegistryNotify, SubkeysMadeOrDeletedDirectlyUnderTheKeySignalNames) {
    struct Case {
        const char* what;
        void (*change)(sim::Registry& store);
        bool signals;
    };
    // Order matters: the deeper case needs B to exist, and deleting B comes last because creating
    // B\C after it would recreate B, a new direct subkey that signals.
    const Case cases[] = {
        {"a value of the key", [](sim::Registry& s) { s.SetDword(Root::CurrentUser, "Software\\A", "V", 1); }, false},
        {"a subkey of a subkey", [](sim::Registry& s) { s.CreateKey(Root::CurrentUser, "Software\\A\\B\\C"); }, false},
        {"a new subkey", [](sim::Registry& s) { s.CreateKey(Root::CurrentUser, "Software\\A\\N"); }, true},
        {"a deleted subkey", [](sim::Registry& s) { s.DeleteTree(Root::CurrentUser, "Software\\A\\B"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a cleared event and a fresh handle and request, so one case's signal
        // cannot leak into the next.
        ResetEvent(event);
        Watch(u"Software\\A", REG_NOTIFY_CHANGE_NAME);
        c.change(store());
        EXPECT_EQ(Signalled(), c.signals);
        RegCloseKey(key);
        // Cleared so that TearDown does not close the handle that was just closed here.
        key = nullptr;
    }
}

TEST_F(RegistryNotify, TheKeysDeletionSignalsWhateverTheFilter) {
    // The filter asks only for value changes, yet deleting the watched key still fires it.
    Watch(u"Software\\A\\B", REG_NOTIFY_CHANGE_LAST_SET);
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, KEY_ALL_ACCESS, &parent), static_cast<LONG>(ERROR_SUCCESS));
    // Deletes through a parent handle rather than the store; B has no subkeys, so the delete is
    // allowed.
    ASSERT_EQ(RegDeleteKeyW(parent, u"B"), static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_TRUE(Signalled());
    RegCloseKey(parent);
    // A deleted key takes no new request.
    EXPECT_EQ(RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_NAME, event, TRUE), static_cast<LONG>(ERROR_KEY_DELETED));
}

TEST_F(RegistryNotify, AClosedHandleEndsItsRequest) {
    Watch(u"Software\\A", REG_NOTIFY_CHANGE_LAST_SET);
    // Closing the handle drops its pending request; key is cleared so that TearDown skips it.
    RegCloseKey(key);
    key = nullptr;
    store().SetDword(Root::CurrentUser, "Software\\A", "V", 1);
    EXPECT_FALSE(Signalled());
}

TEST_F(RegistryNotify, RefusedRequests) {
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, KEY_QUERY_VALUE, &reader), static_cast<LONG>(ERROR_SUCCESS));
    // KEY_QUERY_VALUE lacks the notify right, so the request is refused at the access check.
    EXPECT_EQ(RegNotifyChangeKeyValue(reader, FALSE, REG_NOTIFY_CHANGE_NAME, event, TRUE), static_cast<LONG>(ERROR_ACCESS_DENIED))
        << "the handle needs KEY_NOTIFY";
    RegCloseKey(reader);
    Watch(u"Software\\A", REG_NOTIFY_CHANGE_NAME);
    // A subtree watch (TRUE as the second argument) is refused outright.
    EXPECT_EQ(RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_NAME, event, TRUE), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    // An asynchronous request with no event has nothing to signal, so it is rejected as a bad
    // handle.
    EXPECT_EQ(RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_NAME, nullptr, TRUE), static_cast<LONG>(ERROR_INVALID_HANDLE));
    // The count of 1 fails only the next request; the request on the root below succeeds.
    machine->failures().Fail("RegNotifyChangeKeyValue", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_NAME, event, TRUE),
              static_cast<LONG>(ERROR_NOT_ENOUGH_MEMORY));
    // A predefined root can be watched too.
    ASSERT_EQ(RegNotifyChangeKeyValue(HKEY_CURRENT_USER, FALSE, REG_NOTIFY_CHANGE_NAME, event, TRUE),
              static_cast<LONG>(ERROR_SUCCESS));
    // Top is created directly under the root, which is a name change of the watched root key.
    store().CreateKey(Root::CurrentUser, "Top");
    EXPECT_TRUE(Signalled());
}

}  // namespace
