// sui-mac-window with a Window root, run as a program: the element's own window with the title,
// buttons and background its properties ask for, the close box asking the tool (which answers NO
// with --refuse-close, once per click), each page load printed once, and the wizard gallery laid
// out as an overlap panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "tests/support/Command.h"
#include "tests/support/Pillow.h"

namespace {

namespace fs = std::filesystem;

// Ends in a slash, so callers append a gallery file name directly.
const std::string kGallery = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/";

// Each test gets its own scratch folder, created in SetUp and removed with everything in it in
// TearDown.
class MacWindowElementTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from sharing or
        // deleting each other's files.
        folder = fs::path(::testing::TempDir()) / ("mac-window-element-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The tool's standard output; its exit status in `status`.
    std::string Run(const std::string& arguments, int* status = nullptr) {
        // Standard error is thrown away, so only the tool's reports on standard output come back;
        // status may stay null when the caller ignores it.
        return testsupport::RunCommand(std::string(SUI_MAC_WINDOW_TOOL) + " " + arguments + " 2>/dev/null", status);
    }
    // The temporary ofstream is flushed and closed at the end of its statement, so the file is
    // complete before its path is handed to the tool.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (folder / name).string();
        std::ofstream(path) << text;
        return path;
    }
    // The lines of the output that start with the prefix.
    static std::vector<std::string> Lines(const std::string& output, const std::string& prefix) {
        // Splits on newlines and keeps each line that starts with the prefix; for "window a\nload:
        // x" and the prefix "load:" the result is {"load: x"}.
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            // A last line without a newline still counts, and a final newline adds no empty line,
            // because the loop stops once start reaches the size.
            if (end == std::string::npos) end = output.size();
            std::string line = output.substr(start, end - start);
            // rfind with position 0 only matches at the start, so this is a starts-with test.
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    fs::path folder;
};

TEST_F(MacWindowElementTool, TheWindowHasTheTitleButtonsAndBackgroundItsPropertiesAskFor) {
    // The two written files differ only in CanClose and CanMinimize: left out, the window is
    // closable and miniaturizable; both false, only "titled" is left.
    struct {
        std::string file;
        const char* line;
        bool close, minimize, zoom;  // the title bar's buttons
    } cases[] = {
        {kGallery + "window.sui", "window \"Corvane Connect\" style=titled,closable,resizable content=316x194 visible", true, false,
         true},
        {Write("plain.sui", "<Window Id='w' Title='Plain' BackgroundColor='#F4F2EC'><OverlapPanel MinWidth='300' MinHeight='30'/></Window>"),
         "window \"Plain\" style=titled,closable,miniaturizable content=300x30 visible", true, true, false},
        {Write("bare.sui", "<Window Id='w' Title='Bare' CanClose='false' CanMinimize='false' BackgroundColor='#F4F2EC'>"
                           "<OverlapPanel MinWidth='300' MinHeight='30'/></Window>"),
         "window \"Bare\" style=titled content=300x30 visible", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case writes the same PNG path, so each case reads the picture it just wrote.
        std::string png = (folder / "window.png").string();
        int status = -1;
        std::string output = Run(c.file + " --layout --fixed-font --png " + png, &status);
        EXPECT_EQ(status, 0);
        // Exactly one window line is expected, and it must match in full.
        EXPECT_EQ(Lines(output, "window "), std::vector<std::string>{c.line});
        std::string error;
        auto picture = raster::ReadPng(png, &error);
        ASSERT_TRUE(picture) << error;
        // The mask drops the alpha byte, so only the RGB value is compared.
        auto pixel = [&](int x, int y) { return picture->PixelAt(x, y) & 0xFFFFFF; };
        // The stand-in's title bar: 12-point buttons 20 points apart from x 8, centred on row 11.
        EXPECT_EQ(pixel(14, 11), c.close ? 0xFF5E57u : 0xDEDEDEu) << "close";
        EXPECT_EQ(pixel(34, 11), c.minimize ? 0xFFBD2Eu : 0xDEDEDEu) << "minimize";
        EXPECT_EQ(pixel(54, 11), c.zoom ? 0x29C940u : 0xDEDEDEu) << "zoom";
        // Two pixels in from the bottom-right corner, away from the window's edge, samples the
        // background colour.
        EXPECT_EQ(pixel(picture->width() - 2, picture->height() - 2), 0xF4F2ECu) << "the window's background";
    }
}

TEST_F(MacWindowElementTool, AClickOnTheCloseBoxAsksOnceAndRefusingKeepsTheWindowOpen) {
    // The window's top-left corner is 40, 60 on the screen; the close box's centre 14, 11 from it.
    std::string script = Write("close.txt", "click 54 71\n");
    struct {
        const char* options;
        const char* question;
        const char* state;
    } cases[] = {
        {"--refuse-close", "close? main: NO", "visible"},
        {"", "close? main: YES", "hidden"},
    };
    // Both cases send the same click; only the answer differs, and it decides whether the window
    // ends visible or hidden.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        int status = -1;
        std::string output = Run(kGallery + "window.sui --layout --input " + script + " " + c.options, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Lines(output, "close?"), std::vector<std::string>{c.question}) << output;
        std::vector<std::string> window = Lines(output, "window ");
        ASSERT_EQ(window.size(), 1u);
        // The window's state is the last space-separated word of its line.
        EXPECT_EQ(window[0].substr(window[0].rfind(' ') + 1), c.state);
    }
    // Without --input there is no click, so the tool must print no question.
    std::string output = Run(kGallery + "window.sui --layout --refuse-close");
    EXPECT_TRUE(Lines(output, "close?").empty()) << "nothing asks without a click";
}

TEST_F(MacWindowElementTool, EachChangeOfTheBoundAddressLoadsThePageOnce) {
    // The single quotes make each value a quoted literal for the tool; the double quotes around it
    // are taken off by the shell.
    const std::string a = "'http://127.1.0.1/a'", b = "'http://127.1.0.1/b'";
    struct {
        std::string options;
        std::vector<std::string> loads;
    } cases[] = {
        {"--set Page=\"" + a + "\" --change Page=\"" + b + "\" --change Page=\"" + a + "\"",
         {"load: http://127.1.0.1/a", "load: http://127.1.0.1/b", "load: http://127.1.0.1/a"}},
        {"--set Page=\"" + a + "\" --change Page=\"" + a + "\" --change Page=\"" + a + "\"", {"load: http://127.1.0.1/a"}},
        {"", {"load: http://127.1.0.1/welcome"}},  // Page undefined
    };
    // Case two sets the same address three times and expects one load; case three sets nothing and
    // expects the file's default address.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        int status = -1;
        std::string output = Run(kGallery + "window.sui --layout " + c.options, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Lines(output, "load:"), c.loads) << output;
    }
    int status = -1;
    // The literal's quote is never closed, and the tool must end with status 125.
    Run(kGallery + "window.sui --layout --change Page=\"'unclosed\"", &status);
    EXPECT_EQ(status, 125) << "a bad literal stops the run";
}

TEST_F(MacWindowElementTool, TheWizardGalleryIsAnOverlapPanelInTheToolsWindow) {
    std::string png = (folder / "wizard.png").string();
    int status = -1;
    std::string layout = Run(kGallery + "wizard.sui --layout --png " + png, &status);
    EXPECT_EQ(status, 0);
    // The wizard's root is not a Window, so the tool prints no window line of its own.
    EXPECT_TRUE(Lines(layout, "window ").empty()) << "no window of its own";
    for (const char* expected : {
             "SableWizard#wizard element=0,0 360x220",
             "OverlapPanel#backdrop element=0,0 360x220",  // fills the whole area
             "OverlapPanel#frame element=30,30 300x160",   // centred, on top of it
             "VerticalPanel#step element=70,48 220x124",
         })
        EXPECT_NE(layout.find(expected), std::string::npos) << expected << "\n" << layout;

    auto python = testsupport::PillowPython();
    // The skip comes after the layout checks, so those still run where python3 with PIL is
    // missing.
    if (!python) GTEST_SKIP() << "python3 with PIL is not available";
    // The reference script reads the layout from a file and the picture from the PNG; its exit
    // status 0 is the pass, and its combined output explains a failure.
    std::string layoutFile = Write("layout.txt", layout);
    std::string said = testsupport::RunCommand(*python + " " SXI_SOURCE_DIR "/tools/sui-mac-window/reference.py " + layoutFile + " " +
                                                   png + " 2>&1",
                                               &status);
    EXPECT_EQ(status, 0) << said;
}

}  // namespace
