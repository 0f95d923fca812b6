// Extreme lengths through every element: each registered element type, and the compositions that
// reach the paddings of icons, marks, items, cells and window frames, with every length property at
// "@2147483647", measured, arranged and painted in an INT_MAX × INT_MAX box, a 0 × 0 box and its
// own desired size, then turned by a ±32760 wheel; each left to right and right to left, and again
// at 120 dpi with scaling on, there also with lengths in logical units that scale past the range.
// In the sanitizer build any signed overflow aborts the program; each desired size stays below
// 0x7FFFFFFF, which means "no limit".
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "host/win/user.paint.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/ElementTypes.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/PixelArithmetic.h"
#include "sui/win/core/Window.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

constexpr const WCHAR* kHuge = u"@2147483647";

// One way of laying out: the direction, and DPI scaling with the length every length property gets.
struct Layout {
    const WCHAR* direction;
    bool scaled;
    const WCHAR* length;
};

std::string Describe(const Layout& layout) {
    return suitest::Utf8(layout.direction) + (layout.scaled ? " at 120 dpi, " : " at 96 dpi, ") + suitest::Utf8(layout.length);
}

const Layout kLayouts[] = {
    {u"LeftToRight", false, kHuge},          {u"RightToLeft", false, kHuge},
    {u"LeftToRight", true, kHuge},           {u"RightToLeft", true, kHuge},
    {u"LeftToRight", true, u"2147483646"},   {u"RightToLeft", true, u"2147483646"},
};

// DPI scaling at 120 dpi while it lives (when asked for), back to none after.
class ScopedScaling {
public:
    explicit ScopedScaling(bool on) : on_(on) {
        if (!on_) return;
        SetDpiOverride(120);
        SetDpiScaling(true);
    }
    ~ScopedScaling() {
        if (!on_) return;
        SetDpiScaling(false);
        SetDpiOverride(0);
    }
    ScopedScaling(const ScopedScaling&) = delete;
    ScopedScaling& operator=(const ScopedScaling&) = delete;

private:
    bool on_;
};

// Sets every length property of the element and its descendants to `length`. A property is taken
// for a length when it refuses a text that is no length; its value is given back then.
void SetHugeLengths(Element* element, const WCHAR* length) {
    NameList names;
    element->EnumeratePropertyNames(names);
    for (int i = 0; i < names.GetCount(); ++i) {
        const WCHAR* name = names.Get(i);
        SuiString before;
        if (!element->GetProperty(name, before)) continue;
        if (element->SetProperty(name, u"no length") == 0) {
            element->SetProperty(name, before.c_str());
            continue;
        }
        element->SetProperty(name, length);
    }
    for (int i = 0; i < element->GetChildCount(); ++i)
        if (Element* child = element->GetChild(i)) SetHugeLengths(child, length);
}

class ExtremeLengthsTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        PutFile("icon.png", elementtest::ReadImage("icon-strip.png"));
        PutFile("skin.png", elementtest::ReadImage("button-skin.png"));
    }

    // Lays the element out in each box, paints it on `dc` and turns the wheel over it both ways.
    static void Exercise(Element* element, HDC dc, const std::string& what) {
        const Size boxes[] = {Size{INT32_MAX, INT32_MAX}, Size{0, 0}};
        for (const Size& box : boxes) {
            SCOPED_TRACE(what + " in a box of " + std::to_string(box.width));
            element->Measure(box);
            const Size desired = element->GetDesiredSize();
            EXPECT_LE(desired.width, kMaxPixels);
            EXPECT_LE(desired.height, kMaxPixels);
            for (const Rect& place : {Rect{0, 0, box.width, box.height}, Rect{0, 0, desired.width, desired.height}}) {
                element->Arrange(place);
                element->Paint(dc, nullptr, 0);
                element->Paint(dc, &place, 1);
                Element::RaiseMouseWheel(32760, POINT{1, 1}, element);
                Element::RaiseMouseWheel(-32760, POINT{1, 1}, element);
            }
        }
    }

    // The element made anew for each layout as the content of a hidden window, with huge lengths,
    // exercised.
    static void ExerciseInWindow(const std::function<Element*()>& make, const std::string& what) {
        for (const Layout& layout : kLayouts) {
            ScopedScaling scaling(layout.scaled);
            Element* element = make();
            ASSERT_NE(element, nullptr) << what;
            suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
            const bool hosted = window.AddChild(element) == 0;
            EXPECT_EQ(element->SetProperty(u"LayoutDirection", layout.direction), 0) << what;
            SetHugeLengths(element, layout.length);
            HDC dc = GetDC(window.GetHwnd());
            Exercise(element, dc, what + ", " + Describe(layout));
            ReleaseDC(window.GetHwnd(), dc);
            if (!hosted) delete element;
        }
    }
};

TEST_F(ExtremeLengthsTest, EveryElementTypeTakesHugeLengthsInHugeAndEmptyBoxes) {
    ASSERT_GT(GetElementTypeCount(), 40);
    for (int i = 0; i < GetElementTypeCount(); ++i) {
        const WCHAR* name = GetElementTypeName(i);
        ElementFactory factory = LookupElementFactory(name);
        ASSERT_NE(factory, nullptr);
        ExerciseInWindow(factory, suitest::Utf8(name));
    }
}

// The paths that need content: icons and marks beside labels, items in lists, cells in grids,
// children in panels and scrolling.
TEST_F(ExtremeLengthsTest, CompositionsTakeHugeLengths) {
    const std::u16string rows[] = {
        u"<HyperLink Text='Link' IconImageId='icon.png?Width=16'/>",
        u"<HyperLink Text='Link' IconImageId='icon.png' HasIconStates='true'/>",
        u"<CheckBox Text='Check' Checked='true'/>",
        u"<RadioButton Text='Radio' Selected='true'/>",
        u"<CheckBox Text='Pushed' LooksLikeButton='true' Checked='true'/>",
        u"<Button Text='Skinned' BackgroundImageId='skin.png' HasShield='true'/>",
        u"<Button><Text Text='Content'/></Button>",
        u"<DropDown><DropDownItem Text='One' IconImageId='icon.png'/><DropDownItem Text='Two'/></DropDown>",
        u"<ListBox><ListBoxItem Text='One' IconImageId='icon.png'/><ListBoxItem Text='Two'/>"
        u"<ListBoxItem Text='Three'/></ListBox>",
        u"<GridPanel Columns='2' Rows='2'><Text Text='a'/><Text Text='b'/><Text Text='c'/><Text Text='d'/></GridPanel>",
        u"<ColumnGridPanel><Column><Text Text='a'/></Column><Column><Text Text='b'/></Column></ColumnGridPanel>",
        u"<RowGridPanel><Row><Text Text='a'/></Row><Row><Text Text='b'/></Row></RowGridPanel>",
        u"<VerticalPanel><Text Text='a'/><Button Text='b'/></VerticalPanel>",
        u"<HorizontalPanel><Text Text='a'/><Button Text='b'/></HorizontalPanel>",
        u"<ScrollPanel><VerticalPanel><Text Text='a'/><Text Text='b'/></VerticalPanel></ScrollPanel>",
        u"<BulletedList><Text Text='a'/><Text Text='b'/></BulletedList>",
        u"<SpeechBubble><Text Text='a'/></SpeechBubble>",
        u"<HorizontalSlider MaxPosition='10' Position='5' PageSize='3'/>",
        u"<VerticalSlider MaxPosition='10' Position='5' PageSize='3'/>",
        u"<MultiLineEdit Lines='3'/>",
        u"<RichText><RichTextRange Text='a'/><Bold>b</Bold></RichText>",
    };
    for (const std::u16string& row : rows) {
        ExerciseInWindow([&] { return ElementParser().ParseText(row.c_str(), nullptr); }, suitest::Utf8(row));
    }
}

TEST_F(ExtremeLengthsTest, AWindowAddsItsFrameToAHugeContent) {
    auto window = std::make_unique<Window>();
    ASSERT_TRUE(window->LoadContentFromText(u"<Text Text='Huge' MinWidth='@2147483647' MinHeight='@2147483647'/>"));
    window->Create(nullptr, false, false);
    ASSERT_NE(window->GetHwnd(), nullptr);
    window->Measure(Size{INT32_MAX, INT32_MAX});
    EXPECT_LE(window->GetDesiredSize().width, kMaxPixels);
    EXPECT_LE(window->GetDesiredSize().height, kMaxPixels);
    window->Measure(Size{0, 0});
    window->EndWithResult(2);
}

}  // namespace
