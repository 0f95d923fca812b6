// Tooltips through the input stream on the manual clock: the hover delay, the fade in and out,
// the display time, no return until the pointer leaves, hiding on a click; the layered window's
// pixels on the composed screen while it fades and the drop shadow beside it; the look without
// animation or shadows, a tip of no size, a layered window that cannot be had; placement near the
// screen's edge; the window's and the content's child rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/win/syscolor.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "sui/win/elements/ToolTipWindow.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/Messages.h"

namespace {

// Tests tooltip behaviour end to end by sending simulated pointer input and stepping a manual
// clock, then reading the pop-up's state, fade level, window styles and composed screen pixels.
// Each test calls Open to build a window whose only child, owner, carries the tip, then drives it
// with MoveTo and Pass. Popup, State and Layered read the tip window back through owner. SetUp
// counts the live windows and TearDown expects the same count again, so every test must leave no
// tip or shadow window behind.
class ToolTipTest : public elementtest::ElementsTest {
protected:
    // The window count is taken after the base setup, so only windows made by the test itself are
    // counted.
    void SetUp() override {
        ElementsTest::SetUp();
        // With the manual clock, time moves only through Pass, so every delay below is an exact
        // number of milliseconds.
        machine->clock().UseManual();
        windowsBefore = WindowHandle::GetLiveCount();
        timerWindowBefore = GetUiTimerWindow() != nullptr;
    }
    void TearDown() override {
        // The window goes first so that the tip and shadow windows it owns are gone before the
        // count.
        window.reset();
        // The framework's timer window, once made, stays until the framework stops.
        const int timerWindow = GetUiTimerWindow() && !timerWindowBefore ? 1 : 0;
        // Example: 5 windows before and a timer window first made during the test gives an
        // expected count of 6.
        EXPECT_EQ(WindowHandle::GetLiveCount(), windowsBefore + timerWindow) << "every tip and shadow window is gone";
        ElementsTest::TearDown();
    }
    // A window at `origin` whose whole content carries the tip.
    void Open(POINT origin = POINT{100, 100}, const WCHAR* tipText = u"Helpful") {
        // The window is 200 x 100, so the default origin covers screen points 100..300 by
        // 100..200; (150, 150) lies inside it and (20, 20) outside.
        window = std::make_unique<suitest::HiddenWindow>(origin, Size{200, 100});
        owner = new Container;
        owner->SetProperty(u"ToolTipText", tipText);
        ASSERT_EQ(window->AddChild(owner), 0);
        window->LayOut(Size{200, 100});
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        // Records made while building and showing the window are cleared, so later checks see only
        // what the test caused.
        window->ClearRecords();
    }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    void MoveTo(int x, int y) {
        Input().MoveTo(x, y);
        // Pumping makes the move reach the window under the pointer before the caller checks the
        // tip's state.
        hostwin::PumpInput();
    }
    void Pass(uint64_t ms) {
        machine->clock().Advance(ms);
        // Pumping after the clock jump runs any timer that has come due.
        testing_support::PumpMessages();
    }
    // One pass per timer period: a timer fires once however long the clock jumped.
    void Steps(std::initializer_list<uint64_t> periods) {
        for (uint64_t ms : periods) Pass(ms);
    }
    ToolTipWindow* Popup() {
        // Gives null both before the first hover and when the tip window isn't a ToolTipWindow.
        return owner && owner->GetToolTipWindow() ? dynamic_cast<ToolTipWindow*>(owner->GetToolTipWindow()) : nullptr;
    }
    // Returns -1 while there is no pop-up, so a check for a real state fails instead of
    // dereferencing null.
    int State() { return Popup() ? Popup()->GetState() : -1; }
    bool Layered() { return Popup() && (GetWindowLongW(Popup()->GetHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED); }
    void SetFlag(const char* name, bool on) {
        // Display flags such as tooltipAnimation and dropShadow are changed through the simulated
        // display's settings.
        machine->State<sim::Display>().Change([&](sim::DisplaySettings& s) { s.flags[name] = on; });
    }

    int windowsBefore = 0;
    bool timerWindowBefore = false;
    std::unique_ptr<suitest::HiddenWindow> window;
    Container* owner = nullptr;
};

using TipState = ToolTipWindow::State;

TEST_F(ToolTipTest, ATipShowsAfterTheDelayFadesAndStaysAwayUntilThePointerLeaves) {
    Open();
    // The pop-up is made on the first hover, but it only waits; nothing is shown yet.
    MoveTo(150, 150);
    ASSERT_NE(Popup(), nullptr) << "made on the first hover";
    EXPECT_EQ(State(), TipState::kWaiting);
    // A move of 3 pixels to each side must not restart the hover delay.
    MoveTo(153, 147);
    Pass(499);
    EXPECT_EQ(State(), TipState::kWaiting) << "a move within the hover rectangle keeps the delay";
    // 499 + 1 ms makes exactly the 500 ms delay, so the fade starts on this last millisecond.
    Pass(1);
    EXPECT_EQ(State(), TipState::kFadingIn) << "the double-click time, 500 ms";
    EXPECT_TRUE(Layered());
    EXPECT_TRUE(IsWindowVisible(Popup()->GetHwnd()));
    // The level read at the start of the fade is the first entry; four 40 ms passes add the other
    // four.
    std::vector<int> levels{Popup()->GetFadeLevel()};
    for (int i = 0; i < 4; ++i) {
        Pass(40);
        levels.push_back(Popup()->GetFadeLevel());
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(State(), TipState::kShown);
    // Once the fade ends, the layered style is dropped.
    EXPECT_FALSE(Layered()) << "shown whole: no longer layered";
    EXPECT_NE(GetActiveWindow(), Popup()->GetHwnd()) << "never activated";

    // The display time is 5000 ms from the end of the fade: at 4999 the tip is still shown, at
    // 5000 it starts to fade out.
    Pass(4999);
    EXPECT_EQ(State(), TipState::kShown);
    Pass(1);
    EXPECT_EQ(State(), TipState::kFadingOut) << "ten double-click times";
    for (int i = 0; i < 4; ++i) Pass(40);
    EXPECT_EQ(State(), TipState::kHidden);
    EXPECT_FALSE(IsWindowVisible(Popup()->GetHwnd()));

    // Once the display time has run out, moving inside the element doesn't show the tip again.
    MoveTo(170, 160);
    Pass(2000);
    EXPECT_EQ(State(), TipState::kHidden) << "no new show until the pointer leaves";
    // Leaving the element and coming back starts a new wait.
    MoveTo(20, 20);
    MoveTo(150, 150);
    EXPECT_EQ(State(), TipState::kWaiting);
    MoveTo(160, 150);
    Pass(499);
    EXPECT_EQ(State(), TipState::kWaiting) << "a move past the hover rectangle starts the delay again";
    Pass(1);
    EXPECT_EQ(State(), TipState::kFadingIn);
}

TEST_F(ToolTipTest, AClickHidesTheTipUntilThePointerComesBack) {
    Open();
    MoveTo(150, 150);
    // 500 ms of delay, then four 40 ms fade steps, take the tip to kShown.
    Steps({500, 40, 40, 40, 40});
    ASSERT_EQ(State(), TipState::kShown);
    // A full click, with both button events pumped together, starts the fade out.
    Input().ButtonDown();
    Input().ButtonUp();
    hostwin::PumpInput();
    EXPECT_EQ(State(), TipState::kFadingOut);
    Steps({40, 40, 40, 40});
    EXPECT_EQ(State(), TipState::kHidden);
    // After a click, moving and waiting inside the element doesn't show the tip again.
    MoveTo(170, 170);
    Pass(1000);
    EXPECT_EQ(State(), TipState::kHidden);
    // Leaving alone shows nothing; only the return after that starts a new 500 ms wait.
    MoveTo(20, 20);
    EXPECT_EQ(State(), TipState::kHidden);
    MoveTo(150, 150);
    Pass(500);
    EXPECT_EQ(State(), TipState::kFadingIn);
}

TEST_F(ToolTipTest, TheFadingTipAndItsShadowAreBlendedOnTheScreen) {
    Open();
    MoveTo(150, 150);
    // The screen is captured before the tip appears, so these pixels are the background the fade
    // is blended with.
    auto before = hostwin::ComposeScreen();
    ASSERT_TRUE(before);
    // 500 ms starts the fade at level 1, and one 40 ms step makes level 2; the checks below treat
    // this level as alpha 102.
    Steps({500, 40});
    ASSERT_EQ(Popup()->GetFadeLevel(), 2);
    const Rect tip = GetWindowRectOnScreen(Popup()->GetHwnd());
    ASSERT_FALSE(tip.IsEmpty());
    // The tip is placed below the pointer at (150, 150), starting at the pointer's x.
    EXPECT_GT(tip.top, 150) << "below the pointer";
    EXPECT_EQ(tip.left, 150) << "left-aligned with the arrow's hot spot";
    auto during = hostwin::ComposeScreen();
    const COLORREF infoBk = GetSysColor(COLOR_INFOBK);
    // Reads one 8-bit channel of a screen pixel, whose red sits at bit 16, green at 8 and blue at
    // 0.
    auto channel = [](raster::Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    // The pixel one in from the tip's top-left corner is compared before and during the fade.
    const raster::Pixel under = before->PixelAt(tip.left + 1, tip.top + 1);
    const raster::Pixel shown = during->PixelAt(tip.left + 1, tip.top + 1);
    const int tipChannels[] = {GetRValue(infoBk), GetGValue(infoBk), GetBValue(infoBk)};
    for (int i = 0; i < 3; ++i) {
        // i = 0, 1, 2 gives shifts 16, 8, 0, which match red, green and blue in tipChannels.
        const int shift = 16 - 8 * i;
        // With alpha 102 the background keeps 255 - 102 = 153: a tip channel of 255 over a
        // background channel of 0 gives 255 * 102 / 255 = 102. The tolerance of 2 allows for
        // rounding.
        EXPECT_NEAR(channel(shown, shift), (tipChannels[i] * 102 + channel(under, shift) * 153) / 255, 2) << i;
    }
    // The right shadow's middle rows: alpha 113 at the tip's edge, scaled by the fade's 102.
    const int y = tip.top + 12;
    for (auto [x, alpha] : {std::pair{tip.right, 113}, std::pair{tip.right + 4, 3}}) {
        const raster::Pixel below = before->PixelAt(x, y), dimmed = during->PixelAt(x, y);
        // Example: 113 * 102 / 255 = 45 and 3 * 102 / 255 = 1, in integer division.
        const int effective = alpha * 102 / 255;
        // Only green is checked: the shadow darkens the pixel below by its alpha, so green 200
        // under alpha 45 becomes 200 * 210 / 255 = 164.
        EXPECT_NEAR(channel(dimmed, 8), channel(below, 8) * (255 - effective) / 255, 2) << x;
    }
    EXPECT_NE(Popup()->GetShadow().GetRightWindow(), nullptr);
    EXPECT_NE(Popup()->GetShadow().GetBottomWindow(), nullptr);
    EXPECT_TRUE(hostwin::WriteScreenPng(testing::TempDir() + "tooltip-fading.png"));
    // The three remaining fade steps end the fade, and the tip is opaque from then on.
    Steps({40, 40, 40});
    ASSERT_EQ(State(), TipState::kShown);
    auto shownScreen = hostwin::ComposeScreen();
    // A COLORREF keeps red in its low byte while a screen pixel keeps it at bit 16, so the
    // expected value is built channel by channel.
    EXPECT_EQ(shownScreen->PixelAt(tip.left + 1, tip.top + 1) & 0xFFFFFFu,
              (static_cast<uint32_t>(tipChannels[0]) << 16) | (static_cast<uint32_t>(tipChannels[1]) << 8) | tipChannels[2]);
    const raster::Pixel below = before->PixelAt(tip.right, y);
    // At full strength the shadow's alpha of 113 darkens the pixel below by itself: a green of 255
    // becomes 255 * 142 / 255 = 142.
    EXPECT_NEAR(channel(shownScreen->PixelAt(tip.right, y), 8), channel(below, 8) * (255 - 113) / 255, 2);
}

TEST_F(ToolTipTest, WithoutAnimationOrShadowsTheTipIsPlainAndShowsAtOnce) {
    // With both flags off there is no fade and no shadow, so the tip goes straight from waiting to
    // shown.
    SetFlag("tooltipAnimation", false);
    SetFlag("dropShadow", false);
    Open();
    MoveTo(150, 150);
    // The hover delay still applies; only the fade is skipped.
    Pass(500);
    EXPECT_EQ(State(), TipState::kShown);
    EXPECT_FALSE(Layered());
    EXPECT_EQ(Popup()->GetShadow().GetRightWindow(), nullptr);
    // Leaving hides the tip at once.
    MoveTo(20, 20);
    EXPECT_EQ(State(), TipState::kHidden) << "no fade out either";
}

// The tip's pop-up and shadows are owned by the window its element is shown in: when the element
// moves to another window they go, and the next show makes them for the new one, so the tip still
// shows after the first window has closed.
TEST_F(ToolTipTest, AnElementMovedToAnotherWindowShowsItsTipThereAfterTheFirstCloses) {
    SetFlag("tooltipAnimation", false);
    Open();
    MoveTo(150, 150);
    Pass(500);
    ASSERT_EQ(State(), TipState::kShown);
    EXPECT_EQ(GetWindow(Popup()->GetHwnd(), GW_OWNER), window->GetHwnd());
    EXPECT_EQ(GetWindow(Popup()->GetShadow().GetRightWindow(), GW_OWNER), window->GetHwnd());

    auto second = std::make_unique<suitest::HiddenWindow>(POINT{400, 100}, Size{200, 100});
    // The element is moved to another window while its tip is shown; the checks that follow show
    // the old pop-up gone.
    ASSERT_EQ(window->RemoveChild(0), owner);
    ASSERT_EQ(second->AddChild(owner), 0);
    second->LayOut(Size{200, 100});
    ShowWindow(second->GetHwnd(), SW_SHOWNA);
    // After the move the tip is hidden and its handles are null, but the pop-up object is still
    // there to be read through owner.
    EXPECT_EQ(State(), TipState::kHidden);
    EXPECT_EQ(Popup()->GetHwnd(), nullptr) << "the first window's pop-up is gone";
    EXPECT_EQ(Popup()->GetShadow().GetRightWindow(), nullptr);
    EXPECT_EQ(Popup()->GetShadow().GetBottomWindow(), nullptr);
    window = std::move(second);  // the first window closes

    // (450, 150) lies inside the second window, which spans x 400..600.
    MoveTo(450, 150);
    Pass(500);
    EXPECT_EQ(State(), TipState::kShown);
    ASSERT_NE(Popup()->GetHwnd(), nullptr);
    EXPECT_TRUE(IsWindowVisible(Popup()->GetHwnd()));
    EXPECT_EQ(GetWindow(Popup()->GetHwnd(), GW_OWNER), window->GetHwnd());
    EXPECT_EQ(GetWindow(Popup()->GetShadow().GetBottomWindow(), GW_OWNER), window->GetHwnd());
}

// The shadows follow the tip without climbing the z-order: a top-most window raised above them
// stays above when the tip moves.
TEST_F(ToolTipTest, ShadowsFollowTheTipWithoutChangingTheirZOrder) {
    SetFlag("tooltipAnimation", false);
    Open();
    MoveTo(150, 150);
    Pass(500);
    ASSERT_EQ(State(), TipState::kShown);
    HWND tip = Popup()->GetHwnd();
    HWND right = Popup()->GetShadow().GetRightWindow(), bottom = Popup()->GetShadow().GetBottomWindow();
    ASSERT_NE(right, nullptr);
    WindowHandle marker;
    // A small top-most window serves as a marker for the z-order checks below.
    marker.Attach(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"Edit", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr));
    ASSERT_NE(marker.Get(), nullptr);
    SetWindowPos(marker.Get(), HWND_TOPMOST, 0, 0, 10, 10, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Walks down the z-order from upper; it is true only if lower is found below it.
    auto above = [](HWND upper, HWND lower) {
        for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w == lower) return true;
        return false;
    };
    // Before the move, the marker must already be above the shadow, or the later check would prove
    // nothing.
    ASSERT_TRUE(above(marker.Get(), right));
    const Rect r = GetWindowRectOnScreen(tip);
    // The tip is moved by (7, 3) with SWP_NOZORDER, so any z-order change would have to come from
    // the shadows' own repositioning.
    SetWindowPos(tip, nullptr, r.left + 7, r.top + 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The right shadow starts at the tip's right edge, so it too moves 7 pixels to the right.
    EXPECT_EQ(GetWindowRectOnScreen(right).left, r.right + 7) << "the shadow followed";
    EXPECT_TRUE(above(marker.Get(), right));
    EXPECT_TRUE(above(marker.Get(), bottom));
}

TEST_F(ToolTipTest, ALayeredWindowThatCannotBeHadFallsBackToPlainShowing) {
    // Every UpdateLayeredWindow call fails, so the fade can't be drawn.
    machine->failures().Fail("UpdateLayeredWindow", ERROR_INVALID_PARAMETER);
    Open();
    MoveTo(150, 150);
    // With no fade the tip is shown at once after the hover delay, and it is hidden at once when
    // the pointer leaves.
    Pass(500);
    EXPECT_EQ(State(), TipState::kShown);
    EXPECT_FALSE(Layered());
    EXPECT_TRUE(IsWindowVisible(Popup()->GetHwnd()));
    MoveTo(20, 20);
    EXPECT_EQ(State(), TipState::kHidden);
}

TEST_F(ToolTipTest, TipsSmallerThanTheirShadowTablesShowWithoutWritingPastThem) {
    struct Case {
        Size content;
        Size rightShadow;  // 0 x 0: none shown
        Size bottomShadow;
    };
    // No padding, no border: the tip is its content's size. The right shadow is as high as the
    // tip, the bottom one 5 narrower: both far below the tables' ten pixels.
    const Case cases[] = {{{0, 0}, {0, 0}, {0, 0}}, {{7, 3}, {5, 3}, {2, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.content.width) + "x" + std::to_string(c.content.height));
        Open();
        // Each case gets a fresh window and owner from Open, and the new tip replaces the default
        // text tip.
        auto* small = new ToolTip;
        // All four inner paddings are zero and the border is transparent, so the window size
        // equals the content size.
        for (const WCHAR* side : {u"InnerPaddingLeft", u"InnerPaddingTop", u"InnerPaddingRight", u"InnerPaddingBottom"})
            small->SetProperty(side, u"0");
        small->SetProperty(u"BorderColor", u"Transparent");
        if (c.content.width > 0) {
            auto* content = new Element;
            const std::string width = "@" + std::to_string(c.content.width), height = "@" + std::to_string(c.content.height);
            content->SetProperty(u"MinWidth", std::u16string(width.begin(), width.end()).c_str());
            content->SetProperty(u"MinHeight", std::u16string(height.begin(), height.end()).c_str());
            ASSERT_EQ(small->AddChild(content), 0);
        }
        owner->SetToolTip(small);
        MoveTo(150, 150);
        // The size is checked one step into the fade, and the shown state three steps later.
        Steps({500, 40});
        ASSERT_NE(Popup(), nullptr);
        EXPECT_EQ(GetWindowSize(Popup()->GetHwnd()), c.content);
        Steps({40, 40, 40});
        EXPECT_EQ(State(), TipState::kShown);
        for (auto [shadow, size] : {std::pair{Popup()->GetShadow().GetRightWindow(), c.rightShadow},
                                    std::pair{Popup()->GetShadow().GetBottomWindow(), c.bottomShadow}}) {
            ASSERT_NE(shadow, nullptr);
            // A shadow window is always made, but it is visible only when its expected size is not
            // zero.
            EXPECT_EQ(IsWindowVisible(shadow) != FALSE, size.width > 0);
            if (size.width > 0) EXPECT_EQ(GetWindowSize(shadow), size);
        }
        MoveTo(20, 20);
        Steps({40, 40, 40, 40});
        EXPECT_EQ(State(), TipState::kHidden);
        // Closing the window before the next case removes this case's tip and shadows.
        window.reset();
    }
}

TEST_F(ToolTipTest, ShadowTablesAreClippedToTheirBitmap) {
    struct Case {
        int width, height;
        bool bottom;
        std::vector<std::pair<std::pair<int, int>, int>> alphas;  // (x, y) and its alpha
    };
    const Case cases[] = {
        {5, 12, false, {{{0, 0}, 13}, {{4, 0}, 1}, {{0, 5}, 113}, {{0, 7}, 113}, {{3, 8}, 13}, {{0, 11}, 13}, {{1, 10}, 28}}},
        {5, 3, false, {{{0, 0}, 13}, {{0, 2}, 75}}},  // both ends overlap: the top rows win
        {5, 1, false, {{{0, 0}, 13}}},
        {12, 5, true, {{{0, 0}, 3}, {{4, 0}, 113}, {{11, 0}, 113}, {{0, 4}, 1}, {{11, 4}, 13}}},
        {2, 5, true, {{{1, 0}, 14}, {{1, 4}, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Every byte starts at 0xEE, so a pixel the fill never reached would show up in the
        // checks.
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height * 4), 0xEE);
        // The last argument picks the bottom shadow's table over the right one.
        FillToolTipShadowPixels(pixels.data(), c.width, c.height, c.bottom);
        for (const auto& [at, alpha] : c.alphas) {
            // Pixels are 4 bytes in row order: in the 5 x 12 case, (0, 5) is at (5 * 5 + 0) * 4 =
            // 100, and its alpha is byte 103.
            const size_t offset = static_cast<size_t>((at.second * c.width + at.first) * 4);
            EXPECT_EQ(pixels[offset + 3], alpha) << at.first << "," << at.second;
            EXPECT_EQ(pixels[offset], 0) << "black";
        }
    }
    // A null buffer of size 0 x 0 must return without writing anything.
    FillToolTipShadowPixels(nullptr, 0, 0, false);
}

TEST_F(ToolTipTest, NearTheScreenEdgesTheTipStaysInsideTheWorkArea) {
    // The work area ends at 760: a pointer near its bottom puts the tip above it.
    Open(POINT{1100, 680});
    // The window spans 1100..1300 by 680..780, so (1270, 750) is inside it and close to the
    // bottom-right corner.
    MoveTo(1270, 750);
    Steps({500, 40, 40, 40, 40});
    ASSERT_EQ(State(), TipState::kShown);
    const Rect tip = GetWindowRectOnScreen(Popup()->GetHwnd());
    // There is no room below the pointer, so the tip must end at or above the pointer's y of 750.
    EXPECT_LE(tip.bottom, 750) << "above the pointer";
    EXPECT_LE(tip.right, 1280) << "pushed back inside";
    EXPECT_GE(tip.left, 0);
}

TEST_F(ToolTipTest, TheWindowTakesOnlyToolTipsAndTheMousePassesThrough) {
    Open();
    MoveTo(150, 150);
    Pass(500);
    ToolTipWindow* popup = Popup();
    ASSERT_NE(popup, nullptr);
    auto* stranger = new Container;
    // AddChild refuses anything that isn't a ToolTip and returns a result code whose message names
    // the rule.
    const int refused = popup->AddChild(stranger);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(refused)), u"'ToolTipWindow' elements can only have 'ToolTip' children.");
    delete stranger;
    // The refused add leaves the pop-up's content as the owner's tip.
    EXPECT_EQ(popup->GetContent(), owner->GetToolTip()) << "the tip it had stays";
    EXPECT_EQ(popup->GetAccessibleRole(), 13);
    EXPECT_EQ(std::u16string(popup->GetTypeName()), u"ToolTipWindow");
    // The tip reports HTTRANSPARENT, so clicks and moves reach the windows under it.
    EXPECT_EQ(SendMessageW(popup->GetHwnd(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);

    Container other;
    // A ToolTip can't be put under an ordinary element.
    const int notAChild = owner->GetToolTip()->SetParent(&other);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(notAChild)), u"'ToolTip' elements cannot be children of other elements.");
    ToolTip tip;
    // "-2" is refused with a non-zero result; reading the value back afterwards gives "-1".
    EXPECT_EQ(tip.SetProperty(u"MillisecondsBeforeShow", u"-2"), 4);
    // Hexadecimal text is accepted: "0x10" becomes 16.
    EXPECT_EQ(tip.SetProperty(u"MillisecondsBeforeHide", u"0x10"), 0);
    EXPECT_EQ(tip.GetMillisecondsBeforeHide(), 16);
    SuiString text;
    ASSERT_TRUE(tip.GetProperty(u"MillisecondsBeforeShow", text));
    EXPECT_EQ(suitest::Utf8(text.c_str()), "-1");
}

TEST_F(ToolTipTest, ItsOwnTimesReplaceTheSystemsAndZeroKeepsItShown) {
    Open();
    // The tip's own times of 0 replace the system's 500 ms wait and 5000 ms display time.
    owner->GetToolTip()->SetProperty(u"MillisecondsBeforeShow", u"0");
    owner->GetToolTip()->SetProperty(u"MillisecondsBeforeHide", u"0");
    MoveTo(150, 150);
    // A show time of 0 starts the fade on the first move, with no clock advance.
    EXPECT_EQ(State(), TipState::kFadingIn) << "at the first move";
    Steps({40, 40, 40, 40});
    // A hide time of 0 means the tip never times out; after a minute it is still shown.
    Pass(60000);
    EXPECT_EQ(State(), TipState::kShown) << "until the pointer leaves";
    MoveTo(20, 20);
    EXPECT_EQ(State(), TipState::kFadingOut);
}

}  // namespace
