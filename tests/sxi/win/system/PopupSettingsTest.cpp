/*
 * Tests Sxi::OsPopups, which switches three OS pop-ups, keyed CMNT, BTPS and CNK, on, off or back
 * to Auto. It does this by writing or deleting registry DWORDs and broadcasting a setting change
 * after each actual change. Settings travel as key/value lists with a KEY=Value;KEY=Value text
 * form. The original values are captured once by OriginalSettings, and SetOsPopups,
 * DisableAllOsPopups and RevertToOriginal refuse to act before that capture. Each test clears the
 * captured originals and cached system facts so no test inherits them.
 */
#include "sxi/core/PopupSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/win/broadcast.h"
#include "host/win/windows.h"
#include "sxi/core/System.h"
#include "tests/sxi/win/system/TextSupport.h"
#include "tests/sxi/win/system/TraceCapture.h"

namespace {

namespace OsPopups = Sxi::OsPopups;
using Sxi::Array;
using Sxi::PopupKVP;
using testsupport::Utf8;

// CMNT maps to the wizard's Show value and BTPS to EnableBalloonTips, both under the current user.
// CNK maps to EnableActiveProbing under the local machine, which is why it needs elevation.
constexpr const char* kWizardPath = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Network\\NwCategoryWizard";
constexpr const char* kBalloonPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr const char* kProbePath = "SYSTEM\\CurrentControlSet\\Services\\NlaSvc\\Parameters\\Internet";

class SxiPopups : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        OsPopups::ForgetOriginalSettingsForTesting();
        Sxi::System::ResetCachedFacts();
    }

    void UseXp() {
        machine->os.major = 5;
        machine->os.minor = 1;
        machine->os.build = 2600;
        Sxi::System::ResetCachedFacts();
    }
    void NotElevated() { machine->user.isElevated = false; }

    sim::Registry& registry() { return machine->State<sim::Registry>(); }
    // The DWORD of a value as the registry holds it, or -1 when the value is absent.
    int64_t Dword(sim::Registry::Root root, const char* path, const char* name) {
        auto value = registry().GetDword(root, path, name);
        return value ? int64_t{*value} : -1;
    }
    int64_t Balloons() { return Dword(sim::Registry::Root::CurrentUser, kBalloonPath, "EnableBalloonTips"); }
    int64_t Wizard() { return Dword(sim::Registry::Root::CurrentUser, kWizardPath, "Show"); }
    int64_t Probe() { return Dword(sim::Registry::Root::LocalMachine, kProbePath, "EnableActiveProbing"); }
    void SetDword(sim::Registry::Root root, const char* path, const char* name, uint32_t number) {
        registry().SetDword(root, path, name, number);
    }
    // Only broadcasts with zero wParam and lParam are counted, since that is the form the settings
    // code sends for each change.
    static size_t BroadcastCount() {
        size_t count = 0;
        for (auto& record : hostwin::Broadcasts())
            if (record.message == WM_WININICHANGE && record.wParam == 0 && record.lParam == 0) ++count;
        return count;
    }

    sim::ScopedMachine machine;
};

Array<PopupKVP> List(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    Array<PopupKVP> list;
    for (auto& [key, value] : pairs) list.Append(PopupKVP{key, value});
    return list;
}

// ParseSettings answers an empty list when anything is wrong: a repeated key, a trailing empty
// pair, a missing key or value, or two equals signs. Values must be exactly True, False or Auto,
// while unknown keys are accepted. Before Vista only CMNT's value goes unchecked, so CMNT=Yes
// passes but BTPS=Yes still fails.
TEST_F(SxiPopups, TextFormParsesOnlyWellFormedValidLists) {
    struct Case {
        const char* text;
        const char* parsed;  // ToText of the result; "" for the empty list
    } cases[] = {
        {"CMNT=False;BTPS=True", "CMNT=False;BTPS=True"},
        {"CMNT=False;BTPS=Auto;CNK=True", "CMNT=False;BTPS=Auto;CNK=True"},
        {"XYZ=1", "XYZ=1"},  // keys outside the table pass; applying ignores them
        {"CMNT=False;CMNT=True", ""},
        {"CMNT=False;", ""},
        {"CMNT=", ""},
        {"=False", ""},
        {"CMNT=Yes", ""},
        {"CMNT=false", ""},  // values are case-sensitive
        {"CMNT=False=True", ""},
        {"", ""},
        {"disable", ""},
        {" CMNT=False", " CMNT=False"},  // nothing is trimmed: an unknown key
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::ParseSettings(c.text))), c.parsed) << c.text;

    UseXp();
    EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::ParseSettings("CMNT=Yes"))), "CMNT=Yes") << "anything goes before Vista";
    EXPECT_TRUE(OsPopups::ParseSettings("BTPS=Yes").IsEmpty());
}

// With no values present every key reads Auto. False writes 0, True writes 1 and Auto deletes the
// value. A broadcast follows only when the stored value actually changes, so repeating a setting
// announces nothing.
TEST_F(SxiPopups, ApplyingChangesTheRegistryAndAnnouncesEachChangeOnce) {
    EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::CurrentSettings())), "CMNT=Auto;BTPS=Auto;CNK=Auto");

    EXPECT_TRUE(OsPopups::ApplySettingsForKey("BTPS", "False"));
    EXPECT_EQ(Balloons(), 0);
    EXPECT_EQ(BroadcastCount(), 1u);
    EXPECT_TRUE(OsPopups::ApplySettingsForKey("BTPS", "False"));
    EXPECT_EQ(BroadcastCount(), 1u) << "nothing changed, nothing announced";
    EXPECT_TRUE(OsPopups::ApplySettingsForKey("BTPS", "True"));
    EXPECT_EQ(Balloons(), 1);
    EXPECT_EQ(BroadcastCount(), 2u);
    EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::CurrentSettings())), "CMNT=Auto;BTPS=True;CNK=Auto");
    EXPECT_TRUE(OsPopups::ApplySettingsForKey("BTPS", "Auto"));
    EXPECT_EQ(Balloons(), -1) << "Auto removes the value";
    EXPECT_EQ(BroadcastCount(), 3u);
    EXPECT_TRUE(OsPopups::ApplySettingsForKey("BTPS", "Auto"));
    EXPECT_EQ(BroadcastCount(), 3u);

    // Any nonzero Show value reads as True, so 7 is reported as CMNT=True.
    SetDword(sim::Registry::Root::CurrentUser, kWizardPath, "Show", 7);
    EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::CurrentSettings())), "CMNT=True;BTPS=Auto;CNK=Auto");

    // A write that does not reach the registry is a failure, also for "False".
    machine->failures().Fail("RegSetValueExW", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(OsPopups::ApplySettingsForKey("BTPS", "False"));
    EXPECT_EQ(Balloons(), -1);
    EXPECT_EQ(BroadcastCount(), 3u);
    machine->failures().ClearAll();

    // An unknown key is traced at level 1 but still counts as success, so one stray key does not
    // fail a whole list.
    testsupport::TraceCapture trace;
    EXPECT_TRUE(OsPopups::ApplySettingsForKey("XYZ", "1"));
    EXPECT_EQ(trace.lines, std::vector<std::string>{"1 ApplySettingsForKey('XYZ', '1'): 'XYZ' is an unexpected key!"});
}

// Before Vista, CMNT reads Auto whatever the registry holds. Applying it succeeds without writing
// or announcing anything.
TEST_F(SxiPopups, TheWizardSettingIsLeftAloneBeforeVista) {
    UseXp();
    SetDword(sim::Registry::Root::CurrentUser, kWizardPath, "Show", 1);
    EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::CurrentSettings())), "CMNT=Auto;BTPS=Auto;CNK=Auto");
    EXPECT_TRUE(OsPopups::ApplySettingsForKey("CMNT", "False"));
    EXPECT_EQ(Wizard(), 1);
    EXPECT_EQ(BroadcastCount(), 0u);
}

TEST_F(SxiPopups, NothingIsAppliedBeforeTheSettingsWereCaptured) {
    EXPECT_FALSE(OsPopups::SetOsPopups(List({{"BTPS", "False"}})));
    EXPECT_FALSE(OsPopups::DisableAllOsPopups());
    EXPECT_FALSE(OsPopups::RevertToOriginal());
    EXPECT_EQ(Balloons(), -1);
    EXPECT_EQ(BroadcastCount(), 0u);
}

// The capture records BTPS=True from the existing value. Disabling writes 0 to all three values
// with one broadcast each. Reverting deletes the two Auto values and writes 1 back for balloons,
// which makes three more broadcasts.
TEST_F(SxiPopups, DisablingAndRevertingRestoreTheUsersSettings) {
    SetDword(sim::Registry::Root::CurrentUser, kBalloonPath, "EnableBalloonTips", 1);
    Array<PopupKVP> originals = OsPopups::OriginalSettings();
    EXPECT_EQ(Utf8(OsPopups::ToText(originals)), "CMNT=Auto;BTPS=True;CNK=Auto");

    ASSERT_TRUE(OsPopups::DisableAllOsPopups());
    EXPECT_EQ(Wizard(), 0);
    EXPECT_EQ(Balloons(), 0);
    EXPECT_EQ(Probe(), 0);
    EXPECT_EQ(BroadcastCount(), 3u);
    EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::OriginalSettings())), "CMNT=Auto;BTPS=True;CNK=Auto")
        << "captured once, never replaced";

    ASSERT_TRUE(OsPopups::RevertToOriginal());
    EXPECT_EQ(Wizard(), -1);
    EXPECT_EQ(Balloons(), 1);
    EXPECT_EQ(Probe(), -1);
    EXPECT_EQ(BroadcastCount(), 6u);
}

TEST_F(SxiPopups, AFailedSettingRevertsTheAppliedOnesNewestFirst) {
    // Unelevated, the CNK write fails after CMNT and BTPS were applied. Those two are then
    // reverted, newest first, and the attempt to put CNK back to Auto fails as well.
    NotElevated();  // the probe setting lives under the local machine
    OsPopups::OriginalSettings();
    EXPECT_EQ(Utf8(OsPopups::ToText(OsPopups::CurrentSettings())), "CMNT=Auto;BTPS=Auto;CNK=Auto");

    testsupport::TraceCapture trace;
    EXPECT_FALSE(OsPopups::DisableAllOsPopups());
    EXPECT_EQ(Wizard(), -1) << "reverted";
    EXPECT_EQ(Balloons(), -1) << "reverted";
    EXPECT_EQ(BroadcastCount(), 4u) << "two changes and their two reverts";
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"0 SetOsPopups: Applying of settings CNK=False failed!",
                                                      "0 Reverting previously applied settings!",
                                                      "0 SetOsPopups: Reverting to settings CNK=Auto failed!"}));

    // The reverts run from the failed setting back to the first: seen when every revert fails too.
    OsPopups::ApplySettingsForKey("BTPS", "True");
    trace.lines.clear();
    machine->failures().Fail("RegSetValueExW", ERROR_ACCESS_DENIED, sim::Failures::kAlways, 2);
    EXPECT_FALSE(OsPopups::SetOsPopups(List({{"CMNT", "True"}, {"BTPS", "False"}, {"XYZ", "1"}, {"CNK", "True"}})));
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"1 ApplySettingsForKey('XYZ', '1'): 'XYZ' is an unexpected key!",
                                        "0 SetOsPopups: Applying of settings CNK=True failed!",
                                        "0 Reverting previously applied settings!",
                                        "0 SetOsPopups: Reverting to settings CNK=Auto failed!",
                                        "0 SetOsPopups: Previous settings did not contain XYZ!  Cannot revert!",
                                        "0 SetOsPopups: Reverting to settings BTPS=True failed!"}))
        << "CMNT's revert (a deletion) succeeds";
    EXPECT_EQ(Wizard(), -1);
}

}  // namespace
