// CoreGraphics pictures and NSImage: PNG data and files into images, cutting, bitmap contexts and
// the images taken from them, image masks, drawing pictures and layers to the pixel, the colour
// blend mode and the failure switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/CGImage.h"
#include "host/mac/CGLayer.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSImage.h"
#include "host/mac/NSImageView.h"
#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "tests/host/mac/MacTest.h"

namespace hostmacpictures {
namespace {

// Opaque colours in 0xAARRGGBB, the form in which PngOf takes pixels and ImagePixel and At give
// them back.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// PNG bytes of a picture given row by row (0xAARRGGBB, premultiplied).
std::string PngOf(const std::vector<std::vector<uint32_t>>& rows) {
    // The width comes from the first row, so every row must be as long as rows[0]; Keep preserves
    // the alpha so transparent pixels survive encoding.
    auto surface = raster::Surface::Create(raster::Format::Bgra32, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) surface->SetPixelAt(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    std::vector<uint8_t> bytes = raster::EncodePng(*surface, raster::PngAlpha::Keep);
    return std::string(bytes.begin(), bytes.end());
}

// A 2 x 2 picture: red, green over blue, white.
const std::vector<std::vector<uint32_t>> kQuad = {{kRed, kGreen}, {kBlue, kWhite}};

class MacPictures : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        // One device RGB space serves every context made in a test and is released in TearDown.
        space = CGColorSpaceCreateDeviceRGB();
    }
    void TearDown() override {
        // `context` stays null when a test never calls Make.
        if (context) CGContextRelease(context);
        CGColorSpaceRelease(space);
    }
    // A width x height context of its own memory.
    void Make(int width, int height, uint32_t alphaInfo = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little) {
        // A second Make replaces the earlier context, so each draw case starts from a fresh,
        // all-transparent one.
        if (context) CGContextRelease(context);
        // Null data makes the context allocate its own memory, and a bytes-per-row of 0 lets it
        // choose the row length.
        context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, alphaInfo);
        // A fatal assertion in a helper returns only from Make; the test goes on with a null
        // context.
        ASSERT_NE(context, nullptr);
    }
    // `top` counts rows from the top, while CG user space is y-up: in a context 2 high, a fill at
    // y = 1 lands in row top = 0.
    uint32_t At(int x, int top) const { return hostmac::ContextSurface(context)->PixelAt(x, top); }
    std::vector<uint32_t> Row(int top) const {
        std::vector<uint32_t> row;
        for (int x = 0; x < static_cast<int>(CGBitmapContextGetWidth(context)); ++x) row.push_back(At(x, top));
        return row;
    }
    CGImageRef Decode(const std::string& bytes) {
        // CFDataCreate copies the bytes, and the provider keeps the data, so both can be released
        // before the image is made.
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
        CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
        CFRelease(data);
        // This gives null for data that does not decode; otherwise the caller owns the image.
        CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
        CGDataProviderRelease(provider);
        return image;
    }

    CGColorSpaceRef space = nullptr;
    CGContextRef context = nullptr;
};

TEST_F(MacPictures, PngDataAndFilesDecodeAndBadInputGivesNull) {
    std::string png = PngOf(kQuad);
    CGImageRef image = Decode(png);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(image), 2u);
    EXPECT_EQ(CGImageGetHeight(image), 2u);
    EXPECT_EQ(hostmac::ImagePixel(image, 0, 0), kRed);
    EXPECT_EQ(hostmac::ImagePixel(image, 1, 1), kWhite);
    CGImageRelease(image);

    disk().WriteFile("/Users/tester/quad.png", png);
    // The second file holds only the first half of the PNG bytes.
    disk().WriteFile("/Users/tester/cut.png", png.substr(0, png.size() / 2));
    disk().WriteFile("/Users/tester/a.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
    struct Case {
        const char* path;
        bool decodes;
    } cases[] = {{"/Users/tester/quad.png", true}, {"/Users/tester/cut.png", false}, {"/Users/tester/a.gif", false},
                 {"/Users/tester/missing.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFStringRef path = hostmac::MakeString(c.path);
        CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
        CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
        // The provider may already be null for a file that cannot be opened, so decoding is
        // skipped then.
        CGImageRef decoded = provider ? CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault) : nullptr;
        EXPECT_EQ(decoded != nullptr, c.decodes);
        // CGImageRelease accepts null, so the cases that fail need no guard.
        CGImageRelease(decoded);
        CGDataProviderRelease(provider);
        NSImage* ns = NSImage::initWithContentsOfFile(path);
        EXPECT_EQ(ns != nullptr, c.decodes);
        if (ns) {
            EXPECT_EQ(ns->size().width, 2);
            EXPECT_EQ(ns->size().height, 2);
            ns->release();
        }
        CFRelease(url);
        CFRelease(path);
    }

    // With the failure switch set for CGImageCreate, even valid PNG data decodes to null, which
    // shows that decoding depends on that call.
    machine->failures().Fail("CGImageCreate", 1, 1);
    EXPECT_EQ(Decode(png), nullptr);
}

TEST_F(MacPictures, CuttingKeepsThePartInsideThePicture) {
    CGImageRef image = Decode(PngOf({{kRed, kGreen, kBlue}, {kWhite, kRed, kGreen}}));
    ASSERT_NE(image, nullptr);
    // The rect is in pixel coordinates with row 0 on top and is rounded outwards, then cut to the
    // picture. Case 3 traced: x from -1 to 1.5 becomes -1 to 2, cut to 0 to 2, so width 2; y from
    // -1 to 1 cut to 0 to 1, so height 1 starting at red. A cut that leaves nothing gives a 0 x 0
    // image whose pixel reads 0.
    struct Case {
        CGRect rect;
        size_t width, height;
        uint32_t first;
    } cases[] = {
        {CGRectMake(1, 0, 1, 2), 1, 2, kGreen},
        {CGRectMake(2, 1, 5, 5), 1, 1, kGreen},       // the part inside
        {CGRectMake(-1, -1, 2.5, 2), 2, 1, kRed},     // edges rounded outwards
        {CGRectMake(3, 0, 1, 1), 0, 0, 0},            // nothing inside
        {CGRectMake(0, 0, 0, 2), 0, 0, 0},
    };
    for (const Case& c : cases) {
        CGImageRef part = CGImageCreateWithImageInRect(image, c.rect);
        EXPECT_EQ(CGImageGetWidth(part), c.width);
        EXPECT_EQ(CGImageGetHeight(part), c.height);
        EXPECT_EQ(hostmac::ImagePixel(part, 0, 0), c.first);
        CGImageRelease(part);
    }
    CGImageRelease(image);
}

TEST_F(MacPictures, BitmapContextsTakeAlphaFirstOrLastAndImagesCopyThem) {
    struct Case {
        uint32_t info;
        bool own, made;
    } cases[] = {
        {kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, false, true},
        {kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, true, true},
        {kCGImageAlphaPremultipliedLast, false, true},
        {kCGImageAlphaPremultipliedFirst, false, true},
        {kCGImageAlphaPremultipliedLast, true, false},  // the caller's memory must hold BGRA words
        {3 /* alpha last, not premultiplied */, false, false},
    };
    std::vector<uint32_t> memory(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        // Two pixels of four bytes make a row of 8 bytes, and `memory` holds the 16 bytes that two
        // rows need; only premultiplied alpha is accepted, and for caller memory only alpha first
        // in little-endian words.
        CGContextRef made = CGBitmapContextCreate(c.own ? memory.data() : nullptr, 2, 2, 8, 8, space, c.info);
        EXPECT_EQ(made != nullptr, c.made);
        CGContextRelease(made);
    }
    Make(2, 2, kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    // In y-up space, y = 1 in a context 2 high is the top row, so this paints the image's pixel
    // (0, 0).
    CGContextFillRect(context, CGRectMake(0, 1, 1, 1));  // y-up: the top-left pixel
    // The image is taken before the second fill, and the expectations below show it does not
    // change with the context afterwards.
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextFillRect(context, CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(hostmac::ImagePixel(image, 0, 0), kBlue);
    // Bottom-right was never painted before the image was taken, so it reads 0 and not blue.
    EXPECT_EQ(hostmac::ImagePixel(image, 1, 1), 0u);  // the later fill is not in the image
    CGImageRelease(image);
}

TEST_F(MacPictures, ImageMasksKeepWhatZeroPaints) {
    CGImageRef image = Decode(PngOf({{kRed, kRed, kRed}}));
    // A mask value of 0 keeps the picture fully and 255 hides it: 128 keeps 127/255 of red,
    // premultiplied to 0x7F7F0000.
    const UInt8 values[] = {0, 128, 255, 99};  // the fourth byte pads the row
    CFDataRef data = CFDataCreate(nullptr, values, 4);
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    // The arguments are width 3, height 1, 8 bits per component, 8 bits per pixel and 4 bytes per
    // row, so one row uses all four bytes.
    CGImageRef mask = CGImageMaskCreate(3, 1, 8, 8, 4, provider, nullptr, false);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(CGImageIsMask(mask));
    EXPECT_EQ(CGImageMaskCreate(3, 1, 4, 4, 4, provider, nullptr, false), nullptr);  // only 8 bits
    // Five bytes per row would need 5 bytes, but the data holds only 4.
    EXPECT_EQ(CGImageMaskCreate(5, 1, 8, 8, 5, provider, nullptr, false), nullptr);  // rows beyond the data
    CGImageRef masked = CGImageCreateWithMask(image, mask);
    EXPECT_EQ(hostmac::ImagePixel(masked, 0, 0), kRed);
    EXPECT_EQ(hostmac::ImagePixel(masked, 1, 0), 0x7F7F0000u);
    EXPECT_EQ(hostmac::ImagePixel(masked, 2, 0), 0u);
    // A mask cannot be the image being masked.
    EXPECT_EQ(CGImageCreateWithMask(mask, mask), nullptr);
    CGImageRelease(masked);
    CGImageRelease(mask);
    CGDataProviderRelease(provider);
    CFRelease(data);
    CGImageRelease(image);
}

TEST_F(MacPictures, ImagesDrawToThePixelWithMirrorsAlphaCopyAndClip) {
    CGImageRef image = Decode(PngOf(kQuad));
    ASSERT_NE(image, nullptr);
    const uint32_t o = 0;
    struct Case {
        const char* what;
        void (*setup)(CGContextRef);
        CGRect rect;
        // Each case draws the 2 x 2 quad into a fresh 4 x 2 context after its setup runs:
        // mirroring maps x to 4 - x, so the quad lands in columns 2 to 3 reversed; upside down
        // maps y to 2 - y, swapping its rows; half alpha halves each premultiplied channel, 0xFF
        // to 0x80; the clip at (1, 0) in y-up space is row top = 1, column 1, which in the doubled
        // picture is blue.
        std::vector<std::vector<uint32_t>> rows;  // the 4 x 2 context, top row first
    } cases[] = {
        {"doubled", [](CGContextRef) {}, CGRectMake(0, 0, 4, 2), {{kRed, kRed, kGreen, kGreen}, {kBlue, kBlue, kWhite, kWhite}}},
        {"placed", [](CGContextRef) {}, CGRectMake(1, 0, 2, 2), {{o, kRed, kGreen, o}, {o, kBlue, kWhite, o}}},
        {"half pixels round", [](CGContextRef) {}, CGRectMake(0.5, 0, 2, 2), {{o, kRed, kGreen, o}, {o, kBlue, kWhite, o}}},
        {"mirrored", [](CGContextRef c) { CGContextConcatCTM(c, CGAffineTransformMake(-1, 0, 0, 1, 4, 0)); },
         CGRectMake(0, 0, 2, 2), {{o, o, kGreen, kRed}, {o, o, kWhite, kBlue}}},
        {"upside down", [](CGContextRef c) { CGContextConcatCTM(c, CGAffineTransformMake(1, 0, 0, -1, 0, 2)); },
         CGRectMake(0, 0, 2, 2), {{kBlue, kWhite, o, o}, {kRed, kGreen, o, o}}},
        {"half alpha", [](CGContextRef c) { CGContextSetAlpha(c, 0.5); }, CGRectMake(0, 0, 2, 2),
         {{0x80800000, 0x80008000, o, o}, {0x80000080, 0x80808080, o, o}}},
        {"clipped", [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(1, 0, 1, 1)); }, CGRectMake(0, 0, 4, 2),
         {{o, o, o, o}, {o, kBlue, o, o}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each case, so nothing drawn by an earlier case remains.
        Make(4, 2);
        c.setup(context);
        CGContextDrawImage(context, c.rect, image);
        EXPECT_EQ(Row(0), c.rows[0]);
        EXPECT_EQ(Row(1), c.rows[1]);
    }
    // Copy takes the picture's pixels in place of what is there, transparent ones included.
    Make(2, 1);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 2, 1));
    CGImageRef holed = Decode(PngOf({{kRed, 0}}));
    // Under the default source-over mode the transparent pixel leaves the blue fill underneath.
    CGContextDrawImage(context, CGRectMake(0, 0, 2, 1), holed);
    EXPECT_EQ(Row(0), (std::vector<uint32_t>{kRed, kBlue}));
    CGContextSetBlendMode(context, kCGBlendModeCopy);
    // Copy writes the picture's transparent pixel as it is, clearing the blue.
    CGContextDrawImage(context, CGRectMake(0, 0, 2, 1), holed);
    EXPECT_EQ(Row(0), (std::vector<uint32_t>{kRed, 0}));
    CGImageRelease(holed);
    CGImageRelease(image);
}

TEST_F(MacPictures, LayersHoldADrawingAndScaleIntoRectangles) {
    Make(4, 4);
    // A width of 1.5 is rounded up, so the layer's context is 2 x 1.
    CGLayerRef layer = CGLayerCreateWithContext(context, CGSizeMake(1.5, 1), nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(CGLayerGetSize(layer).width, 2);
    CGContextRef inside = CGLayerGetContext(layer);
    CGContextSetRGBFillColor(inside, 0, 1, 0, 1);
    // This paints the layer's right pixel only.
    CGContextFillRect(inside, CGRectMake(1, 0, 1, 1));
    // The 2 x 1 layer is stretched to 4 x 2 at y-up 2 to 4, which is rows top 0 and 1, so its
    // right pixel covers columns 2 and 3.
    CGContextDrawLayerInRect(context, CGRectMake(0, 2, 4, 2), layer);
    EXPECT_EQ(Row(0), (std::vector<uint32_t>{0, 0, kGreen, kGreen}));
    EXPECT_EQ(Row(2), (std::vector<uint32_t>{0, 0, 0, 0}));
    // At its own size, the layer's 2 x 1 lands at y-up 0, the bottom row top = 3, with green in
    // column 1.
    CGContextDrawLayerAtPoint(context, CGPointMake(0, 0), layer);
    EXPECT_EQ(Row(3), (std::vector<uint32_t>{0, kGreen, 0, 0}));
    CGLayerRelease(layer);

    // A layer with zero width is refused.
    EXPECT_EQ(CGLayerCreateWithContext(context, CGSizeMake(0, 4), nullptr), nullptr);
    machine->failures().Fail("CGLayerCreateWithContext", 1, 1);
    // With the failure switch set, even a valid 4 x 4 layer is refused.
    EXPECT_EQ(CGLayerCreateWithContext(context, CGSizeMake(4, 4), nullptr), nullptr);
}

// The colour blend keeps each pixel's luminosity (0.3 R + 0.59 G + 0.11 B) and takes the fill's hue
// and saturation; a transparent pixel takes the fill as it is.
TEST_F(MacPictures, ColourBlendKeepsLuminosityAndTakesHue) {
    Make(3, 1);
    const uint32_t greys[] = {0xFF808080, 0xFF202020};
    for (int x = 0; x < 2; ++x) {
        // Each channel is taken out of 0xAARRGGBB and scaled to 0 to 1, so 0x80 gives 128/255.
        CGContextSetRGBFillColor(context, ((greys[x] >> 16) & 0xFF) / 255.0, ((greys[x] >> 8) & 0xFF) / 255.0,
                                 (greys[x] & 0xFF) / 255.0, 1);
        CGContextFillRect(context, CGRectMake(x, 0, 1, 1));
    }
    CGContextSetBlendMode(context, kCGBlendModeColor);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    // The fill covers the third, never-painted pixel as well, which checks the transparent case.
    CGContextFillRect(context, CGRectMake(0, 0, 3, 1));
    for (int x = 0; x < 2; ++x) {
        uint32_t p = At(x, 0);
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        double luminosity = 0.3 * r + 0.59 * g + 0.11 * b;
        EXPECT_NEAR(luminosity, greys[x] & 0xFF, 1.0) << x;
        EXPECT_GT(r, g);
        // A red hue keeps green and blue equal and below red, while the luminosity still matches
        // each grey: 128 for the first pixel, 32 for the second.
        EXPECT_EQ(g, b);
        EXPECT_EQ(p >> 24, 0xFFu);
    }
    EXPECT_EQ(At(2, 0), kRed);
}

TEST_F(MacPictures, NSImageDrawsIntoTheCurrentContextWithOperationAndFraction) {
    disk().WriteFile("/Users/tester/quad.png", PngOf(kQuad));
    CFStringRef path = hostmac::MakeString("/Users/tester/quad.png");
    NSImage* image = NSImage::initWithContentsOfFile(path);
    CFRelease(path);
    ASSERT_NE(image, nullptr);
    Make(4, 2);
    // Drawing with NSImage goes into the current context, so this bitmap context is made current
    // and left unflipped.
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(context, false));
    // An empty source rect draws the whole image into the left 2 x 2.
    image->drawInRect(NSMakeRect(0, 0, 2, 2), NSRect{}, NSCompositeSourceOver, 1);
    // Source rects are y-up in the image, so (1, 1) is the green pixel; at fraction 0.5 it fills
    // the right 2 x 2 as 0x80008000.
    image->drawInRect(NSMakeRect(2, 0, 2, 2), NSMakeRect(1, 1, 1, 1), NSCompositeSourceOver, 0.5);  // the top-right pixel
    EXPECT_EQ(Row(0), (std::vector<uint32_t>{kRed, kGreen, 0x80008000, 0x80008000}));
    EXPECT_EQ(Row(1), (std::vector<uint32_t>{kBlue, kWhite, 0x80008000, 0x80008000}));
    // Copy puts red into the destination (0, 0), which is the bottom-left pixel, top = 1, where
    // blue had been.
    image->drawInRect(NSMakeRect(0, 0, 1, 1), NSMakeRect(0, 1, 1, 1), NSCompositeCopy, 1);  // the top-left pixel
    EXPECT_EQ(At(0, 1), kRed);

    NSImageView* view = new NSImageView(NSMakeRect(0, 0, 4, 1));
    view->setImage(image);
    // In the 4 x 1 view the 2 x 2 image is shrunk to 1 x 1 and placed at x = 1.
    EXPECT_EQ(view->ImageRect().size.width, 1);  // shrunk to the view's height, proportions kept
    EXPECT_EQ(view->ImageRect().origin.x, 1);
    view->release();
    // Setting the current context to null means that nothing can draw into the bitmap context
    // after TearDown releases it.
    NSGraphicsContext::setCurrentContext(nullptr);
    image->release();
}

}  // namespace
}  // namespace hostmacpictures
