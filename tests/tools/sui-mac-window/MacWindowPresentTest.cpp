// sui-mac-window --present under a virtual X server: the tool mirrors its Mac window on the X
// display, pixel for pixel as it writes the window's PNG, and ends when the window's close button
// is clicked through X. Skipped when Xvfb, xdotool or ImageMagick is not installed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "tests/support/Command.h"
#include "tests/support/RealTime.h"
#include "tests/support/VirtualXServer.h"
#include "tests/support/XWindows.h"
// After the project's headers: Xlib defines macros (None, True, Bool...) that clash with names there.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Waits, in real time, for the tool or the X server; false only after testsupport::kRealTimeLimit
// (a loaded two-core machine running the tool under ThreadSanitizer may take a minute; a wait that
// is met costs nothing).
template <class Done>
bool MacToolAwait(Done done) {
    const auto until = std::chrono::steady_clock::now() + testsupport::kRealTimeLimit;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class MacWindowPresented : public ::testing::Test {
protected:
    void SetUp() override {
        using testsupport::VirtualXServer;
        if (!VirtualXServer::Installed("Xvfb") || !VirtualXServer::Installed("xdotool") ||
            !VirtualXServer::Installed("import") || !VirtualXServer::Installed("compare"))
            GTEST_SKIP() << "needs xvfb, xdotool and imagemagick";
        std::string error;
        ASSERT_TRUE(server_.Start(&error)) << error;
        probe_ = XOpenDisplay(server_.DisplayName().c_str());
        ASSERT_NE(probe_, nullptr) << "Xvfb did not start";
        folder_ = fs::path(::testing::TempDir()) / ("mac-present-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        if (tool_ > 0) {
            kill(tool_, SIGKILL);
            waitpid(tool_, nullptr, 0);
        }
        if (probe_) XCloseDisplay(probe_);
        server_.Stop();
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    // The viewable X windows on the root.
    int ViewableWindows() { return testsupport::ViewableXWindows(probe_); }
    bool StartTool(std::vector<std::string> args, const std::string& output = {}) {
        args.insert(args.begin(), SUI_MAC_WINDOW_PATH);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The tool's reports on stdout go to a file the test reads while it runs.
        if (!output.empty()) posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool started = posix_spawn(&tool_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The tool's exit status once it ended by itself; -1 while it runs.
    int Ended() {
        int status = 0;
        if (waitpid(tool_, &status, WNOHANG) != tool_) return -1;
        tool_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

    testsupport::VirtualXServer server_;
    Display* probe_ = nullptr;
    fs::path folder_;
    pid_t tool_ = 0;
};

TEST_F(MacWindowPresented, TheWindowIsMirroredAndItsCloseButtonEndsTheTool) {
    const std::string png = (folder_ / "panels.png").string();
    ASSERT_TRUE(StartTool({SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/panels.sui", "--present", "--fixed-font", "--png", png}));
    ASSERT_TRUE(MacToolAwait([&] { return ViewableWindows() == 1; }));
    ASSERT_TRUE(MacToolAwait([&] { return fs::exists(png) && fs::file_size(png) > 0; }));
    std::string error;
    auto picture = raster::ReadPng(png, &error);
    ASSERT_TRUE(picture) << error;

    // The window stands 40 pixels from the left and 60 from the top of the display.
    const std::string root = (folder_ / "root.png").string();
    const std::string crop = "[" + std::to_string(picture->width()) + "x" + std::to_string(picture->height()) + "+40+60]";
    const std::string compare = "compare -metric AE '" + png + "' '" + root + crop + "' null: 2>/dev/null";
    EXPECT_TRUE(MacToolAwait([&] { return server_.Run("import -window root " + root) == 0 && std::system(compare.c_str()) == 0; }));
    EXPECT_EQ(Ended(), -1) << "presented, the tool waits for its window to close";

    // The title bar's close button: 14 pixels in, in the middle of the 22-pixel bar.
    ASSERT_EQ(server_.Run("xdotool mousemove --sync 54 71 click 1"), 0);
    int status = -1;
    ASSERT_TRUE(MacToolAwait([&] { return (status = Ended()) >= 0; }));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(MacToolAwait([&] { return ViewableWindows() == 0; }));
}

TEST_F(MacWindowPresented, TheToolEndsWhenItsDisplayGoesAway) {
    ASSERT_TRUE(StartTool({SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/panels.sui", "--present", "--fixed-font"}));
    ASSERT_TRUE(MacToolAwait([&] { return ViewableWindows() == 1; }));
    XCloseDisplay(probe_);
    probe_ = nullptr;
    server_.Stop();
    int status = -1;
    EXPECT_TRUE(MacToolAwait([&] { return (status = Ended()) >= 0; })) << "no person can close its window any more";
    EXPECT_EQ(status, 0);
}

TEST_F(MacWindowPresented, AButtonClickedThroughXReportsAndThePopUpMenuIsAWindowOfItsOwn) {
    const std::string reports = (folder_ / "reports.txt").string();
    ASSERT_TRUE(StartTool({SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/controls.sui", "--present", "--fixed-font"}, reports));
    ASSERT_TRUE(MacToolAwait([&] { return ViewableWindows() == 1; }));
    // The window's content starts 40 pixels from the left and 82 from the top (under the title
    // bar); "go" lies at (8, 8) of it, 82 x 30, and the drop-down at (8, 167), 72 x 20.
    ASSERT_EQ(server_.Run("xdotool mousemove --sync 89 105 click 1"), 0);
    EXPECT_TRUE(MacToolAwait([&] { return ReadAll(reports).find("controlHit: go\n") != std::string::npos; }));
    ASSERT_EQ(server_.Run("xdotool mousemove --sync 84 259 mousedown 1"), 0);
    EXPECT_TRUE(MacToolAwait([&] { return ViewableWindows() == 2; })) << "the open menu is an X window of its own";
    ASSERT_EQ(server_.Run("xdotool mouseup 1 key Escape"), 0);
    EXPECT_TRUE(MacToolAwait([&] { return ViewableWindows() == 1; })) << "Escape closes the menu";
    ASSERT_EQ(server_.Run("xdotool mousemove --sync 54 71 click 1"), 0);
    int status = -1;
    const pid_t tool = tool_;
    ASSERT_TRUE(MacToolAwait([&] { return (status = Ended()) >= 0; }))
        << ViewableWindows() << " windows still shown; reports:\n" << ReadAll(reports) << testsupport::ThreadStacksOf(tool);
    EXPECT_EQ(status, 0);
}

}  // namespace
