// Image files into bitmaps, over fixtures that PIL wrote or read back (images/make_images.py), and
// over damaged and hostile bytes.
#include "sui/win/elements/ImageDecoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

using elementtest::FactsOf;
using elementtest::PixelOf;
using elementtest::ReadImage;

using ImageDecodingTest = suitest::GdiCheckedTest;

struct Decoded {
    HBITMAP bitmap = nullptr;
    DecodedImageFacts facts;
    explicit Decoded(const std::string& bytes) {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        bitmap = DecodeImage(data, data + bytes.size(), facts);
    }
    ~Decoded() {
        if (bitmap) DeleteObject(bitmap);
    }
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
};

struct Pixel {
    int x, y;
    uint32_t argb;  // premultiplied; a 24-bit pixel reads with alpha FF
};

struct DecodeCase {
    const char* file;
    int width, height, bits;
    bool hasAlpha;
    int frames, frameTimeMs;
    std::vector<Pixel> pixels;
};

TEST_F(ImageDecodingTest, FixturesDecodeToTheirPixelsAndFacts) {
    const DecodeCase cases[] = {
        // PNG: every colour type; always 32-bit with alpha.
        {"rgb8.png", 3, 2, 32, true, 1, 0, {{0, 0, 0xFFFF0000}, {2, 0, 0xFF0000FF}, {2, 1, 0xFF0A141E}}},
        {"rgba8.png", 2, 1, 32, true, 1, 0, {{0, 0, 0x80643219}, {1, 0, 0x00000000}}},  // premultiplied
        {"rgb16.png", 2, 1, 32, true, 1, 0, {{0, 0, 0xFF12ABFF}, {1, 0, 0xFF00807F}}},  // high bytes
        {"grey16.png", 2, 1, 32, true, 1, 0, {{0, 0, 0xFF121212}, {1, 0, 0xFFFEFEFE}}},
        {"grey1.png", 4, 1, 32, true, 1, 0, {{0, 0, 0xFF000000}, {1, 0, 0xFFFFFFFF}, {3, 0, 0xFF000000}}},
        {"grey2.png", 4, 1, 32, true, 1, 0, {{1, 0, 0xFF555555}, {2, 0, 0xFFAAAAAA}, {3, 0, 0xFFFFFFFF}}},
        {"grey4.png", 3, 1, 32, true, 1, 0, {{1, 0, 0xFF777777}, {2, 0, 0xFFFFFFFF}}},
        {"grey8.png", 2, 1, 32, true, 1, 0, {{1, 0, 0xFFC8C8C8}}},
        {"greyalpha8.png", 2, 1, 32, true, 1, 0, {{0, 0, 0xFFC8C8C8}, {1, 0, 0x33141414}}},
        // A transparency table of 3 entries for 16 colours: the rest are opaque.
        {"palette8.png", 5, 1, 32, true, 1, 0,
         {{0, 0, 0x00000000}, {1, 0, 0x80087732}, {2, 0, 0xFF20DF64}, {3, 0, 0xFF30CF64}, {4, 0, 0xFFF00F64}}},
        {"palette4.png", 3, 1, 32, true, 1, 0, {{0, 0, 0xFF00FF00}, {1, 0, 0xFF0000FF}, {2, 0, 0xFFFF0000}}},
        // The animation chunk: present, absent, twice (the last counts), cut short (ignored), behind
        // the image data, and out of range (a count above the width gives the width, below 1 gives 1;
        // a time below 0 gives 0, and a huge one stays in range).
        {"strip-pani.png", 8, 2, 32, true, 4, 50, {{2, 0, 0xFF00FF00}, {7, 1, 0xFFFFFFFF}}},
        {"strip-plain.png", 8, 2, 32, true, 1, 0, {{4, 0, 0xFF0000FF}}},
        {"strip-pani-twice.png", 8, 2, 32, true, 4, 70, {}},
        {"strip-pani-short.png", 8, 2, 32, true, 1, 0, {}},
        {"strip-pani-late.png", 8, 2, 32, true, 4, 50, {}},
        {"strip-pani-wide.png", 8, 2, 32, true, 8, 0, {}},
        {"strip-pani-none.png", 8, 2, 32, true, 1, 0x7FFFFFFF / 10 * 10, {}},
        // GIF: 87a and 89a, transparency keeps 32 bits, opaque images become 24-bit.
        {"plain-87a.gif", 3, 1, 24, false, 1, 0, {{0, 0, 0xFFFF0000}, {1, 0, 0xFF00FF00}, {2, 0, 0xFF0000FF}}},
        {"transparent-89a.gif", 3, 1, 32, true, 1, 0, {{0, 0, 0xFFFF0000}, {1, 0, 0x00000000}, {2, 0, 0xFF0000FF}}},
        {"animated.gif", 3, 1, 24, false, 1, 0, {{0, 0, 0xFFFF0000}, {2, 0, 0xFF0000FF}}},  // the first frame only
        {"small-on-screen.gif", 3, 2, 24, false, 1, 0, {{0, 0, 0xFF00FF00}, {1, 0, 0xFF0000FF}, {2, 0, 0xFF000000}, {0, 1, 0xFF000000}}},
        // Interlaced: row y is colour y mod 4 (red, green, blue, white).
        {"interlaced-1.gif", 2, 1, 24, false, 1, 0, {{1, 0, 0xFFFF0000}}},
        {"interlaced-2.gif", 2, 2, 24, false, 1, 0, {{0, 0, 0xFFFF0000}, {1, 1, 0xFF00FF00}}},
        {"interlaced-3.gif", 2, 3, 24, false, 1, 0, {{0, 1, 0xFF00FF00}, {0, 2, 0xFF0000FF}}},
        {"interlaced-5.gif", 2, 5, 24, false, 1, 0,
         {{0, 0, 0xFFFF0000}, {0, 1, 0xFF00FF00}, {0, 2, 0xFF0000FF}, {0, 3, 0xFFFFFFFF}, {1, 4, 0xFFFF0000}}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = ReadImage(c.file);
        ASSERT_FALSE(bytes.empty()) << "the fixture is missing";
        Decoded image(bytes);
        ASSERT_NE(image.bitmap, nullptr);
        elementtest::BitmapFacts facts = FactsOf(image.bitmap);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_EQ(facts.bitsPerPixel, c.bits);
        EXPECT_EQ(image.facts.hasAlpha, c.hasAlpha);
        EXPECT_EQ(image.facts.frameCount, c.frames);
        EXPECT_EQ(image.facts.frameTimeMs, c.frameTimeMs);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(PixelOf(image.bitmap, p.x, p.y), p.argb) << std::hex << "at " << p.x << ", " << p.y;
    }
}

// A GIF written here: a logical screen, a global table of `colours` entries (none for 0), an
// optional graphic control with a transparent index, one image whose data are the given LZW codes
// (packed at the width `codeSize + 1`, which the codes must keep), then the trailer.
struct GifRecipe {
    int screenWidth = 2, screenHeight = 2;
    int colours = 4;
    int transparent = -1;
    int imageWidth = 2, imageHeight = 2;
    int codeSize = 2;
    std::vector<int> codes;
    bool trailerOnly = false;
};

void Put16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

std::string MakeGif(const GifRecipe& recipe) {
    std::string out = "GIF89a";
    Put16(out, recipe.screenWidth), Put16(out, recipe.screenHeight);
    int bits = 0;
    while ((2 << bits) < recipe.colours) ++bits;
    out += static_cast<char>(recipe.colours ? 0x80 | bits : 0);
    out += std::string(2, '\0');
    const uint8_t kTable[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    for (int i = 0; i < (recipe.colours ? 2 << bits : 0); ++i)
        for (int c = 0; c < 3; ++c) out += static_cast<char>(kTable[(i % 4) * 3 + c]);
    if (recipe.trailerOnly) return out + ";";
    if (recipe.transparent >= 0) out += std::string("\x21\xF9\x04\x01\0\0", 6) + static_cast<char>(recipe.transparent) + '\0';
    out += ',';
    Put16(out, 0), Put16(out, 0), Put16(out, recipe.imageWidth), Put16(out, recipe.imageHeight);
    out += '\0';
    out += static_cast<char>(recipe.codeSize);
    std::string data;
    uint32_t acc = 0;
    int pending = 0;
    for (int code : recipe.codes) {
        acc |= static_cast<uint32_t>(code) << pending;
        pending += recipe.codeSize + 1;
        while (pending >= 8) {
            data += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            pending -= 8;
        }
    }
    if (pending) data += static_cast<char>(acc & 0xFF);
    for (size_t i = 0; i < data.size(); i += 255) {
        std::string piece = data.substr(i, 255);
        out += static_cast<char>(piece.size()) + piece;
    }
    return out + std::string(1, '\0') + ";";
}

// A PNG of the given size whose image data are not reached (the header decides).
std::string PngOfSize(uint32_t width, uint32_t height) {
    auto chunk = [](const char* kind, const std::string& data) {
        std::string body = std::string(kind, 4) + data;
        std::string out;
        for (int shift : {24, 16, 8, 0}) out += static_cast<char>((data.size() >> shift) & 0xFF);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        out += body;
        for (int shift : {24, 16, 8, 0}) out += static_cast<char>((crc >> shift) & 0xFF);
        return out;
    };
    std::string header;
    for (uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0}) header += static_cast<char>((v >> shift) & 0xFF);
    header += std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", std::string("\x78\x9c", 2)) + chunk("IEND", "");
}

TEST_F(ImageDecodingTest, GifsThatBendTheRules) {
    // Codes at width 3: clear 4, end 5; two literals after each clear keep the width.
    struct Case {
        const char* what;
        GifRecipe recipe;
        bool decodes;
        int bits;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"only the trailer: a black screen of one frame", {.trailerOnly = true}, true, 24, {{1, 1, 0xFF000000}}},
        {"an initial code size above 11", {.codeSize = 12, .codes = {}}, false, 0, {}},
        {"an image 0 pixels wide", {.imageWidth = 0, .codes = {4, 0, 5}}, false, 0, {}},
        {"an image larger than the screen is cut to it",
         {.screenWidth = 1, .screenHeight = 1, .imageWidth = 2, .imageHeight = 2, .codes = {4, 1, 2, 4, 3, 0, 5}},
         true, 24, {{0, 0, 0xFF00FF00}}},
        {"an index beyond the colour table is transparent black",
         {.colours = 2, .transparent = 0, .imageHeight = 1, .codes = {4, 1, 3, 5}}, true, 32,
         {{0, 0, 0xFF00FF00}, {1, 0, 0x00000000}}},
        {"no colour table at all", {.colours = 0, .transparent = 3, .imageHeight = 1, .codes = {4, 1, 2, 5}}, true, 32,
         {{0, 0, 0x00000000}, {1, 0, 0x00000000}}},
        {"a stream that ends early with its end code leaves the rest transparent",
         {.transparent = 3, .codes = {4, 1, 2, 5}}, true, 32, {{1, 0, 0xFF0000FF}, {0, 1, 0x00000000}}},
        {"a stream that runs out of input", {.codes = {4, 1}}, false, 0, {}},
        {"a screen wider than 32767", {.screenWidth = 40000, .screenHeight = 1, .codes = {4, 1, 5}}, false, 0, {}},
        {"a screen of more than 64 megapixels", {.screenWidth = 9000, .screenHeight = 9000, .codes = {4, 1, 5}}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = MakeGif(c.recipe);
        if (std::string(c.what) == "a stream that runs out of input") bytes.resize(bytes.size() - 3);  // no end code, no more blocks
        Decoded image(bytes);
        ASSERT_EQ(image.bitmap != nullptr, c.decodes);
        if (!c.decodes) continue;
        EXPECT_EQ(FactsOf(image.bitmap).bitsPerPixel, c.bits);
        EXPECT_EQ(image.facts.frameCount, 1);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(PixelOf(image.bitmap, p.x, p.y), p.argb) << std::hex << "at " << p.x << ", " << p.y;
    }
}

TEST_F(ImageDecodingTest, PngHeadersOfHugeImagesAreRefusedBeforeAnyPixelIsAllocated) {
    for (auto [width, height] : {std::pair{40000u, 1u}, std::pair{1u, 40000u}, std::pair{9000u, 9000u}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Decoded image(PngOfSize(width, height));
        EXPECT_EQ(image.bitmap, nullptr);
    }
}

TEST_F(ImageDecodingTest, EveryCutOfEveryFixtureFailsCleanlyOrDecodes) {
    // Cut PNGs fail; a GIF needs nothing after its first image, so some cuts still decode. Either
    // way nothing is left behind (the fixture checks the GDI objects) and nothing is read beyond
    // the bytes (the sanitizers check that).
    for (const char* name : {"rgb8.png", "palette8.png", "strip-pani.png", "interlaced-5.gif", "transparent-89a.gif"}) {
        std::string bytes = ReadImage(name);
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::string cut = bytes.substr(0, length);
            Decoded image(cut);
            if (std::string(name).ends_with(".png")) EXPECT_EQ(image.bitmap, nullptr) << name << " cut at " << length;
        }
    }
    std::string corrupt = ReadImage("rgb8.png");
    corrupt[40] ^= 0x55;  // inside the image data: its CRC no longer matches
    EXPECT_EQ(Decoded(corrupt).bitmap, nullptr);
    EXPECT_EQ(Decoded("").bitmap, nullptr);
    EXPECT_EQ(Decoded("GIF89").bitmap, nullptr);
    EXPECT_EQ(Decoded("GIF88a\x01\x00\x01\x00\x00\x00\x00;").bitmap, nullptr) << "neither 87a nor 89a";
}

}  // namespace
