// CoreGraphics bitmap contexts, NSGraphicsContext and NSBezierPath: where fills, strokes and clips
// land to the pixel, the graphics state, and views drawing into their window.
#include <gtest/gtest.h>

#include "host/mac/CGContext.h"

#include <cmath>
#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Tests draw into a bitmap the fixture owns, so pixels can be read directly after each call;
// TearDown releases the last context and the colour space.
class MacGraphics : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        space = CGColorSpaceCreateDeviceRGB();
    }
    void TearDown() override {
        if (context) CGContextRelease(context);
        CGColorSpaceRelease(space);
    }
    // A width x height context over memory of the test, row 0 the top row.
    void Make(int width, int height) {
        // The old context is released before memory.assign, which may move the buffer that context
        // was drawing into.
        if (context) CGContextRelease(context);
        // One uint32_t per pixel matches bytesPerRow = width * 4; with premultiplied-first alpha
        // and 32-bit little-endian order, each word reads 0xAARRGGBB.
        memory.assign(static_cast<size_t>(width) * height, 0);
        this->width = width;
        context = CGBitmapContextCreate(memory.data(), width, height, 8, width * 4, space,
                                        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        ASSERT_NE(context, nullptr);
    }
    // User space is y-up, so user row y lands at memory row height - 1 - y; in a 6-row context,
    // user rows 0 and 1 are memory rows 5 and 4.
    uint32_t At(int x, int top) const { return memory[static_cast<size_t>(top) * width + x]; }
    // The rows as text: '#' for the colour given, '.' for untouched pixels, '?' for anything else.
    std::vector<std::string> Picture(uint32_t ink, int height) const {
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += At(x, y) == ink ? '#' : At(x, y) == 0 ? '.' : '?';
            rows.push_back(row);
        }
        return rows;
    }

    CGColorSpaceRef space = nullptr;
    CGContextRef context = nullptr;
    std::vector<uint32_t> memory;
    int width = 0;
};

// Opaque red in the 0xAARRGGBB word layout.
constexpr uint32_t kRed = 0xFFFF0000;

// The fill covers columns 1 to 3 of user rows 0 and 1, the bottom two memory rows. The stroke runs
// along x 4.5 and 7.5 and along y 2.5 and 5.5, so a one-pixel line covers columns 4 to 7 and user
// rows 2 to 5, which are memory rows 3 to 0.
TEST_F(MacGraphics, UserSpaceIsYUpAndPixelAlignedFillsAndStrokesAreExact) {
    Make(8, 6);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(1, 0, 3, 2));
    CGContextSetRGBStrokeColor(context, 1, 0, 0, 1);
    CGContextStrokeRect(context, CGRectMake(4.5, 2.5, 3, 3));  // a one-pixel line on pixel centres
    EXPECT_EQ(Picture(kRed, 6), (std::vector<std::string>{
                                    "....####",
                                    "....#..#",
                                    "....#..#",
                                    "....####",
                                    ".###....",
                                    ".###....",
                                }));
    EXPECT_TRUE(CGContextIsPathEmpty(context)) << "drawing empties the path";
}

// Inside the saved state the CTM is translated by (2, 1) and the clip is set in that translated
// space, so the huge blue fill lands only on user x 2 to 3 and y 1 to 2, which are memory rows 2
// and 1.
TEST_F(MacGraphics, StateStackCarriesTheTransformClipColourAndAlpha) {
    Make(6, 4);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, 2, 1);
    CGContextClipToRect(context, CGRectMake(0, 0, 2, 2));
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(-5, -5, 50, 50));
    CGContextRestoreGState(context);
    // The alpha is set after the restore, so it applies to the red fill; 0.5 of 255 rounds to
    // 0x80, and premultiplying scales red to 0x80 as well.
    CGContextSetAlpha(context, 0.5);
    CGContextFillRect(context, CGRectMake(0, 3, 1, 1));
    EXPECT_EQ(At(2, 1), 0xFF0000FFu);
    EXPECT_EQ(At(3, 2), 0xFF0000FFu);
    EXPECT_EQ(At(4, 2), 0u) << "clipped";
    EXPECT_EQ(At(1, 2), 0u);
    EXPECT_EQ(At(0, 0), 0x80800000u) << "after the restore: red at half alpha, premultiplied";
    EXPECT_EQ(CGContextGetCTM(context).tx, 0);
}

TEST_F(MacGraphics, WindingRulesPathClipsAndTheAntialiasingSwitch) {
    Make(8, 8);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextAddRect(context, CGRectMake(0, 0, 8, 8));
    CGContextAddRect(context, CGRectMake(2, 2, 4, 4));
    // CGContextAddRect adds both squares turning the same way, so even-odd drops the inner square
    // while non-zero, with a winding count of 2 there, fills it.
    CGContextEOFillPath(context);
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(3, 3), 0u) << "even-odd leaves the inner square out";
    CGContextAddRect(context, CGRectMake(0, 0, 8, 8));
    CGContextAddRect(context, CGRectMake(2, 2, 4, 4));
    CGContextFillPath(context);
    EXPECT_EQ(At(3, 3), kRed) << "non-zero fills two squares turning the same way";

    // With antialiasing off, every pixel is either untouched or fully green; the count should be
    // near pi times 7 squared, about 154.
    Make(20, 20);
    CGContextSetShouldAntialias(context, false);
    CGContextSetRGBFillColor(context, 0, 1, 0, 1);
    CGContextAddArc(context, 10, 10, 7, 0, 2 * M_PI, 0);
    CGContextFillPath(context);
    int covered = 0;
    for (uint32_t p : memory) {
        EXPECT_TRUE(p == 0 || p == 0xFF00FF00u) << std::hex << p;
        covered += p != 0;
    }
    EXPECT_NEAR(covered, M_PI * 49, 12) << "a circle of radius 7";

    // Make creates a fresh context, so antialiasing is back on for the clip test.
    Make(20, 20);
    CGContextAddArc(context, 10, 10, 5, 0, 2 * M_PI, 0);
    CGContextClip(context);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(1, 1), 0u) << "outside the circular clip";
    // Memory row 6 is user row 13; the pixel centre (13.5, 13.5) lies about 4.95 from (10, 10),
    // right on the radius-5 edge, so its alpha must be partial.
    uint32_t edge = At(13, 6);  // the circle's edge crosses this pixel at 45 degrees
    EXPECT_GT(edge >> 24, 0u);
    EXPECT_LT(edge >> 24, 255u) << "antialiased where the clip cuts a pixel";
}

// Refusals: an alpha layout with "premultiplied last", rows of 8 bytes for 4 pixels that need 16,
// a zero width, and an armed failure. With null data and bytesPerRow 0, the context gets memory of
// its own and computes 4 * 4 = 16 bytes per row.
TEST_F(MacGraphics, BitmapContextsRefuseWhatTheyCannotHoldAndTheSwitch) {
    std::vector<uint32_t> bits(16);
    EXPECT_EQ(CGBitmapContextCreate(bits.data(), 4, 4, 8, 16, space, 1 /* premultiplied last */), nullptr);
    EXPECT_EQ(CGBitmapContextCreate(bits.data(), 4, 4, 8, 8, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little),
              nullptr)
        << "rows shorter than the width";
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 0, 4, 8, 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little),
              nullptr);
    machine->failures().Fail("CGBitmapContextCreate", 1, 1);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little),
              nullptr);
    CGContextRef own = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(own), 16u);
    CGContextRelease(own);
}

TEST_F(MacGraphics, BezierPathsRoundCornersWithTangentArcsAndDrawInTheCurrentContext) {
    Make(20, 20);
    // The NSGraphicsContext wraps the fixture's CG context, so NSBezierPath and NSRectFill below
    // draw into memory.
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(context, false));
    NSBezierPath* path = NSBezierPath::bezierPath();
    EXPECT_TRUE(NSIsEmptyRect(path->bounds()));
    path->moveToPoint(NSMakePoint(10, 18));
    // Each arcFromPoint call rounds one corner of the square from (2, 2) to (18, 18) with radius
    // 5, so the bounds stay at the straight edges: x 2 and maximum y 18.
    path->appendBezierPathWithArcFromPoint(NSMakePoint(2, 18), NSMakePoint(2, 2), 5);
    path->appendBezierPathWithArcFromPoint(NSMakePoint(2, 2), NSMakePoint(18, 2), 5);
    path->appendBezierPathWithArcFromPoint(NSMakePoint(18, 2), NSMakePoint(18, 18), 5);
    path->appendBezierPathWithArcFromPoint(NSMakePoint(18, 18), NSMakePoint(2, 18), 5);
    path->closePath();
    EXPECT_EQ(path->bounds().origin.x, 2);
    EXPECT_EQ(NSMaxY(path->bounds()), 18);
    NSColor::redColor()->set();
    path->fill();
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(3, 10), kRed) << "inside the left edge, away from the corners";
    // Memory row 2 is user row 17; the pixel centre (2.5, 17.5) lies about 6.4 from the corner
    // arc's centre (7, 13), outside radius 5, and (17, 17) mirrors this at the opposite corner.
    EXPECT_EQ(At(2, 2), 0u) << "the rounded top-left corner stays empty";
    EXPECT_EQ(At(17, 17), 0u) << "and the bottom-right one";

    // Save and restore keep the focus-ring style from carrying over into the NSRectFill calls that
    // follow.
    NSGraphicsContext::saveGraphicsState();
    NSSetFocusRingStyle(NSFocusRingOnly);
    NSBezierPath::fillRect(NSMakeRect(6, 6, 8, 8));
    NSGraphicsContext::restoreGraphicsState();
    EXPECT_EQ(At(10, 10), kRed) << "a focus-ring fill leaves the shape itself alone";
    // Memory row 5 is user row 14, just above the filled square's top edge at y 14, where the ring
    // is drawn.
    EXPECT_NE(At(10, 5), kRed) << "and draws around it";

    // The first NSRectFill paints everything red; the half-alpha blue fill then replaces the pixel
    // instead of blending over it, since no red is left in 0x80000080.
    NSRectFill(NSMakeRect(0, 0, 20, 20));
    NSColor::colorWithCalibratedRed(0, 0, 1, 0.5)->set();
    NSRectFill(NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(At(0, 19), 0x80000080u) << "NSRectFill copies, alpha included, premultiplied";
    // With no current context, fill has nowhere to draw, and the test only expects it not to
    // crash.
    NSGraphicsContext::setCurrentContext(nullptr);
    path->fill();  // no context: nothing, no crash
}

// A flipped view that fills its bounds with one colour and a square at its origin with another.
class MarkerView : public NSView {
public:
    MarkerView(NSRect frame, const NSColor* colour, bool flipped) : NSView(frame), colour_(colour), flipped_(flipped) {}
    bool isFlipped() const override { return flipped_; }
    // The 2x2 black square at the bounds origin shows where that origin lies: top-left for a
    // flipped view, bottom-left otherwise.
    void drawRect(NSRect) override {
        colour_->set();
        NSRectFill(bounds());
        NSColor::blackColor()->set();
        NSRectFill(NSMakeRect(0, 0, 2, 2));
    }

private:
    const NSColor* colour_;
    bool flipped_;
};

// The window surface is 22 title rows plus 30 content rows, 52 in all. The red view spans content
// y 0 to 10, which is surface rows 42 to 51; being flipped, its black square sits at rows 42 and
// 43. The blue view reaches past the content's top-right corner and shows only at rows 22 to 26,
// columns 35 to 39.
TEST_F(MacGraphics, ViewsDrawIntoTheirWindowAtTheirPlaceAndThePngsShowIt) {
    NSApplication::sharedApplication();
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(0, 700, 40, 30), NSTitledWindowMask, NSBackingStoreBuffered, true);
    auto* flipped = new MarkerView(NSMakeRect(0, 0, 10, 10), NSColor::redColor(), true);
    auto* plain = new MarkerView(NSMakeRect(20, 0, 10, 10), NSColor::greenColor(), false);
    auto* outside = new MarkerView(NSMakeRect(35, 25, 10, 10), NSColor::blueColor(), false);
    window->contentView()->addSubview(flipped);
    window->contentView()->addSubview(plain);
    window->contentView()->addSubview(outside);
    window->orderFront();
    auto surface = window->Surface();
    auto pixel = [&](int x, int y) { return surface->PixelAt(x, y); };
    // The content begins 22 rows down; its y-up origin is the window's bottom-left corner.
    EXPECT_EQ(pixel(0, 51), 0xFFFF0000u) << "an unflipped content view: the red view at its bottom";
    EXPECT_EQ(pixel(2, 42), 0xFFFF0000u);
    EXPECT_EQ(pixel(0, 42), 0xFF000000u) << "a flipped view's origin is its top-left corner";
    EXPECT_EQ(pixel(20, 51), 0xFF000000u) << "an unflipped view's origin is its bottom-left corner";
    EXPECT_EQ(pixel(25, 45), 0xFF00FF00u);
    EXPECT_EQ(pixel(39, 22), 0xFF0000FFu) << "a view sticking out is clipped to the window";

    std::string png = ::testing::TempDir() + "/mac-window.png";
    // The window PNG has the same 40 x 52 size as its surface, so surface coordinates such as (2,
    // 42) still apply.
    ASSERT_TRUE(hostmac::WriteWindowPng(window, png));
    std::string error;
    auto read = raster::ReadPng(png, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->width(), 40);
    EXPECT_EQ(read->height(), 52);
    EXPECT_EQ(read->PixelAt(2, 42), 0xFFFF0000u);
    std::string screenPng = ::testing::TempDir() + "/mac-screen.png";
    ASSERT_TRUE(hostmac::WriteScreenPng(screenPng));
    auto screen = raster::ReadPng(screenPng, &error);
    ASSERT_TRUE(screen) << error;
    EXPECT_EQ(screen->width(), 1280);
    EXPECT_EQ(screen->PixelAt(2, 48 + 42), 0xFFFF0000u) << "the window's top-left at (0, 48) of the display";
    // The test drops its own references from new before releasing the window.
    for (NSView* view : {static_cast<NSView*>(flipped), static_cast<NSView*>(plain), static_cast<NSView*>(outside)}) view->release();
    window->release();
}

TEST_F(MacGraphics, AViewThatLeavesAPlainHolderTakesItsPixelsWithIt) {
    // The holder draws nothing of its own: what the marker covered comes back from the window's
    // background, not from the marker's last drawing.
    NSApplication::sharedApplication();
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(0, 700, 40, 30), NSTitledWindowMask, NSBackingStoreBuffered, true);
    auto* holder = new NSView(NSMakeRect(0, 0, 30, 20));
    auto* marker = new MarkerView(NSMakeRect(5, 5, 10, 10), NSColor::redColor(), false);
    holder->addSubview(marker);
    window->contentView()->addSubview(holder);
    window->orderFront();
    auto surface = window->Surface();
    // The holder spans x 0 to 30 and draws nothing, so its bottom-right area shows only the
    // window's background.
    const uint32_t background = surface->PixelAt(25, 51);
    // The marker at (5, 5) in the holder covers content y 5 to 15, which is surface rows 37 to 47;
    // its black square takes columns 5 and 6 of rows 46 and 47, leaving (10, 42) red.
    ASSERT_EQ(surface->PixelAt(10, 42), 0xFFFF0000u) << "the marker, 5 up and 5 in";
    marker->setHidden(true);
    // Hiding the view does not change the surface by itself; one run loop pass with a zero date
    // redraws it before the check.
    NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(surface->PixelAt(10, 42), background) << "hidden";
    marker->setHidden(false);
    NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    ASSERT_EQ(surface->PixelAt(10, 42), 0xFFFF0000u) << "shown again";
    marker->removeFromSuperview();
    NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(surface->PixelAt(10, 42), background) << "removed";
    marker->release();
    holder->release();
    window->release();
}

}  // namespace
