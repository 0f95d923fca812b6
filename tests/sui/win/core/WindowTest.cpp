// Top-level windows: first placement, position memory, the close paths and the modal run.
#include "sui/win/core/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/PeImage.h"
#include "host/win/library.h"
#include "host/win/registry.h"
#include "host/win/user.animate.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.menus.h"
#include "host/win/user.position.h"
#include "sui/win/core/Registry.h"
#include "sui/win/core/SuiRuntime.h"
#include "tests/sui/win/core/WindowTestSupport.h"

namespace {

// Must name the same key and value, Position, that StoreRecord writes and that the first test
// reads back directly.
constexpr const WCHAR* kPositionKey = u"HKEY_CURRENT_USER\\Software\\Corvane\\Test\\\\Position";

// A window whose close answers can be set, and which counts its closings.
class TestTopWindow : public Window {
public:
    // The tests below show the split: QueryClose gates the user's closes (SC_CLOSE, command 2) and
    // is skipped by EndWithResult(6). OnClosing receives the result and can still refuse.
    bool QueryClose(int) override { return allowQuery; }
    bool OnClosing(int result) override {
        closings.push_back(result);
        return allowClosing;
    }
    bool allowQuery = true;
    bool allowClosing = true;
    std::vector<int> closings;
};

class WindowTest : public suitest::WindowTest {
protected:
    // Reads the frame rectangle in screen coordinates straight from the system, independently of
    // the window's own accessors.
    static Rect WindowRect(Window& window) {
        RECT r{};
        GetWindowRect(window.GetHwnd(), &r);
        return Rect{r.left, r.top, r.right, r.bottom};
    }
    // A modeless 400 × 300 window remembering its position under the test key.
    void Open(TestTopWindow& window, bool resizable = false) {
        window.SetProperty(u"PreferredWidth", u"@400");
        window.SetProperty(u"PreferredHeight", u"@300");
        window.SetInitialPositionRegKey(kPositionKey);
        window.SetCanResize(resizable);
        window.Create(nullptr, false, true);
        ASSERT_NE(window.GetHwnd(), nullptr);
    }
    void StoreRecord(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteRegistryBinary(HKEY_CURRENT_USER, u"Software\\Corvane\\Test", u"Position", bytes.data(),
                                        static_cast<int>(bytes.size())));
    }
    // Lays out five 32-bit fields in native byte order: the marker, then left, top, right and
    // bottom, 20 bytes in all. 12071976 is the marker that closing a window writes.
    static std::vector<uint8_t> Record(uint32_t marker, int32_t l, int32_t t, int32_t r, int32_t b) {
        std::vector<uint8_t> bytes(20);
        int32_t fields[5] = {static_cast<int32_t>(marker), l, t, r, b};
        std::memcpy(bytes.data(), fields, 20);
        return bytes;
    }
};


TEST_F(WindowTest, AFirstRunIsCentredAndClosingRemembersThePlace) {
    TestTopWindow window;
    Open(window);
    // Centring in the 1280 × 760 work area: (1280 - 400) / 2 = 440, (760 - 300) / 2 = 230, then
    // 440 + 400 = 840 and 230 + 300 = 530.
    EXPECT_EQ(WindowRect(window), (Rect{440, 230, 840, 530})) << "centred in the 1280 x 760 work area";
    SetWindowPos(window.GetHwnd(), nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(window.GetHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.GetHwnd(), nullptr) << "a modeless window is destroyed";
    uint8_t bytes[20] = {};
    // Closing stored the moved position, (100, 50) plus 400 × 300, which gives right 500 and
    // bottom 350.
    ASSERT_TRUE(ReadRegistryBinary(HKEY_CURRENT_USER, u"Software\\Corvane\\Test", u"Position", bytes, 20));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20), Record(12071976, 100, 50, 500, 350));

    TestTopWindow again;
    Open(again);
    EXPECT_EQ(WindowRect(again), (Rect{100, 50, 500, 350})) << "reopened where it was";
}

TEST_F(WindowTest, StoredPositionsAreCheckedAndFittedToTheWorkArea) {
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        bool resizable;
        Rect expected;
    };
    // A record that is rejected falls back to the centred 440, 230, 840, 530. A coordinate of
    // 70000 lies outside the 16-bit range that DecodePosition accepts. A window that is not
    // resizable keeps its 400 × 300 size at the stored top-left corner, and a resizable one takes
    // the stored size. A height of 890 is cut to the work area's 0 to 760, while the width is
    // kept.
    const Case cases[] = {
        {"another marker", Record(12071977, 10, 10, 410, 310), false, {440, 230, 840, 530}},
        {"too short", std::vector<uint8_t>(16, 0), false, {440, 230, 840, 530}},
        {"inverted", Record(12071976, 500, 10, 100, 310), true, {440, 230, 840, 530}},
        {"empty", Record(12071976, 10, 10, 10, 310), true, {440, 230, 840, 530}},
        {"coordinates out of range", Record(12071976, 10, 10, 70000, 310), true, {440, 230, 840, 530}},
        {"far right keeps its size", Record(12071976, 3000, 100, 3400, 400), false, {0, 100, 400, 400}},
        {"a larger stored size is not taken without resizing", Record(12071976, 10, 10, 900, 700), false,
         {10, 10, 410, 310}},
        {"resizable takes the stored size", Record(12071976, 10, 10, 900, 700), true, {10, 10, 900, 700}},
        {"taller than the work area", Record(12071976, 10, 10, 500, 900), true, {10, 0, 500, 760}},
    };
    // Each case overwrites the stored record before a fresh window is opened, and SCOPED_TRACE
    // labels any failure with the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreRecord(c.record);
        TestTopWindow window;
        Open(window, c.resizable);
        EXPECT_EQ(WindowRect(window), c.expected);
    }
}

TEST_F(WindowTest, ATaskbarOnTheLeftMovesTheWorkArea) {
    machine->State<sim::Display>().Change([](sim::DisplaySettings& settings) {
        settings.taskbarEdge = sim::TaskbarEdge::Left;
        settings.monitors[0].work = sim::WorkAreaWithTaskbar(settings.monitors[0].bounds, sim::TaskbarEdge::Left, 40);
    });
    TestTopWindow window;
    Open(window);
    // Here the work area spans x from 40 to 1280 and y from 0 to 800. That gives x = 40 + (1240 -
    // 400) / 2 = 460 and y = (800 - 300) / 2 = 250.
    EXPECT_EQ(WindowRect(window), (Rect{460, 250, 860, 550})) << "centred in the area right of the taskbar";
    // The stored rectangle lies wholly left of the work area. It is moved to x = 40 and keeps its
    // width of 400 and its top of 100.
    StoreRecord(Record(12071976, -500, 100, -100, 400));
    TestTopWindow restored;
    Open(restored);
    EXPECT_EQ(WindowRect(restored), (Rect{40, 100, 440, 400})) << "left of the work area: moved to its left edge";
}

TEST_F(WindowTest, ClosePathsFollowTheRules) {
    TestTopWindow window;
    Open(window);
    window.allowQuery = false;
    // Both are closes by the user, and both go through QueryClose, which refuses here.
    SendMessageW(window.GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    SendMessageW(window.GetHwnd(), WM_COMMAND, 2, 0);
    EXPECT_NE(window.GetHwnd(), nullptr) << "the user's closes are asked";
    window.EndWithResult(50);
    EXPECT_NE(window.GetHwnd(), nullptr) << "50 is no dialog result";
    window.SetCanClose(false);
    // With closing turned off, Close fails and the Close item is removed from the system menu.
    // GetMenuState answers -1 for an item that is missing.
    EXPECT_FALSE(window.Close(2, false));
    HMENU menu = GetSystemMenu(window.GetHwnd(), FALSE);
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND), static_cast<UINT>(-1)) << "no Close item";
    window.SetCanClose(true);
    window.allowClosing = false;
    // Here OnClosing refuses, so Close fails even though closing is allowed.
    EXPECT_FALSE(window.Close(2, false));
    window.allowClosing = true;
    window.EndWithResult(6);
    EXPECT_EQ(window.GetHwnd(), nullptr) << "6 closes even though QueryClose would refuse";
    EXPECT_EQ(window.GetDialogResult(), 6);
    EXPECT_EQ(window.SetProperty(u"TitleBarStyle", u"Tool"), 0) << "no window any more";
}

TEST_F(WindowTest, TitleBarStyleIsSetOnlyBeforeCreation) {
    TestTopWindow window;
    // Code 4 comes back here and for an opacity of 256, while Standard, None and an opacity of 128
    // give 0. After creation the style is refused with 5, and the frame's style is left unchanged.
    EXPECT_EQ(window.SetProperty(u"TitleBarStyle", u"Square"), 4);
    Open(window);
    LONG style = GetWindowLongW(window.GetHwnd(), GWL_STYLE);
    EXPECT_EQ(window.SetProperty(u"TitleBarStyle", u"None"), 5);
    EXPECT_EQ(GetWindowLongW(window.GetHwnd(), GWL_STYLE), style);
    EXPECT_EQ(window.SetProperty(u"Opacity", u"256"), 4);
    EXPECT_EQ(window.SetProperty(u"Opacity", u"128"), 0);
}

TEST_F(WindowTest, AQuitDuringAModalRunEndsItAndReachesTheOuterLoop) {
    TestTopWindow window;
    window.SetProperty(u"PreferredWidth", u"@200");
    // A quit message is queued before the modal run starts.
    PostQuitMessage(3);
    window.RunModal(nullptr);
    // The quit ends the modal run and the window is destroyed. The quit is still in the queue
    // afterwards with its exit code 3, so the outer loop sees it too.
    EXPECT_EQ(window.GetHwnd(), nullptr);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

// A window that asks to be closed as soon as it has a handle: a modal run that ends by itself.
class SelfClosingWindow : public TestTopWindow {
public:
    void OnHostWindowChanged() override {
        TestTopWindow::OnHostWindowChanged();
        // The close is posted rather than sent, so it arrives once the modal loop is running. The
        // run then returns 2.
        if (GetHwnd()) PostMessageW(GetHwnd(), WM_COMMAND, 2, 0);
    }
};

TEST_F(WindowTest, TheOwnerIsActiveAgainAfterAModalRunOrAPopUpEnds) {
    TestTopWindow owner;
    Open(owner);
    ASSERT_EQ(GetActiveWindow(), owner.GetHwnd());
    for (const char16_t* style : {u"Standard", u"None"}) {  // a dialog, then a pop-up without a caption
        SCOPED_TRACE(std::string(style, style + std::char_traits<char16_t>::length(style)));
        SelfClosingWindow modal;
        ASSERT_EQ(modal.SetProperty(u"TitleBarStyle", style), 0);
        modal.SetProperty(u"PreferredWidth", u"@200");
        // After each run the owner must be enabled again and be the active window.
        EXPECT_EQ(modal.RunModal(owner.GetHwnd()), 2);
        EXPECT_TRUE(IsWindowEnabled(owner.GetHwnd()));
        EXPECT_EQ(GetActiveWindow(), owner.GetHwnd()) << "key presses reach the owner at once";
    }
    TestTopWindow popUp;
    popUp.SetProperty(u"TitleBarStyle", u"None");
    popUp.SetProperty(u"PreferredWidth", u"@200");
    popUp.Create(owner.GetHwnd(), false, true);
    ASSERT_NE(popUp.GetHwnd(), nullptr);
    SetActiveWindow(popUp.GetHwnd());
    // A modeless pop-up with an owner closes with true and hands activation back to that owner.
    ASSERT_TRUE(popUp.Close(1, false));
    EXPECT_EQ(GetActiveWindow(), owner.GetHwnd()) << "a modeless pop-up hands the activation back";
}

TEST_F(WindowTest, AWindowThatCannotBeMadeStaysWithoutOne) {
    for (const char* point : {"CreateWindowExW", "RegisterClassExW"}) {
        SCOPED_TRACE(point);
        // A fresh framework: the default class is registered on first use.
        SuiUninitialize();
        ASSERT_TRUE(SuiInitialize(false));
        // Each pass arms a failure at one point. Afterwards the window has no handle and its run
        // mode is 0, and a second Create succeeds. So a failed registration of the default class
        // is tried again on the next Create.
        machine->failures().Fail(point, 8, 1);
        TestTopWindow window;
        window.Create(nullptr, false, true);
        EXPECT_EQ(window.GetHwnd(), nullptr);
        EXPECT_EQ(window.GetRunMode(), 0);
        window.Create(nullptr, false, true);
        EXPECT_NE(window.GetHwnd(), nullptr) << "the next try works";
    }
}

TEST_F(WindowTest, PositionRecordsDecodeOnlyWhenSound) {
    RECT rect{};
    // An encoded record decodes to the same rectangle, including a negative left edge.
    auto good = Window::EncodePosition(RECT{-10, 20, 300, 400});
    EXPECT_TRUE(Window::DecodePosition(good.data(), good.size(), rect));
    EXPECT_EQ((Rect{rect.left, rect.top, rect.right, rect.bottom}), (Rect{-10, 20, 300, 400}));
    // The rejected records are a wrong marker, a zero width, a bottom above the top, a left below
    // -32768, and a right above 32767. A length of 19 and a null buffer are also refused.
    const std::vector<uint8_t> bad[] = {
        Record(1, 0, 0, 10, 10),
        Record(12071976, 0, 0, 0, 10),
        Record(12071976, 0, 10, 10, 5),
        Record(12071976, -32769, 0, 10, 10),
        Record(12071976, 0, 0, 32768, 10),
    };
    for (const auto& record : bad) EXPECT_FALSE(Window::DecodePosition(record.data(), record.size(), rect));
    EXPECT_FALSE(Window::DecodePosition(good.data(), 19, rect));
    EXPECT_FALSE(Window::DecodePosition(nullptr, 20, rect));
}

TEST_F(WindowTest, TheCaptionFliesToTheTrayAndBackOnlyWhenTheSystemAnimates) {
    // With a manual clock that advances on sleep, the animation's wait shows up as exactly
    // kCaptionAnimationMs on the tick count.
    machine->clock().UseManual(/*advanceOnSleep=*/true);
    auto animations = [&] { return machine->State<sim::Display>().Animations(); };
    const sim::DisplayRect placed{440, 230, 840, 530};
    const sim::DisplayRect tray{1180, 760, 1264, 800};  // the band near the far end of the taskbar
    TestTopWindow window;
    window.AnimateToTray();
    EXPECT_TRUE(animations().empty()) << "no window yet";
    Open(window);

    // Animating to the tray needs a visible window that is not minimised, and animating back needs
    // a hidden one. Neither call changes whether the window is visible.
    window.AnimateFromTray();
    EXPECT_TRUE(animations().empty()) << "a visible window does not come from the tray";
    const uint64_t before = machine->clock().TickCountMs();
    window.AnimateToTray();
    ASSERT_EQ(animations().size(), 1u);
    EXPECT_EQ(animations()[0].window, reinterpret_cast<uintptr_t>(window.GetHwnd()));
    EXPECT_EQ(animations()[0].from, placed);
    EXPECT_EQ(animations()[0].to, tray);
    EXPECT_EQ(machine->clock().TickCountMs(), before + kCaptionAnimationMs);
    EXPECT_TRUE(IsWindowVisible(window.GetHwnd())) << "the window's state does not change";

    ShowWindow(window.GetHwnd(), SW_HIDE);
    window.AnimateToTray();
    EXPECT_EQ(animations().size(), 1u) << "a hidden window does not go to the tray";
    window.AnimateFromTray();
    ASSERT_EQ(animations().size(), 2u);
    EXPECT_EQ(animations()[1].from, tray);
    EXPECT_EQ(animations()[1].to, placed);
    EXPECT_FALSE(IsWindowVisible(window.GetHwnd()));

    // Once the window has been minimised, neither call records an animation, even after it is
    // hidden.
    ShowWindow(window.GetHwnd(), SW_SHOWMINIMIZED);
    window.AnimateToTray();
    ShowWindow(window.GetHwnd(), SW_HIDE);
    window.AnimateFromTray();
    EXPECT_EQ(animations().size(), 2u) << "a minimised window is not animated";

    ShowWindow(window.GetHwnd(), SW_RESTORE);
    // With the system's animation flag off, nothing is recorded even for a visible restored
    // window.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.flags["animation"] = false; });
    window.AnimateToTray();
    EXPECT_EQ(animations().size(), 2u) << "the system's minimise animation is off";
}

TEST_F(WindowTest, TheScreenSaverAndFullScreenQuestionIsPassedOn) {
    // The answer comes straight from the simulated display's state.
    EXPECT_FALSE(Window::IsScreenSaverOrFullScreenForeground());
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.screenSaverRunning = true; });
    EXPECT_TRUE(Window::IsScreenSaverOrFullScreenForeground());
}

TEST_F(WindowTest, TheTitleComesFromAStringResourceInTheUiLanguage) {
    // Strings are placed at index 3 of each block. Resource type 6 is RT_STRING, and block 1 holds
    // string IDs 0 to 15.
    std::vector<std::u16string> english(16), german(16);
    english[3] = u"Setup";
    german[3] = u"Einrichtung";
    machine->disk().WriteFile(machine->ExecutablePath(),
                              sim::MakeExecutableImage({{uint16_t{6}, uint16_t{1}, 0x0409, sim::MakeStringTableBlock(english)},
                                                        {uint16_t{6}, uint16_t{1}, 0x0407, sim::MakeStringTableBlock(german)}}));
    // The previous module and language are saved here and restored at the end, so later tests see
    // the original settings.
    HMODULE previousModule = SuiSetResourceModule(GetModuleHandleW(nullptr));
    LANGID previousLanguage = SuiGetUiLanguage();
    // The UI language is set to 0x0407, the language ID of the German block, so that block is the
    // one chosen.
    SuiSetUiLanguage(0x0407);
    TestTopWindow window;
    Open(window);
    auto shown = [&] {
        WCHAR text[64] = {};
        GetWindowTextW(window.GetHwnd(), text, 64);
        return std::u16string(text);
    };
    EXPECT_EQ(window.SetTitleFromResource(3), kSuiOk);
    EXPECT_EQ(std::u16string(window.GetTitle()), u"Einrichtung");
    EXPECT_EQ(shown(), u"Einrichtung") << "applied to the frame like Title";
    // ID 40 is in neither table. The call answers kSuiResourceMissing and does not touch the
    // title.
    EXPECT_EQ(window.SetTitleFromResource(40), kSuiResourceMissing);
    EXPECT_EQ(shown(), u"Einrichtung") << "a missing string leaves the title";
    SuiSetUiLanguage(previousLanguage);
    SuiSetResourceModule(previousModule);
}

}  // namespace
