// Window classes, window handles, object binding and the window measurements.
#include "sui/win/core/WindowHelpers.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/sim/Display.h"
#include "host/win/library.h"
#include "host/win/user.focus.h"
#include "host/win/user.menus.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/SuiRuntime.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using WindowHelpersTest = suitest::FrameworkTest;

// Hands every message to DefWindowProcW, so windows of the test classes behave as plain default
// windows.
LRESULT CALLBACK WindowHelpersPlain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// A registered class of the framework, unregistered when it goes.
struct UiClass {
    // The atom is 0 when registration fails, which the tests check before using it. The destructor
    // releases the class by atom, so no test's class outlives it.
    explicit UiClass(const WCHAR* name, UINT style = 0) : name(name), atom(RegisterUiWindowClass(name, &WindowHelpersPlain, style)) {}
    ~UiClass() { UnregisterClassAtom(atom); }
    const WCHAR* name;
    ATOM atom;
};

// The registered class name gets the suffix _0x00400000 seen in the expected string. The
// background brush is 6, which is COLOR_WINDOW + 1 in the usual Win32 convention.
TEST_F(WindowHelpersTest, ClassNamesCarryTheModulesBaseAddress) {
    UiClass timer(u"__Sui_WndClass_UiTimerWndClass");
    ASSERT_NE(timer.atom, 0);
    WindowHandle window;
    // The window is created from the atom rather than the name, so GetClassNameW reports the name
    // that was actually registered.
    ASSERT_TRUE(window.Create(timer.atom, u"", nullptr, nullptr, 0, 0, nullptr));
    WCHAR name[80] = {};
    GetClassNameW(window.Get(), name, 80);
    EXPECT_EQ(std::u16string(name), u"__Sui_WndClass_UiTimerWndClass_0x00400000");
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    // Looking up the suffixed name in the process's own module shows that the class exists under
    // exactly that name.
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), name, &info));
    EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6))) << "the system window colour";
    EXPECT_NE(info.hCursor, nullptr);
    window.Destroy();

    // Every rejected registration answers 0. The cases are an empty name, a null name, a null
    // window procedure, a name already registered, and a failure of RegisterClassExW itself.
    EXPECT_EQ(RegisterUiWindowClass(u"", &WindowHelpersPlain, 0), 0);
    EXPECT_EQ(RegisterUiWindowClass(nullptr, &WindowHelpersPlain, 0), 0);
    EXPECT_EQ(RegisterUiWindowClass(u"__Sui_WndClass_X", nullptr, 0), 0);
    EXPECT_EQ(RegisterUiWindowClass(timer.name, &WindowHelpersPlain, 0), 0) << "registered already";
    // Arms the simulated machine so that RegisterClassExW fails with ERROR_NOT_ENOUGH_MEMORY,
    // which drives the framework's failure path.
    machine->failures().Fail("RegisterClassExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(RegisterUiWindowClass(u"__Sui_WndClass_Y", &WindowHelpersPlain, 0), 0);
    UnregisterUiWindowClass(u"__Sui_WndClass_Z");  // never registered: nothing
}

// The live count is shared by every WindowHandle, so the test checks changes from this starting
// value and not absolute numbers.
TEST_F(WindowHelpersTest, WindowHandlesOwnTheirWindows) {
    UiClass plain(u"__Sui_WndClass_HandleTest");
    int live = WindowHandle::GetLiveCount();
    {
        WindowHandle a;
        ASSERT_TRUE(a.Create(plain.atom, u"A", nullptr, nullptr, WS_POPUP, 0, nullptr));
        HWND first = a.Get();
        // Creating again on a holder that already owns a window replaces that window. The old one
        // is destroyed, so the count is only one above the start.
        ASSERT_TRUE(a.Create(plain.atom, u"A2", nullptr, nullptr, WS_POPUP, 0, nullptr));
        EXPECT_FALSE(IsWindow(first)) << "the window held before is destroyed";
        EXPECT_EQ(WindowHandle::GetLiveCount(), live + 1);
        // Detach gives up the HWND without destroying it and removes it from the live count.
        // Attach on another holder takes it over and counts it again.
        HWND taken = a.Detach();
        EXPECT_EQ(WindowHandle::GetLiveCount(), live);
        WindowHandle b;
        b.Attach(taken);
        EXPECT_EQ(WindowHandle::GetLiveCount(), live + 1);
        // The window is destroyed behind the holder's back. The following Destroy must still bring
        // the count back to the start.
        DestroyWindow(taken);  // gone by other means
        b.Destroy();
        EXPECT_EQ(WindowHandle::GetLiveCount(), live);
        // A zero atom makes Create fail. The holder has held nothing since Detach, so the count
        // stays where it is.
        EXPECT_FALSE(a.Create(0, u"", nullptr, nullptr, 0, 0, nullptr)) << "no class";
        EXPECT_EQ(WindowHandle::GetLiveCount(), live);
        // This window is left alive on purpose, so the check after the scope shows that the
        // holder's destructor destroys it.
        ASSERT_TRUE(a.Create(plain.atom, u"A3", nullptr, nullptr, WS_POPUP, 0, nullptr));
    }
    EXPECT_EQ(WindowHandle::GetLiveCount(), live) << "destroyed with the holder";
}

TEST_F(WindowHelpersTest, ObjectsAndOwningElementsAreBoundToWindows) {
    UiClass plain(u"__Sui_WndClass_BindTest");
    WindowHandle window;
    ASSERT_TRUE(window.Create(plain.atom, u"", nullptr, nullptr, WS_POPUP, 0, nullptr));
    HWND hwnd = window.Get();
    // Pointers are 64-bit: the whole value comes back.
    auto* object = reinterpret_cast<void*>(static_cast<uintptr_t>(0x7FEDCBA987654320ull));
    SetObjectForHwnd(hwnd, object);
    EXPECT_EQ(GetObjectFromHwnd(hwnd), object);
    // A null window reads back as null rather than failing.
    EXPECT_EQ(GetObjectFromHwnd(nullptr), nullptr);

    Panel element;
    SetOwningElement(hwnd, &element);
    EXPECT_EQ(GetOwningElement(hwnd), &element);
    Element* seen = &element;
    // The owning element is kept per thread. From another thread the getter answers null and the
    // setter has no effect, as the two checks after the join show.
    std::thread other([&] {
        seen = GetOwningElement(hwnd);
        SetOwningElement(hwnd, nullptr);
    });
    // Joining before the checks makes the other thread's write to seen visible, and no access to
    // it overlaps.
    other.join();
    EXPECT_EQ(seen, nullptr) << "another thread's window answers nothing";
    EXPECT_EQ(GetOwningElement(hwnd), &element) << "and is not changed from there";
    SetOwningElement(hwnd, nullptr);
    EXPECT_EQ(GetOwningElement(hwnd), nullptr);

    // A named property holds a HANDLE-sized value. An empty name is refused when setting and finds
    // nothing when reading, and removal returns the value that was removed.
    EXPECT_TRUE(SetWindowProperty(hwnd, u"Answer", reinterpret_cast<HANDLE>(42)));
    EXPECT_EQ(GetWindowProperty(hwnd, u"Answer"), reinterpret_cast<HANDLE>(42));
    EXPECT_FALSE(SetWindowProperty(hwnd, u"", reinterpret_cast<HANDLE>(1)));
    EXPECT_EQ(GetWindowProperty(hwnd, u""), nullptr);
    EXPECT_EQ(RemoveWindowProperty(hwnd, u"Answer"), reinterpret_cast<HANDLE>(42));
    EXPECT_EQ(GetWindowProperty(hwnd, u"Answer"), nullptr);
}

TEST_F(WindowHelpersTest, StylesShowingAndMeasuring) {
    UiClass plain(u"__Sui_WndClass_MeasureTest");
    WindowHandle top, child;
    ASSERT_TRUE(top.Create(plain.atom, u"", nullptr, nullptr, WS_OVERLAPPEDWINDOW, 0, nullptr));
    HWND hwnd = top.Get();
    // The top-level window is at (100, 50) with size 400 × 300. The child is at (10, 20) with size
    // 30 × 40 in its parent's coordinates.
    SetWindowPos(hwnd, nullptr, 100, 50, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(child.Create(plain.atom, u"", hwnd, nullptr, WS_CHILD | WS_VISIBLE, 0, nullptr));
    SetWindowPos(child.Get(), nullptr, 10, 20, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);

    EXPECT_EQ(top.GetStyle() & WS_CAPTION, WS_CAPTION);
    SetStyleBits(hwnd, WS_MAXIMIZEBOX, false);
    EXPECT_EQ(top.GetStyle() & WS_MAXIMIZEBOX, 0u);
    SetExStyleBits(hwnd, WS_EX_TOOLWINDOW, true);
    EXPECT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    SetExStyleBits(hwnd, WS_EX_TOOLWINDOW, false);
    DWORD before = top.GetStyle();
    // Only bits inside the mask change, so a zero mask leaves the style as it was even with set
    // true.
    SetStyleBits(hwnd, 0, true);
    EXPECT_EQ(top.GetStyle(), before) << "mask 0 changes nothing";

    // The active window is taken before showing, to prove that ShowWindowNoActivate leaves
    // activation alone.
    HWND active = GetActiveWindow();
    EXPECT_FALSE(top.IsVisible());
    ShowWindowNoActivate(hwnd, true);
    EXPECT_TRUE(IsWindowShown(hwnd));
    EXPECT_EQ(GetActiveWindow(), active) << "shown without activation";
    ShowWindowNoActivate(hwnd, false);
    EXPECT_FALSE(IsWindowShown(hwnd));
    EXPECT_FALSE(top.IsDisabled());
    SetWindowDisabled(hwnd, true);
    EXPECT_TRUE(IsWindowDisabled(hwnd));
    SetWindowDisabled(hwnd, false);
    // A null window counts as disabled.
    EXPECT_TRUE(IsWindowDisabled(nullptr));

    EXPECT_FALSE(IsChildWindow(hwnd));
    EXPECT_TRUE(IsChildWindow(child.Get()));
    EXPECT_EQ(GetParentWindow(child.Get()), hwnd);
    EXPECT_EQ(GetParentWindow(hwnd), nullptr);
    // Rect holds left, top, right, bottom: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(child.GetRectInParent(), (Rect{10, 20, 40, 60}));
    // For a top-level window, parent coordinates are screen coordinates: 100 + 400 = 500 and 50 +
    // 300 = 350.
    EXPECT_EQ(top.GetRectInParent(), (Rect{100, 50, 500, 350})) << "a top-level window: the screen";
    EXPECT_EQ(top.GetWindowRect(), (Rect{100, 50, 500, 350}));
    EXPECT_EQ(top.GetWindowSize(), (Size{400, 300}));
    // The client size is the window size minus the frame size. With the frame at 8 × 27 here, the
    // client is 392 × 273.
    Size frame = top.GetFrameSize();
    EXPECT_EQ(top.GetClientSize(), (Size{400 - frame.width, 300 - frame.height}));
    EXPECT_EQ(frame, (Size{8, 8 + 19})) << "sizing borders and the caption";
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, u"File");
    SetMenu(hwnd, menu);
    // The menu bar adds another 19 to the frame height, giving 8 + 19 + 19 = 46.
    EXPECT_EQ(GetFrameSize(hwnd), (Size{8, 8 + 19 + 19})) << "a menu bar counts for a top-level window";
    EXPECT_EQ(GetFrameSize(nullptr), (Size{}));
    // A child has no restored rectangle. For a top-level window that is neither maximised nor
    // minimised, it equals the current window rectangle.
    EXPECT_EQ(GetRestoredWindowRect(child.Get()), (Rect{})) << "empty for a child";
    EXPECT_EQ(GetRestoredWindowRect(hwnd), (Rect{100, 50, 500, 350}));
}

TEST_F(WindowHelpersTest, RestoredRectanglesAreOnTheScreen) {
    // With the taskbar at the top, workspace coordinates start 40 pixels down.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.taskbarEdge = sim::TaskbarEdge::Top;
        // The monitor's work area is rebuilt for a 40-pixel taskbar along its top edge.
        s.monitors.front().work = sim::WorkAreaWithTaskbar(s.monitors.front().bounds, s.taskbarEdge, 40);
    });
    UiClass plain(u"__Sui_WndClass_RestoreTest");
    // The same checks run once for an ordinary window and once for a tool window, and both must
    // give the same answer.
    for (DWORD exStyle : {DWORD{0}, WS_EX_TOOLWINDOW}) {
        WindowHandle window;
        ASSERT_TRUE(window.Create(plain.atom, u"", nullptr, nullptr, WS_OVERLAPPEDWINDOW, exStyle, nullptr));
        SetWindowPos(window.Get(), nullptr, 100, 150, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(window.Get(), SW_MAXIMIZE);
        // The expected value is the screen rectangle set above (100 + 300 = 400, 150 + 200 = 350),
        // not shifted by the taskbar. This holds both while maximised and while minimised.
        EXPECT_EQ(GetRestoredWindowRect(window.Get()), (Rect{100, 150, 400, 350})) << exStyle;
        ShowWindow(window.Get(), SW_MINIMIZE);
        EXPECT_EQ(GetRestoredWindowRect(window.Get()), (Rect{100, 150, 400, 350})) << exStyle;
    }
}

TEST_F(WindowHelpersTest, LayeredWindowsOnlyOnOlderSystems) {
    UiClass plain(u"__Sui_WndClass_LayeredTest");
    WindowHandle window;
    ASSERT_TRUE(window.Create(plain.atom, u"", nullptr, nullptr, WS_POPUP, WS_EX_LAYERED, nullptr));
    // On the default simulated system the feature is reported as unavailable, and the attribute
    // call answers false.
    EXPECT_FALSE(LayeredWindowsAvailable()) << "not used from major version 6 on";
    EXPECT_FALSE(CallSetLayeredWindowAttributes(window.Get(), 0, 128, LWA_ALPHA));
    window.Destroy();
    // The framework is restarted after the version is changed, so that its initialisation sees
    // version 5.1.
    SuiUninitialize();
    machine->os.major = 5;
    machine->os.minor = 1;
    ASSERT_TRUE(SuiInitialize(false));
    ASSERT_TRUE(window.Create(plain.atom, u"", nullptr, nullptr, WS_POPUP, WS_EX_LAYERED, nullptr));
    EXPECT_TRUE(LayeredWindowsAvailable());
    EXPECT_TRUE(CallSetLayeredWindowAttributes(window.Get(), 0, 128, LWA_ALPHA));
    BYTE alpha = 0;
    DWORD flags = 0;
    // Reading the attributes back shows that alpha 128 reached the window.
    ASSERT_TRUE(GetLayeredWindowAttributes(window.Get(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    // Even with every argument null the call answers true, which is the answer of the system
    // function it is bound to.
    EXPECT_TRUE(window.UpdateLayered(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0))
        << "the bound function answers";
}

}  // namespace
