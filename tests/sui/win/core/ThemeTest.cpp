// Visual styles bound at run time, and the keyboard cues.
#include "sui/win/core/Theme.h"

#include <gtest/gtest.h>

#include "host/sim/Display.h"
#include "host/win/user.focus.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "sui/win/core/Color.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using ThemeTest = suitest::GdiCheckedTest;

void Restart(sim::Machine& machine, uint32_t major) {
    // Tears the framework down, sets the simulated OS version to major.0 and initialises again, so
    // later code runs under that version.
    SuiUninitialize();
    machine.os.major = major;
    machine.os.minor = 0;
    ASSERT_TRUE(SuiInitialize(false));
}

TEST_F(ThemeTest, StylesAreUsedWhereTheSystemHasThem) {
    suitest::HiddenWindow window;
    testing_support::DibCanvas canvas(20, 20, 24);
    // The default display has visual styles switched off.
    EXPECT_FALSE(AreThemesActive()) << "visual styles are off";
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    EXPECT_TRUE(AreThemesActive());
    ThemeHandle theme;
    // Open reports false for a class the style has no data for, and true for "Status".
    EXPECT_FALSE(theme.Open(window.GetHwnd(), u"Tab")) << "a class the style lacks";
    ASSERT_TRUE(theme.Open(window.GetHwnd(), u"Status"));
    SIZE size{};
    EXPECT_EQ(theme.GetPartSize(canvas.dc(), SP_GRIPPER, 0, nullptr, TS_TRUE, &size), S_OK);
    EXPECT_EQ(size.cx, 13);
    RECT box{0, 0, 13, 13};
    EXPECT_EQ(theme.DrawBackground(canvas.dc(), SP_GRIPPER, 0, &box, nullptr), S_OK);
    int value = 0;
    // With the theme library loaded, GetInt does not answer E_NOTIMPL, even for a property the
    // part lacks.
    EXPECT_NE(theme.GetInt(SP_GRIPPER, 0, 1, &value), E_NOTIMPL) << "the function is there, the property not";
    theme.Close();
    EXPECT_EQ(theme.Get(), nullptr);
    // Theme colours are read from the style against the settings watcher's window; switching the
    // style off reaches them through the watcher, and they take their system colours.
    ResetColorCaches();
    EXPECT_EQ(ToColorRef(Color{-26}), RGB(0x7F, 0x9D, 0xB9)) << "the edit field's border";
    EXPECT_EQ(ToColorRef(Color{-29}), RGB(0xC9, 0xC7, 0xBA)) << "a disabled drop-down's border";
    EXPECT_EQ(ToColorRef(Color{-30}), RGB(0xA1, 0xA1, 0x92)) << "the slider's tick marks";
    // There is no cache reset after this switch; the colour answers below must change through the
    // switch alone.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = false; });
    EXPECT_EQ(ToColorRef(Color{-26}), GetSysColor(COLOR_ACTIVEBORDER));
    EXPECT_EQ(ToColorRef(Color{-30}), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(ThemeTest, WithoutTheLibraryEveryThemedCallAnswersNotImplemented) {
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    // The library is removed before LoadThemeLibrary runs. Every wrapper then answers E_NOTIMPL,
    // Open fails, and AreThemesActive is false even though styles are switched on.
    machine->libraries.RemoveLibrary("uxtheme.dll");
    suitest::HiddenWindow window;
    testing_support::DibCanvas canvas(20, 20, 24);
    LoadThemeLibrary();
    EXPECT_FALSE(AreThemesActive());
    ThemeHandle theme;
    EXPECT_FALSE(theme.Open(window.GetHwnd(), u"Status"));
    RECT box{0, 0, 13, 13};
    SIZE size{};
    int value = 0;
    MARGINS margins{};
    COLORREF colour = 0;
    EXPECT_EQ(theme.DrawBackground(canvas.dc(), SP_GRIPPER, 0, &box, nullptr), E_NOTIMPL);
    EXPECT_EQ(theme.GetPartSize(canvas.dc(), SP_GRIPPER, 0, nullptr, TS_TRUE, &size), E_NOTIMPL);
    EXPECT_EQ(theme.GetInt(0, 0, 0, &value), E_NOTIMPL);
    EXPECT_EQ(theme.GetMargins(canvas.dc(), 0, 0, 0, nullptr, &margins), E_NOTIMPL);
    EXPECT_EQ(theme.GetColor(0, 0, 0, &colour), E_NOTIMPL);
    EXPECT_EQ(DrawThemeParentBackgroundSafe(window.GetHwnd(), canvas.dc(), &box), E_NOTIMPL);
}

TEST_F(ThemeTest, KeyboardCuesFollowTheWindowsState) {
    suitest::HiddenWindow window;
    HWND hwnd = window.GetHwnd();
    // A new window starts with both keyboard cues hidden.
    EXPECT_FALSE(ShouldShowAccelerators(hwnd)) << "hidden until the keyboard is used";
    EXPECT_FALSE(ShouldShowFocusRects(hwnd));
    // Clearing only the hide-accelerators flag shows accelerators while focus rectangles stay
    // hidden, so the two flags are independent.
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKELONG(UIS_CLEAR, UISF_HIDEACCEL), 0);
    EXPECT_TRUE(ShouldShowAccelerators(hwnd));
    EXPECT_FALSE(ShouldShowFocusRects(hwnd));
    // After the restart as version 4, a window made from then on shows both cues without any
    // UI-state message.
    Restart(*machine, 4);
    suitest::HiddenWindow old;
    EXPECT_TRUE(ShouldShowAccelerators(old.GetHwnd())) << "systems before Windows 2000 always show them";
    EXPECT_TRUE(ShouldShowFocusRects(old.GetHwnd()));
}

TEST_F(ThemeTest, InvalidatingARectangleRepaintsItsBackground) {
    suitest::HiddenWindow window;
    HWND hwnd = window.GetHwnd();
    ShowWindow(hwnd, SW_SHOWNA);
    SetWindowPos(hwnd, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    // The whole window is validated first, so the update region holds only what
    // InvalidateWindowRect adds, and the region must then equal exactly the 10 × 10 part.
    ValidateRect(hwnd, nullptr);
    RECT part{10, 10, 20, 20}, update{};
    InvalidateWindowRect(hwnd, &part);
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &part));
}

}  // namespace
