// Every markup fixture read with the framework's readers gives what its ".expected" file says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "sui/win/core/SuiRuntime.h"
#include "tools/sui-markup-check/MarkupCheck.h"

namespace {

namespace fs = std::filesystem;

// Opened in binary, so line endings reach the comparison unchanged; a file that cannot be opened
// gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only ".sui" files are fixtures; sorting fixes their order, which directory_iterator leaves
// unspecified, so failures show up in the same order on every run.
std::vector<fs::path> Fixtures(const char* folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(fs::path(SXI_MARKUP_FIXTURES) / folder))
        if (entry.path().extension() == ".sui") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

class MarkupFixtures : public ::testing::Test {
protected:
    // A failed start ends the test before any fixture is read.
    void SetUp() override { ASSERT_TRUE(SuiInitialize(false)); }
    void TearDown() override { SuiUninitialize(); }

    // The name decides the verdict: a fixture starting with "good-" must parse, and every other
    // must fail. Both must then print exactly what the neighbouring ".expected" file holds.
    void CheckAll(const char* folder, bool resources) {
        std::vector<fs::path> fixtures = Fixtures(folder);
        // More than three fixtures are required, so an empty or wrong folder cannot pass by
        // checking nothing.
        ASSERT_GT(fixtures.size(), 3u);
        for (const fs::path& fixture : fixtures) {
            MarkupCheckOptions options;
            options.resources = resources;
            options.dump = true;
            options.lenient = true;
            std::string output;
            bool parsed = CheckMarkupFile(fixture.string(), options, output);
            std::string name = fixture.filename().string();
            EXPECT_EQ(parsed, name.rfind("good-", 0) == 0) << name << ": " << output;
            // A failing check's message is compared with a newline appended, so a bad fixture's
            // ".expected" file ends with one.
            if (!parsed) output += "\n";
            fs::path expected = fixture;
            expected.replace_extension(".expected");
            // A fixture without its ".expected" file stops the test rather than comparing against
            // an empty string.
            ASSERT_TRUE(fs::exists(expected)) << expected;
            EXPECT_EQ(output, ReadAll(expected)) << name;
        }
    }

    sim::ScopedMachine machine;
};

TEST_F(MarkupFixtures, Screens) { CheckAll("screens", false); }

TEST_F(MarkupFixtures, ResourceFiles) { CheckAll("resources", true); }

TEST_F(MarkupFixtures, RadioButtonsWithoutAGroupAreWarnedAboutAndStillPass) {
    MarkupCheckOptions options;
    options.lenient = true;
    std::string output, warnings;
    // This overload hands the warnings back separately; the check must still succeed while
    // warning.
    EXPECT_TRUE(CheckMarkupFile(std::string(SXI_SOURCE_DIR) + "/tests/tools/sui-markup-check/radio-groups.sui", options,
                                output, warnings))
        << output;
    // Both buttons lack a RadioGroupId; the one with an Id is named by it, and the one without is
    // not.
    EXPECT_EQ(warnings,
              "warning: RadioButton Id=\"Here\" has no RadioGroupId: it shares one group with every other such button of "
              "the screen\n"
              "warning: RadioButton has no RadioGroupId: it shares one group with every other such button of the screen\n");
}

}  // namespace
