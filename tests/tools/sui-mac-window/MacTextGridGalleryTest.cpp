// sui-mac-window showing the text and grids galleries with the fixed font: every text element's
// lines land where the layout rules put them (its ink, band by band, from the window's picture),
// and the grids place their cells and draw their border lines on the pixels the rules give.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/mac/world.h"
#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "tools/sui-mac-window/MacMarkupTool.h"

namespace {

namespace fs = std::filesystem;

struct GalleryWindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class MacTextGridGallery : public ::testing::Test {
protected:
    void SetUp() override {
        machine->State<sim::MacProcesses>();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
        SUIInitialize();
        folder = fs::path(::testing::TempDir()) / ("mac-text-grids-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        SUIUninitialize();
        fs::remove_all(folder);
    }
    // Shows the gallery file; answers its layout and keeps its picture and each element's window
    // rectangle by Id.
    std::string Show(const std::string& name) {
        MacMarkupOptions options;
        options.file = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/" + name;
        options.png = (folder / (name + ".png")).string();
        options.layout = true;
        options.fixedFont = true;
        MacMarkupResult result = RunMacMarkupTool(options);
        EXPECT_TRUE(result.read) << result.error;
        EXPECT_TRUE(result.problems.empty()) << result.problems.front();
        std::string error;
        picture = raster::ReadPng(options.png, &error);
        EXPECT_TRUE(picture) << error;
        static const std::regex kLine(R"(#(\w+) element=\S+ \S+ border=\S+ \S+ window=([\d.]+),([\d.]+),([\d.]+),([\d.]+))");
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, kLine))
                windows[m[1]] = {static_cast<int>(std::stod(m[2])), static_cast<int>(std::stod(m[3])),
                                 static_cast<int>(std::ceil(std::stod(m[4]))), static_cast<int>(std::ceil(std::stod(m[5])))};
        }
        return result.output;
    }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = picture->Row(y) + 4 * x;
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    // The ink of an element (pixels darker than any background of the galleries), band by band of
    // inked rows, relative to its window rectangle.
    std::vector<std::string> Ink(const std::string& id) {
        std::vector<std::string> bands;
        auto found = windows.find(id);
        if (found == windows.end()) return {"no element " + id};
        const GalleryWindowRect& r = found->second;
        int top = -1, left = 1 << 20, right = -1;
        for (int y = r.top; y <= r.bottom; ++y) {
            int rowLeft = 1 << 20, rowRight = -1;
            for (int x = r.left; y < r.bottom && x < r.right; ++x) {
                uint32_t c = Pixel(x, y);
                if (std::min({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) < 0x60) rowLeft = std::min(rowLeft, x), rowRight = std::max(rowRight, x);
            }
            if (rowRight >= 0) {
                if (top < 0) top = y;
                left = std::min(left, rowLeft);
                right = std::max(right, rowRight);
            } else if (top >= 0) {
                bands.push_back("rows " + std::to_string(top - r.top) + "-" + std::to_string(y - 1 - r.top) + " cols " +
                                std::to_string(left - r.left) + "-" + std::to_string(right - r.left));
                top = -1, left = 1 << 20, right = -1;
            }
        }
        return bands;
    }

    sim::ScopedMachine machine;
    fs::path folder;
    std::shared_ptr<raster::Surface> picture;
    std::map<std::string, GalleryWindowRect> windows;
};

TEST_F(MacTextGridGallery, TextLinesAndInkAreWhereTheRulesPutThem) {
    std::string layout = Show("text.sui");
    ASSERT_TRUE(picture);
    for (const char* expected : {
             "Text#wrapped element=8,298 90.1x36",  // three lines, the widest 15 characters, + 0.1
             "Text#limited element=8,256 60x36",    // MaxLines does not enter measurement
             "Text#glyphs element=8,134 78.1x24",   // one run with the glyphs, then a line break
         })
        EXPECT_NE(layout.find(expected), std::string::npos) << expected << "\n" << layout;
    // Each character of the fixed font at FontSize 9 (12 pixels) inks columns 0-4 of its 6 and rows
    // 1-9 of its 12-pixel line.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"wrapped", {"rows 1-9 cols 0-64", "rows 13-21 cols 0-64", "rows 25-33 cols 0-88"}},
        {"limited", {"rows 1-9 cols 0-40", "rows 13-21 cols 0-58"}},  // the third line is not drawn
        {"centred", {"rows 3-11 cols 39-79"}},     // three line heights, centred in 120 x 40
        {"bottom", {"rows 17-25 cols 60-118"}},    // two line heights at the bottom right
        {"glyphs", {"rows 1-9 cols 0-76", "rows 13-21 cols 0-52"}},
        {"ellipsis", {"rows 1-9 cols 0-82"}},      // 13 characters and "…" in 84
        {"characters", {"rows 1-9 cols 0-82"}},
        {"clipped", {"rows 1-9 cols 0-76"}},       // cut at 84, where a space falls
        {"rtl", {"rows 1-9 cols 42-118"}},         // at the right edge
        {"rtlRight", {"rows 1-9 cols 0-46"}},      // "Right" mirrored to the left
        {"underlined", {"rows 1-10 cols 0-101"}},  // the underline on the baseline row
        {"empty", {}},
    };
    for (const auto& [id, bands] : cases) EXPECT_EQ(Ink(id), bands) << id;
}

TEST_F(MacTextGridGallery, GridsPlaceCellsAndDrawBorderLines) {
    std::string layout = Show("grids.sui");
    ASSERT_TRUE(picture);
    for (const char* expected : {
             "GridPanel#grid element=8,83 114x58",
             "OverlapPanel#g4 element=44,19 30x20",  // centred in column 1 (MinWidth 50) and row 1 (MinHeight 30)
             "OverlapPanel#g5 element=84,24 30x10",  // column 2 fills
             "OverlapPanel#g6 element=4,2 26x10",    // the seventh child alone in row 2, column 0
             "OverlapPanel#a1 element=0,6 24x12",    // filling a column held to 24
             "OverlapPanel#b1 element=24,12 16x6",   // the collapsed cell above takes no row
             "OverlapPanel#b0 element=24,18 16x16",  // the collapsed group takes no column
             "OverlapPanel#r4 element=64,0 6x10",
         })
        EXPECT_NE(layout.find(expected), std::string::npos) << expected << "\n" << layout;
    // The grid's window rectangle starts at (8, 30): lines on the left of every column (0, 34, 84),
    // on the right of column 2 (113), on top of every row (0, 14, 44) and below row 2 (57).
    constexpr uint32_t kLine = 0x808080, kPage = 0xFFFFFF;
    const struct {
        int x, y;
        uint32_t colour;
    } pixels[] = {
        {8 + 0, 30 + 20, kLine},  {8 + 34, 30 + 20, kLine}, {8 + 84, 30 + 1, kLine}, {8 + 113, 30 + 1, kLine},
        {8 + 20, 30 + 0, kLine},  {8 + 20, 30 + 14, kLine}, {8 + 60, 30 + 44, kLine}, {8 + 60, 30 + 57, kLine},
        {8 + 20, 30 + 16, kPage}, {8 + 1, 30 + 20, kPage},  {8 + 60, 30 + 58, kPage},
        {8 + 23, 96 + 31, 0x2040C0},  // the right line of the ColumnGridPanel's first column, below its cells
        {8 + 30, 138 + 14, 0xC02020},  // the bottom line of the RowGridPanel's first row
    };
    for (const auto& p : pixels) {
        char where[64];
        snprintf(where, sizeof where, "%d,%d", p.x, p.y);
        EXPECT_EQ(Pixel(p.x, p.y), p.colour) << where;
    }
}

}  // namespace
