// The rich-text gallery played by its script through sui-mac-window, run as a program: a click on
// the web link opens its address and reports nothing else, one on the plain link reports it, one
// on plain text nothing, the hyperlink reports its click; the pointer moving from the web link to
// the plain one leaves only the plain link in the hover colour; nothing is logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "tests/support/Command.h"

namespace {

namespace fs = std::filesystem;

const std::string kRichTextGallery = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/";

// Pixels of the link hover colour (#0088FF) in a PNG the script wrote; -1 when it is missing.
int RichTextHoverPixels(const fs::path& path) {
    std::string error;
    auto surface = raster::ReadPng(path.string(), &error);
    if (!surface) return -1;
    int count = 0;
    for (int y = 0; y < surface->height(); ++y)
        for (int x = 0; x < surface->width(); ++x) count += (surface->PixelAt(x, y) & 0xFFFFFF) == 0x0088FF;
    return count;
}

TEST(MacRichTextGallery, ScriptedClicksReportAndHoverMovesFromLinkToLink) {
    fs::path folder = fs::path(::testing::TempDir()) / ("mac-richtext-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The script's pictures are written where the tool runs.
    std::string command = "cd '" + folder.string() + "' && " + SUI_MAC_WINDOW_TOOL + " " + kRichTextGallery + "mac-only/richtext.sui --resources " +
                          kRichTextGallery + " --fixed-font --input " + kRichTextGallery + "mac-only/richtext.script --png richtext.png 2>&1";
    int status = -1;
    std::string output = testsupport::RunCommand(command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "openURL: https://www.example.com/help\ncontrolHit: details\ncontrolHit: next\n");
    int start = RichTextHoverPixels(folder / "richtext-start.png");
    int web = RichTextHoverPixels(folder / "richtext-hover-web.png");
    int details = RichTextHoverPixels(folder / "richtext-hover-details.png");
    EXPECT_EQ(start, 0);
    // "www.example.com/help" is longer than "more details": the first link's colour came back.
    EXPECT_GT(details, 0);
    EXPECT_GT(web, details);
    fs::remove_all(folder);
}

}  // namespace
