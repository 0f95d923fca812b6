// The RTF viewer: its document streamed into the native rich-edit control when the control exists,
// once for each change, whole however long, and a trace line when it cannot be had.
#include "sui/win/elements/RtfViewer.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Display.h"
#include "host/win/debugoutput.h"
#include "host/win/richedit.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

// SetUp uses the fixed font, and both ends clear the debug output, so each test sees only its own
// trace lines.
class RtfViewerTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
        hostwin::ClearDebugOutput();
    }
    void TearDown() override {
        hostwin::ClearDebugOutput();
        ElementsTest::TearDown();
    }
    static std::u16string TextOf(HWND control) {
        // The length reported plus one leaves room for the terminator. WM_GETTEXT returns the
        // number of characters copied, without the terminator, and the resize trims the buffer to
        // that number.
        std::u16string text(static_cast<size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
        text.resize(static_cast<size_t>(SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }
};

TEST_F(RtfViewerTest, TheDocumentArrivesOnceTheControlExistsAndOnlyWhenItChanges) {
    // Each clause below ends in \par, which the control gives back as "\r", so expected is built
    // to match.
    std::string licence = "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs18 ";
    std::u16string expected;
    for (int i = 0; i < 1500; ++i) {
        std::string clause = "Clause " + std::to_string(i) + ": the licensee may use the software as agreed.";
        licence += clause + "\\par ";
        expected += std::u16string(clause.begin(), clause.end()) + u"\r";
    }
    licence += "}";
    // 1500 clauses of over 50 characters each take the text far past that limit.
    ASSERT_GT(expected.size(), 32767u) << "longer than the control's default limit";
    PutFile("licence.rtf", licence);

    suitest::HiddenWindow window(POINT{0, 0}, Size{300, 200});
    auto* viewer = new RtfViewer;
    // Set before hosting, the file is kept while no control exists yet, as the null handle shows.
    EXPECT_EQ(viewer->SetProperty(u"RtfFile", u"licence.rtf"), 0);
    EXPECT_EQ(viewer->GetHwnd(), nullptr);
    ASSERT_EQ(window.AddChild(viewer), 0);
    HWND control = viewer->GetHwnd();
    ASSERT_NE(control, nullptr);
    // The check passes only if every bit of kNativeStyle is present on the control.
    EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & RtfViewer::kNativeStyle, static_cast<LONG>(RtfViewer::kNativeStyle));
    EXPECT_EQ(TextOf(control), expected) << "the whole licence, past 32,767 characters";

    // The same identifier loads nothing again; another one does.
    SetWindowTextW(control, u"changed");
    // The identifier is unchanged, so nothing is streamed in and the text set by hand stays.
    EXPECT_EQ(viewer->SetProperty(u"RtfFile", u"licence.rtf"), 0);
    EXPECT_EQ(TextOf(control), u"changed");
    // ".\licence.rtf" names the same file but is a different identifier, so the document is loaded
    // again.
    EXPECT_EQ(viewer->SetProperty(u"RtfFile", u".\\licence.rtf"), 0);
    EXPECT_EQ(TextOf(control), expected);

    // The user scrolls it; nobody types into it.
    SendMessageW(control, WM_CHAR, u'x', 0);
    // A typed character leaves the text as it was.
    EXPECT_EQ(TextOf(control), expected);
    // After the message that pages down, the scroll position read back into scroll must be below
    // the top.
    SendMessageW(control, 0x0115, 3 /* SB_PAGEDOWN */, 0);
    POINT scroll{};
    SendMessageW(control, 0x04DD, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_GT(scroll.y, 0);
    // A successful load writes no trace.
    EXPECT_EQ(hostwin::DebugOutputText(), "");
}

TEST_F(RtfViewerTest, AMissingOrInvalidDocumentShowsNothingAndSaysWhich) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{300, 200});
    auto* viewer = new RtfViewer;
    ASSERT_EQ(window.AddChild(viewer), 0);
    HWND control = viewer->GetHwnd();
    ASSERT_NE(control, nullptr);
    SetWindowTextW(control, u"old");
    EXPECT_EQ(viewer->SetProperty(u"RtfFile", u"missing.rtf"), 0);
    // A file that cannot be loaded empties the control, removing the old text, and the setter
    // still returns 0.
    EXPECT_EQ(TextOf(control), u"");
    std::string trace = hostwin::DebugOutputText();
    EXPECT_NE(trace.find("\"missing.rtf\" cannot be loaded"), std::string::npos) << trace;
    hostwin::ClearDebugOutput();
    EXPECT_EQ(viewer->SetProperty(u"RtfFile", u"bad?=x"), 0);
    // A malformed identifier is also traced, quoted as it was given.
    EXPECT_NE(hostwin::DebugOutputText().find("\"bad?=x\""), std::string::npos);
    SuiString stored;
    ASSERT_TRUE(viewer->GetProperty(u"RtfFile", stored));
    EXPECT_EQ(std::u16string(stored.c_str()), u"bad?=x") << "the identifier is kept as given";
}

}  // namespace
