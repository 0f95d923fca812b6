// sui-mac-window showing the panels gallery: the layout it prints meets the panels' rules, and
// its picture equals, pixel for pixel where it promises, what the PIL reference draws from that
// layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/mac/NSAssertionHandler.h"
#include "host/mac/world.h"
#include "host/raster/Png.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "tests/support/Pillow.h"
#include "tools/sui-mac-window/MacMarkupTool.h"

namespace {

namespace fs = std::filesystem;

class MacWindowTool : public ::testing::Test {
protected:
    void SetUp() override {
        // Asks the machine for its MacProcesses state before SUIInitialize runs; the result is
        // discarded, so the call is made only for what it does to the machine.
        machine->State<sim::MacProcesses>();
        // Settings() is copied into a local, so the change to the font mode reaches the display
        // only through the SetSettings call below.
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
        SUIInitialize();
        // The process id keeps test processes that run at the same time from sharing, and then
        // removing, one another's folder.
        folder = fs::path(::testing::TempDir()) / ("mac-window-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the framework stops first, then the folder and everything the
        // tool wrote into it goes.
        SUIUninitialize();
        fs::remove_all(folder);
    }
    // A member, so it is built before SetUp and outlives TearDown; every call in SetUp and
    // TearDown runs while this simulated machine exists.
    sim::ScopedMachine machine;
    fs::path folder;
};

TEST_F(MacWindowTool, PanelsGalleryLaysOutByTheRulesAndDrawsLikeTheReference) {
    MacMarkupOptions options;
    options.file = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/panels.sui";
    options.png = (folder / "panels.png").string();
    // With the layout requested, result.output carries the printed layout that the checks below
    // search and hand to the reference.
    options.layout = true;
    options.fixedFont = true;
    // A failed read stops the test, since every later check reads its output or its picture.
    MacMarkupResult result = RunMacMarkupTool(options);
    ASSERT_TRUE(result.read) << result.error;
    const std::string& layout = result.output;
    // Each line is searched for anywhere in the layout, so their order is not checked. Worked
    // numbers: padded is MinWidth 100 plus padding 5 on each side, so 110 wide, and MinHeight 20
    // plus 10, so 30 high, with the border at 5,5; centred sits at (25 - 10) / 2 = 7.5, printed as
    // 7; mirrored, at x 10 and 50 wide in 200 read right to left, starts at 200 - 10 - 50 = 140.
    for (const char* expected : {
             "OverlapPanel#padded element=8,112 110x30 border=5,5 100x20",  // MinWidth 100, MinHeight 20, padding 5
             "OverlapPanel#fillA element=0,8 140x16",                        // two filling children each +100
             "OverlapPanel#fillB element=150,0 150x24",
             "OverlapPanel#folded element=0,0 0x0",                          // collapsed: never measured
             "OverlapPanel#centred element=7,0 10x12",                       // Center of 10 in 25
             "OverlapPanel#mirrored element=140,0 50x14",                    // x 10 width 50 in 200, right to left
         })
        EXPECT_NE(layout.find(expected), std::string::npos) << expected << "\n" << layout;

    std::string error;
    // Reads back the picture the tool wrote to options.png; a null result stops the test and shows
    // the reader's message.
    auto picture = raster::ReadPng(options.png, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 316);
    // The content is 150 high and the title bar adds 22, giving 172 rows.
    EXPECT_EQ(picture->height(), 150 + 22) << "the content and the title bar";

    auto python = testsupport::PillowPython();
    // Skipping here still leaves any failures already recorded by the layout and size checks
    // above.
    if (!python) GTEST_SKIP() << "python3 with PIL is not available";
    // The temporary stream is destroyed at the end of this statement, so the layout is flushed and
    // closed before the reference script opens it.
    std::ofstream((folder / "layout.txt").string()) << layout;
    int status = -1;
    // The script gets the layout file and the picture; "2>&1" folds its errors into `said`, so a
    // mismatch it reports shows up in the failure message.
    std::string said = testsupport::RunCommand(*python + " " SXI_SOURCE_DIR "/tools/sui-mac-window/reference.py " +
                                                   (folder / "layout.txt").string() + " " + options.png + " 2>&1",
                                               &status);
    // The exit status alone is the reference's verdict; anything other than 0 fails the test.
    EXPECT_EQ(status, 0) << said;
}

TEST_F(MacWindowTool, AWindowThatCannotBeMadeFailsTheShowingAndWritesNothing) {
    // Arms the machine's failure injection for "NSWindow" before the tool runs, so making the
    // window fails.
    machine->failures().Fail("NSWindow", 1, 1);
    MacMarkupOptions options;
    options.file = SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/panels.sui";
    options.png = (folder / "none.png").string();
    MacMarkupResult result = RunMacMarkupTool(options);
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.error, "cannot make the window");
    // The failure comes before anything is drawn, so no picture file may exist afterwards.
    EXPECT_FALSE(fs::exists(options.png));
}

}  // namespace

namespace {

TEST_F(MacWindowTool, ScriptsFindElementsByIdOrTextAndRefuseHiddenOrCoveredOnes) {
    fs::path markup = folder / "script.sui";
    // "over" follows "under" and is larger (60x60 against 50x50), so it covers it entirely;
    // "ghost" is present but not visible.
    std::ofstream(markup.string()) << "<OverlapPanel MinWidth='100' MinHeight='60'>"
                                      "<OverlapPanel Id='under' MinWidth='50' MinHeight='50' BackgroundColor='#FF0000'/>"
                                      "<OverlapPanel Id='over' MinWidth='60' MinHeight='60' BackgroundColor='#0000FF'/>"
                                      "<OverlapPanel Id='ghost' MinWidth='10' MinHeight='10' Visible='false'/>"
                                      "</OverlapPanel>";
    // One script per case; `error` must begin the tool's error text, and `unread` puts the
    // script's path and ": " before it.
    struct {
        const char* script;
        const char* error;  // "" when the script plays through
        bool unread = false;  // a line the script reader refuses: the error names the script first
    } cases[] = {
        {"expect \"over\"\nclick \"over\"\nkey CMD+TAB\nwait 50\npng step.png\n", ""},
        {"click \"ghost\"\n", "line 1: 'ghost' is not visible"},
        {"move 1 1\nclick \"under\"\n", "line 2: 'under' is covered"},
        {"expect \"nothing\"\n", "line 1: no element with the Id or text 'nothing'"},
        {"key CMD+NOPE\n", "line 1:", true},
        {"move \"over\"\ndrag \"over\" \"under\"\npng step.png\n", ""},  // a drop target may lie under others
        {"drag \"over\" \"ghost\"\n", "line 1: 'ghost' is not visible"},
        {"move \"under\"\n", "line 1: 'under' is covered"},
    };
    const fs::path home = fs::current_path();  // the png step writes beside the working folder
    // step.png is a relative name, so the working folder is switched to `folder` for the cases and
    // restored after the loop; only EXPECT checks come in between, so the restore always runs.
    fs::current_path(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::path script = folder / "steps.txt";
        std::ofstream(script.string()) << c.script;
        // Removes the previous case's picture, so the exists check below proves that this case
        // wrote it.
        fs::remove(folder / "step.png");
        MacMarkupOptions options;
        options.file = markup.string();
        options.input = script.string();
        MacMarkupResult result = RunMacMarkupTool(options);
        // An empty error string means the case must play through.
        if (*c.error) {
            EXPECT_FALSE(result.read);
            const std::string expected = (c.unread ? script.string() + ": " : std::string()) + c.error;
            // rfind(expected, 0) == 0 tests that the error starts with the expected text; the rest
            // of the message is free.
            EXPECT_EQ(result.error.rfind(expected, 0), 0u) << result.error;
        } else {
            EXPECT_TRUE(result.read) << result.error;
            EXPECT_TRUE(fs::exists(folder / "step.png")) << "the png step wrote the window";
        }
    }
    fs::current_path(home);
}

TEST_F(MacWindowTool, TheHostVetoesTextsAndConsumesKeysOfTheElementsNamed) {
    fs::path markup = folder / "edits.sui";
    // Two edit boxes stacked in one panel; the script types "ab" into name and then "cd" into pin.
    std::ofstream(markup.string()) << "<VerticalPanel MinWidth='120'><Edit Id='name'/><Edit Id='pin'/></VerticalPanel>";
    fs::path script = folder / "typing.txt";
    std::ofstream(script.string()) << "type \"name\" \"ab\"\ntype \"pin\" \"cd\"\n";
    struct {
        const char* veto;
        const char* consume;
        const char* printed;
    } cases[] = {
        {"", "",
         "handleFocusChanged: name YES\nhandleKeystroke:inElement: \"a\" name\ncanElement:changeTextTo: name \"a\"\n"
         "handleKeystroke:inElement: \"b\" name\ncanElement:changeTextTo: name \"ab\"\nhandleFocusChanged: name NO\n"
         "handleFocusChanged: pin YES\nhandleKeystroke:inElement: \"c\" pin\ncanElement:changeTextTo: pin \"c\"\n"
         "handleKeystroke:inElement: \"d\" pin\ncanElement:changeTextTo: pin \"cd\"\n"},
        // A vetoed change leaves the text as it was; a consumed key changes nothing and is offered no further.
        {"name", "pin",
         "handleFocusChanged: name YES\nhandleKeystroke:inElement: \"a\" name\ncanElement:changeTextTo: name \"a\"\n"
         "handleKeystroke:inElement: \"b\" name\ncanElement:changeTextTo: name \"b\"\nhandleFocusChanged: name NO\n"
         "handleFocusChanged: pin YES\nhandleKeystroke:inElement: \"c\" pin\nhandleKeystroke:inElement: \"d\" pin\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.veto);
        MacMarkupOptions options;
        options.file = markup.string();
        options.input = script.string();
        // vetoText names the element whose text changes the host refuses, and consumeKeys names
        // the one whose keys it consumes; "" names neither.
        options.vetoText = c.veto;
        options.consumeKeys = c.consume;
        ::testing::internal::CaptureStdout();
        MacMarkupResult result = RunMacMarkupTool(options);
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(result.read) << result.error;
        EXPECT_EQ(printed, c.printed);
    }
}

}  // namespace
