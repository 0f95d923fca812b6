// Screens checked as the program reads them: the element types the program registers are real, so
// a strict check knows them and their properties; a lenient check stands in only for the types not
// built yet, never for a misspelt attribute of a real one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/sim/Machine.h"
#include "sui/win/core/SuiRuntime.h"
#include "tools/sui-markup-check/MarkupCheck.h"

namespace {

namespace fs = std::filesystem;

class RealScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartMarkupCheckFramework());
        folder_ = fs::temp_directory_path() / ("sui-markup-check-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        SuiUninitialize();
        fs::remove_all(folder_);
    }

    // Whether the document parses, with the reader's message in `output`.
    bool Check(const fs::path& file, bool lenient, std::string& output) {
        MarkupCheckOptions options;
        options.lenient = lenient;
        return CheckMarkupFile(file.string(), options, output);
    }

    sim::ScopedMachine machine;
    fs::path folder_;
};

TEST_F(RealScreens, StrictAndLenientChecks) {
    struct Case {
        const char* document;
        bool strict;         // parses in a strict check
        bool lenient;        // parses in a lenient check
        const char* message;  // the start of the strict check's message ("" when it parses)
    };
    const Case cases[] = {
        {R"(<VerticalPanel><HorizontalPanel><Image Id="Icon"/><Text Text="Hello" FontWeight="Bold"/></HorizontalPanel>
  <HyperLink Id="More" Text="More"/><Button Id="Next" Text="Next"/></VerticalPanel>)",
         true, true, ""},
        {"<VerticalPanel>\n  <Text Txt=\"Hello\"/>\n</VerticalPanel>", false, false, "Line 2, character 2: "},
        {"<VerticalPanel>\n  <Button Id=\"Next\" Colour=\"Red\"/>\n</VerticalPanel>", false, false, "Line 2, character 2: "},
        {"<VerticalPanel>\n  <Txet/>\n</VerticalPanel>", false, false,
         "Line 2, character 2: Unknown element type 'Txet'."},
        // Include is built: it loads the document it names, and a lenient check still refuses a
        // property it does not have.
        {"<VerticalPanel>\n  <Include ResourceId=\"part.sui\"/>\n</VerticalPanel>", true, true, ""},
        {"<VerticalPanel>\n  <Include Value=\"3\"/>\n</VerticalPanel>", false, false,
         "Line 2, character 2: The property does not exist."},
        {"<VerticalPanel>\n  <Include ResourceId=\"screen.sui\"/>\n</VerticalPanel>", false, false,
         "Line 2, character 2: The included file failed to parse."},
    };
    std::ofstream(folder_ / "part.sui", std::ios::binary) << "<Text Text=\"A part\"/>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        std::ofstream(folder_ / "screen.sui", std::ios::binary) << c.document;
        std::string output;
        EXPECT_EQ(Check(folder_ / "screen.sui", false, output), c.strict) << output;
        EXPECT_EQ(output.rfind(c.message, 0), 0u) << output;
        EXPECT_EQ(Check(folder_ / "screen.sui", true, output), c.lenient) << output;
    }
}

// The frame every dialog and wizard of the program is shown in.
TEST_F(RealScreens, TheDialogFrameIsARealScreen) {
    std::string output;
    EXPECT_TRUE(Check(fs::path(SXI_SOURCE_DIR) / "sui/win/data/SableDialogFrame.sui", false, output)) << output;
}

}  // namespace
