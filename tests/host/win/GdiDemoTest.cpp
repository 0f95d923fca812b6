// tools/gdi-demo draws its scene through the stand-in's GDI and USER; tools/gdi-demo/reference.py
// draws the same numbers with PIL. The pictures agree to the pixel outside the DejaVu text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "host/raster/Png.h"
#include "tests/support/Command.h"
#include "tests/support/Pillow.h"

namespace {

// Runs the demo tool and the Python reference script on the same scene file, each writing PNGs
// into one temporary folder. It then compares window.png and screen.png with their ref-
// counterparts pixel by pixel. Pixels inside any dejavuText box are skipped, and every other pixel
// must match. The test is skipped when no Python with PIL is found.
TEST(WinGdiDemo, TheWindowAndTheScreenMatchThePillowReference) {
    auto python = testsupport::PillowPython();
    if (!python) GTEST_SKIP() << "python3 with PIL is not available";
    const std::string source = SXI_SOURCE_DIR "/tools/gdi-demo";
    const std::string tool = SXI_BINARY_DIR "/tools/gdi-demo/gdi-demo";
    // The process id in the folder name keeps parallel runs from sharing output.
    auto out = std::filesystem::temp_directory_path() / ("corvane-gdi-demo-" + std::to_string(getpid()));
    std::filesystem::create_directories(out);
    int status = -1;
    // Stderr is folded into the captured output, so a non-zero status reports the tool's own
    // messages.
    std::string said = testsupport::RunCommand(tool + " " + out.string() + " --scene " + source + "/scene.json 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
    said = testsupport::RunCommand(*python + " " + source + "/reference.py " + source + "/scene.json " + out.string() + " 2>&1",
                                   &status);
    ASSERT_EQ(status, 0) << said;

    std::ifstream in(source + "/scene.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    const int wx = scene["window"]["x"], wy = scene["window"]["y"];
    // The window image is compared in its own coordinates. The screen image holds the window at
    // its scene position, so the text boxes, given in window coordinates, are shifted by wx, wy.
    // For example, with window x 40, screen column 45 is tested against box column 5.
    for (auto [ours, theirs, dx, dy] : {std::tuple{"window.png", "ref-window.png", 0, 0}, std::tuple{"screen.png", "ref-screen.png", wx, wy}}) {
        std::string error;
        auto a = raster::ReadPng((out / ours).string(), &error);
        auto b = raster::ReadPng((out / theirs).string(), &error);
        ASSERT_TRUE(a && b) << error;
        ASSERT_EQ(a->width(), b->width());
        ASSERT_EQ(a->height(), b->height());
        int differing = 0, compared = 0;
        for (int y = 0; y < a->height(); ++y)
            for (int x = 0; x < a->width(); ++x) {
                bool text = false;
                for (const auto& t : scene["dejavuText"]) {
                    const auto& box = t["box"];
                    text |= x - dx >= box[0].get<int>() && x - dx < box[2].get<int>() && y - dy >= box[1].get<int>() &&
                            y - dy < box[3].get<int>();
                }
                if (text) continue;
                ++compared;
                // Only the first five differences are reported, keeping the log short, but
                // differing still counts all of them.
                if (a->PixelAt(x, y) != b->PixelAt(x, y) && ++differing <= 5)
                    ADD_FAILURE() << ours << " differs at " << x << "," << y << ": " << std::hex << a->PixelAt(x, y) << " "
                                  << b->PixelAt(x, y);
            }
        EXPECT_EQ(differing, 0) << ours;
        // Fails if text boxes covered the whole picture, which would leave nothing compared and
        // let the test pass without checking.
        EXPECT_GT(compared, 0);
    }
    // Reached after EXPECT failures too. An ASSERT failure returns earlier and leaves the images
    // in place.
    std::filesystem::remove_all(out);
}

}  // namespace
