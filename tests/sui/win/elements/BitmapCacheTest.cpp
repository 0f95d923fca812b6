// The image service: one bitmap per identifier text, shared and freed with its last holder; the
// identifier's parameters; missing and broken images; icons and the shield; the region of a
// picture's opaque part.
#include "sui/win/elements/BitmapCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "host/sim/PeImage.h"
#include "host/win/debugoutput.h"
#include "host/win/gdi.regions.h"
#include "host/win/library.h"
#include "sui/win/core/IconHandle.h"
#include "sui/win/core/SystemSettingsWatcher.h"
#include "sui/win/elements/ShieldIcon.h"
#include "tests/sui/win/elements/ElementImages.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

using elementtest::PixelOf;
using elementtest::ReadImage;
using BitmapCacheTest = elementtest::ElementsTest;

TEST_F(BitmapCacheTest, HoldersOfOneIdentifierShareOneBitmapUntilTheLastLetsGo) {
    PutFile("rgb8.png", ReadImage("rgb8.png"));
    const int live = BitmapCache::LiveBitmapCount();
    {
        // Four holders, two with identical text; all four leave scope together at the closing
        // brace below, and that is what empties the cache.
        BitmapRef first, second, lighter, otherCase;
        first.Load(u"rgb8.png");
        second.Load(u"rgb8.png");
        lighter.Load(u"rgb8.png?Lighten=20");
        otherCase.Load(u"RGB8.png");
        // The three entries are "rgb8.png" (shared by first and second), the Lighten variant, and
        // "RGB8.png". Entries are keyed by the exact identifier text, so case alone separates
        // them.
        EXPECT_EQ(BitmapCache::EntryCount(), 3) << "parameters and letter case make entries of their own";
        // Load only registers the holder with its entry. Decoding waits for the first GetHandle or
        // GetSize, so the live count is still the baseline here.
        EXPECT_EQ(BitmapCache::LiveBitmapCount(), live) << "nothing loaded before it is used";
        ASSERT_NE(first.GetHandle(), nullptr);
        EXPECT_EQ(second.GetHandle(), first.GetHandle());
        EXPECT_NE(lighter.GetHandle(), first.GetHandle());
        EXPECT_EQ(first.GetSize(), (Size{3, 2}));
        // Two bitmaps are live: the plain entry shared by first and second, and lighter's.
        // otherCase never asked for its handle, so its entry stays undecoded.
        EXPECT_EQ(BitmapCache::LiveBitmapCount(), live + 2);
        // Release drops only first's hold. second still keeps the entry and its bitmap alive.
        first.Release();
        EXPECT_NE(second.GetHandle(), nullptr) << "still held";
        EXPECT_EQ(BitmapCache::EntryCount(), 3);
    }
    // The destructors of the remaining holders ran at the brace. Each entry goes with its last
    // holder, and its bitmap goes with it.
    EXPECT_EQ(BitmapCache::EntryCount(), 0) << "the cache holds only images in use";
    EXPECT_EQ(BitmapCache::LiveBitmapCount(), live);

    // A new holder after the last one went reads the file again.
    PutFile("rgb8.png", ReadImage("grey8.png"));
    BitmapRef again;
    again.Load(u"rgb8.png");
    EXPECT_EQ(again.GetSize(), (Size{2, 1}));
}

// Pixels are read back as ARGB. Lighten=20 adds 0x14 to each channel: 0x0A, 0x14, 0x1E become
// 0x1E, 0x28, 0x32. Darken=20 clamps the first two to 0 and leaves 0x1E - 0x14 = 0x0A. On this 3 x
// 2 picture a horizontal flip brings pixel (2, 0) to (0, 0).
TEST_F(BitmapCacheTest, ParametersTransformTheDecodedPixels) {
    PutFile("rgb8.png", ReadImage("rgb8.png"));
    PutFile("rgba8.png", ReadImage("rgba8.png"));
    struct Case {
        const WCHAR* identifier;
        int x, y;
        uint32_t argb;
    };
    const Case cases[] = {
        {u"rgb8.png", 2, 1, 0xFF0A141E},
        {u"rgb8.png?Lighten=20", 2, 1, 0xFF1E2832},
        {u"rgb8.png?Lighten=20", 0, 0, 0xFFFF1414},            // each channel stops at 255
        {u"rgb8.png?Darken=20", 2, 1, 0xFF00000A},              // and at 0
        {u"rgb8.png?Lighten=0", 2, 1, 0xFF0A141E},              // 0 changes nothing
        {u"rgb8.png?Lighten=300", 2, 1, 0xFF0A141E},            // out of range: ignored
        {u"rgb8.png?FlipHorizontal=true", 0, 0, 0xFF0000FF},
        {u"rgb8.png?FlipHorizontal=True", 0, 0, 0xFFFF0000},   // only "true" flips
        {u"rgb8.png?FlipVertical=true", 0, 0, 0xFFFFFFFF},
        {u"rgb8.png?FlipHorizontal=true,FlipVertical=true", 0, 0, 0xFF0A141E},
        {u"rgb8.png?TintColor=Transparent", 0, 0, 0xFFFF0000},  // the transparent colour tints nothing
        {u"rgb8.png?TintColor=nonsense", 0, 0, 0xFFFF0000},     // a bad colour is ignored
        // Tinted blue: red's luminance (120) in blue's hue and saturation; white stays white.
        {u"rgb8.png?TintColor=#0000FF", 0, 0, 0xFF0000FF},
        {u"rgb8.png?TintColor=#0000FF", 0, 1, 0xFFFFFFFF},
        // A half-transparent pixel is lightened before its premultiplication: 200, 100, 50 at
        // alpha 128 gives 249, 149, 99 premultiplied again; a clear pixel stays clear.
        {u"rgba8.png?Lighten=50", 0, 0, 0x807C4A31},
        {u"rgba8.png?Lighten=50", 1, 0, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.identifier));
        BitmapRef bitmap;
        // Each case gets a fresh holder. Cases with equal text share one entry, and every
        // parameter string is parsed afresh as its own identifier.
        bitmap.Load(c.identifier);
        ASSERT_NE(bitmap.GetHandle(), nullptr);
        EXPECT_EQ(PixelOf(bitmap.GetHandle(), c.x, c.y), c.argb) << std::hex;
    }
}

TEST_F(BitmapCacheTest, MissingAndBrokenImagesDrawNothingAndLeaveATraceLine) {
    // The first 40 bytes of a real PNG, so the file exists but cannot decode.
    PutFile("broken.png", ReadImage("rgb8.png").substr(0, 40));
    PutFile("rgb8.png", ReadImage("rgb8.png"));
    hostwin::ClearDebugOutput();
    BitmapRef missing, broken, unknown, invalid;
    missing.Load(u"missing.png");
    broken.Load(u"broken.png");
    // Shine is no known parameter. The picture still loads with that parameter ignored, and a
    // trace line names it.
    unknown.Load(u"rgb8.png?Shine=1");
    invalid.Load(u"");
    EXPECT_EQ(missing.GetHandle(), nullptr);
    EXPECT_EQ(missing.GetSize(), (Size{}));
    // Without a bitmap the holder still reports one frame and an empty size.
    EXPECT_EQ(missing.GetFrameCount(), 1);
    EXPECT_EQ(broken.GetHandle(), nullptr);
    EXPECT_NE(unknown.GetHandle(), nullptr) << "an unknown parameter is only reported";
    EXPECT_EQ(invalid.GetHandle(), nullptr);
    std::string trace = hostwin::DebugOutputText();
    // Each trace line quotes the identifier text as the caller gave it, parameters included.
    EXPECT_NE(trace.find("\"missing.png\": The resource does not exist."), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"broken.png\": the data is no image"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"rgb8.png?Shine=1\": the unknown parameter \"Shine\" is ignored"), std::string::npos) << trace;
    hostwin::ClearDebugOutput();
    // Asking a failed holder again returns null without a new attempt, so nothing is written to
    // the trace.
    EXPECT_EQ(missing.GetHandle(), nullptr);
    EXPECT_EQ(hostwin::DebugOutputText(), "") << "a failed load is not tried again";

    // The next settings refresh frees the bitmaps: everything loads anew.
    PutFile("missing.png", ReadImage("grey8.png"));
    // The settings refresh drops the decoded bitmaps and the failure marks of the existing
    // entries. The next GetHandle then decodes from disk again.
    SystemSettingsWatcher::Instance()->Refresh();
    EXPECT_NE(missing.GetHandle(), nullptr);

    // With bitmap creation made to fail, a new identifier is used so that no entry decoded earlier
    // can answer. The decode then runs into the failure and gives no handle.
    machine->failures().Fail("CreateDIBSection", ERROR_NOT_ENOUGH_MEMORY);
    BitmapRef noMemory;
    noMemory.Load(u"rgb8.png?Darken=1");
    EXPECT_EQ(noMemory.GetHandle(), nullptr);
    // Lifts the injected failure so the remaining steps see normal bitmap creation.
    machine->failures().Clear("CreateDIBSection");
}

TEST_F(BitmapCacheTest, DataAndModuleResourcesAreImagesToo) {
    std::string png = ReadImage("strip-pani.png");
    BitmapRef fromData;
    ASSERT_TRUE(fromData.LoadFromMemory(png.data(), static_cast<int>(png.size())));
    // LoadFromMemory keeps the decoded picture with this holder alone; no cache entry is made.
    EXPECT_EQ(BitmapCache::EntryCount(), 0) << "private to its holder";
    // The frame count and frame time come from the image data itself.
    EXPECT_EQ(fromData.GetFrameCount(), 4);
    EXPECT_EQ(fromData.GetFrameTime(), 50);
    EXPECT_TRUE(fromData.HasAlpha());
    EXPECT_EQ(fromData.GetAlphaAt(0, 0), 255);

    machine->disk().WriteFile("C:\\Setup\\art.dll",
                              sim::MakeExecutableImage({{uint16_t{2110}, std::string("LOGO"), 0x0409, ReadImage("plain-87a.gif")}}));
    // The module stays loaded for the whole life of the holder that reads it, and is freed only
    // after that scope ends.
    HMODULE art = LoadLibraryExW(u"C:\\Setup\\art.dll", nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(art, nullptr);
    {
        BitmapRef fromModule;
        // The identifier addresses a resource as module path, '#', then resource name.
        fromModule.Load(u"C:\\Setup\\art.dll#LOGO");
        EXPECT_EQ(fromModule.GetSize(), (Size{3, 1}));
        // The GIF carries no transparency, so the bitmap has no alpha.
        EXPECT_FALSE(fromModule.HasAlpha());
    }
    FreeLibrary(art);
}

// An icon group entry: width, height, colours, reserved, planes, bits, bytes, image id.
std::string GroupEntry(int width, int height, int bits, size_t bytes, uint16_t id) {
    // Eight one-byte fields, then the byte count as four little-endian bytes and the id as two: 14
    // bytes per entry. The width and height are cast to a single byte each.
    std::string e{static_cast<char>(width), static_cast<char>(height), 0, 0, 1, 0, static_cast<char>(bits), 0};
    // The byte count goes in little-endian, lowest byte first.
    for (int i = 0; i < 4; ++i) e.push_back(static_cast<char>(bytes >> (8 * i)));
    e.push_back(static_cast<char>(id)), e.push_back(static_cast<char>(id >> 8));
    return e;
}

TEST_F(BitmapCacheTest, IconsComeFromGroupsOfModulesWithTheirParameters) {
    // Two images of one size: a deep one (red at the top left) and a 16-colour one (blue).
    std::string deep = ReadImage("rgb8.png"), vga = ReadImage("palette4.png");
    // The 16-colour entry (id 2) is listed before the 32-bit one (id 1). The default choice must
    // still find the deep image, even though it comes second.
    std::string group = std::string("\0\0\1\0\2\0", 6) + GroupEntry(3, 2, 4, vga.size(), 2) + GroupEntry(3, 2, 32, deep.size(), 1);
    // The two images are stored under ids 1 and 2, and the group named APP refers to them by those
    // ids.
    machine->disk().WriteFile("C:\\Setup\\icons.dll",
                              sim::MakeExecutableImage({{uint16_t{3}, uint16_t{1}, 0x0409, deep},
                                                        {uint16_t{3}, uint16_t{2}, 0x0409, vga},
                                                        {uint16_t{14}, std::string("APP"), 0x0409, group}}));
    HMODULE icons = LoadLibraryExW(u"C:\\Setup\\icons.dll", nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(icons, nullptr);
    struct Case {
        const WCHAR* identifier;
        int width;
        uint32_t topLeft;
    };
    // Width and Height pick the 3 x 2 entries exactly. VgaColor=true switches to the 16-colour
    // entry. Without a size the icon is made at the system's large size.
    const Case cases[] = {
        {u"C:\\Setup\\icons.dll#APP?Width=3,Height=2", 3, 0xFFFF0000},
        {u"C:\\Setup\\icons.dll#APP?Width=3,Height=2,VgaColor=true", 3, 0xFF00FF00},
        {u"C:\\Setup\\icons.dll#APP", 32, 0xFFFF0000},  // the system's icon size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.identifier));
        IconHandle icon;
        // LoadLarge reports success and leaves the handle with the IconHandle. IconPixels then
        // reads back the icon's colour pixels.
        ASSERT_TRUE(icon.LoadLarge(c.identifier));
        auto pixels = hostwin::IconPixels(icon.Get());
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width(), c.width);
        EXPECT_EQ(pixels->PixelAt(0, 0), c.topLeft);
    }
    IconHandle missing;
    // No group named NONE exists: LoadLarge fails and the handle stays null.
    EXPECT_FALSE(missing.LoadLarge(u"C:\\Setup\\icons.dll#NONE"));
    EXPECT_EQ(missing.Get(), nullptr);
    FreeLibrary(icons);
}

TEST_F(BitmapCacheTest, TheShieldComesAtTheSmallIconSizeFromVistaOn) {
    HICON shield = GetShieldIcon();
    ASSERT_NE(shield, nullptr);
    // The shield handle is kept, so a second call returns the same one.
    EXPECT_EQ(GetShieldIcon(), shield) << "kept";
    ICONINFO info{};
    // GetIconInfo hands the caller its own copies of the colour and mask bitmaps, and both are
    // deleted below.
    ASSERT_TRUE(GetIconInfo(shield, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 16);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Resetting drops the kept handle. The next call loads the shield anew.
    ResetShieldIcon();
    EXPECT_NE(GetShieldIcon(), nullptr) << "loaded again";

    // The framework is re-initialised after the simulated version is set to 5.1, so the shield
    // lookup runs as on Windows XP.
    SuiUninitialize();
    machine->os.major = 5;
    machine->os.minor = 1;
    ASSERT_TRUE(SuiInitialize(false));
    EXPECT_EQ(GetShieldIcon(), nullptr) << "Windows XP has none";
}

// The region of the pixels at or above an alpha threshold is the union of those pixels, taken one
// by one: on a 100 x 42 picture whose alphas alternate around 128 (2,100 runs at that threshold,
// more than one region record takes) and scatter around the other thresholds; the whole picture
// at threshold 0; an empty region when no pixel reaches the threshold; no region for an opaque GIF
// (kept with 24 bits) or a holder without a bitmap.
TEST_F(BitmapCacheTest, TheRegionFromAlphaIsTheUnionOfThePixelsAtOrAboveTheThreshold) {
    constexpr int kWidth = 100, kHeight = 42;
    auto surface = raster::Surface::Create(raster::Format::Bgra32, kWidth, kHeight);
    // A linear congruential step makes the scatter the same on every run. Bit 16 of the seed picks
    // the extreme alpha or the one next to the threshold.
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const bool high = (x + y) % 2 == 0, extreme = (seed >> 16) & 1;
            // Even x + y gets 255 or 128 (at or above 128), odd gets 0 or 127 (below). At
            // threshold 128 each row alternates, giving 50 runs over 100 pixels, and 50 x 42 =
            // 2,100 runs in all.
            const uint8_t alpha = high ? (extreme ? 255 : 128) : (extreme ? 0 : 127);
            surface->SetPixelAt(x, y, raster::MakePixel(alpha, 0, 0, 0));
        }
    // PngAlpha::Keep keeps the alpha channel in the encoded file, so the decoded bitmap comes out
    // at 32 bits.
    const std::vector<uint8_t> png = raster::EncodePng(*surface, raster::PngAlpha::Keep);
    PutFile("scattered.png", std::string(png.begin(), png.end()));
    BitmapRef scattered;
    scattered.Load(u"scattered.png");
    HBITMAP bitmap = scattered.GetHandle();
    ASSERT_EQ(elementtest::FactsOf(bitmap).bitsPerPixel, 32);
    // The expectation is built from the alphas the bitmap actually holds after decoding, not from
    // the values written to the surface.
    std::vector<uint32_t> alphas;  // as the bitmap holds them
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) alphas.push_back(PixelOf(bitmap, x, y) >> 24);
    for (uint32_t threshold : {1u, 128u, 255u}) {
        // A 0 x 0 rectangle is an empty region to union into. Pixels gather per row first, then
        // the rows join the whole.
        HRGN expected = CreateRectRgn(0, 0, 0, 0);
        for (int y = 0; y < kHeight; ++y) {
            HRGN row = CreateRectRgn(0, 0, 0, 0);
            for (int x = 0; x < kWidth; ++x) {
                // A pixel below the threshold is left out; one equal to it counts.
                if (alphas[static_cast<size_t>(y * kWidth + x)] < threshold) continue;
                HRGN pixel = CreateRectRgn(x, y, x + 1, y + 1);
                CombineRgn(row, row, pixel, RGN_OR);
                DeleteObject(pixel);
            }
            CombineRgn(expected, expected, row, RGN_OR);
            DeleteObject(row);
        }
        // The caller owns the returned region and deletes it.
        HRGN made = scattered.CreateRegionFromAlpha(static_cast<uint8_t>(threshold));
        ASSERT_NE(made, nullptr) << threshold;
        EXPECT_TRUE(EqualRgn(made, expected)) << threshold;
        DeleteObject(made);
        DeleteObject(expected);
    }
    // Every alpha is at least 0, so threshold 0 covers the whole 100 x 42 picture as one
    // rectangle.
    HRGN whole = scattered.CreateRegionFromAlpha(0);
    RECT box{};
    EXPECT_EQ(GetRgnBox(whole, &box), SIMPLEREGION);
    const RECT all{0, 0, kWidth, kHeight};
    EXPECT_TRUE(EqualRect(&box, &all));
    DeleteObject(whole);

    PutFile("clear.png", elementtest::MakeBlockPng(4, 3, 0x00000000u));
    BitmapRef clear;
    clear.Load(u"clear.png");
    // When no pixel qualifies, the result is an empty region, not null.
    HRGN none = clear.CreateRegionFromAlpha(1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetRgnBox(none, &box), NULLREGION) << "no pixel reaches the threshold";
    DeleteObject(none);

    PutFile("plain.gif", ReadImage("plain-87a.gif"));
    BitmapRef opaque, missing;
    opaque.Load(u"plain.gif");
    ASSERT_EQ(elementtest::FactsOf(opaque.GetHandle()).bitsPerPixel, 24);
    // Only 32-bit bitmaps have alphas to read. The 24-bit GIF gets null even at threshold 0.
    EXPECT_EQ(opaque.CreateRegionFromAlpha(0), nullptr) << "not a 32-bit picture";
    missing.Load(u"missing.png");
    // A holder whose load failed has no bitmap and gets null.
    EXPECT_EQ(missing.CreateRegionFromAlpha(0), nullptr) << "no bitmap, no area";
}

}  // namespace
