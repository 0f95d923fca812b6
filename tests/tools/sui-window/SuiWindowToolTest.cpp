// sui-window: input scripts and whole headless runs whose exit code is the dialog result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "host/raster/Png.h"
#include "host/win/user.input.h"
#include "tests/support/Pillow.h"
#include "tools/sui-window/InputScript.h"
#include "tools/sui-window/SuiWindowTool.h"

namespace {

using suiwindow::ScriptStep;

// Eight script lines give six steps: the comment line and the blank line yield none, and the CRLF
// ending of the type line is accepted.
TEST(SuiWindowScript, StepsParse) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(suiwindow::ParseInputScript("# a comment\n\nmove 10 -20\nclick 5 6\nkey shift+TAB\ntype \"a \\\"b\\\"\"\r\n"
                                            "wait 250\npng out.png\n",
                                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Move);
    // Negative coordinates are accepted, and the step keeps its 1-based source line, which counts
    // the two skipped lines before it.
    EXPECT_EQ(steps[0].y, -20);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[2].key, VK_TAB);
    // Modifiers are kept as virtual-key codes, and the lowercase "shift" is accepted.
    EXPECT_EQ(steps[2].modifiers, (std::vector<int>{VK_SHIFT}));
    // The escaped quotes inside the string become plain quotes, and the carriage return after the
    // closing quote is not part of the text.
    EXPECT_EQ(steps[3].text, u"a \"b\"");
    EXPECT_EQ(steps[4].milliseconds, 250u);
    EXPECT_EQ(steps[5].path, "out.png");

    // CMD holds the Windows key, which the Mac reads as Command; modifiers keep their order.
    std::vector<ScriptStep> chord;
    // A chord of three modifiers in mixed case ends in a lowercase letter, which is stored as its
    // upper-case character code.
    ASSERT_TRUE(suiwindow::ParseInputScript("key cmd+alt+CTRL+q\n", chord, error)) << error;
    ASSERT_EQ(chord.size(), 1u);
    EXPECT_EQ(chord[0].key, 'Q');
    EXPECT_EQ(chord[0].modifiers, (std::vector<int>{VK_LWIN, VK_MENU, VK_CONTROL}));
}

// Hold carries a key and a duration, choose carries a name and a text, and KEYPAD_ENTER parses to
// a code of its own rather than to ENTER's.
TEST(SuiWindowScript, HeldKeysAndChoices) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(suiwindow::ParseInputScript("hold ENTER 800\nhold shift+SPACE 40\nchoose \"network\" \"Home 2\"\nkey KEYPAD_ENTER\n",
                                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Hold);
    // The raw value here is the code the script's ENTER parses to, checked as the held key.
    EXPECT_EQ(steps[0].key, 0x0D);
    EXPECT_EQ(steps[0].milliseconds, 800u);
    EXPECT_EQ(steps[1].modifiers, (std::vector<int>{0x10}));
    EXPECT_EQ(steps[1].key, 0x20);
    EXPECT_EQ(steps[2].kind, ScriptStep::Kind::Choose);
    EXPECT_EQ(steps[2].name, u"network");
    EXPECT_EQ(steps[2].text, u"Home 2");
    EXPECT_EQ(steps[3].key, 0x10D) << "the keypad's Enter: Return with the input stream's keypad bit";
    for (const char* bad : {"hold ENTER\n", "hold ENTER -5\n", "hold NOKEY 10\n", "choose \"only\"\n", "hold ENTER 10 20\n"}) {
        std::vector<ScriptStep> refused;
        EXPECT_FALSE(suiwindow::ParseInputScript(bad, refused, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
    }
}

// A quoted first argument makes click, type, expect and drag address an element by its accessible
// name instead of by coordinates; the two spaces between drag's strings are accepted.
TEST(SuiWindowScript, StepsByAccessibleName) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(suiwindow::ParseInputScript("click \"Next\"\ntype \"Name\" \"hello \\\"you\\\"\"\n"
                                            "expect \"Page 2\"\ndrag \"A\"  \"B\"\n",
                                            steps, error))
        << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::ClickNamed);
    EXPECT_EQ(steps[0].name, u"Next");
    EXPECT_EQ(steps[1].kind, ScriptStep::Kind::TypeNamed);
    EXPECT_EQ(steps[1].name, u"Name");
    EXPECT_EQ(steps[1].text, u"hello \"you\"");
    EXPECT_EQ(steps[2].kind, ScriptStep::Kind::Expect);
    EXPECT_EQ(steps[2].name, u"Page 2");
    EXPECT_EQ(steps[3].kind, ScriptStep::Kind::Drag);
    EXPECT_EQ(steps[3].name, u"A");
    EXPECT_EQ(steps[3].target, u"B");

    // Hovering an element and writing the whole screen, tooltips included.
    std::vector<ScriptStep> hover;
    // move picks MoveNamed or Move by the form of its argument, a quoted name or two numbers.
    ASSERT_TRUE(suiwindow::ParseInputScript("move \"Help\"\nmove 3 4\nscreen out.png\n", hover, error)) << error;
    ASSERT_EQ(hover.size(), 3u);
    EXPECT_EQ(hover[0].kind, ScriptStep::Kind::MoveNamed);
    EXPECT_EQ(hover[0].name, u"Help");
    EXPECT_EQ(hover[1].kind, ScriptStep::Kind::Move);
    EXPECT_EQ(hover[2].kind, ScriptStep::Kind::ScreenPng);
    EXPECT_EQ(hover[2].path, "out.png");
}

TEST(SuiWindowScript, AMalformedLineIsNamedByItsNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"move 1\n", "line 1: malformed \"move\" step"},
        {"key TAB\nclick 1 two\n", "line 2: malformed \"click\" step"},
        {"\n\nkey NOSUCHKEY\n", "line 3: malformed \"key\" step"},
        {"key TAB+SHIFT\n", "line 1: malformed \"key\" step"},
        {"type abc\n", "line 1: malformed \"type\" step"},
        {"type \"open\n", "line 1: malformed \"type\" step"},
        {"wait -5\n", "line 1: malformed \"wait\" step"},
        {"move 1 99999\n", "line 1: malformed \"move\" step"},
        {"png\n", "line 1: malformed \"png\" step"},
        {"jump 1 2\n", "line 1: unknown step \"jump\""},
        {"click \"Next\" \"Back\"\n", "line 1: malformed \"click\" step"},
        {"click \"Next\n", "line 1: malformed \"click\" step"},
        {"type \"a\" \"b\" \"c\"\n", "line 1: malformed \"type\" step"},
        {"type \"a\"\"b\"\n", "line 1: malformed \"type\" step"},
        {"expect\n", "line 1: malformed \"expect\" step"},
        {"expect Next\n", "line 1: malformed \"expect\" step"},
        {"drag \"A\"\n", "line 1: malformed \"drag\" step"},
    };
    // An unknown verb gets its own message, while a known verb with bad arguments is reported as
    // malformed: an out-of-range coordinate, a modifier after the key, an unterminated string, too
    // many strings, or two strings with no space between them.
    for (const auto& [script, expected] : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        // error and steps are fresh for each case, so the comparison sees only what this parse
        // wrote.
        EXPECT_FALSE(suiwindow::ParseInputScript(script, steps, error)) << script;
        EXPECT_EQ(error, expected);
    }
}

// Each test gets its own temporary folder holding a two-page wizard whose Next button is the
// default; tests then set the input or picture options and call Run.
class SuiWindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the program at once apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("sui-window-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(getpid()));
        // The folder must exist before Write, because the ofstream does not create directories.
        std::filesystem::create_directories(folder_);
        Write("wizard.sui", R"(<SableWizard>
  <Container Id="One"><Text Text="One"/></Container>
  <Container Id="Two"><Text Text="Two"/></Container>
  <Button Id="Back" Text="&amp;Back" KnownButton="Back"/>
  <Button Id="Next" Text="&amp;Next" KnownButton="Next" IsDefaultButton="true"/>
  <Button Id="Cancel" Text="Cancel" KnownButton="Cancel"/>
</SableWizard>)");
        options_.markup = Path("wizard.sui");
        // The frame markup comes from the source tree, so the tool does not depend on files copied
        // next to it.
        options_.defaultFrame = std::string(SXI_SOURCE_DIR) + "/sui/win/data/SableDialogFrame.sui";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path(const char* name) { return (folder_ / name).string(); }
    void Write(const char* name, const std::string& text) { std::ofstream(folder_ / name, std::ios::binary) << text; }
    // Returns the dialog result or kToolFailed, and keeps only this run's error stream in
    // messages_ for the assertions that follow.
    int Run() {
        std::ostringstream errors;
        int result = suiwindow::RunSuiWindow(options_, errors);
        messages_ = errors.str();
        return result;
    }

    std::filesystem::path folder_;
    suiwindow::ToolOptions options_;
    std::string messages_;
};

TEST_F(SuiWindowRun, TheExitCodeIsTheDialogResult) {
    struct Case {
        const char* script;
        int result;
    };
    // The dialog result becomes the exit code: 1 once Next is pressed on the last page, and 2 when
    // the wizard ended as cancelled or nothing closed it, including an empty script.
    const Case cases[] = {
        {"key ENTER\n", 2},                        // Enter on Back, the focused button: nothing
        {"key TAB\nkey ENTER\nkey ENTER\n", 1},  // Next twice: past the last page
        {"key ESCAPE\n", 2},
        {"key N\nwait 100\nkey N\n", 1},  // Next's access key
        {"", 2},                          // nothing to do: ended as cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The same script file is rewritten for each case, so options_.input can point at it every
        // time.
        Write("script.txt", c.script);
        options_.input = Path("script.txt");
        EXPECT_EQ(Run(), c.result) << messages_;
    }
}

// Named steps find elements through accessibility; when a name is missing the tool fails, citing
// the step's line, and for a click it also lists the names and roles it found.
TEST_F(SuiWindowRun, StepsByNameFindTheirElementsThroughAccessibility) {
    struct Case {
        const char* script;
        int result;
        const char* message;  // what the tool says, "" for nothing
    };
    const Case cases[] = {
        {"expect \"One\"\nclick \"Next\"\nexpect \"Two\"\nclick \"Next\"\n", 1, ""},
        {"click \"Next\"\nexpect \"One\"\n", suiwindow::kToolFailed, "line 2: no element named 'One' in ''"},
        {"click \"Finish\"\n", suiwindow::kToolFailed,
         "line 1: no element named 'Finish' in ''; found: 'One' (text), 'Back' (push button), 'Next' (push button), "
         "'Cancel' (push button)"},
        // Pressed on Back and released on Cancel: neither clicks.
        {"drag \"Back\" \"Cancel\"\nexpect \"One\"\n", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Write("script.txt", c.script);
        options_.input = Path("script.txt");
        EXPECT_EQ(Run(), c.result) << messages_;
        // Only the beginning of messages_ is compared, as many characters as the expected message
        // has.
        EXPECT_EQ(messages_.substr(0, std::string(c.message).size()), c.message);
    }
}

// The picture option and a png step in the script each write a non-empty file in the same run.
TEST_F(SuiWindowRun, PicturesAreWrittenAndBadInputStopsTheTool) {
    Write("script.txt", "key ENTER\npng " + Path("second.png") + "\n");
    options_.input = Path("script.txt");
    options_.png = Path("first.png");
    EXPECT_EQ(Run(), 2) << messages_;
    EXPECT_TRUE(std::filesystem::file_size(Path("first.png")) > 0);
    EXPECT_TRUE(std::filesystem::file_size(Path("second.png")) > 0);

    Write("bad.txt", "key TAB\nclick here\n");
    options_.input = Path("bad.txt");
    EXPECT_EQ(Run(), suiwindow::kToolFailed);
    EXPECT_NE(messages_.find("line 2"), std::string::npos) << messages_;

    // With no input script, the missing markup file alone makes the tool fail.
    options_.input.clear();
    options_.markup = Path("missing.sui");
    EXPECT_EQ(Run(), suiwindow::kToolFailed);
    Write("broken.sui", "<Window><Container></Window>");
    options_.markup = Path("broken.sui");
    EXPECT_EQ(Run(), suiwindow::kToolFailed);
    // messages_ holds only the last run's output, that of the malformed markup.
    EXPECT_NE(messages_.find("does not load"), std::string::npos) << messages_;
}

// A wizard, a dialog or a window whose document does not load stops the tool with the reader's
// message (line, character and what is wrong), never a half-built window that runs.
TEST_F(SuiWindowRun, ADocumentThatDoesNotLoadIsToldWhateverItsRoot) {
    const char* roots[] = {"SableWizard", "SableDialog", "Window"};
    for (const char* root : roots) {
        SCOPED_TRACE(root);
        Write("broken.sui", std::string("<") + root + ">\n  <Container>\n    <Text Text=\"One\" Colr=\"red\"/>\n  </Container>\n</" +
                                root + ">");
        options_.markup = Path("broken.sui");
        EXPECT_EQ(Run(), suiwindow::kToolFailed);
        EXPECT_NE(messages_.find("broken.sui: the markup does not load: Line 3, character 4: "), std::string::npos)
            << messages_;
    }
}

// A picture taken right after a click shows what the click did: the page it moved to.
TEST_F(SuiWindowRun, APictureAfterAClickShowsTheClicksResult) {
    // The first run writes the first page through the picture option and the page right after the
    // click through a png step.
    Write("click.txt", "click \"Next\"\npng " + Path("after-click.png") + "\n");
    options_.input = Path("click.txt");
    options_.png = Path("first-page.png");
    EXPECT_EQ(Run(), 2) << messages_;
    // The second page, taken once the tool has seen it.
    Write("seen.txt", "click \"Next\"\nexpect \"Two\"\npng " + Path("second-page.png") + "\n");
    options_.input = Path("seen.txt");
    options_.png.clear();
    // The second run waits for "Two" through expect before writing its picture, so second-page.png
    // is the reference for the page after Next.
    EXPECT_EQ(Run(), 2) << messages_;

    std::string error;
    // The three reads share error, so on failure it holds the last failed read's message.
    auto first = raster::ReadPng(Path("first-page.png"), &error);
    auto afterClick = raster::ReadPng(Path("after-click.png"), &error);
    auto second = raster::ReadPng(Path("second-page.png"), &error);
    ASSERT_TRUE(first && afterClick && second) << error;
    // Two pictures match only with the same size and every pixel equal; the sizes are compared
    // first, so the pixel loops never read past a smaller picture.
    auto same = [](const auto& a, const auto& b) {
        if (a->width() != b->width() || a->height() != b->height()) return false;
        for (int y = 0; y < a->height(); ++y)
            for (int x = 0; x < a->width(); ++x)
                if (a->PixelAt(x, y) != b->PixelAt(x, y)) return false;
        return true;
    };
    // This first check guards the test itself: if both pages looked alike, the next assertion
    // would pass without showing anything.
    EXPECT_FALSE(same(first, second)) << "the two pages look alike: the test shows nothing";
    EXPECT_TRUE(same(afterClick, second)) << "the picture after the click shows the old page";
}

// The machine has no Flash: a FlashPlayer stays an empty area unless the tool's stand-in is asked
// for, which shows the element's background colour.
TEST_F(SuiWindowRun, TheFlashStandInShowsTheMoviesBackground) {
    // A frameless window on a white background holds only a FlashPlayer element with a distinct
    // background colour of its own.
    Write("flash.sui", R"(<Window TitleBarStyle="None" PreferredWidth="@200" PreferredHeight="@100" BackgroundColor="White">
  <FlashPlayer Movie="intro.swf" BackgroundColor="#E0E8F0" MinWidth="@120" MinHeight="@60"/>
</Window>)");
    options_.markup = Path("flash.sui");
    options_.png = Path("flash.png");
    for (bool standIn : {false, true}) {
        SCOPED_TRACE(standIn ? "with the stand-in" : "without it");
        // Both passes write the same flash.png, and each must finish with result 2 and no message.
        options_.flashStandIn = standIn;
        EXPECT_EQ(Run(), 2) << messages_;
        EXPECT_EQ(messages_, "");
        std::string error;
        auto picture = raster::ReadPng(Path("flash.png"), &error);
        ASSERT_TRUE(picture) << error;
        int background = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < picture->width(); ++x) background += (picture->PixelAt(x, y) & 0xFFFFFF) == 0xE0E8F0;
        if (standIn)
            EXPECT_GT(background, 120 * 60 / 2) << "the control's area, less its text";
        else
            EXPECT_EQ(background, 0);
    }
}

// panels.sui lays out panels with borders, the gradients, rounded corners and two texts;
// panels/scene.json holds the same shapes for the PIL reference that also checks the GDI stand-in.
// The window the tool paints through its back buffer, with text in the fixed font, must equal
// that picture to the pixel.
TEST_F(SuiWindowRun, PanelsAndFixedFontTextPaintLikeThePillowReference) {
    // The test is skipped, not failed, when no Python with PIL can be found.
    auto python = testsupport::PillowPython();
    if (!python) GTEST_SKIP() << "python3 with PIL is not available";
    const std::string fixture = SXI_SOURCE_DIR "/tests/tools/sui-window/panels";
    options_.markup = fixture + "/panels.sui";
    options_.png = Path("window.png");
    options_.fixedFont = true;
    EXPECT_EQ(Run(), 2) << messages_;
    int status = -1;
    // The reference script writes ref-window.png into folder_, read back below; its error output
    // is merged so a failing run shows what it said.
    std::string said = testsupport::RunCommand(*python + " " SXI_SOURCE_DIR "/tools/gdi-demo/reference.py " + fixture +
                                                   "/scene.json " + folder_.string() + " 2>&1",
                                               &status);
    ASSERT_EQ(status, 0) << said;
    std::string error;
    auto ours = raster::ReadPng(Path("window.png"), &error);
    auto theirs = raster::ReadPng(Path("ref-window.png"), &error);
    ASSERT_TRUE(ours && theirs) << error;
    ASSERT_EQ(ours->width(), theirs->width()) << "a frameless window is all client area";
    ASSERT_EQ(ours->height(), theirs->height());
    // Every differing pixel is counted, but only the first five are reported one by one.
    int differing = 0;
    for (int y = 0; y < ours->height(); ++y)
        for (int x = 0; x < ours->width(); ++x)
            if (ours->PixelAt(x, y) != theirs->PixelAt(x, y) && ++differing <= 5)
                ADD_FAILURE() << "differs at " << x << "," << y << ": " << std::hex << ours->PixelAt(x, y) << " "
                              << theirs->PixelAt(x, y);
    EXPECT_EQ(differing, 0);
}

// The argument count 10 matches the ten entries of good: the program name, the markup file and the
// options after them.
TEST(SuiWindowArguments, Parse) {
    suiwindow::ToolOptions options;
    std::string error;
    const char* good[] = {"sui-window", "page.sui", "--frame", "f.sui", "--png", "o.png", "--present", "--fixed-font",
                          "--visual-styles", "--flash-stand-in"};
    EXPECT_TRUE(suiwindow::ParseArguments(10, good, options, error));
    EXPECT_EQ(options.frame, "f.sui");
    EXPECT_TRUE(options.present);
    EXPECT_TRUE(options.fixedFont);
    EXPECT_TRUE(options.visualStyles);
    EXPECT_TRUE(options.flashStandIn);
    const char* missingValue[] = {"sui-window", "page.sui", "--input"};
    suiwindow::ToolOptions other;
    // An option that needs a value fails when it is the last argument.
    EXPECT_FALSE(suiwindow::ParseArguments(3, missingValue, other, error));
    const char* none[] = {"sui-window"};
    suiwindow::ToolOptions empty;
    // The program name alone fails, since there is no markup file.
    EXPECT_FALSE(suiwindow::ParseArguments(1, none, empty, error));
}

}  // namespace
