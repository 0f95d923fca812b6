// The element base's operations on a descendant found by Id for the Text and Image classes, the
// window's by-Id helpers and typed finders, and the resize gripper with its image and its themed
// and classic looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/PeImage.h"
#include "host/win/library.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.metrics.h"
#include "host/win/user.screen.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/Image.h"
#include "sui/win/elements/Text.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using ByIdTest = elementtest::ElementsTest;

constexpr const WCHAR* kPage = uR"(<VerticalPanel>
  <Text Id="Title" Text="Welcome"/>
  <Image Id="Logo" ImageId="logo.png"/>
  <Container Id="Box"/>
</VerticalPanel>)";

// The page holds a Text, an Image and a Container. The Container is neither of the other two, so
// each by-Id call can be tried on the matching class, on the wrong class and on an Id that is
// absent.
TEST_F(ByIdTest, TextsAndImagesAreSetByIdOnlyOnTheirClasses) {
    // The executable's image gets a sixteen-entry string table whose entry 3 holds the text that
    // SetTextResourceById reads below; the other entries stay empty.
    std::vector<std::u16string> strings(16);
    strings[3] = u"From the table";
    machine->disk().WriteFile(machine->ExecutablePath(),
                              sim::MakeExecutableImage({{uint16_t{6}, uint16_t{1}, 0x0409, sim::MakeStringTableBlock(strings)}}));
    // The resource module points at this executable so the string lookup finds that table. It is
    // reset to null at the end so later tests do not see it.
    SuiSetResourceModule(GetModuleHandleW(nullptr));
    suitest::HiddenWindow window;
    ASSERT_TRUE(window.LoadContentFromText(kPage));
    Text* title = window.FindText(u"Title");
    Image* logo = window.FindImage(u"Logo");
    ASSERT_TRUE(title && logo);
    EXPECT_EQ(window.FindText(u"Logo"), nullptr) << "an Image is no Text";
    EXPECT_EQ(window.FindImage(u"Box"), nullptr);

    // Every set-by-Id call returns 0, even for a missing Id or the wrong class, so the effect is
    // checked through the element itself.
    EXPECT_EQ(window.SetTextById(u"Title", u"Hello"), 0);
    EXPECT_EQ(std::u16string(title->GetText()), u"Hello");
    EXPECT_EQ(window.SetTextById(u"Box", u"Nothing"), 0) << "a Container has no text";
    EXPECT_EQ(window.SetTextById(u"Nowhere", u"Nothing"), 0);
    EXPECT_EQ(window.SetTextResourceById(u"Title", 3), 0);
    EXPECT_EQ(std::u16string(title->GetText()), u"From the table");
    // The blanks around the image Id are trimmed before it is stored.
    EXPECT_EQ(window.SetImageIdById(u"Logo", u" other.png "), 0);
    EXPECT_EQ(std::u16string(logo->GetImageId()), u"other.png");
    EXPECT_EQ(window.SetImageIdById(u"Title", u"x.png"), 0) << "a Text has no image";

    SuiString text;
    window.GetTextById(u"Title", text);
    EXPECT_EQ(suitest::U16Text(text), u"From the table");
    // Asking an Image for text, or an absent Id for its image Id, leaves the output empty rather
    // than keeping the previous value.
    window.GetTextById(u"Logo", text);
    EXPECT_EQ(suitest::U16Text(text), u"");
    window.GetImageIdById(u"Logo", text);
    EXPECT_EQ(suitest::U16Text(text), u"other.png");
    window.GetImageIdById(u"Nowhere", text);
    EXPECT_EQ(suitest::U16Text(text), u"");
    SuiSetResourceModule(nullptr);
}

// A resizable window with a gripper.
class GripperWindow : public Window {
public:
    // The four properties make the window resizable with a gripper and give every case the same
    // preferred size, so the client corners line up.
    GripperWindow() {
        SetProperty(u"CanResize", u"true");
        SetProperty(u"HasResizeGripper", u"true");
        SetProperty(u"PreferredWidth", u"@200");
        SetProperty(u"PreferredHeight", u"@100");
    }
};

// The colour of a client pixel of a top-level window as its surface holds it.
struct ClientPixels {
    // The surface covers the whole window, frame included, so dx and dy hold the client origin's
    // offset inside it. That offset is the client origin in screen coordinates minus the window
    // rectangle's top-left.
    explicit ClientPixels(HWND window) : pixels(hostwin::WindowPixels(window)) {
        RECT frame{};
        GetWindowRect(window, &frame);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        dx = origin.x - frame.left, dy = origin.y - frame.top;
    }
    // Only the low 24 bits are kept, so a pixel compares against plain colour values such as
    // 0xFF0000.
    uint32_t At(int x, int y) const { return pixels->PixelAt(x + dx, y + dy) & 0xFFFFFF; }
    std::shared_ptr<raster::Surface> pixels;
    int dx = 0, dy = 0;
};

TEST_F(ByIdTest, TheGripperTakesItsImageElseTheVisualStyleElseTheClassicLook) {
    machine->clock().UseManual();
    PutFile("grip.png", elementtest::ReadImage("rgb8.png"));
    struct Case {
        const char* what;
        const WCHAR* image;
        bool styles;
        Size size;
    };
    // The classic gripper and the failed-image gripper take their size from the scroll-bar
    // thickness in the system metrics, so the expected size is read rather than fixed.
    const Size scrollBars{GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
    const Case cases[] = {
        {"classic: the scroll bars' thickness", nullptr, false, scrollBars},
        {"themed: the status bar's gripper", nullptr, true, scrollBars},
        {"its own image: the image's size", u"grip.png", true, {3, 2}},
        {"an image that does not load: the classic size", u"missing.png", false, scrollBars},
    };
    std::vector<std::vector<uint32_t>> looks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets whether visual styles are on before its window is made.
        machine->State<sim::Display>().Change([&](sim::DisplaySettings& s) { s.visualStyles = c.styles; });
        GripperWindow window;
        if (c.image) ASSERT_EQ(window.SetProperty(u"ResizeGripperImageId", c.image), 0);
        ASSERT_TRUE(window.LoadContentFromText(u"<Container/>"));
        window.Create(nullptr, false, true);
        UpdateWindow(window.GetHwnd());
        RECT client{};
        GetClientRect(window.GetHwnd(), &client);
        Rect gripper = window.GetGripperRect();
        EXPECT_EQ(gripper.Width(), c.size.width);
        EXPECT_EQ(gripper.Height(), c.size.height);
        EXPECT_EQ(gripper.right, client.right) << "in the bottom-right corner";
        EXPECT_EQ(gripper.bottom, client.bottom);
        ClientPixels pixels(window.GetHwnd());
        ASSERT_TRUE(pixels.pixels);
        std::vector<uint32_t> look;
        // The sampled square is always the scroll-bar size at the client's bottom-right corner,
        // whatever the gripper's size, so the looks compare pixel by pixel. They are stored in the
        // order of cases.
        for (int y = client.bottom - scrollBars.height; y < client.bottom; ++y)
            for (int x = client.right - scrollBars.width; x < client.right; ++x) look.push_back(pixels.At(x, y));
        looks.push_back(look);
        if (c.image && std::u16string(c.image) == u"grip.png")
            EXPECT_EQ(pixels.At(gripper.left, gripper.top), 0xFF0000u) << "the image's top-left pixel (red)";
        window.EndWithResult(2);
    }
    // looks[0] is classic, looks[1] themed and looks[3] the missing image with styles off, so the
    // image that does not load falls back to the classic drawing.
    EXPECT_NE(looks[0], looks[1]) << "the themed gripper differs from the classic one";
    EXPECT_EQ(looks[0], looks[3]);
}

}  // namespace
