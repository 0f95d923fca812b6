// The RTF viewer: the document of RtfFile read through the host into its scrolling text view, a
// text view as tall as a long document, and missing or refused documents leaving it empty with one
// logged line until a later update finds a good one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sui/mac/lib/elements/SUIRtfViewer.h"
#include "sui/mac/lib/views/SUIScrollingTextView.h"
#include "sxi/core/Trace.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

// Gets the message's bytes through ToAscii and strips any trailing NUL bytes, so a logged line
// compares equal to a plain string literal in the expectations below.
std::string RtfViewerUtf8(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToAscii();
    std::string line(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    while (!line.empty() && line.back() == '\0') line.pop_back();
    return line;
}

// Collects each traced message as one string in lines; Release does nothing because the collector
// is a fixture member, not an object the trace owns.
class RtfViewerTraceLines : public Sxi::ITraceCallback {
public:
    void Trace(int, const Sxi::String& message) override { lines.push_back(RtfViewerUtf8(message)); }
    void Release() override {}
    std::vector<std::string> lines;
};

class MacRtfViewer : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        // Registered after the base SetUp so that messages logged while a page loads land in
        // trace.lines; TearDown releases the callbacks before the base TearDown, so none is left
        // pointing at this member.
        Sxi::Trace::AddCallback(&trace);
    }
    void TearDown() override {
        Sxi::Trace::ReleaseCallbacks();
        MacSuiTest::TearDown();
    }
    // Loads a one-element page whose RtfFile names the given file, then runs one layout pass,
    // which reads the file; MinWidth and MinHeight 200x60 are the size the first test expects.
    SUIRtfViewer* Viewer(const std::string& file) {
        auto* viewer = dynamic_cast<SUIRtfViewer*>(
            static_cast<SUIBaseElement*>(Load("Page.sui", "<RtfViewer Id='doc' RtfFile='" + file + "' MinWidth='200' MinHeight='60'/>")));
        EXPECT_NE(viewer, nullptr);
        if (viewer) viewer->updateLayoutAll();
        return viewer;
    }
    // The text actually held by the text view's storage, as UTF-16 units, so it can be compared
    // with the element's own text().
    std::u16string Shown(SUIRtfViewer* viewer) { return viewer->scrollingTextView()->textView()->textStorage()->Units(); }
    RtfViewerTraceLines trace;
};

TEST_F(MacRtfViewer, ShowsTheDocumentInATextViewAsTallAsItsText) {
    std::string body;
    // Thirty "Line i\par " paragraphs make a document far taller than the 60-pixel viewer, so the
    // text view must outgrow its scroll view's content.
    for (int i = 0; i < 30; ++i) body += "Line " + std::to_string(i) + "\\par ";
    Place("long.rtf", "{\\rtf1{\\fonttbl\\f0 Helvetica;}\\f0 {\\b Bold} " + body + "}");
    SUIRtfViewer* viewer = Viewer("long.rtf");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->elementSize().width, 200) << "sized by MinWidth and MinHeight alone";
    EXPECT_EQ(viewer->elementSize().height, 60);
    EXPECT_EQ(viewer->text().substr(0, 12), u"Bold Line 0\n");
    EXPECT_EQ(Shown(viewer), viewer->text());
    SUIScrollingTextView* view = viewer->scrollingTextView();
    EXPECT_TRUE(view->hasVerticalScroller());
    EXPECT_EQ(view->borderType(), NSBezelBorder);
    EXPECT_EQ(view->textView()->frame().size.width, view->contentSize().width);
    EXPECT_GT(view->textView()->frame().size.height, view->contentSize().height) << "thirty lines scroll";
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(MacRtfViewer, AMissingOrRefusedDocumentLeavesItEmptyLoggedOnceUntilAGoodOneComes) {
    // The \rtf1 group plus 70 more opening braces nest 71 groups, past the 64 in the expected
    // message; the 71 closing braces balance them.
    std::string deep = "{\\rtf1 " + std::string(70, '{') + "x" + std::string(71, '}');
    Place("deep.rtf", deep);
    // 3 << 20 is 3145728 bytes of text, three times the 1048576-byte limit in the expected
    // message.
    Place("huge.rtf", "{\\rtf1 " + std::string(3 << 20, 'a') + "}");
    struct {
        const char* file;
        const char* logged;
    } cases[] = {
        {"missing.rtf", "RtfViewer doc: no file \"missing.rtf\": the viewer stays empty"},
        {"deep.rtf", "RtfViewer doc: \"deep.rtf\" is refused (groups nested deeper than 64): the viewer stays empty"},
        {"huge.rtf", "RtfViewer doc: \"huge.rtf\" is refused (the document is larger than 1048576 bytes): the viewer stays empty"},
    };
    for (const auto& c : cases) {
        trace.lines.clear();
        SUIRtfViewer* viewer = Viewer(c.file);
        ASSERT_NE(viewer, nullptr);
        viewer->updateLayoutAll();
        EXPECT_EQ(Shown(viewer), u"") << c.file;
        EXPECT_EQ(viewer->attributedText(), nullptr);
        EXPECT_EQ(trace.lines, std::vector<std::string>{c.logged});
    }
    // The missing file arrives: the next update reads it.
    SUIRtfViewer* viewer = Viewer("late.rtf");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Shown(viewer), u"");
    // The file appears only after the first pass; the next layout pass reads it again instead of
    // keeping the earlier failure.
    Place("late.rtf", "{\\rtf1 Here now}");
    viewer->updateLayoutAll();
    EXPECT_EQ(Shown(viewer), u"Here now");
}

}  // namespace
