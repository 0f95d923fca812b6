// The settings watcher: its hidden window hears the system's changes, refreshes collapse while it
// is suspended, listeners and framework windows hear of each refresh.
#include "sui/win/core/SystemSettingsWatcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Display.h"
#include "host/win/user.position.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/FrameworkChanges.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/Messages.h"

namespace {

using SystemSettingsWatcherTest = suitest::FrameworkTest;

// Listener that counts refreshes in the int its argument points to.
void SystemSettingsWatcherCount(void* counter) { ++*static_cast<int*>(counter); }

TEST_F(SystemSettingsWatcherTest, AColourChangeOfTheDisplayRefreshesOnce) {
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    ASSERT_NE(watcher, nullptr);
    // Repeated calls return the same watcher.
    EXPECT_EQ(SystemSettingsWatcher::Instance(), watcher) << "one per running framework";
    HWND hidden = watcher->GetWindow();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetParent(hidden), nullptr) << "top-level, so that broadcasts reach it";
    int refreshes = 0;
    ASSERT_TRUE(watcher->AddListener(&SystemSettingsWatcherCount, &refreshes));
    suitest::HiddenWindow window;

    // The Color is resolved at each ToColorRef, so after the refresh it reports the new system
    // colour.
    Color windowColour = Color::System(COLOR_WINDOW);
    COLORREF before = ToColorRef(windowColour);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.colors["window"] = 0x102030; });
    // The change reaches the hidden window only when pending messages are pumped.
    testing_support::PumpMessages();
    EXPECT_EQ(refreshes, 1) << "WM_SYSCOLORCHANGE and WM_SETTINGCHANGE make one refresh";
    EXPECT_EQ(window.settingsChanges, 1) << "every framework window hears of it";
    EXPECT_NE(ToColorRef(windowColour), before) << "the cached system colours were dropped";
    EXPECT_EQ(ToColorRef(windowColour), RGB(0x10, 0x20, 0x30));

    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.flags["animation"] = false; });
    testing_support::PumpMessages();
    EXPECT_EQ(refreshes, 2);
    // Of the two definitions, only the second refreshes, because it changes the value of an
    // existing name.
    DefineNamedColor(u"Accent", 1, 2, 3);
    DefineNamedColor(u"Accent", 4, 5, 6);
    EXPECT_EQ(refreshes, 3) << "a named colour that changes refreshes too";
    // Once the listener is removed, even a direct Refresh no longer reaches the counter.
    watcher->RemoveListener(&SystemSettingsWatcherCount, &refreshes);
    watcher->Refresh();
    EXPECT_EQ(refreshes, 3);
}

TEST_F(SystemSettingsWatcherTest, SuspensionsCollapseRefreshesIntoOne) {
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    int refreshes = 0;
    watcher->AddListener(&SystemSettingsWatcherCount, &refreshes);
    // Suspensions nest by count. Refreshes asked for while suspended, whether direct or through
    // NotifyFrameworkChange, run once at the last Resume.
    watcher->Suspend();
    watcher->Suspend();
    watcher->Refresh();
    NotifyFrameworkChange(FrameworkChange::Settings);
    watcher->Resume();
    EXPECT_EQ(refreshes, 0) << "still suspended once";
    watcher->Resume();
    EXPECT_EQ(refreshes, 1) << "after the last resume, once";
    watcher->Resume();
    watcher->Refresh();
    EXPECT_EQ(refreshes, 2) << "an extra resume does not suspend";
}

// Shared by the listeners below: the watcher they remove entries from, and the order in which they
// were called.
struct Listeners {
    SystemSettingsWatcher* watcher;
    std::vector<int> calls;
};

void First(void* argument) {
    auto* l = static_cast<Listeners*>(argument);
    l->calls.push_back(1);
    l->watcher->RemoveListener(&First, argument);
}

void Second(void* argument) {
    auto* l = static_cast<Listeners*>(argument);
    l->calls.push_back(2);
}

void RemovesSecond(void* argument) {
    auto* l = static_cast<Listeners*>(argument);
    l->calls.push_back(0);
    l->watcher->RemoveListener(&Second, argument);
}

TEST_F(SystemSettingsWatcherTest, ListenersRunInOrderFromACopyOfTheList) {
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    Listeners l{watcher, {}};
    watcher->AddListener(&RemovesSecond, &l);
    watcher->AddListener(&First, &l);
    watcher->AddListener(&Second, &l);
    watcher->AddListener(&Second, &l);
    watcher->Refresh();
    // The list is RemovesSecond, First, Second, Second. The refresh walks a copy, so all four run
    // even though entries are removed mid-way.
    EXPECT_EQ(l.calls, (std::vector<int>{0, 1, 2, 2})) << "a listener removed during the refresh is still called";
    l.calls.clear();
    watcher->Refresh();
    EXPECT_EQ(l.calls, (std::vector<int>{0})) << "every pair of that function and argument went";
}


TEST_F(SystemSettingsWatcherTest, WithoutItsWindowOnlyDirectRefreshesHappen) {
    // RegisterClassExW fails once. The watcher is still made, but it has no window to hear system
    // changes.
    machine->failures().Fail("RegisterClassExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->GetWindow(), nullptr);
    int refreshes = 0;
    watcher->AddListener(&SystemSettingsWatcherCount, &refreshes);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.colors["window"] = 0x102030; });
    testing_support::PumpMessages();
    EXPECT_EQ(refreshes, 0);
    watcher->Refresh();
    EXPECT_EQ(refreshes, 1);
}

// A global, so the lambda below, which captures nothing, can count the calls.
int g_fontRefreshes = 0;

TEST_F(SystemSettingsWatcherTest, TheCachesOfOtherPartsAreRebuilt) {
    FrameworkCacheRefreshers refreshers;
    refreshers.refreshFonts = [] { ++g_fontRefreshes; };
    // The previous set is returned and restored at the end, so later tests see the original
    // refreshers.
    FrameworkCacheRefreshers previous = SetFrameworkCacheRefreshers(refreshers);
    g_fontRefreshes = 0;
    SystemSettingsWatcher::Instance()->Refresh();
    EXPECT_EQ(g_fontRefreshes, 1);
    SetFrameworkCacheRefreshers(previous);
}

TEST(SystemSettingsWatcherWithoutFramework, IsNotMade) {
    sim::ScopedMachine machine;
    // With no framework started, no watcher exists. NotifyFrameworkChange must then work without
    // one.
    EXPECT_EQ(SystemSettingsWatcher::Instance(), nullptr);
    NotifyFrameworkChange(FrameworkChange::Colors);  // counted, nothing else
}

}  // namespace
