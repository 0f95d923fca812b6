// sui-mac-window showing the pictures gallery: every placement, tint and mirror equals, pixel for
// pixel, what the PIL reference draws from the same picture files and rectangles; and its
// three-frame animation advances on the machine's clock as its script says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <unistd.h>

#include "host/raster/Png.h"
#include "host/sim/Machine.h"
#include "host/sim/MacProcesses.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "tests/support/Pillow.h"
#include "tools/sui-mac-window/MacMarkupTool.h"

namespace {

namespace fs = std::filesystem;

const char kGallery[] = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/pictures.sui";

class MacWindowPictures : public ::testing::Test {
protected:
    void SetUp() override {
        machine->State<sim::MacProcesses>();
        SUIInitialize();
        folder = fs::path(::testing::TempDir()) / ("mac-pictures-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        SUIUninitialize();
        fs::remove_all(folder);
    }
    // The window pixels of an element's view, from its layout line.
    static bool ViewOf(const std::string& layout, const std::string& id, int& left, int& top, int& right, int& bottom) {
        std::smatch found;
        std::regex line("Image#" + id + " [^\\n]*window=(\\d+),(\\d+),(\\d+),(\\d+)");
        if (!std::regex_search(layout, found, line)) return false;
        left = std::stoi(found[1]), top = std::stoi(found[2]), right = std::stoi(found[3]), bottom = std::stoi(found[4]);
        return true;
    }
    sim::ScopedMachine machine;
    fs::path folder;
};

TEST_F(MacWindowPictures, GalleryDrawsLikeTheReference) {
    MacMarkupOptions options;
    options.file = kGallery;
    options.png = (folder / "pictures.png").string();
    options.layout = true;
    MacMarkupResult result = RunMacMarkupTool(options);
    ASSERT_TRUE(result.read) << result.error;
    const std::string& layout = result.output;
    for (const char* expected : {
             "OverlapPanel#cropped-box element=49,25 8x6",  // MaxWidth and MaxHeight below the 12 x 8 picture
             "Image#cropped element=0,0 8x6",               // filling the box that carries its background
             "Image#ninegrid element=0,0 100x50",
             "Image#ninegrid-small element=108,42 8x8",
             "Image#animation element=180,0 16x16",     // 3 frames of the 48 x 16 strip, from its "pAni" chunk
         })
        EXPECT_NE(layout.find(expected), std::string::npos) << expected << "\n" << layout;

    auto python = testsupport::PillowPython();
    if (!python) GTEST_SKIP() << "python3 with PIL is not available";
    std::ofstream((folder / "layout.txt").string()) << layout;
    int status = -1;
    std::string said = testsupport::RunCommand(*python + " " SXI_SOURCE_DIR "/tools/sui-mac-window/reference.py " +
                                                   (folder / "layout.txt").string() + " " + options.png + " --pictures " +
                                                   kGallery + " 2>&1",
                                               &status);
    EXPECT_EQ(status, 0) << said;
}

TEST_F(MacWindowPictures, AnimationAdvancesOnTheMachineClockAsItsScriptSays) {
    // Frames of 1, 2 and 1 seconds; each next firing counts from when the frame before was shown.
    // Only the script's waits move the clock: on a clock that runs with real time, a loaded machine
    // that takes long between two steps shows a later frame than the script's time says.
    machine->clock().UseManual();
    struct Step {
        int wait;
        uint32_t colour;  // the frame's colour at its view's bottom-left pixel
    } steps[] = {{0, 0xFFE03030}, {500, 0xFFE03030}, {600, 0xFF30A040}, {1500, 0xFF30A040}, {600, 0xFF3050E0}, {1100, 0xFFE03030}};
    std::string script;
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].wait) script += "wait " + std::to_string(steps[i].wait) + "\n";
        script += "png " + (folder / ("step" + std::to_string(i) + ".png")).string() + "\n";
    }
    std::ofstream((folder / "steps.txt").string()) << script;
    MacMarkupOptions options;
    options.file = kGallery;
    options.input = (folder / "steps.txt").string();
    options.layout = true;
    MacMarkupResult result = RunMacMarkupTool(options);
    ASSERT_TRUE(result.read) << result.error;
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(ViewOf(result.output, "animation", left, top, right, bottom)) << result.output;
    for (size_t i = 0; i < std::size(steps); ++i) {
        std::string error;
        auto picture = raster::ReadPng((folder / ("step" + std::to_string(i) + ".png")).string(), &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->PixelAt(left, bottom - 1) | 0xFF000000u, steps[i].colour) << "step " << i;
    }
}

}  // namespace
