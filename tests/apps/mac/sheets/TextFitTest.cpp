// The gallery's look at shown texts: a word cut in two by a line that is too narrow for it, and a
// push button whose caption wraps, are listed; lines that break between words, at a hyphen or at a
// line feed, a link that wraps, and hidden or clipped texts are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/mac/Darwin/Source/Application/ShowAllTextFit.h"
#include "sui/mac/lib/elements/SUIButton.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace {

class TextFit : public suimaccontrols::ControlsTest {
protected:
    std::vector<std::string> Found(const std::string& markup) {
        SUIBaseElement* root = Show(markup);
        return root ? ShowAllTextsThatDoNotFit(root) : std::vector<std::string>{"<not shown>"};
    }
    // The width of a text on one line, as a Text element alone measures it.
    int Width(const std::string& text) {
        Show("<VerticalPanel><Text Id='alone'>" + text + "</Text></VerticalPanel>");
        return static_cast<int>(Find(u"alone")->elementSize().width);
    }
};

TEST_F(TextFit, AWordCutInTwoIsListedWithThePlaceOfTheCut) {
    const int narrow = Width("S_E_ROUTER");
    const std::string panel = "<VerticalPanel MaxWidth='" + std::to_string(narrow) + "'>";
    struct Case {
        std::string content;
        std::string expected;  // the start of the one finding, or empty for none
    } cases[] = {
        {"<Text Id='code'>S_E_ROUTER_NOT_RESPONDING</Text>", "<Text id='code'/> breaks inside a word: 'S_E_ROUT"},
        {"<Text Id='words'>aaa bbb ccc ddd eee fff ggg</Text>", ""},
        {"<Text Id='hyphen'>aaaa-bbbb-cccc-dddd-eeee</Text>", ""},
        {"<Text Id='lines' Text='a&#10;b&#10;c'/>", ""},
        {"<Text Id='hidden' Visible='false'>S_E_ROUTER_NOT_RESPONDING</Text>", ""},
        {"<VerticalPanel Collapsed='true'><Text>S_E_ROUTER_NOT_RESPONDING</Text></VerticalPanel>", ""},
        {"<Text Id='clipped' WordWrap='false'>S_E_ROUTER_NOT_RESPONDING</Text>", ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = Found(panel + c.content + "</VerticalPanel>");
        if (c.expected.empty()) {
            EXPECT_TRUE(found.empty()) << c.content << ": " << testing::PrintToString(found);
        } else {
            ASSERT_EQ(found.size(), 1u) << c.content << ": " << testing::PrintToString(found);
            EXPECT_EQ(found[0].rfind(c.expected, 0), 0u) << found[0];
            EXPECT_NE(found[0].find("|"), std::string::npos) << found[0];
        }
    }
}

TEST_F(TextFit, APushButtonWhoseCaptionWrapsIsListedALinkIsNot) {
    const int caption = Width("Close the setup");
    auto row = [](int width, const std::string& buttons) {
        return "<VerticalPanel MaxWidth='" + std::to_string(width) + "'>" + buttons + "</VerticalPanel>";
    };
    struct Case {
        std::string markup;
        std::string expected;
    } cases[] = {
        {row(caption / 2, "<Button Id='b'>Close the setup</Button>"), "<Button id='b'/> wraps its caption inside the button"},
        // Room for the caption and its margins, not for the margins twice.
        {row(caption + 40, "<Button Id='b' InnerPaddingLeft='14' InnerPaddingRight='14'>Close the setup</Button>"), ""},
        {row(caption / 2, "<Button Id='l' HideBackground='true'>Close the setup</Button>"), ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = Found(c.markup);
        if (c.expected.empty()) {
            EXPECT_TRUE(found.empty()) << c.markup << ": " << testing::PrintToString(found);
        } else {
            ASSERT_EQ(found.size(), 1u) << c.markup << ": " << testing::PrintToString(found);
            EXPECT_EQ(found[0].rfind(c.expected, 0), 0u) << found[0];
        }
    }
}

}  // namespace
