// Lines, coloured blocks, bulleted lists and includes: the palette order, the lines' fixed fills
// and colour, the bullets of a pattern and where the view draws them (to the pixel with the
// display's fixed font: a 12-point character inks columns 0-4 and rows 1-9 of its 12-pixel line),
// and includes read through the thread's chain of documents (cycles and depth refused, logged once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/NSGraphicsContext.h"
#include "host/sim/Display.h"
#include "sui/mac/lib/elements/SUIBulletedList.h"
#include "sui/mac/lib/elements/SUIColoredBlock.h"
#include "sui/mac/lib/elements/SUIInclude.h"
#include "sui/mac/lib/views/ColoredBlockView.h"
#include "sui/mac/lib/views/SUIBulletedListView.h"
#include "sxi/core/Trace.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

// Checks coloured blocks, lines, bulleted lists and includes on the simulated Mac host. The
// MacLinesLists fixture switches the simulated display to its fixed font so that text widths and
// ink are predictable. It also registers a trace callback that keeps every logged message as text,
// so tests can count messages next to the problems the parse reports. Some tests build views
// directly, with a recording subclass or a bitmap context, to see what drawing does. MacIncludes
// reuses the same setup and places the files that includes read.
std::string LinesUtf8(const Sxi::String& text) {
    // The bytes are copied by their size, so the string needs no terminating zero.
    Sxi::ByteArray bytes = text.ToAscii();
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Collects each trace message as a line of text so that tests can search and count what was
// logged.
class LinesTraceLines : public Sxi::ITraceCallback {
public:
    void Trace(int, const Sxi::String& message) override { lines.push_back(LinesUtf8(message)); }
    // Nothing to free: the object lives in the fixture, and the trace only holds its address.
    void Release() override {}
    std::vector<std::string> lines;
};

// Named colours print their name; others print as #rrggbb with each component scaled to 255 and
// rounded, so 0.5 becomes 128, that is 80.
std::string LinesColourName(const NSColor* colour) {
    if (!colour) return "none";
    if (!colour->Name().empty()) return colour->Name();
    char text[32];
    snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(colour->redComponent() * 255 + 0.5),
             static_cast<int>(colour->greenComponent() * 255 + 0.5), static_cast<int>(colour->blueComponent() * 255 + 0.5));
    return text;
}

class MacLinesLists : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        // With the fixed font the list tests can rely on widths: two characters at 12 points
        // measure 12.
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
        // The callback is registered after the base setup and removed in TearDown before the base
        // is torn down.
        Sxi::Trace::AddCallback(&trace);
    }
    void TearDown() override {
        Sxi::Trace::ReleaseCallbacks();
        MacSuiTest::TearDown();
    }
    SUIBaseElement* Root(const std::string& markup) {
        // On failure, the first problem the parse reported is shown in place of the markup. A
        // loaded root gets a full layout run so that sizes and views are ready.
        auto* root = Load("Page.sui", markup);
        EXPECT_NE(root, nullptr) << (seen.problems.empty() ? markup : seen.problems[0]);
        if (root) root->updateLayoutAll();
        return root;
    }
    SUIBaseElement* Find(SUIBaseElement* root, const char16_t* id) { return static_cast<SUIBaseElement*>(root->findElementWithId(id)); }
    // Lines of the trace that contain the text.
    int Logged(const std::string& text) {
        int count = 0;
        // A matching line adds 1, however many times the text occurs in it.
        for (const std::string& line : trace.lines) count += line.find(text) != std::string::npos;
        return count;
    }
    LinesTraceLines trace;
};

// Ten fresh views take the palette colours in turn; after nine colours the tenth starts again at
// red.
TEST_F(MacLinesLists, BlocksTakeThePaletteInOrderAndLinesAdvanceItThenTakeTheirColour) {
    std::vector<std::string> colours;
    for (int i = 0; i < 10; ++i) {
        SUIRef<ColoredBlockView> view = SUIRef<ColoredBlockView>::Adopt(new ColoredBlockView(NSMakeRect(0, 0, 25, 25)));
        colours.push_back(LinesColourName(view->color()));
    }
    EXPECT_EQ(colours, (std::vector<std::string>{"redColor", "greenColor", "blueColor", "orangeColor", "purpleColor",
                                                 "yellowColor", "brownColor", "blackColor", "darkGrayColor", "redColor"}));

    // Resets the palette so that the tree's first block is red, whatever the views above took.
    ColoredBlockView::resetPaletteIndex();
    SUIBaseElement* root = Root(
        "<VerticalPanel><ColoredBlock Id='a'/><HorizontalLine Id='line'/><ColoredBlock Id='b'/></VerticalPanel>");
    ASSERT_NE(root, nullptr);
    // A HorizontalLine is a SUIColoredBlock too, so the same cast reaches each block's view.
    auto block = [&](const char16_t* id) { return dynamic_cast<SUIColoredBlock*>(Find(root, id))->blockView(); };
    EXPECT_EQ(LinesColourName(block(u"a")->color()), "redColor");
    EXPECT_EQ(LinesColourName(block(u"line")->color()), "#a9a9a9") << "the line's dark grey, after taking green";
    EXPECT_EQ(LinesColourName(block(u"b")->color()), "blueColor") << "the line advanced the palette";
    // A block given no size measures 100 by 100.
    EXPECT_EQ(Find(root, u"a")->elementSize().width, 100);
    EXPECT_EQ(Find(root, u"a")->elementSize().height, 100);
}

// The unknown element becomes a 100-point block and reports one problem; its unknown Colour
// attribute adds no second one.
TEST_F(MacLinesLists, AnUnknownElementNameIsAHundredPointBlockLoggedOnce) {
    SUIBaseElement* root = Root("<VerticalPanel><Gizmo Id='odd' Colour='x'/></VerticalPanel>");
    ASSERT_NE(root, nullptr);
    auto* block = dynamic_cast<SUIColoredBlock*>(Find(root, u"odd"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->elementSize().width, 100);
    EXPECT_EQ(block->elementSize().height, 100);
    ASSERT_EQ(seen.problems.size(), 1u);
    EXPECT_NE(seen.problems[0].find("Unknown element type 'Gizmo'."), std::string::npos) << seen.problems[0];
}

TEST_F(MacLinesLists, LinesFillAlongTheirLengthOnlyAndRecolourAtOnce) {
    SUIBaseElement* root = Root(
        "<HorizontalPanel MinWidth='200' MinHeight='80'>"
        "<VerticalPanel Id='column' FillHorizontal='true'><HorizontalLine Id='h'/></VerticalPanel>"
        "<VerticalLine Id='v'/></HorizontalPanel>");
    ASSERT_NE(root, nullptr);
    SUIBaseElement* h = Find(root, u"h");
    SUIBaseElement* v = Find(root, u"v");
    // h lies in a column that fills the row's width, so it takes that width and is 1 high; v is 1
    // wide and takes the row's MinHeight of 80.
    EXPECT_EQ(h->elementSize().height, 1);
    EXPECT_EQ(h->elementSize().width, Find(root, u"column")->elementSize().width);
    EXPECT_EQ(v->elementSize().width, 1);
    EXPECT_EQ(v->elementSize().height, 80);

    // Each line fills along its length and never across it: setting the cross fill to true reads
    // back false, and clearing the length fill reads back true.
    struct {
        SUIBaseElement* line;
        const char16_t* name;
        const char16_t* value;
        bool expected;
    } cases[] = {
        {h, u"FillVertical", u"true", false}, {h, u"FillHorizontal", u"false", true},
        {v, u"FillHorizontal", u"true", false}, {v, u"FillVertical", u"false", true},
    };
    for (const auto& c : cases) {
        c.line->setValueForProperty(c.value, c.name);
        EXPECT_EQ(c.line->boolValueForProperty(c.name), c.expected) << SUIUtf8(c.line->elementName()) << " " << SUIUtf8(c.name);
    }

    // host.layoutPasses counts layout passes; TextColor recolours the block view at once and
    // leaves the count alone.
    int passes = host.layoutPasses;
    h->setValueForProperty(u"#FF0000", u"TextColor");
    EXPECT_EQ(LinesColourName(dynamic_cast<SUIColoredBlock*>(h)->blockView()->color()), "#ff0000");
    EXPECT_EQ(host.layoutPasses, passes) << "a new colour needs no layout pass";
}

// A pattern without # gives one bullet for all the rows. Each single # becomes the row number from
// 1, and ## stands for a literal #, so a##b#. gives a#b1. on the first row. With 0 rows a numbered
// pattern still gives one bullet, and eleven rows reach two digits.
TEST_F(MacLinesLists, BulletPatternsNumberRowsOrGiveOneBullet) {
    struct {
        std::u16string pattern;
        int rows;
        std::vector<std::u16string> bullets;
    } cases[] = {
        {u"\u2022", 3, {u"\u2022"}},
        {u"#)", 3, {u"1)", u"2)", u"3)"}},
        {u"##", 2, {u"#", u"#"}},
        {u"a##b#.", 2, {u"a#b1.", u"a#b2."}},
        {u"#", 0, {u"1"}},
        {u"x#", 11, {u"x1", u"x2", u"x3", u"x4", u"x5", u"x6", u"x7", u"x8", u"x9", u"x10", u"x11"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SUIBulletedList::BulletTexts(c.pattern, c.rows), c.bullets) << SUIUtf8(c.pattern.c_str());
}

// The list's width is its widest row, 40, plus the bullet column of 12 and a gap of 5. The three
// bullets come from three rows, the collapsed one included.
TEST_F(MacLinesLists, ListsHandTheirViewBulletsWithTheirFontAndPadTheBulletColumn) {
    SUIBaseElement* root = Root(
        "<BulletedList Id='list' BulletFormat='#)' FontSize='9' LayoutDirection='RightToLeft'>"
        "<OverlapPanel MinWidth='40' MinHeight='24'/><OverlapPanel Id='second' MinWidth='40' MinHeight='12'/>"
        "<OverlapPanel MinWidth='40' MinHeight='12' Collapsed='true'/></BulletedList>");
    auto* list = dynamic_cast<SUIBulletedList*>(root);
    ASSERT_NE(list, nullptr);
    SUIBulletedListView* view = list->listView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->bullets()->count(), 3u) << "collapsed rows count";
    // The array holds objects, so the cast goes through NSObject to reach the attributed string.
    auto* third = static_cast<NSAttributedString*>(static_cast<NSObject*>(view->bullets()->objectAtIndex(2)));
    EXPECT_EQ(third->Units(), u"3)");
    auto* font = static_cast<NSFont*>(third->attributeAtIndex(NSFontAttributeName, 0, nullptr));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pointSize(), 12) << "FontSize 9 in points";
    EXPECT_EQ(view->layoutDirection(), 1);
    EXPECT_EQ(list->maxBulletWidth(), 12) << "two fixed-font characters";
    EXPECT_EQ(list->elementSize().width, 40 + 12 + 5);

    // Right to left: the rows stand on the left, each bullet 5 points right of its row.
    NSView* row = Find(root, u"second")->outermostView();
    EXPECT_EQ(row->frame().origin.x, 0);
    // Right to left, the row stands at x 0 and is 40 wide, so the bullet starts at 40 + 5 = 45.
    NSRect bullet = view->rectOfBulletNextToView(third, row);
    EXPECT_EQ(bullet.origin.x, NSMaxX(row->frame()) + 5);
    EXPECT_EQ(NSMaxY(bullet), NSMaxY(row->frame())) << "the bullet's top is the row's top";

    // An empty BulletFormat falls back to a single bullet character; two runs check that the
    // fallback is logged only once.
    root->setValueForProperty(u"", u"BulletFormat");
    root->updateLayoutAll();
    root->updateLayoutAll();
    EXPECT_EQ(static_cast<NSAttributedString*>(static_cast<NSObject*>(view->bullets()->objectAtIndex(0)))->Units(), u"\u2022");
    EXPECT_EQ(Logged("an empty BulletFormat"), 1) << "logged once";
}

// Records which bullet goes beside which row.
class RecordingListView : public SUIBulletedListView {
public:
    using SUIBulletedListView::SUIBulletedListView;
    std::vector<std::string> drawn;
    // Records the bullet's text and the row's y as "text@y", or ? when the bullet is not
    // attributed text.
    void drawBulletNextToView(const NSObject* bullet, NSView* row) override {
        auto* text = dynamic_cast<const NSAttributedString*>(bullet);
        drawn.push_back(SUIUtf8(text ? text->Units().c_str() : u"?") + "@" + std::to_string(static_cast<int>(row->frame().origin.y)));
    }
};

// Four rows stand at y 80, 60, 40 and 20, and the one at 60 is hidden. Drawing walks the rows in
// order: 1) goes beside 80, the hidden row is skipped without using a bullet, and 2) goes beside
// 40. With no third bullet, 2) is repeated at 20.
TEST_F(MacLinesLists, HiddenRowsTakeNoBulletAndTheLastBulletRepeats) {
    SUIRef<RecordingListView> view = SUIRef<RecordingListView>::Adopt(new RecordingListView(NSMakeRect(0, 0, 100, 100)));
    for (int y : {80, 60, 40, 20}) {
        SUIRef<NSView> row = SUIRef<NSView>::Adopt(new NSView(NSMakeRect(20, y, 50, 10)));
        row->setHidden(y == 60);
        view->addSubview(row.get());
    }
    NSMutableArray* bullets = NSMutableArray::array();
    for (const char16_t* text : {u"1)", u"2)"}) bullets->addObject(NSAttributedString::Make(suimactest::Text(text), nullptr));
    view->setBullets(bullets);
    view->drawRect(view->bounds());
    EXPECT_EQ(view->drawn, (std::vector<std::string>{"1)@80", "2)@40", "2)@20"}));
}

// Each case draws one 12-point bullet beside a row into a 100 by 60 bitmap and finds the box of
// inked pixels. Memory rows run from the top, so the row's top at y 50 is pixel row 10, and the
// character's ink rows 1-9 land on 11-19. Left to right, the ink starts at the view's left edge.
// Right to left, it starts 5 past the row's right edge: 70 + 5 = 75.
TEST_F(MacLinesLists, BulletsDrawAtTheRowsTopOnTheirSide) {
    struct {
        int direction;
        const char* ink;
    } cases[] = {{0, "rows 11-19 cols 0-4"}, {1, "rows 11-19 cols 75-79"}};
    for (const auto& c : cases) {
        const int width = 100, height = 60;
        // Pixels start at zero, so any non-zero pixel afterwards is ink.
        std::vector<uint32_t> memory(static_cast<size_t>(width) * height, 0);
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef port = CGBitmapContextCreate(memory.data(), width, height, 8, width * 4, space,
                                                  kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        // Drawing goes into the bitmap while this context is current; the context is cleared
        // before the port is released.
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, false));
        SUIRef<SUIBulletedListView> view = SUIRef<SUIBulletedListView>::Adopt(new SUIBulletedListView(NSMakeRect(0, 0, width, height)));
        SUIRef<NSView> row = SUIRef<NSView>::Adopt(new NSView(NSMakeRect(20, 10, 50, 40)));  // top at y 50: pixel row 10
        view->addSubview(row.get());
        NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
        attributes->setObject(NSFont::systemFontOfSize(12), NSFontAttributeName);
        NSMutableArray* bullets = NSMutableArray::array();
        bullets->addObject(NSAttributedString::Make(suimactest::Text(u"\u2022"), attributes));
        view->setBullets(bullets);
        view->setLayoutDirection(c.direction);
        view->drawBulletNextToView(static_cast<NSObject*>(bullets->objectAtIndex(0)), row.get());
        NSGraphicsContext::setCurrentContext(nullptr);
        CGContextRelease(port);
        // The box of the non-zero pixels; with no ink it stays at top 60, bottom -1.
        int top = height, bottom = -1, left = width, right = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (memory[static_cast<size_t>(y) * width + x])
                    top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
        char ink[64];
        snprintf(ink, sizeof ink, "rows %d-%d cols %d-%d", top, bottom, left, right);
        EXPECT_EQ(std::string(ink), c.ink) << c.direction;
    }
}

// Keeps the fixed font and trace collection of MacLinesLists under a name of its own.
class MacIncludes : public MacLinesLists {};

// part.sui gives a plain include, self.sui includes itself, and a.sui and b.sui include each
// other. For a cycle, the include that would reopen a file already being read is left empty. It
// logs the same message as a chain that is too deep.
TEST_F(MacIncludes, AnIncludeHoldsTheFilesRootAndRefusesCyclesMissingFilesAndDepth) {
    Place("part.sui", "<VerticalPanel Id='partRoot'><OverlapPanel Id='inside' MinWidth='30' MinHeight='20'/></VerticalPanel>");
    Place("self.sui", "<VerticalPanel><Include Id='again' ResourceId='self.sui'/></VerticalPanel>");
    Place("a.sui", "<VerticalPanel Id='aRoot'><Include Id='toB' ResourceId='b.sui'/></VerticalPanel>");
    Place("b.sui", "<VerticalPanel Id='bRoot'><Include Id='toA' ResourceId='a.sui'/></VerticalPanel>");

    SUIBaseElement* root = Root("<HorizontalPanel><Include Id='inc' ResourceId='part.sui'/></HorizontalPanel>");
    ASSERT_NE(root, nullptr);
    SUIBaseElement* include = Find(root, u"inc");
    ASSERT_EQ(include->childCount(), 1);
    EXPECT_EQ(static_cast<SUIBaseElement*>(include->childAtIndex(0))->elementId(), u"partRoot");
    EXPECT_NE(root->findElementWithId(u"inside"), nullptr);
    EXPECT_EQ(include->elementSize().width, 30) << "the size of its child";
    EXPECT_TRUE(trace.lines.empty());

    struct {
        const char* markup;
        const char16_t* empty;
        const char* logged;
    } cases[] = {
        {"<VerticalPanel><Include Id='gone' ResourceId='missing.sui'/></VerticalPanel>", u"gone", "Include gone: no file \"missing.sui\""},
        {"<VerticalPanel><Include Id='top' ResourceId='self.sui'/></VerticalPanel>", u"again", "Includes are nested too deeply."},
        {"<VerticalPanel><Include Id='top' ResourceId='a.sui'/></VerticalPanel>", u"toA", "Includes are nested too deeply."},
    };
    for (const auto& c : cases) {
        // Both logs are cleared so that each case counts only its own messages.
        trace.lines.clear();
        seen.problems.clear();
        SUIBaseElement* page = Root(c.markup);
        ASSERT_NE(page, nullptr) << c.markup;
        SUIBaseElement* refused = Find(page, c.empty);
        ASSERT_NE(refused, nullptr) << c.markup;
        EXPECT_EQ(refused->childCount(), 0) << c.markup;
        EXPECT_EQ(trace.lines.size(), 1u) << c.markup;
        EXPECT_EQ(Logged(c.logged), 1) << c.markup;
        ASSERT_EQ(seen.problems.size(), 1u) << "the including read's observer sees it";
        EXPECT_NE(seen.problems[0].find(c.logged), std::string::npos) << seen.problems[0];
    }
}

// Upper-cases every text it is given.
class ShoutingLocalizer : public Localizer {
public:
    NSString* localizeString(const NSString* text) override {
        std::u16string units = text ? text->Units() : u"";
        for (char16_t& c : units) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        return suimactest::Text(units.c_str());
    }
};

// A parser of its own, with the localizer set, loads page.sui from a file URL; the included part's
// text comes back upper-cased just as the page's own text does.
TEST_F(MacIncludes, IncludedTextsAreTranslatedAsTheIncludingDocumentsAre) {
    Place("part.sui", "<Text Id='inner'>inside</Text>");
    Place("page.sui", "<VerticalPanel><Text Id='outer'>outside</Text><Include ResourceId='part.sui'/></VerticalPanel>");
    ShoutingLocalizer localizer;
    parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
    parser->setLocalizer(&localizer);
    CFURLRef url = suimactest::MakeFileUrl(PathOf("page.sui"));
    auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
    CFRelease(url);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->findElementWithId(u"outer")->text(), u"OUTSIDE");
    EXPECT_EQ(root->findElementWithId(u"inner")->text(), u"INSIDE");
    EXPECT_EQ(SUIParserImp::currentlyReading(), nullptr) << "no read runs any more";
}

// The tree under an element: names, ids and texts, indented.
std::string IncludesTree(SUIElement* element, int depth = 0) {
    auto* base = static_cast<SUIBaseElement*>(element);
    std::string out = std::string(static_cast<size_t>(depth) * 2, ' ') + SUIUtf8(base->elementName()) + "#" +
                      SUIUtf8(base->elementId().c_str()) + " " + SUIUtf8(base->text().c_str()) + "\n";
    for (SUIElement* child : base->children()) out += IncludesTree(child, depth + 1);
    return out;
}

// The Sui-Include instruction puts the file's root straight under the OverlapPanel, while the
// Include element stays in the tree and holds that root as its one child. The trees under the two
// roots must match, and neither load may report a problem.
TEST_F(MacIncludes, AnIncludeAndASuiIncludeOfOneFileGiveTheSameTree) {
    Place("part.sui", "<VerticalPanel Id='partRoot'><Text Id='t'>hello</Text><BulletedList><Text>row</Text></BulletedList></VerticalPanel>");
    std::string viaInstruction = IncludesTree(Root("<OverlapPanel><?Sui-Include ResourceId='part.sui'?></OverlapPanel>")->childAtIndex(0));
    SUIBaseElement* root = Root("<OverlapPanel><Include ResourceId='part.sui'/></OverlapPanel>");
    ASSERT_NE(root, nullptr);
    SUIElement* include = root->childAtIndex(0);
    EXPECT_EQ(std::u16string(static_cast<SUIBaseElement*>(include)->elementName()), u"Include") << "between parent and root";
    ASSERT_EQ(include->childCount(), 1);
    EXPECT_EQ(IncludesTree(include->childAtIndex(0)), viaInstruction);
    EXPECT_TRUE(seen.problems.empty());
}

// Files level1 to level20 each include the next one. Sixteen nested includes load, level1 to
// level16; the include that would open level17 is refused and logged once.
TEST_F(MacIncludes, AChainOfIncludesStopsSixteenDeep) {
    for (int i = 1; i <= 20; ++i)
        Place("level" + std::to_string(i) + ".sui", "<VerticalPanel Id='level" + std::to_string(i) + "'><Include ResourceId='level" +
                                                        std::to_string(i + 1) + ".sui'/></VerticalPanel>");
    SUIBaseElement* root = Root("<VerticalPanel><Include ResourceId='level1.sui'/></VerticalPanel>");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->findElementWithId(u"level16"), nullptr);
    EXPECT_EQ(root->findElementWithId(u"level17"), nullptr);
    EXPECT_EQ(Logged("Includes are nested too deeply."), 1);
}

}  // namespace
