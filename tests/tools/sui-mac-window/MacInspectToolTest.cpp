// sui-mac-window --inspect, run as a program: the inspector's window stands right of the shown
// window, its sections' blue headers inside it, and it is exactly as tall as the shown window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "tests/support/Command.h"

namespace {

namespace fs = std::filesystem;

// The rows and columns of the screen holding a pixel of the colour.
struct InspectSpan {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

InspectSpan InspectSpanOf(const raster::Surface& screen, uint32_t rgb) {
    InspectSpan span;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.PixelAt(x, y) & 0xFFFFFF) == rgb) {
                span.left = std::min(span.left, x), span.right = std::max(span.right, x);
                span.top = std::min(span.top, y), span.bottom = std::max(span.bottom, y);
            }
    return span;
}

TEST(MacInspectTool, TheInspectorDocksRightOfTheWindowAsTallAsIt) {
    fs::path folder = fs::path(::testing::TempDir()) / ("mac-inspect-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string gallery = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/";
    struct {
        std::string file;
    } cases[] = {{"lists.sui"}, {"panels.sui"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string png = (folder / "screen.png").string();
        std::string plainPng = (folder / "plain.png").string();
        int status = -1;
        testsupport::RunCommand(std::string(SUI_MAC_WINDOW_TOOL) + " " + gallery + c.file + " --screen-png " + plainPng + " 2>&1", &status);
        ASSERT_EQ(status, 0);
        std::string output =
            testsupport::RunCommand(std::string(SUI_MAC_WINDOW_TOOL) + " " + gallery + c.file + " --inspect --screen-png " + png + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, "");
        std::string error;
        auto plain = raster::ReadPng(plainPng, &error);
        auto screen = raster::ReadPng(png, &error);
        ASSERT_TRUE(plain && screen) << error;
        // The desktop's colour at the top left frames the shown window in the plain picture.
        uint32_t desktop = plain->PixelAt(0, 0) & 0xFFFFFF;
        int windowRight = 0, windowTop = plain->height(), windowBottom = 0;
        for (int y = 0; y < plain->height(); ++y)
            for (int x = 0; x < plain->width(); ++x)
                if ((plain->PixelAt(x, y) & 0xFFFFFF) != desktop)
                    windowRight = std::max(windowRight, x), windowTop = std::min(windowTop, y), windowBottom = std::max(windowBottom, y);
        InspectSpan headers = InspectSpanOf(*screen, 0x488AC7);
        ASSERT_GE(headers.right, 0) << "no section header drawn";
        EXPECT_EQ(headers.left, windowRight + 1) << "right of the window, against its edge";
        // As tall: the inspector's frame ends where the window's does.
        int inspectorBottom = 0;
        for (int y = 0; y < screen->height(); ++y)
            if ((screen->PixelAt(headers.left + 5, y) & 0xFFFFFF) != desktop) inspectorBottom = y;
        EXPECT_EQ(inspectorBottom, windowBottom);
        EXPECT_GT(headers.top, windowTop);
    }
    fs::remove_all(folder);
}

}  // namespace
