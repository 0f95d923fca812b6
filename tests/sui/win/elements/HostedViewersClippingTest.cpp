// The RTF viewer and the browser host keep their native windows like every hosted control: inside
// a clipping wrapper of the host window, cut by a scrolled ancestor, hidden with the element, and
// the focus goes both ways between the element and its control.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Display.h"
#include "host/win/browser.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/ScrollPanel.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

// Initialises COM apartment-threaded for the hosted controls, switches to the fixed font mode and
// writes a small RTF file for the viewer to load.
class HostedViewersClippingTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
        PutFile("doc.rtf", "{\\rtf1 A short document.\\par}");
    }
    // No browser control may still be alive at the end, so each test closes its windows before
    // this point; COM is released after the check.
    void TearDown() override {
        EXPECT_EQ(hostwin::LiveBrowserControls(), 0);
        CoUninitialize();
        ElementsTest::TearDown();
    }
};

// Position of a window in its parent's client coordinates, used for both the wrapper and the
// control inside it.
Rect HostedRectOf(HWND window) { return GetWindowRectInParent(window); }

// Runs the same checks for both viewers; each pass builds its own window and closes it with
// EndWithResult, so no control outlives the pass.
TEST_F(HostedViewersClippingTest, AViewerHalfScrolledOutShowsItsLowerHalfAndHidesWithTheElement) {
    const char16_t* viewers[] = {
        u"<RtfViewer Id=\"Viewer\" RtfFile=\"doc.rtf\" BorderColor=\"Transparent\" MinWidth=\"@100\" MinHeight=\"@40\"/>",
        u"<WebBrowser Id=\"Viewer\" MinWidth=\"@100\" MinHeight=\"@40\"/>",
    };
    for (const char16_t* viewer : viewers) {
        SCOPED_TRACE(suitest::Utf8(viewer));
        Window window;
        std::u16string markup = u"<ScrollPanel Id=\"Scroller\" MaxHeight=\"@60\"><VerticalPanel>";
        markup += viewer;
        markup += u"<Container MinHeight=\"@400\"/></VerticalPanel></ScrollPanel>";
        ASSERT_TRUE(window.LoadContentFromText(markup.c_str()));
        ASSERT_EQ(window.SetProperty(u"PreferredWidth", u"@200"), 0);
        window.Create(nullptr, false, true);
        hostwin::PumpInput();
        auto* scroller = window.FindElementAs<ScrollPanel>(u"Scroller");
        Element* element = window.FindElementWithId(u"Viewer");
        ASSERT_TRUE(scroller && element);
        HWND native = element->GetHwnd();
        ASSERT_NE(native, nullptr);
        HWND wrapper = GetParent(native);
        ASSERT_NE(wrapper, window.GetHwnd()) << "the control lives in a wrapper";
        EXPECT_EQ(GetParent(wrapper), window.GetHwnd());
        // Before any scrolling, the control has exactly its minimum size, 100 × 40.
        const Rect whole = HostedRectOf(native);
        EXPECT_EQ(whole.Height(), 40);
        EXPECT_EQ(whole.Width(), 100);

        // Scrolling by 10 moves the viewer up by 10. The wrapper keeps only the 30 pixels still
        // visible, and the control stays 40 high at -10 inside it, so its lower part shows.
        scroller->SetScrollPosition(false, 10);
        hostwin::PumpInput();
        EXPECT_EQ(HostedRectOf(wrapper).Height(), 30) << "the scrolled-out part is cut off";
        EXPECT_EQ(HostedRectOf(native).top, -10) << "the control sits above the wrapper's top";
        EXPECT_EQ(HostedRectOf(native).Height(), 40);

        auto shown = [&] { return (GetWindowLongW(wrapper, GWL_STYLE) & WS_VISIBLE) != 0; };
        EXPECT_TRUE(shown());
        // Hiding the element hides and disables the wrapper; disabling a visible element disables
        // the wrapper but leaves it shown.
        ASSERT_EQ(element->SetProperty(u"Visible", u"false"), 0);
        EXPECT_FALSE(shown());
        EXPECT_FALSE(IsWindowEnabled(wrapper)) << "a hidden control takes no input";
        ASSERT_EQ(element->SetProperty(u"Visible", u"true"), 0);
        ASSERT_EQ(element->SetProperty(u"Disabled", u"true"), 0);
        EXPECT_TRUE(shown());
        EXPECT_FALSE(IsWindowEnabled(wrapper));
        window.EndWithResult(2);
    }
}

TEST_F(HostedViewersClippingTest, FocusGoesBothWaysBetweenTheElementAndItsControl) {
    const char16_t* viewers[] = {
        u"<RtfViewer Id=\"Viewer\" RtfFile=\"doc.rtf\" MinWidth=\"@100\" MinHeight=\"@40\"/>",
        u"<WebBrowser Id=\"Viewer\" MinWidth=\"@100\" MinHeight=\"@40\"/>",
    };
    for (const char16_t* viewer : viewers) {
        SCOPED_TRACE(suitest::Utf8(viewer));
        Window window;
        std::u16string markup = u"<VerticalPanel><Button Id=\"Other\" Text=\"Other\"/>";
        markup += viewer;
        markup += u"</VerticalPanel>";
        ASSERT_TRUE(window.LoadContentFromText(markup.c_str()));
        window.Create(nullptr, false, true);
        hostwin::PumpInput();
        Element* element = window.FindElementWithId(u"Viewer");
        Element* other = window.FindElementWithId(u"Other");
        ASSERT_TRUE(element && other && element->GetHwnd());

        // Focusing the element moves the keyboard focus into its native control.
        element->SetFocus();
        hostwin::PumpInput();
        EXPECT_TRUE(element->IsFocused());
        EXPECT_EQ(GetFocus(), element->GetHwnd()) << "the control takes the keyboard";

        // Moving the focus to the button first means the way back can be observed.
        other->SetFocus();
        hostwin::PumpInput();
        EXPECT_TRUE(other->IsFocused());
        // As a click into the control gives it the focus: the element follows.
        SetFocus(element->GetHwnd());
        hostwin::PumpInput();
        EXPECT_TRUE(element->IsFocused());
        EXPECT_EQ(GetFocus(), element->GetHwnd());
        window.EndWithResult(2);
    }
}

}  // namespace
