// sui-mac-window showing the lists and blocks galleries: numbered rows skip a hidden row (the row
// after it shows the bullet the hidden one had), the included part stands in place, right-to-left
// bullets stand 5 pixels right of their rows, blocks take the palette in order (lines advance it),
// and an unknown element name is a 100 x 100 block read past with one logged line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/mac/NSColor.h"
#include "host/mac/world.h"
#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "tools/sui-mac-window/MacMarkupTool.h"

namespace {

namespace fs = std::filesystem;

// One element's window rectangle taken from the layout dump. Left and top are truncated while
// right and bottom are rounded up, so the rectangle covers every pixel the element touches.
struct ListsWindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Each test gets its own simulated machine, a freshly initialised framework and a private
// temporary folder for the shown picture.
class MacListsBlocksGallery : public ::testing::Test {
protected:
    void SetUp() override {
        machine->State<sim::MacProcesses>();
        SUIInitialize();
        // The process id in the folder name keeps test processes running at once from writing the
        // same shown.png.
        folder = fs::path(::testing::TempDir()) / ("mac-lists-blocks-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        SUIUninitialize();
        fs::remove_all(folder);
    }
    // Switches the simulated display to fixed-width fonts before a test that measures exact pixel
    // offsets. It must be called before Show to affect the picture.
    void FixedFont() {
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
    }
    // Shows the gallery file; answers its layout, keeps its picture and each element's window
    // rectangle by Id.
    MacMarkupResult Show(const std::string& name, std::vector<std::pair<std::string, std::string>> globals = {}) {
        MacMarkupOptions options;
        options.file = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/" + name;
        options.png = (folder / "shown.png").string();
        options.layout = true;
        options.globals = std::move(globals);
        MacMarkupResult result = RunMacMarkupTool(options);
        EXPECT_TRUE(result.read) << result.error;
        std::string error;
        picture = raster::ReadPng(options.png, &error);
        EXPECT_TRUE(picture) << error;
        // The map is rebuilt on every Show, so a second Show in one test sees only the new layout.
        windows.clear();
        // Captures the Id after '#' and the four numbers after "window=", stored as left, top,
        // right and bottom. For example, "window=10.5,20,110.2,40.7" becomes {10, 20, 111, 41}.
        // Lines without an Id do not match and are left out.
        static const std::regex kLine(R"(#(\w+) element=\S+ \S+ border=\S+ \S+ window=([\d.]+),([\d.]+),([\d.]+),([\d.]+))");
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, kLine))
                windows[m[1]] = {static_cast<int>(std::stod(m[2])), static_cast<int>(std::stod(m[3])),
                                 static_cast<int>(std::ceil(std::stod(m[4]))), static_cast<int>(std::ceil(std::stod(m[5])))};
        }
        return result;
    }
    uint32_t Pixel(int x, int y) const {
        // Each row holds 4 bytes per pixel in blue, green, red order. Pixel packs them as 0xRRGGBB
        // and ignores the fourth byte.
        const uint8_t* p = picture->Row(y) + 4 * x;
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    bool Inked(int x, int y) const {
        uint32_t c = Pixel(x, y);
        // A pixel is ink when its darkest channel is below 0x60, so dark colours count as well as
        // black. For example, 0x5FFFFF is ink but 0x606060 is paper.
        return std::min({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) < 0x60;
    }
    // The pixels of a rectangle, row by row ("." for paper, "#" for ink).
    std::string Picture(int left, int top, int right, int bottom) const {
        std::string out;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) out += Inked(x, y) ? '#' : '.';
            out += '\n';
        }
        return out;
    }
    // The bullet column beside a row of a list: from the list's left edge to the row's.
    std::string BulletBeside(const std::string& list, const std::string& row) {
        // operator[] inserts an all-zero rectangle for an unknown Id. For an unknown row that
        // makes top and bottom 0, so the picture is an empty string.
        const ListsWindowRect& l = windows[list];
        const ListsWindowRect& r = windows[row];
        return Picture(l.left, r.top, r.left, r.bottom);
    }

    sim::ScopedMachine machine;
    fs::path folder;
    std::shared_ptr<raster::Surface> picture;
    std::map<std::string, ListsWindowRect> windows;
};

TEST_F(MacListsBlocksGallery, HiddenRowsPassTheirNumberOnAndTheIncludedPartStandsInPlace) {
    MacMarkupResult shown = Show("lists.sui");
    ASSERT_TRUE(picture);
    // The message after << is only evaluated when the expectation fails, that is when problems is
    // non-empty, so front() is never called on an empty vector.
    EXPECT_TRUE(shown.problems.empty()) << shown.problems.front();
    const std::string first = BulletBeside("numbered", "n1"), second = BulletBeside("numbered", "n2"),
                      third = BulletBeside("numbered", "n3");
    EXPECT_NE(first.find('#'), std::string::npos);
    // Each row's bullet must differ from the one before, so the numbers advance rather than one
    // glyph repeating.
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);
    EXPECT_NE(shown.output.find("Include#included element=8,"), std::string::npos) << shown.output;
    EXPECT_EQ(windows["partList"].left, windows["included"].left) << "the part's root fills the Include";
    EXPECT_EQ(windows["partList"].top, windows["included"].top);

    // The second row hidden: the third row takes "2)", and the hidden row gets no bullet.
    MacMarkupResult hidden = Show("lists.sui", {{"ShowSecond", "false"}});
    ASSERT_TRUE(picture);
    // The hidden row still appears in the layout dump, so it has a rectangle and its bullet column
    // can be checked to be blank.
    EXPECT_NE(hidden.output.find("Text#n2 element="), std::string::npos);
    EXPECT_EQ(BulletBeside("numbered", "n1"), first);
    EXPECT_EQ(BulletBeside("numbered", "n2").find('#'), std::string::npos);
    // The third row now draws exactly the bullet the second row drew when all rows were shown.
    EXPECT_EQ(BulletBeside("numbered", "n3"), second);
}

TEST_F(MacListsBlocksGallery, RightToLeftBulletsStandFivePixelsRightOfTheirRows) {
    // The five-pixel gap is checked exactly, so glyph widths must not vary with the font.
    FixedFont();
    Show("lists.sui");
    ASSERT_TRUE(picture);
    for (const char* row : {"r1", "r2"}) {
        const ListsWindowRect& r = windows[row];
        int firstInk = -1;
        // Scans columns from the row's right edge to the rtl list's right edge and stops at the
        // first column holding ink anywhere in the row's height. For a row ending at x=200, the
        // bullet must begin at 205.
        for (int x = r.right; x < windows["rtl"].right && firstInk < 0; ++x)
            for (int y = r.top; y < r.bottom && firstInk < 0; ++y)
                if (Inked(x, y)) firstInk = x;
        EXPECT_EQ(firstInk, r.right + 5) << row;
    }
}

TEST_F(MacListsBlocksGallery, BlocksTakeThePaletteInOrderAndAnUnknownNameIsAHundredPointBlock) {
    MacMarkupResult shown = Show("mac-only/blocks.sui");
    ASSERT_TRUE(picture);
    // Turns an NSColor's 0..1 components into a rounded 0xRRGGBB value, the same packing Pixel
    // uses.
    auto rgb = [](const NSColor* c) {
        auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
        return byte(c->redComponent()) << 16 | byte(c->greenComponent()) << 8 | byte(c->blueComponent());
    };
    const uint32_t red = rgb(NSColor::redColor()), green = rgb(NSColor::greenColor()), blue = rgb(NSColor::blueColor()),
                   orange = rgb(NSColor::orangeColor()), purple = rgb(NSColor::purpleColor()), yellow = rgb(NSColor::yellowColor()),
                   brown = rgb(NSColor::brownColor()), black = rgb(NSColor::blackColor()), grey = rgb(NSColor::darkGrayColor());
    // The palette has nine colours, so c10 wraps back to red. The line takes blue in its turn but
    // shows 0xA9A9A9, and d3 then continues with orange, so a line uses up a palette slot.
    const std::pair<const char*, uint32_t> cases[] = {
        {"c1", red},    {"c2", green}, {"c3", blue},   {"c4", orange},          {"c5", purple},
        {"c6", yellow}, {"c7", brown}, {"c8", black},  {"c9", grey},            {"c10", red},
        {"d1", green},  {"line", 0xA9A9A9} /* took blue, shows its dark grey */, {"d3", orange},
        {"unknown", purple},
    };
    for (const auto& [id, colour] : cases) {
        const ListsWindowRect& r = windows[id];
        // Samples each block's centre so that its borders and edges do not affect the colour.
        EXPECT_EQ(Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), colour) << id;
    }
    // The unknown 'Gadget' element is laid out as a 100x100 ColoredBlock, and its single problem
    // is the one logged line.
    EXPECT_NE(shown.output.find("ColoredBlock#unknown element=8,8 100x100"), std::string::npos) << shown.output;
    ASSERT_EQ(shown.problems.size(), 1u);
    EXPECT_NE(shown.problems[0].find("Unknown element type 'Gadget'."), std::string::npos) << shown.problems[0];
}

}  // namespace
