// Pictures of the Mac framework: animation scripts, animated frame strips (durations, cutting,
// tints, layer failures), the tile placement, the image element (image ids and their parameters,
// picture files, frame counts, centre, tile and nine-grid drawing, opacity), its frame timer on the
// machine's clock, the background image and the rectangle helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/mac/CGImage.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSValue.h"
#include "host/mac/NSRunLoop.h"
#include "host/raster/Png.h"
#include "sui/mac/lib/elements/SUIBackgroundImage.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/util/SUIAnimatedImage.h"
#include "sui/mac/lib/util/SUIAnimationScript.h"
#include "sui/mac/lib/util/SUIGeometry.h"
#include "sui/mac/lib/util/SUIPictureFile.h"
#include "sui/mac/lib/views/NSTileEnumerator.h"
#include "sui/mac/lib/views/SNBackgroundImageView.h"
#include "sui/mac/lib/views/SUIImageView.h"
#include "sxi/core/Trace.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace suimacpictures {
namespace {

using Rows = std::vector<std::vector<uint32_t>>;

// Packed as alpha in the top byte, then red, green and blue, the same order the tint test unpacks
// with shifts of 24, 16 and 8.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF,
                   kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF, kGrey = 0xFF808080, kBlack = 0xFF000000;

// Bitwise reflected CRC-32 as PNG chunk trailers need, computed over the chunk type and data; `0u
// - (crc & 1)` is all ones when the low bit is set, so the polynomial is XORed in only then,
// without a branch.
uint32_t PictureCrc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string BigEndian(uint32_t value) {
    // Most significant byte first, as PNG lengths, sizes and CRCs are stored; 8 gives the bytes 00
    // 00 00 08.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

// PNG bytes of a picture row by row, with a "pAni" chunk when frames > 0.
std::string PngOf(const Rows& rows, int frames = 0, int hundredths = 0) {
    // The width comes from the first row, so rows must be non-empty and all the same length.
    auto surface = raster::Surface::Create(raster::Format::Bgra32, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) surface->SetPixelAt(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    std::vector<uint8_t> encoded = raster::EncodePng(*surface, raster::PngAlpha::Keep);
    std::string png(encoded.begin(), encoded.end());
    // The chunk data is "pAni" followed by frames and hundredths, each as four little-endian
    // bytes; frames 4 and hundredths 10 give 04 00 00 00 0A 00 00 00.
    if (frames > 0) {
        std::string data = "pAni";
        for (int value : {frames, hundredths})
            for (int i = 0; i < 4; ++i) data += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
        // The length field counts only the 8 data bytes after the type, while the CRC covers the
        // type and those bytes.
        std::string chunk = BigEndian(8) + data + BigEndian(PictureCrc(data));
        // An IEND chunk has no data, so it is always the last 12 bytes: length, type and CRC.
        png.insert(png.size() - 12, chunk);  // before IEND
    }
    return png;
}

// A strip of `count` frames, each `width` x `height` of one colour.
Rows Strip(const std::vector<uint32_t>& colours, int width, int height) {
    // Each row repeats every colour `width` times, so Strip({kRed, kGreen}, 2, 2) gives two rows
    // of red, red, green, green.
    Rows rows(static_cast<size_t>(height));
    for (auto& row : rows)
        for (uint32_t colour : colours) row.insert(row.end(), static_cast<size_t>(width), colour);
    return rows;
}

// A 9 x 9 nine-grid picture whose nine slices each have their own colour.
Rows NineGridPicture() {
    Rows rows(9, std::vector<uint32_t>(9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // Columns and rows split 4, 1 and 4 pixels wide, so each corner slice is 4 x 4 and the
            // middle slice is a single pixel.
            int column = x < 4 ? 0 : x == 4 ? 1 : 2, row = y < 4 ? 0 : y == 4 ? 1 : 2;
            static const uint32_t kSlices[3][3] = {{kRed, kGreen, kBlue}, {kYellow, kMagenta, kCyan}, {kWhite, kGrey, kBlack}};
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = kSlices[row][column];
        }
    return rows;
}

// The provider is released once the image is made; the caller owns the returned image and releases
// it with CGImageRelease.
CGImageRef ImageOf(const Rows& rows) {
    std::string png = PngOf(rows);
    CGDataProviderRef provider = CGDataProvider::Make(png);
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

// Goes through ToAscii so the logged lines can be searched with std::string::find.
std::string Utf8Of(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToAscii();
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Collects the framework's logged lines.
class TraceLines : public Sxi::ITraceCallback {
public:
    // The trace level is ignored; every message is kept in arrival order.
    void Trace(int, const Sxi::String& message) override { lines.push_back(Utf8Of(message)); }
    // Does nothing, because the collector is a fixture member whose lifetime the fixture owns.
    void Release() override {}
    std::vector<std::string> lines;
};

// A host that answers picture names from a table of paths and remembers what was asked.
class PictureHost : public suimactest::TestHost {
public:
    std::map<std::string, std::string> pictures;  // name -> path on the Mac's disk
    std::vector<std::string> askedPictures;       // "file:NAME" or "NAME"
    // Records every request before looking it up, so even failed lookups show in askedPictures. A
    // file name is used directly as a path, and a resource name is looked up in `pictures`. An
    // unknown name yields nullptr.
    CFURLRef imageByName(const NSString* name, bool isFile) override {
        std::string text = name ? name->UTF8String() : "";
        askedPictures.push_back((isFile ? "file:" : "") + text);
        std::string path = isFile ? text : (pictures.count(text) ? pictures[text] : "");
        if (path.empty()) return nullptr;
        CFURLRef url = suimactest::MakeFileUrl(path);
        // Autoreleased, so the caller does not take ownership of the URL.
        return static_cast<CFURLRef>(const_cast<NSURL*>(url)->autorelease());
    }
};

class MacPictures : public suimactest::MacSuiTest {
protected:
    // The manual clock means time moves only through RunFor or Advance, which makes the frame
    // timers deterministic.
    void SetUp() override {
        MacSuiTest::SetUp();
        machine->clock().UseManual();
        parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&pictures));
        Sxi::Trace::AddCallback(&trace);
    }
    void TearDown() override {
        // Callbacks are removed before the base teardown, so the member `trace` is never called
        // after the fixture goes.
        Sxi::Trace::ReleaseCallbacks();
        MacSuiTest::TearDown();
    }
    // Places a picture under a resource name (and its own path).
    void Picture(const std::string& name, const std::string& bytes) {
        // Written to the simulated disk and also entered in the host's table, so both resource
        // lookups and file: lookups can find it.
        std::string path = "/Library/Pictures/" + name;
        hostmac::Disk().WriteFile(path, bytes);
        pictures.pictures[name] = path;
    }
    SUIImage* MakeImage(std::initializer_list<std::pair<const char16_t*, const char16_t*>> properties) {
        // Properties are applied in the order listed, after the element is made.
        auto* image = static_cast<SUIImage*>(Make(u"Image"));
        for (const auto& [name, value] : properties) image->setValueForProperty(value, name);
        return image;
    }
    // Lays the element out as a root and draws its image view into a bitmap of the view's size.
    std::shared_ptr<raster::Surface> Draw(SUIImage* image) {
        // Layout comes first, because the image view and its bounds exist only after a layout
        // pass.
        image->updateLayoutAll();
        SUIImageView* view = image->imageView();
        if (!view) return nullptr;
        NSSize size = view->bounds().size;
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        // Passing 0 bytes per row lets Core Graphics choose the stride. The context is
        // premultiplied, so drawn colours are read back premultiplied by their alpha.
        CGContextRef context = CGBitmapContextCreate(nullptr, static_cast<size_t>(size.width), static_cast<size_t>(size.height),
                                                     8, 0, space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        // drawRect draws into whatever context is current, so the bitmap is made current for the
        // call and cleared afterwards.
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(context, false));
        view->drawRect(view->bounds());
        NSGraphicsContext::setCurrentContext(nullptr);
        // The pixels are read back before the context is released.
        std::shared_ptr<raster::Surface> pixels = hostmac::ContextSurface(context);
        CGContextRelease(context);
        return pixels;
    }
    // Reads a document with a parser of the picture host.
    SUIBaseElement* LoadPictures(const std::string& name, const std::string& bytes) {
        // A fresh parser is built so that host settings made since SetUp apply, with `seen` as
        // observer so parse problems can be printed on failure.
        Place(name, bytes);
        parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&pictures));
        parser->SetObserver(&seen);
        CFURLRef url = suimactest::MakeFileUrl(PathOf(name));
        auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
        CFRelease(url);
        return root;
    }
    // The machine's time passing, the run loop looking every millisecond.
    void RunFor(int ms) {
        // Time advances one millisecond at a time, with a run-loop pass after each step, so each
        // timer fires at its own millisecond instead of in one batch.
        for (int i = 0; i < ms; ++i) {
            machine->clock().Advance(1);
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        }
    }
    int Logged(const std::string& part) const {
        int count = 0;
        // Counts lines, not matches, so a line that names `part` twice counts once.
        for (const std::string& line : trace.lines) count += line.find(part) != std::string::npos;
        return count;
    }

    PictureHost pictures;
    TraceLines trace;
};

// ---- Animation scripts ----------------------------------------------------------------------------

TEST_F(MacPictures, AnimationScriptsReadRangesBothWaysAndRefuseBadTextsWhole) {
    // Ranges can run both ways and chain, so "0-2-0" walks 0, 1, 2, 1, 0. A step without ":ms" has
    // 0 ms. Numbers may be hex, with spaces around them, so " 0x2 - 0 : 0x10 " gives frames 2, 1,
    // 0 of 16 ms each. Empty parts, doubled dashes, a zero duration, a leading minus and overlong
    // ranges all leave no steps.
    struct Case {
        const char16_t* text;
        std::vector<int> frames, ms;  // empty: no steps
    } cases[] = {
        {u"0-3", {0, 1, 2, 3}, {0, 0, 0, 0}},
        {u"3-1:50", {3, 2, 1}, {50, 50, 50}},
        {u"0-2-0:50, 5:1000", {0, 1, 2, 1, 0, 5}, {50, 50, 50, 50, 50, 1000}},
        {u"2", {2}, {0}},
        {u"0-1,1-0", {0, 1, 1, 0}, {0, 0, 0, 0}},
        {u" 0x2 - 0 : 0x10 ", {2, 1, 0}, {16, 16, 16}},
        {u"", {}, {}},
        {u"0-2,x,5", {}, {}},
        {u"0-2,", {}, {}},
        {u",1", {}, {}},
        {u"1--2", {}, {}},
        {u"1:0", {}, {}},
        {u"-1", {}, {}},
        {u"0-70000", {}, {}},  // more steps than a script may hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SUIUtf8(c.text));
        SUIRef<SUIAnimationScript> script = SUIRef<SUIAnimationScript>::Adopt(new SUIAnimationScript(c.text));
        ASSERT_EQ(script->numberOfSteps(), static_cast<int>(c.frames.size()));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(script->frameAtStep(static_cast<int>(i)), c.frames[i]);
            EXPECT_EQ(script->msAtStep(static_cast<int>(i)), c.ms[i]);
        }
        // Out of range on either side gives -1 for both the frame and the duration.
        EXPECT_EQ(script->frameAtStep(-1), -1);
        EXPECT_EQ(script->msAtStep(static_cast<int>(c.frames.size())), -1);
    }
    // A refused text leaves the steps as they were, with one logged line.
    SUIRef<SUIAnimationScript> script = SUIRef<SUIAnimationScript>::Adopt(new SUIAnimationScript(u"4-5"));
    // Cleared so that only the line logged by setScript is counted.
    trace.lines.clear();
    // The bad text is refused as a whole, not up to its bad part, so the earlier steps 4 and 5 are
    // kept.
    EXPECT_FALSE(script->setScript(u"0-2,x,5"));
    EXPECT_EQ(script->numberOfSteps(), 2);
    EXPECT_EQ(script->frameAtStep(1), 5);
    EXPECT_EQ(Logged("0-2,x,5"), 1);
}

// ---- Animated images ------------------------------------------------------------------------------

TEST_F(MacPictures, StepDurationsFollowTheScriptThenTheDefaults) {
    CGImageRef strip = ImageOf(Strip({kRed, kGreen, kBlue, kWhite}, 2, 2));
    SUIRef<SUIAnimatedImage> image = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(strip, 4));
    // From the cases, every frame but the last lasts 100 ms and the last lasts 1000 ms.
    image->setDefaultMsPerFrame(100, 1000);
    // Without a script the strip loops, so the number of steps is kMaxInt.
    EXPECT_EQ(image->steps(), SUIAnimatedImage::kMaxInt);
    struct Case {
        int step, frame, ms;
    } cases[] = {{0, 0, 100}, {1, 1, 100}, {2, 2, 100}, {3, 3, 1000}, {4, 0, 100}, {-5, 0, 100}, {1000, 0, 100}, {1003, 3, 1000}};
    for (const Case& c : cases) {
        EXPECT_EQ(image->frameAtStep(c.step), c.frame) << c.step;
        EXPECT_EQ(image->msAtStep(c.step), c.ms) << c.step;
    }
    // A step's own duration wins over both defaults, the last step's included.
    image->setScript(SUIAnimationScript::animationScriptWithScript(u"0:30,1,3:7"));
    EXPECT_EQ(image->msAtStep(0), 30);
    EXPECT_EQ(image->msAtStep(1), 100);
    EXPECT_EQ(image->msAtStep(2), 7);
    // A still picture's only step never ends.
    SUIRef<SUIAnimatedImage> still = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(strip, 1));
    EXPECT_EQ(still->steps(), 1);
    EXPECT_EQ(still->msAtStep(0), SUIAnimatedImage::kMaxInt);
    EXPECT_EQ(still->msAtStep(7), SUIAnimatedImage::kMaxInt);
    CGImageRelease(strip);
}

TEST_F(MacPictures, FramesAreCutFromTheStripWithinItsColumns) {
    // Three 10 x 10 frames side by side make a 30-pixel-wide strip.
    CGImageRef strip = ImageOf(Strip({kRed, kGreen, kBlue}, 10, 10));
    SUIRef<SUIAnimatedImage> image = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(strip, 3));
    EXPECT_EQ(image->frameSize().width, 10);
    // A frame index past the strip takes the last frame, never a cut beyond it.
    CGLayerRef past = image->createFrame(5);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(hostmac::ContextSurface(CGLayerGetContext(past))->PixelAt(9, 9), kBlue);
    CGLayerRelease(past);
    // A script frame outside the strip draws nothing.
    image->setScript(SUIAnimationScript::animationScriptWithScript(u"1,7"));
    EXPECT_NE(image->getFrameLayerAtStep(0), nullptr);
    EXPECT_EQ(image->getFrameLayerAtStep(1), nullptr);
    EXPECT_EQ(image->getFrameLayerAtStep(0), image->getFrameLayerAtStep(2)) << "a frame's layer is made once";

    // Far more frames than columns: one frame a column, so frames keep a width and the cache stays small.
    CGImageRef narrow = ImageOf(Strip({kRed}, 40, 3));
    // 100000 frames over 40 columns are capped at 40 frames of 1 pixel each.
    SUIRef<SUIAnimatedImage> many = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(narrow, 100000));
    EXPECT_EQ(many->frameCount(), 40);
    EXPECT_EQ(many->frameSize().width, 1);
    handler->failures.clear();
    SUIRef<SUIAnimatedImage> uneven = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(narrow, 3));
    // 40 / 3 truncates to 13, and the uneven split is reported to the failure handler.
    EXPECT_EQ(uneven->frameSize().width, 13);
    EXPECT_EQ(handler->failures, (std::vector<std::string>{"Image width is not an integral multiple of frame count"}));

    // A layer that cannot be made draws nothing for that step; the next request tries again.
    SUIRef<SUIAnimatedImage> fresh = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(strip, 3));
    // Makes the next layer creation fail. The null result is not cached, so the following request
    // builds the layer.
    machine->failures().Fail("CGLayerCreateWithContext", 1, 1);
    EXPECT_EQ(fresh->getFrameLayerAtStep(0), nullptr);
    EXPECT_NE(fresh->getFrameLayerAtStep(0), nullptr);
    CGImageRelease(narrow);
    CGImageRelease(strip);
}

TEST_F(MacPictures, ATintedFrameTakesTheTintsHueAndKeepsLuminosityAndCoverage) {
    // Mid grey, darker grey and a fully transparent pixel.
    CGImageRef frame = ImageOf({{0xFF808080, 0xFF404040, 0x00000000}});
    SUIRef<SUIAnimatedImage> image = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(frame, 1));
    image->setTintColor(NSColor::colorWithCalibratedRed(0, 0, 1, 1));
    CGLayerRef layer = image->getFrameLayerAtStep(0);
    ASSERT_NE(layer, nullptr);
    auto pixels = hostmac::ContextSurface(CGLayerGetContext(layer));
    for (int x = 0; x < 2; ++x) {
        uint32_t p = pixels->PixelAt(x, 0);
        // Unpacks in the same alpha, red, green, blue order as the colour constants.
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(r, g) << "the hue of blue";
        EXPECT_GT(b, r);
        // Luminance uses 0.3, 0.59 and 0.11 weights. The tinted pixel must keep its grey's
        // luminance, 0x80 or 0x40, within one step.
        EXPECT_NEAR(0.3 * r + 0.59 * g + 0.11 * b, x == 0 ? 0x80 : 0x40, 1.0);
    }
    EXPECT_EQ(pixels->PixelAt(2, 0), 0u) << "transparent stays transparent";
    // Without a bitmap context the tinted frame is not made.
    SUIRef<SUIAnimatedImage> failing = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(frame, 1));
    failing->setTintColor(NSColor::redColor());
    // Without a bitmap context the tinted copy cannot be drawn, so no layer is returned.
    machine->failures().Fail("CGBitmapContextCreate", 1, 1);
    EXPECT_EQ(failing->getFrameLayerAtStep(0), nullptr);
    CGImageRelease(frame);
}

// ---- Tile placement -------------------------------------------------------------------------------

TEST_F(MacPictures, TilesCoverTheViewFromItsOrigin) {
    struct Case {
        const char* what;
        NSSize frame, view;
        int horizontal, vertical;
        std::vector<NSRect> tiles;
    } cases[] = {
        {"tile 16 in 40", {16, 10}, {40, 10}, kSUIStretchTile, kSUIStretchStretch,
         {NSMakeRect(0, 0, 16, 10), NSMakeRect(16, 0, 16, 10), NSMakeRect(32, 0, 16, 10)}},
        {"tile both ways", {20, 10}, {30, 15}, kSUIStretchTile, kSUIStretchTile,
         {NSMakeRect(0, 0, 20, 10), NSMakeRect(20, 0, 20, 10), NSMakeRect(0, 10, 20, 10), NSMakeRect(20, 10, 20, 10)}},
        {"centre", {10, 10}, {30, 20}, kSUIStretchCenter, kSUIStretchCenter, {NSMakeRect(10, 5, 10, 10)}},
        {"centre larger than the view: left and top", {40, 30}, {30, 20}, kSUIStretchCenter, kSUIStretchCenter,
         {NSMakeRect(0, -10, 40, 30)}},
        {"stretch and nine-grid take the view", {5, 5}, {30, 20}, kSUIStretchStretch, kSUIStretchNineGrid,
         {NSMakeRect(0, 0, 30, 20)}},
        {"no width: one tile", {0, 10}, {30, 20}, kSUIStretchTile, kSUIStretchCenter, {NSMakeRect(0, 5, 0, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSTileEnumerator* tiles = NSTileEnumerator::enumeratorWithFrameSize(c.frame, c.view, c.horizontal, c.vertical);
        std::vector<NSRect> seen;
        NSRect tile;
        while (tiles->nextObject(tile) && seen.size() < 100) seen.push_back(tile);
        ASSERT_EQ(seen.size(), c.tiles.size());
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(NSEqualRects(seen[i], c.tiles[i])) << i;
    }
}

// ---- The image element ----------------------------------------------------------------------------

TEST_F(MacPictures, ImageIdsNameResourcesFilesAndBitmapsAndOnlyPngsArePictures) {
    Picture("a.png", PngOf(Strip({kRed}, 4, 2)));
    // Valid GIF bytes still fail, because only PNG data is read as a picture.
    Picture("a.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
    // A PNG truncated to its first 40 bytes.
    Picture("cut.png", PngOf(Strip({kRed}, 4, 2)).substr(0, 40));
    // Headers of a picture without width and of one wider than the raster core takes.
    auto header = [](uint32_t width, uint32_t height) {
        // A minimal PNG of just the signature, an IHDR chunk with the given size and an empty IEND
        // chunk, each chunk with a correct CRC, so only the size can cause a refusal.
        std::string data = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
        std::string end = "IEND";
        return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + data + BigEndian(PictureCrc(data)) + BigEndian(0) + end +
               BigEndian(PictureCrc(end));
    };
    Picture("zero.png", header(0, 4));
    Picture("huge.png", header(40000, 40000));
    hostmac::Disk().WriteFile("/tmp/b.png", PngOf(Strip({kGreen}, 3, 5)));
    struct Case {
        const char16_t* id;
        const char* asked;  // what the host is asked
        double width, height;  // 0: no picture, with one logged line
    } cases[] = {
        {u"a.png", "a.png", 4, 2},
        {u"file:/tmp/b.png", "file:/tmp/b.png", 3, 5},
        {u"a.gif", "a.gif", 0, 0},
        {u"cut.png", "cut.png", 0, 0},
        {u"missing.png", "missing.png", 0, 0},
        {u"zero.png", "zero.png", 0, 0},
        {u"huge.png", "huge.png", 0, 0},
        {u"a.png?=x", "a.png", 4, 2},  // a pair without a name is skipped
        {u"a.png?Width=99,VgaColor=true", "a.png", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SUIUtf8(c.id));
        pictures.askedPictures.clear();
        trace.lines.clear();
        SUIImage* image = MakeImage({{u"ImageId", c.id}});
        image->updateLayoutAll();
        // front() is the first lookup, which is the one the id itself caused.
        ASSERT_FALSE(pictures.askedPictures.empty());
        EXPECT_EQ(pictures.askedPictures.front(), c.asked);
        EXPECT_EQ(image->elementSize().width, c.width);
        EXPECT_EQ(image->elementSize().height, c.height);
        // Each refusal logs exactly one line, and a successful load logs none.
        EXPECT_EQ(trace.lines.size(), c.width == 0 ? 1u : 0u);
    }
    EXPECT_EQ(MakeImage({})->desiredContentSizeWithMax(NSMakeSize(100, 100)).width, 0) << "no ImageId: no picture";

    // "*Name": the Bitmap resource of the element's scope (Base64 data).
    std::string png = PngOf(Strip({kBlue}, 6, 1));
    std::string base64;
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Hand-rolled Base64: three bytes form 24 bits, emitted as four 6-bit letters. Positions past
    // the end become '=', so a final single byte gives two letters and "==", and two bytes give
    // three letters and "=".
    for (size_t i = 0; i < png.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(png[i])) << 16;
        if (i + 1 < png.size()) group |= static_cast<uint32_t>(static_cast<unsigned char>(png[i + 1])) << 8;
        if (i + 2 < png.size()) group |= static_cast<unsigned char>(png[i + 2]);
        for (size_t k = 0; k < 4; ++k) base64 += i + k <= png.size() ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    // A shared resource file whose Bitmap is reachable from any document that lists it among the
    // host's resource files.
    std::string resources = "<?Sui Version=\"1\"?>\n<Resources xmlns=\"urn:schemas:sable-net:sui:resources\">"
                            "<Bitmap Id=\"Shared\" Base64Data=\"" + base64 + "\"/></Resources>";
    Place("Theme.sui", resources);
    // Set before LoadPictures, because that builds a new parser that reads this list.
    pictures.resourceFiles = {PathOf("Theme.sui")};
    SUIBaseElement* root = LoadPictures("bitmap.sui",
                                "<?Sui Version=\"1\"?>\n<VerticalPanel xmlns:r=\"urn:schemas:sable-net:sui:resources\">"
                                "<r:Bitmap Id=\"Dot\" Base64Data=\"" + base64 + "\"/>"
                                "<Image Id=\"named\" ImageId=\"*Dot\"/><Image Id=\"shared\" ImageId=\"*Shared\"/>"
                                "<Image Id=\"unknown\" ImageId=\"*Nope\"/></VerticalPanel>");
    ASSERT_NE(root, nullptr) << (seen.problems.empty() ? "" : seen.problems[0]);
    // Cleared so that only lines logged by the layout are counted.
    trace.lines.clear();
    root->updateLayoutAll();
    // Both the document's own Bitmap and the shared one decode to the 6 x 1 PNG.
    EXPECT_EQ(static_cast<SUIBaseElement*>(root->findElementWithId(u"named"))->elementSize().width, 6);
    EXPECT_EQ(static_cast<SUIBaseElement*>(root->findElementWithId(u"shared"))->elementSize().width, 6);
    // An unknown "*" name gives no picture and one line naming it.
    EXPECT_EQ(static_cast<SUIBaseElement*>(root->findElementWithId(u"unknown"))->elementSize().width, 0);
    EXPECT_EQ(Logged("Nope"), 1);
}

TEST_F(MacPictures, ImageIdParametersSetWhatTheElementLeavesOpen) {
    Picture("a.png", PngOf({{0xFF102030, 0x00000000}}));
    // A variable the bindings can read as Tint, holding blue.
    pictures.names[u"Tint"] = SUIRef<NSObject>(suimactest::Text(u"#0000FF"));
    struct Case {
        const char16_t* id;
        const char16_t* own;  // Opacity the element sets itself, or null
        int opacity;
        bool tinted;
        // Lighten 20 and Darken 5 add a net 15 to each channel: 0x10, 0x20, 0x30 become 0x1F,
        // 0x2F, 0x3F.
        uint32_t first;  // the picture's first pixel after Lighten/Darken and flips
    } cases[] = {
        {u"a.png?Opacity=128", nullptr, 128, false, 0xFF102030},
        {u"a.png?Opacity=128", u"200", 200, false, 0xFF102030},
        {u"a.png?TintColor=Blue", nullptr, 255, false, 0xFF102030},  // ~Blue: a name the bindings do not know
        {u"a.png?Lighten=20,Darken=5", nullptr, 255, false, 0xFF1F2F3F},
        {u"a.png?FlipHorizontal=true", nullptr, 255, false, 0},
        {u"a.png?TintColor=", nullptr, 255, false, 0xFF102030},  // an empty value sets nothing
        {u"a.png?=x,Opacity=7", nullptr, 7, false, 0xFF102030},
        {u"a.png?TintColor=~Tint", nullptr, 255, true, 0xFF102030},  // already an expression
        {u"a.png?TintColor=#0000FF", nullptr, 255, true, 0xFF102030},  // a colour no expression reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SUIUtf8(c.id));
        SUIImage* image = MakeImage({{u"ImageId", c.id}});
        // Set after ImageId but before loading, which is when the parameters are applied.
        if (c.own) image->setValueForProperty(c.own, u"Opacity");
        trace.lines.clear();
        ASSERT_TRUE(image->ensureImageLoaded());
        // `front()` is evaluated only when the list is not empty.
        EXPECT_TRUE(handler->failures.empty()) << handler->failures.front();
        EXPECT_EQ(image->intValueForProperty(u"Opacity"), c.opacity);
        EXPECT_EQ(image->animatedImage()->tintColor() != nullptr, c.tinted);
        EXPECT_EQ(hostmac::ImagePixel(image->animatedImage()->image(), 0, 0), c.first);
    }
    // `layoutPasses` counts the host's layout requests, so the difference isolates what the load
    // asked for.
    int before = pictures.layoutPasses;
    MakeImage({{u"ImageId", u"a.png?Opacity=9"}})->ensureImageLoaded();
    EXPECT_EQ(pictures.layoutPasses, before + 1) << "setting ImageId asks for a layout; its parameters do not";
}

TEST_F(MacPictures, ATintParameterIsABindingOfItsValue) {
    // A left-pointing arrow: a red pixel on the left, transparent on the right.
    Picture("Arrow.png", PngOf({{0xFFFF0000, 0x00000000}}));
    pictures.names[u"LinkColor"] = SUIRef<NSObject>(suimactest::Text(u"#0000FF"));
    // Two parameters at once: a flip, and a tint given as a bare variable name.
    SUIImage* image = MakeImage({{u"ImageId", u"Arrow.png?FlipHorizontal=true,TintColor=LinkColor"}});
    ASSERT_TRUE(image->ensureImageLoaded());
    EXPECT_TRUE(image->boolValueForProperty(u"FlipHorizontal"));
    // The parameter is stored as a binding, not a plain colour, so later changes to LinkColor
    // reach the picture.
    auto* binding = SUIAs<SUIBinding>(image->loadedPropertyWithName(u"TintColor"));
    ASSERT_NE(binding, nullptr) << "TintColor=LinkColor sets the binding ~LinkColor";
    EXPECT_EQ(binding->description(), "~LinkColor (#0000FF)");
    ASSERT_NE(image->animatedImage()->tintColor(), nullptr);
    EXPECT_TRUE(image->animatedImage()->tintColor()->isEqual(NSColor::colorWithCalibratedRed(0, 0, 1, 1))) << "tinted by the variable";
    // The mirrored arrow's transparent pixel is now first.
    EXPECT_EQ(hostmac::ImagePixel(image->animatedImage()->image(), 0, 0), 0u) << "mirrored";

    SUIImage* blue = MakeImage({{u"ImageId", u"Arrow.png?TintColor=Blue"}});
    ASSERT_TRUE(blue->ensureImageLoaded());
    // Reads the property before its loaded binding is inspected.
    blue->valueForProperty(u"TintColor", false);
    auto* named = SUIAs<SUIBinding>(blue->loadedPropertyWithName(u"TintColor"));
    ASSERT_NE(named, nullptr);
    // An unknown name still becomes a binding, with no failure reported; only its description
    // after "~Blue " differs.
    EXPECT_EQ(named->description().substr(0, 6), "~Blue ");
    EXPECT_TRUE(handler->failures.empty()) << handler->failures.front();
}

TEST_F(MacPictures, FrameCountsComeFromThePropertyOrThePictureFile) {
    Picture("strip.png", PngOf(Strip({kRed, kGreen, kBlue}, 10, 10)));
    // Four 30-pixel frames with a pAni chunk saying 4 frames and 10 hundredths, which is 100 ms
    // per frame.
    Picture("declared.png", PngOf(Strip({kRed, kGreen, kBlue, kWhite}, 30, 30), 4, 10));
    Picture("narrow.png", PngOf(Strip({kRed}, 40, 8)));
    constexpr int kNever = SUIAnimatedImage::kMaxInt;
    struct Case {
        const char16_t* id;
        const char16_t* frames;
        double width;
        int firstStepMs;
    } cases[] = {
        {u"strip.png", u"3", 10, 0},
        {u"strip.png", nullptr, 30, kNever},  // no chunk: one frame, a still picture
        {u"declared.png", u"0", 30, 100},     // the file's "pAni": 4 frames of 100 ms
        {u"declared.png", u"2", 60, 100},
        {u"narrow.png", u"100000", 1, 0},     // one frame a column at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SUIUtf8(c.id));
        SUIImage* image = MakeImage({{u"ImageId", c.id}});
        if (c.frames) image->setValueForProperty(c.frames, u"AnimationFrames");
        image->updateLayoutAll();
        EXPECT_EQ(image->elementSize().width, c.width);
        EXPECT_EQ(image->animatedImage()->msAtStep(0), c.firstStepMs);
    }
    // Bytes that are not a PNG read as a single frame.
    EXPECT_EQ(SUIReadPictureFrames("not a picture").count, 1);
}

TEST_F(MacPictures, NineGridKeepsCornersAndStretchesTheMiddleOnlyWhenTheViewIsLargeEnough) {
    Picture("grid.png", PngOf(NineGridPicture()));
    SUIImage* large = MakeImage({{u"ImageId", u"grid.png"}, {u"HorizontalStretchMode", u"NineGrid"},
                                 {u"VerticalStretchMode", u"NineGrid"}, {u"MinWidth", u"100"}, {u"MinHeight", u"50"}});
    // The second coordinate of each point counts down from the view's top.
    auto pixels = Draw(large);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width(), 100);
    struct Point {
        int x, top;
        uint32_t colour;
    } points[] = {
        {0, 0, kRed},     {3, 3, kRed},      {4, 0, kGreen},   {95, 3, kGreen},  {96, 0, kBlue},   {99, 3, kBlue},
        {0, 4, kYellow},  {3, 45, kYellow},  {4, 4, kMagenta}, {95, 45, kMagenta}, {50, 25, kMagenta},
        {96, 4, kCyan},   {99, 45, kCyan},   {0, 46, kWhite},  {3, 49, kWhite},  {4, 46, kGrey},   {95, 49, kGrey},
        {96, 46, kBlack}, {99, 49, kBlack},
    };
    for (const Point& p : points) EXPECT_EQ(pixels->PixelAt(p.x, p.top), p.colour) << p.x << "," << p.top;

    // An 8 x 8 view is smaller than the picture: the picture is scaled, not cut.
    SUIImage* small = MakeImage({{u"ImageId", u"grid.png"}, {u"HorizontalStretchMode", u"NineGrid"},
                                 {u"VerticalStretchMode", u"NineGrid"}, {u"MaxWidth", u"8"}, {u"MaxHeight", u"8"}});
    // At 8 x 8 the whole 9 x 9 picture is resampled. View pixel 4,4 maps to source 5,5, past 4 on
    // both axes, so it lands in the black bottom-right slice.
    pixels = Draw(small);
    ASSERT_EQ(pixels->width(), 8);
    EXPECT_EQ(pixels->PixelAt(3, 3), kRed);
    EXPECT_EQ(pixels->PixelAt(4, 4), kBlack) << "source pixel 5,5: scaled, where a nine-grid would put its centre";
}

TEST_F(MacPictures, CentreTileStretchAndOpacityDrawToThePixel) {
    Picture("dot.png", PngOf({{kRed, kGreen}}));
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char16_t*, const char16_t*>> properties;
        std::vector<uint32_t> row;  // the view's top row
    } cases[] = {
        {"centre", {{u"MinWidth", u"6"}}, {0, 0, kRed, kGreen, 0, 0}},
        {"tile", {{u"MinWidth", u"5"}, {u"HorizontalStretchMode", u"Tile"}}, {kRed, kGreen, kRed, kGreen, kRed}},
        {"stretch", {{u"MinWidth", u"4"}, {u"HorizontalStretchMode", u"Stretch"}}, {kRed, kRed, kGreen, kGreen}},
        {"flipped", {{u"FlipHorizontal", u"true"}}, {kGreen, kRed}},
        {"disabled: 64", {{u"Disabled", u"true"}}, {0x40400000, 0x40004000}},
        {"opacity 0", {{u"Opacity", u"0"}}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SUIImage* image = MakeImage({{u"ImageId", u"dot.png"}});
        for (const auto& [name, value] : c.properties) image->setValueForProperty(value, name);
        auto pixels = Draw(image);
        ASSERT_TRUE(pixels);
        std::vector<uint32_t> row;
        for (int x = 0; x < pixels->width(); ++x) row.push_back(pixels->PixelAt(x, 0));
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(MacPictures, AnimationAdvancesOnTheClockAndKeepsItsStepThroughRefreshes) {
    Picture("three.png", PngOf(Strip({kRed, kGreen, kBlue}, 2, 2)));
    // The script's steps are frames 0, 1, 2, 1, lasting 100, 100, 100 and 300 ms, which is 600 ms
    // a cycle.
    SUIImage* image = MakeImage({{u"ImageId", u"three.png"}, {u"AnimationFrames", u"3"}, {u"AnimationScript", u"0-2:100, 1:300"}});
    image->updateLayoutAll();
    SUIImageView* view = image->imageView();
    ASSERT_NE(view, nullptr);
    image->startAnimatingAll();
    auto frameShown = [&] { return view->animatedImage()->frameAtStep(view->currentAnimationStep()); };
    // Steps: 0 until 100 ms, 1 until 200, 2 until 300, 1 until 600, then 0 again; sampled between.
    std::vector<int> frames;
    // Samples fall at 50, 150, 250, 350, 550, 650 and 750 ms. 650 is past the 600 ms wrap back to
    // step 0, and 750 is in the next step, frame 1.
    for (int ms : {50, 100, 100, 100, 200, 100, 100}) {
        RunFor(ms);
        frames.push_back(frameShown());
        // The layout runs after the sample taken at 350 ms, and the 550 ms sample shows the step
        // carried on.
        if (frames.size() == 4) image->updateLayoutAll();  // a layout pass while it runs keeps the frame
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 1, 1, 0, 1}));
    image->updateView(view);
    EXPECT_EQ(frameShown(), 1) << "a refresh of the same picture keeps the running step";
    // Stopping and starting again begins with the first step; a new picture does too.
    image->stopAnimatingAll();
    // Stopping resets the step to 0, not just pauses it.
    EXPECT_EQ(view->currentAnimationStep(), 0);
    image->startAnimatingAll();
    RunFor(150);
    EXPECT_EQ(frameShown(), 1);
    // A new script followed by a layout restarts at step 0.
    image->setValueForProperty(u"0-2:50", u"AnimationScript");
    image->updateLayoutAll();
    EXPECT_EQ(view->currentAnimationStep(), 0);
    image->stopAnimatingAll();
}

// A released element stops the animations of what outlives it: an image's own view still shown (a
// window's views hold it), or an image child held elsewhere when its parent goes. Either would
// otherwise go on stepping its picture.
TEST_F(MacPictures, AReleasedElementStopsTheAnimationsThatOutliveIt) {
    Picture("two.png", PngOf(Strip({kRed, kGreen}, 2, 2)));
    for (bool parentReleased : {false, true}) {
        SCOPED_TRACE(parentReleased ? "its parent released, the image held elsewhere" : "the image released, its view shown");
        // created directly, so the test holds its own reference separate from any parent's.
        auto* image = static_cast<SUIImage*>(parser->createElement(u"Image"));  // the test's reference
        image->setValueForProperty(u"two.png", u"ImageId");
        image->setValueForProperty(u"2", u"AnimationFrames");
        image->setValueForProperty(u"0-1:100", u"AnimationScript");
        SUIBaseElement* released = image;
        if (parentReleased) {
            released = static_cast<SUIBaseElement*>(parser->createElement(u"VerticalPanel"));
            // In this variant only the panel is released, and the image lives on through the
            // test's reference.
            released->addChild(image);
        }
        released->updateLayoutAll();
        // The host view keeps the released element's views on screen after the element goes.
        SUIRef<NSView> shown = SUIRef<NSView>::Adopt(new NSView(NSMakeRect(0, 0, 40, 40)));
        shown->addSubview(released->view());
        // Holds the image view so it can still be examined after its element is released.
        SUIRef<SUIImageView> view(image->imageView());
        ASSERT_NE(view.get(), nullptr);
        released->startAnimatingAll();
        RunFor(150);
        // 150 ms is past step 0's 100 ms, which proves the timer was running before the release.
        ASSERT_EQ(view->currentAnimationStep(), 1);
        released->release();
        // The animation is stopped at release time, not on a later timer tick.
        EXPECT_FALSE(view->animationRunning());
        RunFor(300);
        // The step resets to 0, and 300 more ms bring no step.
        EXPECT_EQ(view->currentAnimationStep(), 0) << "no step after its element or its parent went";
        if (parentReleased) {
            EXPECT_FALSE(image->animationRunning()) << "the image that lives on is stopped, as a hidden one is";
            EXPECT_EQ(image->parent(), nullptr);
            // Drops the test's own reference to the detached image.
            image->release();
        } else {
            // Releasing the element leaves its view hierarchy in place under `shown`.
            EXPECT_EQ(view->superview()->superview(), shown.get()) << "its views stay where they were shown";
        }
    }
}

TEST_F(MacPictures, AStepWithoutDurationHoldsThePicture) {
    Picture("two.png", PngOf(Strip({kRed, kGreen}, 2, 2)));
    SUIImage* image = MakeImage({{u"ImageId", u"two.png"}, {u"AnimationFrames", u"2"}});
    image->updateLayoutAll();
    image->startAnimatingAll();
    // One large jump and a single run-loop pass: a 0 ms step holds indefinitely instead of
    // advancing at once.
    machine->clock().Advance(10000);
    NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(image->imageView()->currentAnimationStep(), 0);
    // The animation still counts as running while the still step holds.
    EXPECT_TRUE(image->imageView()->animationRunning());
    image->stopAnimatingAll();
}

TEST_F(MacPictures, WithoutABitmapContextAMirroredPictureShowsUnmirrored) {
    Picture("dot.png", PngOf({{kRed, kGreen}}));
    SUIImage* image = MakeImage({{u"ImageId", u"dot.png"}, {u"FlipHorizontal", u"true"}});
    // Mirroring draws into a bitmap context, so when that fails the picture loads as it is.
    machine->failures().Fail("CGBitmapContextCreate", 1, 1);
    trace.lines.clear();
    ASSERT_TRUE(image->ensureImageLoaded());
    EXPECT_EQ(hostmac::ImagePixel(image->animatedImage()->image(), 0, 0), kRed);
    // The fallback logs one line saying the picture is unmirrored.
    EXPECT_EQ(Logged("unmirrored"), 1);
}

// The picture is made for its window's drawing, yet keeps no hold on the window that shows it
// (the window holds the view that holds the picture).
TEST_F(MacPictures, APictureKeepsNoHoldOnItsWindow) {
    NSApplication::sharedApplication();
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(0, 400, 60, 40), NSTitledWindowMask, NSBackingStoreBuffered, true);
    window->display();
    CGImageRef strip = ImageOf(Strip({kRed, kGreen}, 2, 2));
    SUIRef<SUIAnimatedImage> image = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(strip, 2));
    // The count is taken before setWindow, to show the picture takes no reference on the window.
    CFIndex held = window->retainCount();
    image->setWindow(window);
    EXPECT_EQ(window->retainCount(), held);
    EXPECT_NE(image->getFrameLayerAtStep(1), nullptr) << "made for the window's drawing";
    // The window is released while the picture still refers to it, and the picture is then
    // detached with setWindow(nullptr).
    window->release();
    image->setWindow(nullptr);
    EXPECT_NE(image->getFrameLayerAtStep(0), nullptr) << "made without a window";
    CGImageRelease(strip);
}

// ---- Background image and helpers ----------------------------------------------------------------

TEST_F(MacPictures, BackgroundImagesShowWhatCodeGivesThem) {
    hostmac::Disk().WriteFile("/tmp/bg.png", PngOf(Strip({kRed}, 12, 7)));
    auto* element = static_cast<SUIBackgroundImage*>(Make(u"BackgroundImage"));
    // By default a background image fills both ways.
    EXPECT_TRUE(element->boolValueForProperty(u"FillHorizontal"));
    EXPECT_TRUE(element->boolValueForProperty(u"FillVertical"));
    // Without an image it asks for no width.
    EXPECT_EQ(element->desiredContentSizeWithMax(NSMakeSize(100, 100)).width, 0);
    NSImage* picture = NSImage::imageWithContentsOfFile(suimactest::Text(u"/tmp/bg.png"));
    ASSERT_NE(picture, nullptr);
    element->setImage(picture);
    element->updateLayoutAll();
    // The element takes its size from the image, 12 x 7.
    EXPECT_EQ(element->elementSize().width, 12);
    EXPECT_EQ(element->elementSize().height, 7);
    auto* view = dynamic_cast<SNBackgroundImageView*>(element->outerContentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->image(), picture);
    EXPECT_FALSE(view->isEditable());
    EXPECT_FALSE(view->acceptsFirstResponder());
    int before = pictures.layoutPasses;
    // Dropping cached objects clears the view's image and asks for exactly one layout.
    element->releaseCachedObjects();
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(pictures.layoutPasses, before + 1);

    // An image element shows a platform image as a still picture.
    SUIImage* image = MakeImage({});
    // A platform image becomes a still picture with a single step, sized by the image.
    image->setNSImage(picture);
    ASSERT_NE(image->animatedImage(), nullptr);
    EXPECT_EQ(image->animatedImage()->steps(), 1);
    EXPECT_EQ(image->desiredContentSizeWithMax(NSMakeSize(100, 100)).width, 12);
}

TEST_F(MacPictures, RectangleHelpers) {
    SUIInsets insets = SUIMakeInsets(1, 2, 3, 4);
    // With insets (1, 2, 3, 4), x gains 4 and width loses 4 + 2, while y gains 3 and height loses
    // 3 + 1.
    EXPECT_TRUE(NSEqualRects(SUIInsetRect(NSMakeRect(10, 20, 30, 40), insets), NSMakeRect(14, 23, 24, 36)));
    // Outset reverses the inset: 10 - 4 = 6 and 30 + 6 = 36 across, 20 - 3 = 17 and 40 + 4 = 44
    // up.
    EXPECT_TRUE(NSEqualRects(SUIOutsetRect(NSMakeRect(10, 20, 30, 40), insets), NSMakeRect(6, 17, 36, 44)));
    // Per component: the minimum here, the maximum in SUILargerSize, and first minus second in
    // SUISizeDifference (1 - 5 = -4, 9 - 2 = 7).
    EXPECT_TRUE(NSEqualSizes(SUISmallerSize(NSMakeSize(1, 9), NSMakeSize(5, 2)), NSMakeSize(1, 2)));
    EXPECT_TRUE(NSEqualSizes(SUILargerSize(NSMakeSize(1, 9), NSMakeSize(5, 2)), NSMakeSize(5, 9)));
    EXPECT_TRUE(NSEqualSizes(SUISizeDifference(NSMakeSize(1, 9), NSMakeSize(5, 2)), NSMakeSize(-4, 7)));
    int a = 1, b = 2;
    SUISwap(a, b);
    // After the swap a is 2 and b is 1, so the check value is 21.
    EXPECT_EQ(a * 10 + b, 21);
}

}  // namespace
}  // namespace suimacpictures
