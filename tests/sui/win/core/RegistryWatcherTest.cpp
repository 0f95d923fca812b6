// The registry watcher on the machine's manual clock: arming on the key or its nearest ancestor,
// one callback per signalled poll, the poll timer's life, callbacks that stop watchers, failures.
#include "sui/win/core/RegistryWatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Registry.h"
#include "sui/win/core/UiTimer.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/Messages.h"

namespace {

using RegistryWatcherRoot = sim::Registry::Root;

// Collects what the watchers' callbacks report: how many calls arrived and which watcher each one
// came from, in arrival order. Tests use it to check both the count and the order.
struct Calls {
    int count = 0;
    std::vector<RegistryWatcher*> order;
};

// Matches the watcher's callback signature, and `data` must point at a `Calls`. It adds the
// calling watcher to the list, so one `Calls` shared by several watchers records the order in
// which the poll called them.
void Record(RegistryWatcher* watcher, void* data) {
    auto* calls = static_cast<Calls*>(data);
    ++calls->count;
    calls->order.push_back(watcher);
}

class RegistryWatcherTest : public suitest::FrameworkTest {
protected:
    // With the manual clock, the poll timer fires only when a test advances time, so every poll in
    // these tests happens at a step the test chooses.
    void SetUp() override {
        FrameworkTest::SetUp();
        machine->clock().UseManual();
    }
    // Changes made through this simulated registry are what the watcher's registry calls see on
    // the next poll.
    sim::Registry& store() { return machine->State<sim::Registry>(); }
    // One poll interval passes and the UI thread handles its messages.
    void Poll() {
        machine->clock().Advance(RegistryWatcher::kPollIntervalMs);
        testing_support::PumpMessages();
    }
    // Returns the key the watcher is actually armed on, which can be an ancestor of the requested
    // key. After a failed `Watch` it returns the empty string, as `WatchFailures` checks.
    std::u16string Watched(const RegistryWatcher& watcher) {
        SuiString path;
        watcher.GetWatchedPath(path);
        return suitest::U16Text(path);
    }
};

// Only `Software\A` exists at the start, so `Watch` succeeds by arming on that nearest existing
// ancestor. Each later step then walks the armed key down toward `Software\A\B\C` and back up.
TEST_F(RegistryWatcherTest, FollowsAKeyFromItsAncestorsThroughCreationChangeAndDeletion) {
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\A");
    RegistryWatcher watcher;
    Calls calls;
    ASSERT_TRUE(watcher.Watch(HKEY_CURRENT_USER, u"Software\\A\\B\\C", &Record, &calls));
    EXPECT_EQ(Watched(watcher), u"Software\\A");
    EXPECT_FALSE(watcher.IsWatchingKeyItself());

    // Each row applies one change, runs one poll, and then gives the expected call count so far,
    // the armed path, and whether that path is the requested key itself.
    struct Step {
        const char* what;
        void (*change)(sim::Registry& store);
        int calls;
        const char16_t* watched;
        bool itself;
    };
    // Traced through the rows. Making B fires once because A changed, and arming moves to B. X
    // under A then fires nothing, because A is no longer armed. Making C moves arming onto C
    // itself. A new subkey D under C leaves the count at 3. Two value writes in one interval give
    // a single call (3 to 4). Deleting C fires and arming falls back to B. Making C again fires
    // and arms on C.
    const Step steps[] = {
        {"a quiet second", [](sim::Registry&) {}, 0, u"Software\\A", false},
        {"B made", [](sim::Registry& s) { s.CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\A\\B"); }, 1, u"Software\\A\\B", false},
        {"a sibling of C made elsewhere", [](sim::Registry& s) { s.CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\A\\X"); }, 1,
         u"Software\\A\\B", false},
        {"C made", [](sim::Registry& s) { s.CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\A\\B\\C"); }, 2,
         u"Software\\A\\B\\C", true},
        {"a value of C set", [](sim::Registry& s) { s.SetString(RegistryWatcherRoot::CurrentUser, "Software\\A\\B\\C", "V", "1"); }, 3,
         u"Software\\A\\B\\C", true},
        {"a subkey of C made", [](sim::Registry& s) { s.CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\A\\B\\C\\D"); }, 3,
         u"Software\\A\\B\\C", true},
        {"two values of C set within one second",
         [](sim::Registry& s) {
             s.SetDword(RegistryWatcherRoot::CurrentUser, "Software\\A\\B\\C", "V", 2);
             s.SetDword(RegistryWatcherRoot::CurrentUser, "Software\\A\\B\\C", "W", 3);
         },
         4, u"Software\\A\\B\\C", true},
        {"C deleted", [](sim::Registry& s) { s.DeleteTree(RegistryWatcherRoot::CurrentUser, "Software\\A\\B\\C"); }, 5,
         u"Software\\A\\B", false},
        {"C made again", [](sim::Registry& s) { s.CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\A\\B\\C"); }, 6,
         u"Software\\A\\B\\C", true},
    };
    // The counts are cumulative across steps, so a wrong count in one step also shows in every
    // later step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(store());
        Poll();
        EXPECT_EQ(calls.count, step.calls);
        EXPECT_EQ(Watched(watcher), step.watched);
        EXPECT_EQ(watcher.IsWatchingKeyItself(), step.itself);
    }
}

// Callbacks run only from the poll timer. A change alone, or pumping messages before the interval
// has passed, delivers nothing.
TEST_F(RegistryWatcherTest, NothingIsCalledBeforeThePoll) {
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\K");
    RegistryWatcher watcher;
    Calls calls;
    ASSERT_TRUE(watcher.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &calls));
    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 1);
    testing_support::PumpMessages();
    // Time stops 1 ms short of the interval, so no poll runs yet. The following `Poll()` crosses
    // the interval mark, and the single change gives exactly one call.
    machine->clock().Advance(RegistryWatcher::kPollIntervalMs - 1);
    testing_support::PumpMessages();
    EXPECT_EQ(calls.count, 0);
    Poll();
    EXPECT_EQ(calls.count, 1);
}

// Both watchers are served by one poll pass. `IsPolled` tracks whether a watcher is in that pass's
// list: `Stop` takes a watcher out, and `Watch` puts it back in.
TEST_F(RegistryWatcherTest, TwoWatchersOfOneKeyAndThePollTimersLife) {
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\K");
    Calls calls;
    {
        RegistryWatcher first, second;
        ASSERT_TRUE(first.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &calls));
        ASSERT_TRUE(second.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &calls));
        // One change to the shared key signals both watchers in the same pass.
        store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 1);
        Poll();
        EXPECT_EQ(calls.order, (std::vector<RegistryWatcher*>{&first, &second})) << "in registration order";

        // Stopping `first` leaves `second` polled, so the timer keeps serving the rest of the
        // list.
        first.Stop();
        EXPECT_FALSE(first.IsPolled());
        EXPECT_TRUE(second.IsPolled());
        second.Stop();
        calls.order.clear();
        store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 2);
        Poll();
        EXPECT_TRUE(calls.order.empty()) << "stopped watchers are not called";

        // A new watch starts the timer again.
        ASSERT_TRUE(first.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &calls));
        store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 3);
        Poll();
        EXPECT_EQ(calls.order, (std::vector<RegistryWatcher*>{&first}));
    }
    // Destroyed watchers left the list: a change calls nothing.
    calls.order.clear();
    // The watchers were destroyed at the end of the block above. This change checks that the next
    // poll touches neither of them.
    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 4);
    Poll();
    EXPECT_TRUE(calls.order.empty());
}

// Data for `RecordAndStop`. `stopOnCall` names the watcher to stop from inside the callback; when
// it is null, the callback only records. `calls` records this callback's own calls.
struct Stopper {
    RegistryWatcher* stopOnCall = nullptr;
    bool destroy = false;
    Calls calls;
};

// Records the call first and then stops the chosen watcher. This lets a test change the watcher
// list in the middle of a poll pass.
void RecordAndStop(RegistryWatcher* watcher, void* data) {
    auto* stopper = static_cast<Stopper*>(data);
    Record(watcher, &stopper->calls);
    if (stopper->stopOnCall) stopper->stopOnCall->Stop();
}

// The three watchers are called in registration order. `first` stops itself, and `second` stops
// `third` before `third`'s turn in the same pass.
TEST_F(RegistryWatcherTest, ACallbackMayStopWatchersDuringThePoll) {
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\K");
    RegistryWatcher first, second, third;
    Stopper own, other;
    Calls calls;
    ASSERT_TRUE(first.Watch(HKEY_CURRENT_USER, u"Software\\K", &RecordAndStop, &own));
    // Setting `stopOnCall` after `Watch` is enough, because no callback can run before the next
    // poll.
    own.stopOnCall = &first;
    ASSERT_TRUE(second.Watch(HKEY_CURRENT_USER, u"Software\\K", &RecordAndStop, &other));
    other.stopOnCall = &third;
    ASSERT_TRUE(third.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &calls));

    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 1);
    Poll();
    EXPECT_EQ(own.calls.count, 1) << "stopping itself";
    EXPECT_EQ(other.calls.count, 1) << "the others of the pass go on";
    EXPECT_EQ(calls.count, 0) << "a watcher stopped by an earlier callback of the pass is not called";
    EXPECT_FALSE(first.IsPolled());
    EXPECT_TRUE(second.IsPolled());

    // On the second poll only `second` is still polled: `first` stopped itself and `third` was
    // stopped by `second`.
    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 2);
    Poll();
    EXPECT_EQ(own.calls.count, 1);
    EXPECT_EQ(other.calls.count, 2);
}

TEST_F(RegistryWatcherTest, WatchFailures) {
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\K");
    RegistryWatcher watcher;
    Calls calls;
    // A null root key or a null callback is rejected before any registry call, and the last error
    // is set to `ERROR_INVALID_PARAMETER`.
    EXPECT_FALSE(watcher.Watch(nullptr, u"Software\\K", &Record, &calls));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(watcher.Watch(HKEY_CURRENT_USER, u"Software\\K", nullptr, &calls));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    struct Case {
        const char* point;
        DWORD error;
    };
    const Case cases[] = {
        {"RegOpenKeyExW", ERROR_ACCESS_DENIED},
        {"CreateEventW", ERROR_NOT_ENOUGH_MEMORY},
        {"RegNotifyChangeKeyValue", ERROR_INVALID_HANDLE},
    };
    // Each case makes one named system call fail. `Watch` must then return false, leave the
    // injected code as the last error, stay out of the poll list and keep no armed path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        machine->failures().Fail(c.point, c.error, 1);
        EXPECT_FALSE(watcher.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &calls));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_FALSE(watcher.IsPolled());
        EXPECT_EQ(Watched(watcher), u"");
    }
    // A missing key under a root that cannot be opened: the ancestor's error ends arming.
    store().DenyAccess(RegistryWatcherRoot::CurrentUser, "Software\\Denied", true, false);
    EXPECT_FALSE(watcher.Watch(HKEY_CURRENT_USER, u"Software\\Denied\\Missing", &Record, &calls));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// If re-arming fails after a signal, the callback still runs for that signal, but the watcher
// leaves the poll list. Other watchers keep being polled.
TEST_F(RegistryWatcherTest, AWatcherThatCannotArmAgainGoesSilentWhileTheOthersGoOn) {
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\K");
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\L");
    RegistryWatcher failing, healthy;
    Calls failingCalls, healthyCalls;
    ASSERT_TRUE(failing.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &failingCalls));
    ASSERT_TRUE(healthy.Watch(HKEY_CURRENT_USER, u"Software\\L", &Record, &healthyCalls));

    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 1);
    // The injected failure hits the re-arm that follows K's signal in this poll.
    machine->failures().Fail("RegNotifyChangeKeyValue", ERROR_NOT_ENOUGH_MEMORY, 1);
    Poll();
    EXPECT_EQ(failingCalls.count, 1) << "the callback still runs for the change it saw";
    EXPECT_FALSE(failing.IsPolled());

    // Both keys change, but only the healthy watcher is still polled, so its count goes to 1 and
    // the failing watcher's count stays at 1.
    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 2);
    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\L", "V", 2);
    Poll();
    EXPECT_EQ(failingCalls.count, 1);
    EXPECT_EQ(healthyCalls.count, 1);

    // Watching again brings it back.
    ASSERT_TRUE(failing.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &failingCalls));
    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 3);
    Poll();
    EXPECT_EQ(failingCalls.count, 2);
}

// `SuiUninitialize` takes polled watchers out of the poll list, so later changes call nothing.
// `Stop` on such a watcher is still accepted afterwards.
TEST_F(RegistryWatcherTest, AShutdownEndsThePolling) {
    store().CreateKey(RegistryWatcherRoot::CurrentUser, "Software\\K");
    RegistryWatcher watcher;
    Calls calls;
    ASSERT_TRUE(watcher.Watch(HKEY_CURRENT_USER, u"Software\\K", &Record, &calls));
    SuiUninitialize();
    EXPECT_FALSE(watcher.IsPolled());
    store().SetDword(RegistryWatcherRoot::CurrentUser, "Software\\K", "V", 1);
    Poll();
    EXPECT_EQ(calls.count, 0);
    watcher.Stop();
    // The framework is initialised again, and that must succeed before the test ends.
    ASSERT_TRUE(SuiInitialize(false));
}

}  // namespace
