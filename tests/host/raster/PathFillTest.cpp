#include "host/raster/PathFill.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A rectangle along the axes between pixels (the clip of a view of a fractional size) covers what
// the trapezoids of the same outline with one more corner on a side cover, pixel for pixel.
TEST(RasterPathFill, ARectangleBetweenPixelsCoversWhatItsOutlineCovers) {
    std::vector<Polygon> rectangles = {
        {{0, 20}, {242, 20}, {242, 421.1}, {0, 421.1}},          // a view 401.1 tall
        {{288.5, 183.25}, {421.6, 183.25}, {421.6, 236.9}, {288.5, 236.9}},
        {{3.5, 2}, {3.5, 30}, {9, 30}, {9, 2}},                  // whole rows, sides between pixels
        {{3, 2.5}, {9, 2.5}, {9, 6.5}, {3, 6.5}},                // too few whole rows to copy
        {{-7.3, -3.3}, {50.2, -3.3}, {50.2, 60.7}, {-7.3, 60.7}}, // reaching out of the area
        {{4.2, 10.9}, {4.2, 10.9}, {8.7, 40.1}, {8.7, 40.1}},    // no width: not a rectangle
    };
    // And rectangles of every kind of fraction, the same each run.
    unsigned seed = 12345;
    auto next = [&](double most) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 10000 / 10000.0 * most;
    };
    for (int i = 0; i < 200; ++i) {
        const double left = next(40) - 5, top = next(60) - 5, right = left + next(30), bottom = top + next(70);
        rectangles.push_back({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    }
    const size_t drawnSizes = 6;  // the first ones in a window's area as well
    for (size_t i = 0; i < rectangles.size(); ++i) {
        Polygon outline = rectangles[i];
        outline.insert(outline.begin() + 1, PathPoint{(outline[0].x + outline[1].x) / 2, (outline[0].y + outline[1].y) / 2});
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            for (const Rect& in : {Rect{1, 2, 47, 80}, Rect{0, 0, 460, 440}}) {
                if (in.right == 460 && i >= drawnSizes) continue;
                const Coverage fast = Rasterize({rectangles[i]}, rule, in, true);
                const Coverage general = Rasterize({outline}, rule, in, true);
                ASSERT_EQ(fast.alpha.size(), general.alpha.size());
                const auto differs = std::mismatch(fast.alpha.begin(), fast.alpha.end(), general.alpha.begin());
                ASSERT_TRUE(differs.first == fast.alpha.end())
                    << "rectangle " << i << ": byte " << (differs.first - fast.alpha.begin()) << " is " << int{*differs.first}
                    << ", the outline's " << int{*differs.second};
            }
        }
    }
    EXPECT_TRUE(IsAxisRectangle({{1.5, 1}, {6, 1}, {6, 4.5}, {1.5, 4.5}}));
    EXPECT_FALSE(IsAxisRectangle({{1, 1}, {6, 1}, {7, 4}, {1, 4}})) << "a slanted side";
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
