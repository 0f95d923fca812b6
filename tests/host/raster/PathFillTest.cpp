#include "host/raster/PathFill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace raster;

std::string CoverageText(const Coverage& coverage) {
    std::string text;
    for (int y = coverage.area.top; y < coverage.area.bottom; ++y) {
        for (int x = coverage.area.left; x < coverage.area.right; ++x) text += std::to_string(coverage.At(x, y)) + " ";
        text += "\n";
    }
    return text;
}

// A rectangle on whole pixels covers exactly its pixels, as the trapezoids of the same outline with
// one more corner on a side give it.
TEST(RasterPathFill, ARectangleOnWholePixelsCoversWhatItsOutlineCovers) {
    struct Case {
        const char* what;
        Polygon corners;
    };
    const std::vector<Case> cases = {
        {"inside, clockwise", {{3, 2}, {9, 2}, {9, 7}, {3, 7}}},
        {"inside, the other way", {{3, 2}, {3, 7}, {9, 7}, {9, 2}}},
        {"reaching out of the area", {{-20, -4}, {40, -4}, {40, 5}, {-20, 5}}},
        {"outside the area", {{30, 30}, {40, 30}, {40, 40}, {30, 40}}},
        {"no width", {{5, 1}, {5, 1}, {5, 8}, {5, 8}}},
        {"one pixel", {{4, 4}, {5, 4}, {5, 5}, {4, 5}}},
        {"beyond the coordinates' limit", {{-1e9, 3}, {1e9, 3}, {1e9, 6}, {-1e9, 6}}},
    };
    const Rect area{2, 1, 14, 10};
    for (const Case& c : cases) {
        Polygon outline = c.corners;
        // A fifth corner halfway along the first side: the same shape, cut into trapezoids.
        outline.insert(outline.begin() + 1, PathPoint{(outline[0].x + outline[1].x) / 2, (outline[0].y + outline[1].y) / 2});
        for (bool antialias : {true, false}) {
            for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
                EXPECT_EQ(CoverageText(Rasterize({c.corners}, rule, area, antialias)), CoverageText(Rasterize({outline}, rule, area, antialias)))
                    << c.what << (antialias ? ", antialiased" : ", aliased");
            }
        }
    }
    const Coverage inside = Rasterize({cases[0].corners}, FillRule::NonZero, area, true);
    EXPECT_EQ(inside.At(3, 2), 255);
    EXPECT_EQ(inside.At(8, 6), 255);
    EXPECT_EQ(inside.At(9, 2), 0) << "the right edge is outside";
    EXPECT_EQ(inside.At(3, 7), 0) << "the bottom edge is outside";
    EXPECT_TRUE(IsPixelRectangle({{1, 1}, {1, 4}, {6, 4}, {6, 1}}));
    EXPECT_FALSE(IsPixelRectangle({{1, 1}, {6, 1}, {6, 4.5}, {1, 4.5}})) << "a side between pixels";
    EXPECT_FALSE(IsPixelRectangle({{1, 1}, {6, 1}, {7, 4}, {1, 4}})) << "a slanted side";
    EXPECT_FALSE(IsPixelRectangle({{1, 1}, {6, 1}, {6, 4}})) << "three corners";
}

// A mask multiplied by another keeps nothing outside the other's area and the rounded product
// inside it.
TEST(RasterPathFill, MultiplyingMasksKeepsOnlyTheirCommonAreaRounded) {
    auto make = [](Rect area, uint8_t value) {
        Coverage coverage = FullCoverage(area);
        for (uint8_t& alpha : coverage.alpha) alpha = value;
        return coverage;
    };
    struct Case {
        const char* what;
        Rect by;
    };
    const std::vector<Case> cases = {
        {"overlapping at a corner", {4, 3, 12, 9}},
        {"inside", {2, 2, 5, 4}},
        {"around", {-5, -5, 30, 30}},
        {"apart", {20, 20, 25, 25}},
    };
    const Rect area{1, 1, 8, 6};
    for (const Case& c : cases) {
        Coverage mask = make(area, 200);
        MultiplyCoverage(mask, make(c.by, 128));
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ASSERT_EQ(mask.At(x, y), c.by.Contains(x, y) ? 100 : 0) << c.what << " at " << x << "," << y;  // 200 * 128 / 255
    }
    Coverage full = make(area, 77);
    MultiplyCoverage(full, make(area, 255));
    EXPECT_EQ(full.At(3, 3), 77) << "full coverage keeps what it multiplies";
}

}  // namespace
