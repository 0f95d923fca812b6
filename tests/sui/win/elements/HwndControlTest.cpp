// Hosted native controls: the wrapper and control pair of an element (made, subclassed, placed,
// clipped by scrolled ancestors, destroyed from either side), the control's accessible object,
// focus handed both ways, and the failures that leave the element without windows.
#include "sui/win/elements/HwndControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/win/oleacc.h"
#include "host/win/user.edit.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/raster/Surface.h"
#include "sui/win/core/Window.h"
#include "sui/win/core/WindowHelpers.h"
#include "sui/win/elements/Button.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/ScrollPanel.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/WindowRecorder.h"

namespace {

// Fixture for the hosted-control tests; after the base setup it switches the simulated display's
// font mode to Fixed, so every test starts from the same font settings.
class HwndControlTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    }
};

// Reads the window's rectangle in its parent's client coordinates and converts the framework Rect
// into a native RECT, so expected rectangles can be written as RECT literals.
RECT NativeRectOf(HWND window) {
    Rect r = GetWindowRectInParent(window);
    return RECT{r.left, r.top, r.right, r.bottom};
}

// Compares all four edges; the tests pair it with NativeDescribe so a mismatch prints the actual
// rectangle.
bool NativeSameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Formats a rectangle as (left,top,right,bottom) for failure messages.
std::string NativeDescribe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A panel that shows its one child scrolled up by `scroll` pixels and clips it to its first
// `visibleHeight` pixels, as a scrolling panel does.
class ScrollingTestPanel : public SingleChildPanel {
public:
    // The child always gets childHeight pixels from the panel's top, whatever height the panel
    // itself is given, so the child can be taller than the part the panel shows.
    void Arrange(const Rect& rect) override {
        SetBounds(rect);
        if (Element* content = GetContent()) content->Arrange(Rect{rect.left, rect.top, rect.right, rect.top + childHeight});
    }
    // Maps a child point into the panel by removing the scroll: with scroll 20, a child point at y
    // 25 lands at y 5.
    void MapPointFromChild(POINT& point) override { point.y -= scroll; }
    // The background only: what it hosts natively is what the tests look at.
    void Paint(HDC dc, const Rect* clip, int) override { PaintBackground(dc, clip); }
    // Only the first visibleHeight pixels of the border rectangle count as content; this band is
    // what the hosted wrapper is expected to be cut to.
    Rect GetContentRect() override {
        Rect border = GetBorderRect();
        return Rect{border.left, border.top, border.right, border.top + visibleHeight};
    }
    // Pixels the child is shifted up by; negative values push it down.
    int scroll = 0;
    int childHeight = 40;
    int visibleHeight = 30;
};

// A control of the recorder's class, for what the control itself sees.
class RecordedControl : public HwndControl {
public:
    // Uses the class the WindowRecorder registers, so the recorder must be registered before such
    // an element gets a host.
    RecordedControl() : HwndControl(u"Recorder") {}
};

// Number of times a message appears in a recorded list, used to check that destruction messages
// arrive exactly once.
int NativeCountOf(const std::vector<UINT>& messages, UINT wanted) {
    return static_cast<int>(std::count(messages.begin(), messages.end(), wanted));
}

// The edit is heap-allocated and handed to the host window, which takes it as a child; it has no
// native windows until AddChild gives it a host, and AddChild returns 0 on success.
TEST_F(HwndControlTest, ThePairIsMadeSubclassedAndPlacedInsideTheBorder) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* edit = new Edit;
    EXPECT_EQ(edit->GetHwnd(), nullptr) << "no windows before a host";
    ASSERT_EQ(window.AddChild(edit), 0);
    HWND native = edit->GetHwnd();
    ASSERT_NE(native, nullptr);
    // The native control's parent is the wrapper, and the wrapper's parent is the host window.
    HWND wrapper = GetParent(native);
    EXPECT_EQ(GetParent(wrapper), window.GetHwnd());
    WCHAR name[32] = {};
    GetClassNameW(native, name, 32);
    EXPECT_EQ(std::u16string(name), u"Edit");
    EXPECT_EQ(GetOwningElement(native), edit);

    // Its procedure is the subclass, not the class's.
    HWND plain = CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 10, 10, window.GetHwnd(), nullptr, nullptr, nullptr);
    // A plain Edit of the same class, made and destroyed only for this comparison, shows the
    // class's own procedure.
    EXPECT_NE(GetWindowLongPtrW(native, GWLP_WNDPROC), GetWindowLongPtrW(plain, GWLP_WNDPROC));
    DestroyWindow(plain);

    window.LayOut(Size{200, 100});
    Rect border = edit->GetBorderRect();
    // With the default one-pixel border, a border rectangle of {0,0,200,h} puts the wrapper at
    // {1,1,199,h-1} in the host.
    EXPECT_TRUE(NativeSameRect(NativeRectOf(wrapper), RECT{border.left + 1, border.top + 1, border.right - 1, border.bottom - 1}))
        << NativeDescribe(NativeRectOf(wrapper)) << ": inside the one-pixel border";
    // The control fills the wrapper from its origin, in the wrapper's coordinates.
    EXPECT_TRUE(NativeSameRect(NativeRectOf(native), RECT{0, 0, border.Width() - 2, border.Height() - 2})) << NativeDescribe(NativeRectOf(native));

    EXPECT_EQ(edit->SetProperty(u"BorderColor", u"Transparent"), 0);
    window.LayOut(Size{200, 100});
    // The border rectangle is reused from the first layout, since only the border colour changed.
    EXPECT_TRUE(NativeSameRect(NativeRectOf(wrapper), RECT{border.left, border.top, border.right, border.bottom}))
        << "without a border the control covers the element";
}

TEST_F(HwndControlTest, FontBorderAndVisibilityReachTheControl) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* edit = new Edit;
    ASSERT_EQ(window.AddChild(edit), 0);
    window.LayOut(Size{200, 100});
    HWND native = edit->GetHwnd();
    HWND wrapper = GetParent(native);
    // WM_GETFONT returns the control's font handle; it is kept to see it change.
    auto font = SendMessageW(native, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0) << "the element's font from the start";

    // ClearRecords resets layoutRequests and invalidated, so each check below sees only what the
    // next change caused.
    window.ClearRecords();
    ASSERT_EQ(edit->SetProperty(u"FontSize", u"20"), 0);
    EXPECT_NE(SendMessageW(native, WM_GETFONT, 0, 0), font) << "the new font";
    EXPECT_GT(window.layoutRequests, 0) << "a new font relayouts";

    struct Case {
        const WCHAR* colour;
        bool relayout;
    };
    // The cases run in order from the default border: one visible colour to another keeps the
    // one-pixel inset, going Transparent drops it, repeating Transparent changes nothing, and a
    // visible colour brings the inset back, so only the inset changes ask for layout.
    const Case cases[] = {{u"#102030", false}, {u"Transparent", true}, {u"Transparent", false}, {u"SysWindowText", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.colour));
        window.ClearRecords();
        ASSERT_EQ(edit->SetProperty(u"BorderColor", c.colour), 0);
        EXPECT_EQ(window.layoutRequests > 0, c.relayout);
        EXPECT_FALSE(window.invalidated.empty()) << "it repaints either way";
    }

    // The host window itself is hidden: the wrapper's own style says whether it shows.
    auto shown = [&] { return (GetWindowLongW(wrapper, GWL_STYLE) & WS_VISIBLE) != 0; };
    // Hiding the element both clears the wrapper's WS_VISIBLE and disables it.
    ASSERT_EQ(edit->SetProperty(u"Visible", u"false"), 0);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(IsWindowEnabled(wrapper)) << "a hidden control takes no input";
    ASSERT_EQ(edit->SetProperty(u"Visible", u"true"), 0);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(IsWindowEnabled(wrapper));
    // Disabled leaves the wrapper shown but disabled, so input to the control is blocked through
    // its parent.
    ASSERT_EQ(edit->SetProperty(u"Disabled", u"true"), 0);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(IsWindowEnabled(wrapper));
    EXPECT_TRUE(IsWindowEnabled(native)) << "the control itself stays enabled";
    // The layout direction is passed on as the control's WS_EX_LAYOUTRTL extended style, and taken
    // off again.
    ASSERT_EQ(edit->SetProperty(u"LayoutDirection", u"RightToLeft"), 0);
    EXPECT_NE(GetWindowLongW(native, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    ASSERT_EQ(edit->SetProperty(u"LayoutDirection", u"LeftToRight"), 0);
    EXPECT_EQ(GetWindowLongW(native, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
}

// Each case traces the 40-pixel child in the 30-pixel band: scrolled 20 it covers panel y -20..20,
// so the wrapper keeps 0..20 and the control sits at -20 in it; scrolled -10 it covers 10..50, so
// the wrapper is 10..30 and the control starts at its top; scrolled 45 it is wholly above, leaving
// an empty wrapper.
TEST_F(HwndControlTest, AScrolledAncestorCutsTheWrapperAndShiftsTheControl) {
    struct Case {
        int scroll;
        RECT wrapper;
        RECT native;  // in the wrapper
    };
    // The child is 40 high, the panel shows its first 30 pixels.
    const Case cases[] = {
        {0, {0, 0, 200, 30}, {0, 0, 200, 40}},
        {20, {0, 0, 200, 20}, {0, -20, 200, 20}},
        {-10, {0, 10, 200, 30}, {0, 0, 200, 40}},
        {45, {0, 0, 0, 0}, {0, -45, 200, -5}},
    };
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* panel = new ScrollingTestPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    auto* edit = new Edit;
    // A transparent border removes the one-pixel inset, so the wrapper's rectangle matches the
    // element's and the case numbers need no offset.
    ASSERT_EQ(edit->SetProperty(u"BorderColor", u"Transparent"), 0);
    ASSERT_EQ(panel->AddChild(edit), 0);
    window.LayOut(Size{200, 100});
    HWND native = edit->GetHwnd();
    ASSERT_NE(native, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("scrolled by " + std::to_string(c.scroll));
        panel->scroll = c.scroll;
        // Changing scroll moves nothing by itself; RepositionNativeWindows re-runs the placement
        // through MapPointFromChild and GetContentRect.
        panel->RepositionNativeWindows();
        EXPECT_TRUE(NativeSameRect(NativeRectOf(GetParent(native)), c.wrapper)) << NativeDescribe(NativeRectOf(GetParent(native)));
        EXPECT_TRUE(NativeSameRect(NativeRectOf(native), c.native)) << NativeDescribe(NativeRectOf(native));
    }
}

// The colour of a client pixel of a top-level window as its surface holds it.
struct NativeClientPixels {
    // Finds the offset from the window rectangle's corner to the client origin, because the
    // surface holds the whole window, frame included.
    explicit NativeClientPixels(HWND window) : pixels(hostwin::WindowPixels(window)) {
        RECT frame{};
        GetWindowRect(window, &frame);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        dx = origin.x - frame.left, dy = origin.y - frame.top;
    }
    // Takes client coordinates and masks off the top byte, so a pixel compares as plain 0xRRGGBB.
    uint32_t At(int x, int y) const { return pixels->PixelAt(x + dx, y + dy) & 0xFFFFFF; }
    std::shared_ptr<raster::Surface> pixels;
    int dx = 0, dy = 0;
};

TEST_F(HwndControlTest, TheClippedControlShowsOnlyItsVisiblePartAndStillTakesTyping) {
    Window window;
    // The edit (40 high) is scrolled up by 10 in a panel that shows 20 pixels: both ends are cut.
    auto* panel = new ScrollingTestPanel;
    // Panel coordinates: the 40-high edit covers -10..30 and only 0..20 is shown, so y 10 is
    // inside the control and y 25 is below the band but still within the unclipped control.
    panel->scroll = 10;
    panel->visibleHeight = 20;
    ASSERT_EQ(panel->SetProperty(u"BackgroundColor", u"#FF0000"), 0);
    ASSERT_EQ(window.AddChild(panel), 0);
    auto* edit = new Edit;
    ASSERT_EQ(edit->SetProperty(u"BorderColor", u"Transparent"), 0);
    ASSERT_EQ(panel->AddChild(edit), 0);
    ASSERT_EQ(window.SetProperty(u"PreferredWidth", u"@200"), 0);
    ASSERT_EQ(window.SetProperty(u"PreferredHeight", u"@100"), 0);
    window.Create(nullptr, false, true);
    // Processes the pending messages so the window is created, laid out and painted before pixels
    // are read.
    hostwin::PumpInput();
    HWND native = edit->GetHwnd();
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(IsWindowVisible(native));

    // The visible band is the edit's white; below it, where the control would reach unclipped, the
    // panel's red.
    NativeClientPixels pixels(window.GetHwnd());
    ASSERT_TRUE(pixels.pixels);
    EXPECT_EQ(pixels.At(100, 10), 0xFFFFFFu);
    EXPECT_EQ(pixels.At(100, 25), 0xFF0000u);
    POINT inside{100, 10}, below{100, 25};
    ClientToScreen(window.GetHwnd(), &inside);
    ClientToScreen(window.GetHwnd(), &below);
    // Hit testing follows the clipped wrapper: the control is found inside the band and not below
    // it.
    EXPECT_EQ(WindowFromPoint(inside), native);
    EXPECT_NE(WindowFromPoint(below), native);

    sim::InputStream& input = machine->State<sim::InputStream>();
    // A click at the visible part, then typing, must reach the cut-down control through the
    // simulated input.
    input.Click(inside.x, inside.y);
    input.Type(u"typed");
    hostwin::PumpInput();
    SuiString text;
    EXPECT_TRUE(edit->GetText(text));
    EXPECT_EQ(suitest::U16Text(text), u"typed");
    EXPECT_EQ(GetFocusedElement(), edit) << "the click made it the framework's focused element";
    // Ends the window run with result 2.
    window.EndWithResult(2);
}

// The same in the framework's own scrolling panel: an edit scrolled half out of view at the top is
// cut to its lower half, and typing still lands in it.
TEST_F(HwndControlTest, InAScrollPanelAnEditHalfOutOfViewShowsItsLowerHalfAndTakesTyping) {
    Window window;
    ASSERT_TRUE(window.LoadContentFromText(uR"(<ScrollPanel Id="Scroller" MaxHeight="@60">
        <VerticalPanel><Edit Id="Name" BorderColor="Transparent"/><Container MinHeight="@400"/></VerticalPanel>
        </ScrollPanel>)"));
    ASSERT_EQ(window.SetProperty(u"PreferredWidth", u"@200"), 0);
    window.Create(nullptr, false, true);
    hostwin::PumpInput();
    auto* scroller = window.FindElementAs<ScrollPanel>(u"Scroller");
    Edit* edit = window.FindEdit(u"Name");
    ASSERT_TRUE(scroller && edit && edit->GetHwnd());
    HWND native = edit->GetHwnd();
    // The control's rectangle before scrolling gives the edit's full height.
    const RECT whole = NativeRectOf(native);
    const int height = whole.bottom - whole.top;
    // More than 4 pixels, so half the height is a real cut at both halves.
    ASSERT_GT(height, 4);

    // Scrolls by half the edit's height: a height of 21 scrolls by 10, leaving an 11-pixel wrapper
    // with the control at -10 inside it.
    scroller->SetScrollPosition(false, height / 2);
    hostwin::PumpInput();
    const RECT wrapper = NativeRectOf(GetParent(native));
    EXPECT_EQ(wrapper.bottom - wrapper.top, height - height / 2) << NativeDescribe(wrapper);
    EXPECT_EQ(NativeRectOf(native).top, -(height / 2)) << "the control sits above the wrapper's top";

    POINT inside{(wrapper.left + wrapper.right) / 2, (wrapper.top + wrapper.bottom) / 2};
    // The wrapper's rectangle is in the host's client coordinates, so the host converts the point
    // to the screen.
    ClientToScreen(GetParent(GetParent(native)), &inside);
    EXPECT_EQ(WindowFromPoint(inside), native);
    sim::InputStream& input = machine->State<sim::InputStream>();
    input.Click(inside.x, inside.y);
    input.Type(u"typed");
    hostwin::PumpInput();
    SuiString text;
    EXPECT_TRUE(edit->GetText(text));
    EXPECT_EQ(suitest::U16Text(text), u"typed");
    window.EndWithResult(2);
}

TEST_F(HwndControlTest, DestroyedFromOutsideTheControlHearsOfItAndTheElementLetsGo) {
    testing_support::WindowRecorder recorder;
    ASSERT_TRUE(recorder.Registered());
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* control = new RecordedControl;
    ASSERT_EQ(window.AddChild(control), 0);
    HWND native = control->GetHwnd();
    ASSERT_NE(native, nullptr);
    HWND wrapper = GetParent(native);
    // Drops the creation messages so the counts below cover only the destruction.
    recorder.Take();

    // The control is destroyed directly, not through the element; the element must notice and drop
    // both windows.
    ASSERT_TRUE(DestroyWindow(native));
    std::vector<UINT> seen = recorder.TakeMessages();
    EXPECT_EQ(NativeCountOf(seen, WM_DESTROY), 1) << "the control's own procedure saw its destruction";
    EXPECT_EQ(NativeCountOf(seen, WM_NCDESTROY), 1);
    EXPECT_EQ(control->GetHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(wrapper)) << "the wrapper went with it";
    // Layout runs without windows and must not make a new pair.
    window.LayOut(Size{150, 80});
    EXPECT_EQ(control->GetHwnd(), nullptr) << "layout does not bring it back";

    // A new host makes a new pair; deleting the element destroys both windows once.
    control->SetHostWindow(window.GetHwnd());
    native = control->GetHwnd();
    ASSERT_NE(native, nullptr);
    wrapper = GetParent(native);
    recorder.Take();
    // RemoveChild hands the element back to the caller; deleting it takes down both windows, and
    // only the control is of the recorded class, so one WM_DESTROY is seen.
    delete window.RemoveChild(0);
    seen = recorder.TakeMessages();
    EXPECT_EQ(NativeCountOf(seen, WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(native));
    EXPECT_FALSE(IsWindow(wrapper));
}

TEST_F(HwndControlTest, AWrapperWindowWithoutItsPairAnswersAsAnyWindow) {
    // Messages that arrive before WM_CREATE binds the pair (or after it let go) find no object.
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    // The wrapper window is made straight from the wrapper class, so no element or pair is ever
    // bound to it.
    ATOM atom = ChildHwnd::WrapperClass();
    ASSERT_NE(atom, 0);
    HWND orphan = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, window.GetHwnd(), nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(orphan, nullptr);
    NMHDR header{orphan, 1, 0};
    // Notifications and commands with no pair behind them return 0.
    EXPECT_EQ(SendMessageW(orphan, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(SendMessageW(orphan, WM_COMMAND, 1, reinterpret_cast<LPARAM>(orphan)), 0);
    // Forces a paint while nothing is bound, then the window must still be destroyable.
    UpdateWindow(orphan);
    EXPECT_TRUE(DestroyWindow(orphan));
}

TEST_F(HwndControlTest, TheControlsClientObjectIsTheElementsAndOtherObjectsAreTheControls) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* panel = new OverlapPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    // The label's ampersand marks a mnemonic; the accessible name below is expected without it.
    auto* label = static_cast<Element*>(CreateTextElement(u"&Router name"));
    ASSERT_EQ(panel->AddChild(label), 0);
    auto* edit = new Edit;
    ASSERT_EQ(panel->AddChild(edit), 0);
    HWND native = edit->GetHwnd();
    SetWindowTextW(native, u"Corvane-5G");

    // WM_GETOBJECT with OBJID_CLIENT returns an LRESULT that ObjectFromLresult turns into an
    // IAccessible reference.
    LRESULT cookie = SendMessageW(native, WM_GETOBJECT, 0, OBJID_CLIENT);
    ASSERT_GT(cookie, 0);
    IAccessible* object = nullptr;
    ASSERT_EQ(ObjectFromLresult(cookie, IID_IAccessible, 0, reinterpret_cast<void**>(&object)), S_OK);
    AccessibilityProxy* proxy = nullptr;
    // GetAccessibleObject hands out a reference that is released at the end with the other one.
    edit->GetAccessibleObject(&proxy);
    EXPECT_EQ(static_cast<IAccessible*>(proxy), object) << "the element's own object";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    EXPECT_EQ(object->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    BSTR text = nullptr;
    EXPECT_EQ(object->get_accValue(self, &text), S_OK);
    EXPECT_EQ(std::u16string(text ? text : u""), u"Corvane-5G");
    SysFreeString(text);
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::u16string(name ? name : u""), u"Router name") << "named by the label before it";
    SysFreeString(name);
    object->Release();
    proxy->Release();

    // A result of 0 for OBJID_WINDOW leaves that object to the control's default handling.
    EXPECT_EQ(SendMessageW(native, WM_GETOBJECT, 0, OBJID_WINDOW), 0) << "other objects are the control's";
}

TEST_F(HwndControlTest, WithoutItsWindowsTheElementReportsTheErrorAndThePageGoesOn) {
    // Runs once for a failed control creation and once for a failed class registration, each with
    // a fresh host and panel.
    for (const char* point : {"CreateWindowExW", "RegisterClassExW"}) {
        SCOPED_TRACE(point);
        suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
        auto* panel = new OverlapPanel;
        ASSERT_EQ(window.AddChild(panel), 0);
        auto* first = new Edit;
        ASSERT_EQ(panel->AddChild(first), 0);
        ASSERT_NE(first->GetHwnd(), nullptr);
        // Counts live windows and the host's children before the failure, so leftovers from the
        // failed pair show up.
        int windowsBefore = WindowHandle::GetLiveCount();
        std::vector<HWND> childrenBefore;
        for (HWND c = GetWindow(window.GetHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) childrenBefore.push_back(c);

        // From here the named host call fails with ERROR_NOT_ENOUGH_MEMORY until the failure is
        // cleared.
        machine->failures().Fail(point, ERROR_NOT_ENOUGH_MEMORY);
        // The wrapper class was registered by the first edit; make it anew for the class failure.
        if (std::string(point) == "RegisterClassExW") {
            // Reinitialising forces the wrapper class to be registered again, so the class failure
            // is reached.
            SuiUninitialize();
            ASSERT_TRUE(SuiInitialize(false));
            ASSERT_TRUE(RegisterSuiElements());
        }
        auto* second = new Edit;
        ASSERT_EQ(panel->AddChild(second), 0) << "the element exists";
        // The failure is cleared before the checks, so layout, painting and text calls below run
        // normally.
        machine->failures().Clear(point);
        EXPECT_EQ(second->GetHwnd(), nullptr);
        EXPECT_NE(second->GetCreateError(), 0u) << "the error is kept";
        std::vector<HWND> childrenAfter;
        for (HWND c = GetWindow(window.GetHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) childrenAfter.push_back(c);
        EXPECT_EQ(childrenAfter.size(), childrenBefore.size()) << "no half-made wrapper is left";
        EXPECT_EQ(WindowHandle::GetLiveCount(), windowsBefore);

        // The rest of the page works: it lays out, paints and the other edit takes text.
        window.LayOut(Size{180, 90});
        second->Measure(Size{100, 100});
        // Without windows the element still measures, to 2 by 2.
        EXPECT_EQ(second->GetDesiredSize(), (Size{2, 2}));
        SuiString text;
        EXPECT_TRUE(second->GetText(text));
        EXPECT_TRUE(text.IsEmpty());
        // Setting text on an element without a control must not fail the page.
        second->SetText(u"ignored");
        // The first edit is exercised only if it still has its control.
        if (first->GetHwnd()) {
            first->SetText(u"still here");
            EXPECT_TRUE(first->GetText(text));
            EXPECT_EQ(suitest::U16Text(text), u"still here");
        }
    }
}

// A pair over any element, recording what it is asked to destroy.
class CountingPair : public ChildHwnd {
public:
    // A wrapper and Edit pair over any element; its destructor takes the windows down, so a pair
    // on the stack leaves none behind.
    explicit CountingPair(Element* owner) : ChildHwnd(u"Edit"), owner_(owner) {}
    ~CountingPair() override { DestroyWindows(); }
    Element* GetElement() override { return owner_; }
    // Records every handle it is asked to destroy, null included, before the base class destroys
    // it.
    void DestroyNativeWindow(HWND native) override {
        destroyed.push_back(native);
        ChildHwnd::DestroyNativeWindow(native);
    }
    std::vector<HWND> destroyed;

private:
    Element* owner_;
};

TEST_F(HwndControlTest, AHalfMadePairIsTakenDownWithANullControl) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* panel = new OverlapPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    CountingPair pair(panel);
    std::vector<HWND> before;
    for (HWND c = GetWindow(window.GetHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) before.push_back(c);
    // The wrapper is made, the control is not.
    machine->failures().Fail("CreateWindowExW", ERROR_NOT_ENOUGH_MEMORY, 1, 1);
    // CreateWindows returns false and keeps the error, which GetLastCreateError reads back.
    EXPECT_FALSE(pair.CreateWindows());
    machine->failures().Clear("CreateWindowExW");
    // Once as the (empty) pair it replaces, once for the control it never had.
    EXPECT_EQ(pair.destroyed, (std::vector<HWND>{nullptr, nullptr}));
    EXPECT_EQ(pair.GetLastCreateError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    std::vector<HWND> after;
    for (HWND c = GetWindow(window.GetHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) after.push_back(c);
    EXPECT_EQ(after, before) << "the wrapper went again";

    // With the failure cleared the same pair creates both windows.
    ASSERT_TRUE(pair.CreateWindows());
    HWND native = pair.GetNativeHwnd();
    pair.destroyed.clear();
    pair.DestroyWindows();
    // A second DestroyWindows finds no control and passes null.
    pair.DestroyWindows();
    EXPECT_EQ(pair.destroyed, (std::vector<HWND>{native, nullptr})) << "the second finds nothing left";
    EXPECT_FALSE(IsWindow(native));
}

// A window run that plays input once it is laid out and records the buttons clicked and where
// the focus went after each step.
class FocusWindow : public Window {
public:
    // Runs onReady, if set, once the window is initialized.
    void OnAfterInitialized() override {
        if (onReady) onReady(*this);
    }
    // Records the id of each clicked button and reports the click as handled.
    bool OnButtonClicked(Element* button) override {
        clicked.push_back(suitest::Utf8(button->GetId()));
        return true;
    }
    std::function<void(FocusWindow&)> onReady;
    std::vector<std::string> clicked;
};

// The framework's focused element's id, or an empty string when nothing is focused.
std::string FocusedId() {
    Element* focused = GetFocusedElement();
    return focused ? suitest::Utf8(focused->GetId()) : "";
}

// Runs the window's messages through the framework's dialog filter, as its loop does.
void PumpDialog(HWND window) {
    // The filter routes each message through SuiIsDialogMessage for this window, which is where
    // Tab and Enter are handled.
    hostwin::PumpInputFiltered([](MSG& msg, void* hwnd) { return SuiIsDialogMessage(static_cast<HWND>(hwnd), &msg); },
                               window);
}

TEST_F(HwndControlTest, TabMovesIntoTheControlAndOnAndEnterPressesTheDefaultButtonOnlyFromOneLine) {
    FocusWindow window;
    ASSERT_TRUE(window.LoadContentFromText(uR"(<VerticalPanel>
        <Button Id="First" Text="First" IsDefaultButton="true"/>
        <Edit Id="Name"/>
        <Button Id="Last" Text="Last"/>
        <MultiLineEdit Id="Notes"/></VerticalPanel>)"));
    window.Create(nullptr, false, true);
    hostwin::PumpInput();
    std::vector<std::string>& clicked = window.clicked;
    Edit* name = window.FindEdit(u"Name");
    Edit* notes = window.FindEdit(u"Notes");
    ASSERT_TRUE(name && notes && name->GetHwnd() && notes->GetHwnd());
    sim::InputStream& input = machine->State<sim::InputStream>();
    // Each step plays its input, pumps it through the dialog filter and returns the id of the
    // element that then holds focus.
    auto step = [&](std::function<void()> act) {
        act();
        PumpDialog(window.GetHwnd());
        return FocusedId();
    };
    // Focus starts on the default button First, so the first Tab goes to the edit.
    window.FindElementWithId(u"First")->SetFocus();
    EXPECT_EQ(step([&] { input.Key(VK_TAB); }), "Name");
    EXPECT_EQ(GetFocus(), name->GetHwnd()) << "the native control holds the focus";
    EXPECT_EQ(step([&] { input.Key(VK_TAB); }), "Last");
    // Last is a drawn element with no native window, so native focus returns to the host window.
    EXPECT_EQ(GetFocus(), window.GetHwnd());
    EXPECT_EQ(step([&] {
                  input.KeyDown(VK_SHIFT);
                  input.Key(VK_TAB);
                  input.KeyUp(VK_SHIFT);
              }),
              "Name");
    // Enter in the one-line edit clicks the default button First while focus stays in the edit.
    EXPECT_EQ(step([&] { input.Key(VK_RETURN); }), "Name");
    EXPECT_EQ(clicked, std::vector<std::string>{"First"}) << "Enter in a one-line edit presses the default button";

    POINT centre{};
    Rect box = notes->GetBorderRect();
    centre = POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ClientToScreen(window.GetHwnd(), &centre);
    // Clicking the centre of the multi-line edit gives focus to both the native control and the
    // element.
    EXPECT_EQ(step([&] { input.Click(centre.x, centre.y); }), "Notes") << "a click focuses the control and the element";
    // Enter here stays in the control as a line break, so the text becomes a, CR LF, b and no
    // button is clicked.
    EXPECT_EQ(step([&] {
                  input.Type(u"a");
                  input.Key(VK_RETURN);
                  input.Type(u"b");
              }),
              "Notes");
    EXPECT_EQ(clicked, std::vector<std::string>{"First"}) << "Enter stays in a multi-line edit";
    SuiString text;
    notes->GetText(text);
    EXPECT_EQ(suitest::U16Text(text), u"a\r\nb");
    window.EndWithResult(2);
}

}  // namespace
