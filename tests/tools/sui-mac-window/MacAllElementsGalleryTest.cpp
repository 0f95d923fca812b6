// The Mac-only gallery of every element: it names each registered element (and ToolTip), and the
// tool shows it with nothing logged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/Command.h"

namespace {

// The names the gallery must use. The size check below pins the list at 49 entries, so adding or
// dropping a name means changing both the list and the count.
const char* const kRegisteredNames[] = {
    "BackgroundImage", "Bold",          "BulletedList",   "Button",     "CheckBox",     "ColoredBlock",  "Column",
    "ColumnGridPanel", "Container",     "CopyrightMark",  "DropDown",   "DropDownItem", "Edit",          "EmDash",
    "EnDash",          "GridPanel",     "HorizontalLine", "HorizontalPanel", "HyperLink", "Image",       "Italic",
    "LineBreak",       "ListBox",       "ListBoxItem",    "NoBreakSpace", "OverlapPanel", "PasswordEdit", "SableDialog",
    "SableWizard",     "ProgressBar",   "RadioButton",    "RegisteredMark", "RichText",   "RichTextRange", "Row",
    "RowGridPanel",    "RtfViewer",     "ScrollPanel",    "Space",      "Text",         "TradeMark",     "Underline",
    "VerticalLine",    "VerticalPanel", "WebBrowser",     "Window",     "Include",      "RichTextLink",  "ToolTip",
};

TEST(MacAllElementsGallery, EveryRegisteredElementIsUsedAndNothingIsLogged) {
    const std::string gallery = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/";
    std::ifstream in(gallery + "mac-only/all.sui");
    std::string markup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(markup.empty());
    std::set<std::string> used;
    // Takes the text after each '<' up to a space, '/', '>' or newline, so "<Text>" and "<Text
    // Id=...>" both give "Text". A closing tag gives an empty string because its '/' ends the name
    // at once, and "<?Sui" gives "?Sui"; these extras are never looked up.
    for (size_t at = markup.find('<'); at != std::string::npos; at = markup.find('<', at + 1)) {
        size_t end = markup.find_first_of(" />\n", at + 1);
        used.insert(markup.substr(at + 1, end - at - 1));
    }
    // Keeps the list honest: a name added here without changing the count fails this line.
    EXPECT_EQ(std::size(kRegisteredNames), 49u);
    for (const char* name : kRegisteredNames) EXPECT_TRUE(used.count(name)) << name;

    int status = -1;
    // The redirections apply left to right, so stderr is pointed at the pipe before stdout is sent
    // to /dev/null. Only logged lines reach output, and any logged problem makes it non-empty.
    std::string output = testsupport::RunCommand(std::string(SUI_MAC_WINDOW_TOOL) + " " + gallery + "mac-only/all.sui --resources " + gallery +
                                                     " --layout 2>&1 >/dev/null",
                                                 &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "") << "nothing logged";
}

}  // namespace
