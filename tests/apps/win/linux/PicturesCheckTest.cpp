// The check of a run's pictures finds the faults pictures taken too early show: a window not yet
// painted (blank, or black where it grew), a page pictured with the page before still on it.
#include "tests/apps/win/linux/PicturesCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/raster/Png.h"

namespace {

constexpr raster::Pixel kWhite = raster::MakePixel(255, 255, 255, 255);
constexpr raster::Pixel kInk = raster::MakePixel(255, 32, 58, 128);

// A 40 x 30 window picture: white, a title (a bar pattern of `titleShape`) at 4,4-24,10, a line of
// body text, and rows `blackFrom`.. black where a grown window was not yet painted.
struct Drawn {
    std::string title;
    int titleShape = 1;  // 0: no title drawn
    int blackFrom = -1;
    bool blank = false;
    int height = 30;
};

void Draw(const std::string& path, const Drawn& drawn) {
    auto s = raster::Surface::Create(raster::Format::Bgrx32, 40, drawn.height);
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < 40; ++x) {
            raster::Pixel p = drawn.blank ? 0 : kWhite;
            if (!drawn.blank && drawn.titleShape && y >= 4 && y < 10 && x >= 4 && x < 24 && (x % (drawn.titleShape + 1)) == 0)
                p = kInk;
            if (!drawn.blank && y == 16 && x >= 4 && x < 30) p = kInk;  // the page's body
            if (drawn.blackFrom >= 0 && y >= drawn.blackFrom) p = 0;
            s->SetPixelAt(x, y, p);
        }
    ASSERT_TRUE(raster::WritePng(*s, path, raster::PngAlpha::Ignore, nullptr));
}

struct PicturesCase {
    const char* what;
    std::vector<Drawn> pictures;
    const char* fault;  // a text of the one problem expected; null: none
};

class PicturesCheckTest : public ::testing::TestWithParam<PicturesCase> {};

TEST_P(PicturesCheckTest, FindsPicturesThatDoNotShowTheirPage) {
    const PicturesCase& c = GetParam();
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "pictures-check";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream manifest(folder / "pictures.tsv");
    int number = 0;
    for (const Drawn& drawn : c.pictures) {
        const std::string file = "0" + std::to_string(++number) + "-Page.png";
        Draw((folder / file).string(), drawn);
        manifest << file << "\tpage\tPage\t" << drawn.title << "\t4,4,24,10\t0,0,40,30\n";
    }
    manifest.close();
    int count = 0;
    const std::vector<std::string> problems = setuptest::CheckPictures(folder.string(), count);
    EXPECT_EQ(count, static_cast<int>(c.pictures.size()));
    if (!c.fault) {
        EXPECT_TRUE(problems.empty()) << problems.front();
        return;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().find(c.fault), std::string::npos) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PicturesCheckTest,
    ::testing::Values(
        PicturesCase{"good", {{"Welcome", 1}, {"Getting ready", 2}, {"Welcome", 1}}, nullptr},
        PicturesCase{"blank", {{"Welcome", 1}, {"Getting ready", 2, -1, true}}, ": blank"},
        // A window that grew: its new rows are still black.
        PicturesCase{"band", {{"Welcome", 1, 20}}, "black from edge to edge from row 20"},
        // A separator line across the window is no band.
        PicturesCase{"separator", {{"Welcome", 1, 28}}, nullptr},
        PicturesCase{"untitled", {{"Welcome", 0}}, "its title 'Welcome' is not drawn"},
        // The page before still on the window when the next was pictured.
        PicturesCase{"stale", {{"Welcome", 1}, {"Getting ready", 1}}, "shows the title 'Welcome' where 'Getting ready'"},
        // A page that measures taller than the others makes the wizard grow.
        PicturesCase{"resized", {{"Welcome", 1}, {"Getting ready", 2, -1, false, 34}}, "the wizard is 40x34 here but 40x30 in 01-Page.png"},
        PicturesCase{"redrawn", {{"Welcome", 1}, {"Welcome", 3}}, "drawn otherwise than in 01-Page.png"}),
    [](const ::testing::TestParamInfo<PicturesCase>& info) { return std::string(info.param.what); });

TEST(PicturesCheck, APictureTheManifestNamesMustBeThereAndEveryPictureMustBeNamed) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "pictures-missing";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "pictures.tsv") << "01-Gone.png\tpage\tGone\tGone\t4,4,24,10\t0,0,40,30\n";
    Draw((folder / "02-Stray.png").string(), Drawn{"Stray", 1});
    int count = 0;
    const std::vector<std::string> problems = setuptest::CheckPictures(folder.string(), count);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("01-Gone.png (page Gone): cannot be read"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("02-Stray.png: a picture the manifest does not list"), std::string::npos) << problems[1];
}

}  // namespace
