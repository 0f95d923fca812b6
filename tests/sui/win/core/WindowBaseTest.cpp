// The window host over real windows of the stand-in: coalesced layout, painting through the back
// buffer, the keyboard filter and drag detection driven through the input stream.
#include "sui/win/core/WindowBase.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::HiddenWindow;

// Fills its area and records what it is asked to paint and which keys reach it.
class WindowBaseProbe : public Element {
public:
    // Being a tab stop lets the probe take the focus and join Tab navigation.
    WindowBaseProbe() { SetIsTabStop(true); }
    // Desires all the space offered, so it fills the window's client area.
    void Measure(Size available) override { SetDesiredSize(available); }
    // A null clip is recorded as an empty Rect.
    void Paint(HDC, const Rect* clip, int) override { clips.push_back(clip ? *clip : Rect{}); }
    bool OnKeyDown(UINT key, ModifierKeys, Element*) override {
        keys.push_back(key);
        return true;
    }
    bool WantsEnterKey(ModifierKeys) override { return wantsEnter; }
    bool WantsEscapeKey(ModifierKeys) override { return wantsEscape; }
    bool OnMouseDown(MouseButtons button, POINT, Element*) override {
        // Drag detection is requested only when a test sets detectDrags.
        if (detectDrags) RequestDragDetection(button);
        return true;
    }
    DWORD GetDragData(DragData&, MouseButtons) override {
        ++dragDataAsked;
        return 1;
    }
    void OnDragFinished(MouseButtons, DWORD) override { ++dragsFinished; }
    // Records the allowed effects, the modifier mask and the button mask, in that order, and
    // answers 1; OnDrop records the same way and answers 2, so the test can tell which handler
    // answered.
    DWORD OnDragOver(IUnknown*, DWORD allowed, ModifierKeys modifiers, MouseButtons buttons, POINT, Element*) override {
        dragOver = {allowed, static_cast<DWORD>(modifiers.mask), static_cast<DWORD>(buttons.mask)};
        return 1;
    }
    DWORD OnDrop(IUnknown*, DWORD effect, ModifierKeys modifiers, MouseButtons buttons, POINT, Element*) override {
        drop = {effect, static_cast<DWORD>(modifiers.mask), static_cast<DWORD>(buttons.mask)};
        return 2;
    }

    std::vector<Rect> clips;
    std::vector<UINT> keys;
    bool wantsEnter = false;
    bool wantsEscape = false;
    bool detectDrags = false;
    int dragDataAsked = 0;
    int dragsFinished = 0;
    std::vector<DWORD> dragOver, drop;  // effects, modifiers, buttons
};

// Records the commands that reach the window.
class CommandWindow : public HiddenWindow {
public:
    using HiddenWindow::HiddenWindow;
    // Records each command id and reports it handled.
    bool OnCommand(UINT id) override {
        commands.push_back(id);
        return true;
    }
    std::vector<UINT> commands;
};

class WindowBaseTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        machine->clock().UseManual();
    }
    // The simulated input queue; PumpInput feeds it through the message loop.
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // A shown window at (100, 100), 200 × 100, whose whole area is the probe.
    std::unique_ptr<CommandWindow> ShownWindow(WindowBaseProbe*& probe) {
        // The window stands at (100, 100) and the probe fills it. It is shown without activation,
        // then its records and the probe's clips are cleared, so each test sees only what it
        // causes.
        auto window = std::make_unique<CommandWindow>(POINT{100, 100});
        probe = new WindowBaseProbe;
        EXPECT_EQ(window->AddChild(probe), 0);
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        window->ClearRecords();
        probe->clips.clear();
        return window;
    }
};

TEST_F(WindowBaseTest, LayoutRequestsCoalesceAndAPaintFirstRunsTheLayout) {
    WindowBaseProbe* probe = nullptr;
    auto window = ShownWindow(probe);
    // Ten layout requests post a single layout message and leave the layout marked pending.
    for (int i = 0; i < 10; ++i) window->ScheduleLayout();
    EXPECT_EQ(window->TakePosted(WindowBase::LayoutMessage()).size(), 1u) << "ten requests, one message";
    EXPECT_TRUE(window->IsLayoutPending());

    // A paint that arrives with a layout pending runs the layout and paints nothing.
    InvalidateRect(window->GetHwnd(), nullptr, FALSE);
    UpdateWindow(window->GetHwnd());
    EXPECT_EQ(window->layoutPasses, 1) << "the paint ran the pending layout";
    EXPECT_TRUE(probe->clips.empty()) << "and painted nothing";
    EXPECT_FALSE(window->IsLayoutPending());
    // The skipped paint left the region invalid, so the next UpdateWindow paints it without a
    // second layout pass.
    UpdateWindow(window->GetHwnd());
    EXPECT_EQ(probe->clips.size(), 1u) << "the next paint paints";
    EXPECT_EQ(window->layoutPasses, 1);

    HiddenWindow windowless;
    // Once its HWND is destroyed, a window ignores ScheduleLayout and no layout becomes pending.
    DestroyWindow(windowless.GetHwnd());
    windowless.ScheduleLayout();
    EXPECT_FALSE(windowless.IsLayoutPending()) << "no window, no layout";
}

TEST_F(WindowBaseTest, AFewSmallRectanglesArePaintedPiecewise) {
    WindowBaseProbe* probe = nullptr;
    auto window = ShownWindow(probe);
    HWND hwnd = window->GetHwnd();
    struct Case {
        const char* what;
        std::vector<RECT> invalid;
        std::vector<Rect> painted;
    };
    // Two distant rectangles are painted separately. Two overlapping ones whose union covers most
    // of the 200 × 100 client are painted as one clip of the whole client, and a single rectangle
    // is painted as itself.
    const Case cases[] = {
        {"two far apart", {{0, 0, 10, 10}, {150, 80, 160, 90}}, {{0, 0, 10, 10}, {150, 80, 160, 90}}},
        {"overlapping, most of the box", {{0, 0, 120, 60}, {60, 30, 200, 100}}, {{0, 0, 200, 100}}},
        {"one", {{20, 20, 40, 30}}, {{20, 20, 40, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const RECT& r : c.invalid) InvalidateRect(hwnd, &r, FALSE);
        UpdateWindow(hwnd);
        EXPECT_EQ(probe->clips, c.painted);
        probe->clips.clear();
    }
}

TEST_F(WindowBaseTest, TheBackBufferIsMadeAgainOnlyWhenTheClientGrows) {
    WindowBaseProbe* probe = nullptr;
    auto window = ShownWindow(probe);
    const BackBuffer& buffer = window->GetBackBuffer();
    EXPECT_EQ(buffer.GetCreationCount(), 1);
    struct Step {
        Size client;
        int creations;
    };
    // The buffer is made again only when the width or height exceeds the current one. 120 × 60 and
    // 200 × 100 fit the first buffer; 260 wide makes the second and 140 high the third; 50 × 50
    // keeps it, so it ends at 260 × 140.
    for (Step step : {Step{{120, 60}, 1}, Step{{200, 100}, 1}, Step{{260, 100}, 2}, Step{{260, 140}, 3}, Step{{50, 50}, 3}}) {
        window->LayOut(step.client);
        UpdateWindow(window->GetHwnd());
        EXPECT_EQ(buffer.GetCreationCount(), step.creations) << step.client.width << " x " << step.client.height;
    }
    EXPECT_EQ(buffer.GetWidth(), 260);
    EXPECT_EQ(buffer.GetHeight(), 140);
}

TEST_F(WindowBaseTest, AFailedBufferLeavesTheWindowUnpainted) {
    WindowBaseProbe* probe = nullptr;
    auto window = ShownWindow(probe);
    // CreateDIBSection fails once, and the 300 × 150 layout needs a bigger buffer. Nothing is
    // painted and the buffer holds no bitmap.
    machine->failures().Fail("CreateDIBSection", 8, 1);
    window->LayOut(Size{300, 150});
    UpdateWindow(window->GetHwnd());
    EXPECT_TRUE(probe->clips.empty());
    EXPECT_EQ(window->GetBackBuffer().GetBitmap(), nullptr);
}

TEST_F(WindowBaseTest, KeysTheFocusedElementWantsPassToIt) {
    WindowBaseProbe* probe = nullptr;
    auto window = ShownWindow(probe);
    // With the probe focused, the filter asks it whether it wants Enter and Escape.
    probe->SetFocus();
    auto& keyboard = machine->State<sim::Keyboard>();
    struct Case {
        const char* what;
        int key;
        bool wantsEnter, wantsEscape;
        int32_t escapeAction;
        bool filtered;             // the window's filter took the key
        std::vector<UINT> commands;  // what reached the window's command handling
    };
    // The filter takes Escape when its action is not 0 and sends the action as a command. It
    // leaves Escape alone when the action is 0 or the element wants the key. It takes an unwanted
    // Enter with no default button but sends nothing, and other keys pass.
    const Case cases[] = {
        {"Escape sends its action", VK_ESCAPE, false, false, 2, true, {2}},
        {"Escape with action None", VK_ESCAPE, false, false, 0, false, {}},
        {"Escape the element wants", VK_ESCAPE, false, true, 2, false, {}},
        {"Enter the element wants", VK_RETURN, true, false, 2, false, {}},
        {"Enter without a default button", VK_RETURN, false, false, 2, true, {}},
        {"another key", 'A', false, false, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe->wantsEnter = c.wantsEnter;
        probe->wantsEscape = c.wantsEscape;
        window->commands.clear();
        window->SetEscapeKeyAction(c.escapeAction);
        keyboard.SetDown(c.key, true);
        MSG msg{window->GetHwnd(), WM_KEYDOWN, static_cast<WPARAM>(c.key), 0, 0, {0, 0}};
        EXPECT_EQ(window->PreTranslateMessage(&msg), c.filtered);
        keyboard.SetDown(c.key, false);
        EXPECT_EQ(window->commands, c.commands);
    }
    probe->keys.clear();
    MSG escape{window->GetHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    window->SetEscapeKeyAction(0);
    // With action 0, SuiIsDialogMessage dispatches the Escape to the focused element's OnKeyDown
    // and reports it handled. For a null window it returns false.
    EXPECT_TRUE(SuiIsDialogMessage(window->GetHwnd(), &escape)) << "dispatched by the filter";
    EXPECT_EQ(probe->keys, (std::vector<UINT>{VK_ESCAPE})) << "an ordinary key for the element";
    EXPECT_FALSE(SuiIsDialogMessage(nullptr, &escape)) << "no window of ours";
}

TEST_F(WindowBaseTest, TabAndCtrlTabMoveTheFocusAroundAndF6GoesBackToTheStart) {
    HiddenWindow window;
    auto* panel = new OverlapPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    auto* first = new WindowBaseProbe;
    auto* second = new WindowBaseProbe;
    ASSERT_EQ(panel->AddChild(first), 0);
    ASSERT_EQ(panel->AddChild(second), 0);
    // Focus starts on the second probe, the last tab stop.
    second->SetFocus();
    auto& keyboard = machine->State<sim::Keyboard>();
    // Holds the given modifiers down in the simulated keyboard while the key goes through the
    // filter, which must take it, then releases them.
    auto press = [&](int key, std::vector<int> held) {
        for (int k : held) keyboard.SetDown(k, true);
        MSG msg{window.GetHwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 0, 0, {0, 0}};
        EXPECT_TRUE(window.PreTranslateMessage(&msg));
        for (int k : held) keyboard.SetDown(k, false);
    };
    press(VK_TAB, {});
    EXPECT_EQ(GetFocusedElement(), first) << "Tab on the last stop wraps to the first";
    press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(GetFocusedElement(), second) << "Shift+Tab on the first wraps to the last";
    press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(GetFocusedElement(), first) << "Ctrl+Tab outside a tab container moves like Tab";
    second->SetFocus();
    press(0x75, {});  // F6
    EXPECT_EQ(GetFocusedElement(), first) << "F6: the initial focus element";
}

TEST_F(WindowBaseTest, KeysReachAWindowThatHoldsTheFocusItself) {
    HiddenWindow window;
    ASSERT_EQ(window.AddChild(new OverlapPanel), 0);
    // The panel has no tab stop, so the focus can only rest on the window itself.
    window.SetFocus();
    ASSERT_EQ(GetFocusedElement(), &window) << "nothing else to focus";
    auto& keyboard = machine->State<sim::Keyboard>();
    window.SetEscapeKeyAction(2);
    for (int key : {VK_TAB, VK_ESCAPE, int{'A'}}) {
        SCOPED_TRACE(key);
        keyboard.SetDown(key, true);
        MSG msg{window.GetHwnd(), WM_KEYDOWN, static_cast<WPARAM>(key), 0, 0, {0, 0}};
        // Tab and Escape (action 2) are taken by the filter; 'A' is not.
        EXPECT_EQ(window.PreTranslateMessage(&msg), key != 'A') << "filtered once, without asking itself again";
        keyboard.SetDown(key, false);
    }
}

TEST_F(WindowBaseTest, TheFocusComesBackAfterDeactivation) {
    HiddenWindow window;
    auto* panel = new OverlapPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    auto* first = new WindowBaseProbe;
    auto* second = new WindowBaseProbe;
    ASSERT_EQ(panel->AddChild(first), 0);
    ASSERT_EQ(panel->AddChild(second), 0);
    HiddenWindow other(POINT{400, 400});
    // Each pass focuses the second probe, then moves the focus to the other window and back. The
    // focus returns to the second probe if it can still interact, and otherwise falls to the
    // first.
    for (bool canInteract : {true, false}) {
        SCOPED_TRACE(canInteract ? "the element can still interact" : "it was disabled meanwhile");
        // Re-enabled at the start of each pass, because the second pass disables it.
        second->SetDisabled(false);
        second->SetFocus();
        ASSERT_EQ(GetFocus(), window.GetHwnd());
        other.SetFocus();
        EXPECT_NE(GetFocusedElement(), second);
        second->SetDisabled(!canInteract);
        SetFocus(window.GetHwnd());
        EXPECT_EQ(GetFocusedElement(), canInteract ? static_cast<Element*>(second) : first);
    }
}

TEST_F(WindowBaseTest, DragDetectionStartsOnlyOutsideTheDeadZone) {
    WindowBaseProbe* probe = nullptr;
    auto window = ShownWindow(probe);
    probe->detectDrags = true;
    SetForegroundWindow(window->GetHwnd());
    // SM_CXDRAG is the width of the dead zone, so dx - 1 stays inside it and dx + 1 leaves it.
    int dx = GetSystemMetrics(SM_CXDRAG);
    struct Case {
        const char* what;
        int moveBy;
        bool escape;
        int dragDataAsked;
    };
    const Case cases[] = {
        {"released inside the dead zone", dx - 1, false, 0},
        {"moved past it", dx + 1, false, 1},
        {"Escape first", dx + 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe->dragDataAsked = probe->dragsFinished = 0;
        Input().MoveTo(150, 150, 1000);
        Input().ButtonDown();
        if (c.escape) Input().Key(VK_ESCAPE);
        Input().MoveTo(150 + c.moveBy, 150);
        Input().ButtonUp();
        // After each case no window may still hold the mouse capture.
        EXPECT_TRUE(hostwin::PumpInput());
        EXPECT_EQ(probe->dragDataAsked, c.dragDataAsked);
        // OnDragFinished must follow every drag that asked for data, and no other.
        EXPECT_EQ(probe->dragsFinished, c.dragDataAsked) << "finished whenever a drag started";
        EXPECT_EQ(GetCapture(), nullptr);
    }

    // The button press starts the detection loop. The quit posted while it runs must end that loop
    // and be posted again, so the outer peek loop still sees WM_QUIT with code 7.
    Input().MoveTo(150, 150, 1000);
    Input().ButtonDown();
    PostQuitMessage(7);
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) DispatchMessageW(&msg);
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "the quit left the detection loop and came again";
    EXPECT_EQ(msg.wParam, 7u);
    // Releases the button and pumps, leaving the input queue empty.
    Input().ButtonUp();
    hostwin::PumpInput();
}

TEST_F(WindowBaseTest, DragsOverTheWindowReachTheElementUnderThePoint) {
    // Buttons and modifiers have types of their own: a call cannot swap them.
    static_assert(!std::is_convertible_v<MouseButtons, ModifierKeys> && !std::is_convertible_v<ModifierKeys, MouseButtons>);
    WindowBaseProbe* probe = nullptr;
    auto window = ShownWindow(probe);
    // (150, 150) lies inside the window at (100, 100), so the probe answers 1 and becomes the drop
    // target. At (50, 50), outside, the call answers 0 and the target is left unchanged.
    EXPECT_EQ(window->DragOverAt(nullptr, 0, MouseButtons{1}, ModifierKeys{2}, POINT{150, 150}), 1u);
    EXPECT_EQ(probe->dragOver, (std::vector<DWORD>{0x80000007, 2, 1})) << "0 allows every effect";
    EXPECT_EQ(GetElementReferences().dropTarget, probe);
    EXPECT_EQ(window->DragOverAt(nullptr, 1, MouseButtons{1}, ModifierKeys{}, POINT{50, 50}), 0u) << "outside";
    EXPECT_EQ(GetElementReferences().dropTarget, probe) << "left as it was";
    // DropAt takes the buttons, modifiers and effect in that order; the probe records them as
    // effect 3, modifiers 1, buttons 4.
    EXPECT_EQ(window->DropAt(nullptr, MouseButtons{4}, ModifierKeys{1}, 3, POINT{150, 150}), 2u);
    EXPECT_EQ(probe->drop, (std::vector<DWORD>{3, 1, 4}));
    // DragLeaveAll clears the drop target.
    window->DragLeaveAll();
    EXPECT_EQ(GetElementReferences().dropTarget, nullptr);
    EXPECT_EQ(window->DoDragDrop(nullptr, MouseButtons{1}, 1), 0u) << "no drop target registered yet";
}

TEST_F(WindowBaseTest, PaintedPixelsReachTheWindow) {
    HiddenWindow window(POINT{100, 100}, Size{60, 40});
    auto* panel = new Container;
    ASSERT_EQ(window.AddChild(panel), 0);
    panel->SetFillHorizontal(true);
    panel->SetFillVertical(true);
    ASSERT_EQ(panel->SetProperty(u"BackgroundColor", u"#336699"), 0);
    ASSERT_EQ(panel->SetProperty(u"BorderColor", u"#FF0000"), 0);
    ASSERT_EQ(panel->SetProperty(u"PaddingLeft", u"@10"), 0);
    ShowWindow(window.GetHwnd(), SW_SHOWNA);
    window.ClearRecords();
    UpdateWindow(window.GetHwnd());
    // Reads the pixels shown in the window; the comparisons mask off the top byte so only the
    // colour is compared.
    auto pixels = hostwin::WindowPixels(window.GetHwnd());
    ASSERT_NE(pixels, nullptr);
    // Column 5 shows the window's own background. The panel's red border starts at column 10 and
    // reaches the far corner (59, 39), and its fill shows at (30, 20).
    EXPECT_EQ(pixels->PixelAt(5, 20) & 0xFFFFFF, 0xFFFFFFu) << "the window's own background: the window colour";
    EXPECT_EQ(pixels->PixelAt(10, 20) & 0xFFFFFF, 0xFF0000u) << "the panel's border";
    EXPECT_EQ(pixels->PixelAt(59, 39) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels->PixelAt(30, 20) & 0xFFFFFF, 0x336699u) << "its background";
}

TEST_F(WindowBaseTest, AWindowIsNeverAChildAndHasItsProperties) {
    HiddenWindow window;
    OverlapPanel panel;
    // A window offered as a child is refused with NotAChildResult, whose message is checked next.
    EXPECT_EQ(panel.AddChild(&window), WindowBase::NotAChildResult());
    EXPECT_EQ(std::u16string(GetSuiResultMessage(WindowBase::NotAChildResult())),
              u"'WindowBase' elements cannot be children of other elements.");
    EXPECT_EQ(window.SetProperty(u"EscapeKeyAction", u"Next"), 0);
    EXPECT_EQ(window.GetEscapeKeyAction(), 50);
    EXPECT_EQ(window.SetProperty(u"OverrideCursor", u"Hand"), 0);
    // "Hand" is accepted; "Pointer" is refused with result 4.
    EXPECT_EQ(window.SetProperty(u"OverrideCursor", u"Pointer"), 4);
    // An accelerator table from a library that cannot be found still returns 0.
    EXPECT_EQ(window.SetProperty(u"AcceleratorTableId", u"missing.dll#ACCEL"), 0) << "a missing table is no error";
    // A window refuses to be hidden or collapsed through these setters, answering 10 to both.
    EXPECT_EQ(window.SetVisible(false), 10);
    EXPECT_EQ(window.SetCollapsed(true), 10);
    // The check is true for the window's HWND and false for null.
    EXPECT_TRUE(WindowAllowsChildWindows(window.GetHwnd()));
    EXPECT_FALSE(WindowAllowsChildWindows(nullptr));
}

}  // namespace
