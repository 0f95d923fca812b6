// The markup fixtures read with the Mac framework's readers: every good one dumps as its
// ".expected" file says (the same dump the Windows readers give), every bad one gives no tree or a
// degraded one and exactly one logged line naming its file and element; and the gallery's values
// follow the globals the host answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/mac/NSAssertionHandler.h"
#include "host/mac/world.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "tools/sui-mac-window/MacMarkupTool.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(SXI_SOURCE_DIR) / "tests/sui/markup-fixtures";

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes exactly, with no newline translation. A missing file reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<fs::path> Fixtures(const char* folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(kFixtures / folder))
        if (entry.path().extension() == ".sui") found.push_back(entry.path());
    // Sorting fixes the order in which fixtures run and fail, since directory_iterator's order is
    // unspecified.
    std::sort(found.begin(), found.end());
    return found;
}

// Counts the framework's assertions and lets it go on with its fallbacks.
class CountingHandler : public NSAssertionHandler {
public:
    // The number of assertion failures since the handler was installed.
    int seen = 0;
    // The text of the latest failure; it is empty when a failure came without a message.
    std::string last;

protected:
    void respondToFailure(const char*, const NSObject*, const char*, int, const NSString* text) override {
        ++seen;
        // A null message is recorded as an empty string.
        last = text ? text->UTF8String() : "";
    }
};

class MacMarkupFixtures : public ::testing::Test {
protected:
    void SetUp() override {
        machine->State<sim::MacProcesses>();
        // The handler is installed before SUIInitialize so failures during start-up are counted
        // too. TearDown removes it from the framework before release drops it.
        handler = new CountingHandler;
        NSAssertionHandler::setCurrentHandler(handler);
        SUIInitialize();
    }
    void TearDown() override {
        SUIUninitialize();
        NSAssertionHandler::setCurrentHandler(nullptr);
        handler->release();
    }

    // With dump set, the output is the element tree. Otherwise values is set and the output lists
    // evaluated properties, which is what the model test searches.
    MacMarkupResult Run(const fs::path& file, bool dump, bool resourceFile = false,
                        std::vector<std::pair<std::string, std::string>> globals = {}) {
        MacMarkupOptions options;
        options.file = file.string();
        options.dump = dump;
        options.values = !dump;
        options.resourceFile = resourceFile;
        options.globals = std::move(globals);
        return RunMacMarkupTool(options);
    }

    void CheckAll(const char* folder, bool resourceFile) {
        std::vector<fs::path> fixtures = Fixtures(folder);
        // Requiring more than three fixtures keeps an empty or wrong folder from passing with no
        // checks at all.
        ASSERT_GT(fixtures.size(), 3u);
        for (const fs::path& fixture : fixtures) {
            std::string name = fixture.filename().string();
            MacMarkupResult result = Run(fixture, true, resourceFile);
            // error means the tool could not run at all, which is separate from logged problems.
            // The ASSERT stops the folder at the first such fixture.
            ASSERT_TRUE(result.error.empty()) << name << ": " << result.error;
            // Files named good-* must read cleanly and match their .expected file. Every other
            // file must log exactly one well-formed line.
            if (name.rfind("good-", 0) == 0) {
                EXPECT_TRUE(result.read) << name;
                EXPECT_TRUE(result.problems.empty()) << name << ": " << result.problems.front();
                fs::path expected = fixture;
                expected.replace_extension(".expected");
                EXPECT_EQ(result.output, ReadAll(expected)) << name;
                continue;
            }
            ASSERT_EQ(result.problems.size(), 1u) << name;
            const std::string& line = result.problems.front();
            // "FILE: Line L, character C: MESSAGE (ELEMENT)": the file is the fixture or the part it
            // includes where the fault is.
            static const std::regex kLogged(R"(^[^ :]+\.sui: Line \d+, character \d+: .+ \([^() ]+\)$)");
            EXPECT_TRUE(std::regex_match(line, kLogged)) << name << ": " << line;
            // The line must begin with the fixture's own name, except for include cycles, whose
            // line begins with "Cycle".
            EXPECT_TRUE(line.rfind(name, 0) == 0 || line.rfind("Cycle", 0) == 0) << name << ": " << line;
        }
    }

    sim::ScopedMachine machine;
    CountingHandler* handler = nullptr;
};

TEST_F(MacMarkupFixtures, ScreensDumpAsOnWindowsOrDegradeWithOneLoggedLine) { CheckAll("screens", false); }

TEST_F(MacMarkupFixtures, ResourceFilesDumpAsOnWindowsOrDegradeWithOneLoggedLine) { CheckAll("resources", true); }

TEST_F(MacMarkupFixtures, DocumentsThatCannotBeReadGiveNoTree) {
    // These documents must fail to read entirely: read is false and nothing is dumped.
    for (const char* name : {"bad-truncated.sui", "bad-not-utf8.sui", "bad-nesting.sui", "bad-glyph-root.sui"}) {
        MacMarkupResult result = Run(kFixtures / "screens" / name, true);
        EXPECT_FALSE(result.read) << name;
        EXPECT_TRUE(result.output.empty()) << name;
    }
    // A file that does not exist is reported through error rather than as a logged problem.
    MacMarkupResult missing = Run(kFixtures / "screens" / "no-such-file.sui", true);
    EXPECT_FALSE(missing.read);
    EXPECT_FALSE(missing.error.empty());
}

TEST_F(MacMarkupFixtures, EveryGalleryFileReadsWithoutAProblem) {
    const fs::path gallery = fs::path(SXI_SOURCE_DIR) / "tools/sui-mac-window/gallery";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(gallery)) {
        if (entry.path().extension() != ".sui") continue;
        ++files;
        // A gallery file is read as a resource file when "<Resources" appears anywhere in its
        // text.
        bool resourceFile = ReadAll(entry.path()).find("<Resources") != std::string::npos;
        MacMarkupResult result = Run(entry.path(), true, resourceFile);
        EXPECT_TRUE(result.read) << entry.path();
        EXPECT_TRUE(result.problems.empty()) << entry.path() << ": " << result.problems.front();
    }
    EXPECT_GE(files, 3);
    // No framework assertion fired while reading any of the gallery files.
    EXPECT_EQ(handler->seen, 0);
}

TEST_F(MacMarkupFixtures, TheGalleryModelFollowsItsGlobals) {
    const fs::path model = fs::path(SXI_SOURCE_DIR) / "tools/sui-mac-window/gallery/model.sui";
    // With no globals, the headline shows its not-connected text, Devices is "undefined" and
    // hidden, and Next is disabled and not the default.
    MacMarkupResult unset = Run(model, false);
    ASSERT_TRUE(unset.read);
    EXPECT_TRUE(unset.problems.empty()) << unset.problems.front();
    EXPECT_NE(unset.output.find("Text Id=\"Headline\" Text=\"Not connected yet\""), std::string::npos) << unset.output;
    EXPECT_NE(unset.output.find("Text Id=\"Devices\" Text=\"undefined\" Visible=false"), std::string::npos) << unset.output;
    EXPECT_NE(unset.output.find("Button Id=\"Next\" Disabled=true IsDefaultButton=false"), std::string::npos)
        << unset.output;

    MacMarkupResult connected = Run(model, false, false, {{"Connected", "true"}, {"Devices", "1234"}});
    ASSERT_TRUE(connected.read);
    EXPECT_NE(connected.output.find("Text Id=\"Headline\" Text=\"Corvane Connect is online\""), std::string::npos)
        << connected.output;
    // The global 1234 shows as "1,234", so the number is formatted with a group separator.
    EXPECT_NE(connected.output.find("Text Id=\"Devices\" Text=\"1,234\" Visible=true"), std::string::npos)
        << connected.output;
    EXPECT_NE(connected.output.find("Button Id=\"Next\" Disabled=false IsDefaultButton=true"), std::string::npos)
        << connected.output;

    // An unclosed quote in a global's value makes the tool report error. The model is still
    // evaluated with that global left undefined.
    MacMarkupResult badLiteral = Run(model, false, false, {{"Connected", "'unclosed"}});
    EXPECT_FALSE(badLiteral.error.empty());
    // The global that did not read stays undefined, which the default button's binding gives as
    // its result: a boolean refused, reported once.
    EXPECT_EQ(handler->seen, 1) << handler->last;
    EXPECT_EQ(handler->last, "Failed to parse undefined for property IsDefaultButton");
}

TEST_F(MacMarkupFixtures, NamesResolveInTheLanguagesFolderThenTheResourcesThenBesideTheFile) {
    // Page.sui includes Part.sui, which exists beside the page, in resources and in
    // resources/lcid/1031. Each copy has a different text, so the dump shows which one was taken.
    const fs::path root = fs::temp_directory_path() / ("sui-mac-window-" + std::to_string(::getpid()));
    const fs::path resources = root / "resources";
    fs::create_directories(resources / "lcid/1031");
    auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    write(root / "Page.sui", "<?Sui Version=\"1\"?>\n<Container><?Sui-Include ResourceId=\"Part.sui\"?></Container>");
    write(root / "Part.sui", "<?Sui Version=\"1\"?>\n<Text>beside</Text>");
    write(resources / "Part.sui", "<?Sui Version=\"1\"?>\n<Text>resources</Text>");
    write(resources / "lcid/1031/Part.sui", "<?Sui Version=\"1\"?>\n<Text>Deutsch</Text>");

    // Without a resources folder, the part beside the page is used. With one, the resources copy
    // wins, and lcid 1031 picks its language folder, while 1036 and 99999 have no folder and fall
    // back to resources.
    struct Case {
        bool withResources;
        int lcid;
        const char* shown;
    } cases[] = {{false, 0, "beside"}, {true, 0, "resources"}, {true, 1031, "Deutsch"}, {true, 1036, "resources"},
                 {true, 99999, "resources"}};
    for (const Case& c : cases) {
        MacMarkupOptions options;
        options.file = (root / "Page.sui").string();
        options.dump = true;
        if (c.withResources) options.resourcesFolder = resources.string();
        options.lcid = c.lcid;
        MacMarkupResult result = RunMacMarkupTool(options);
        EXPECT_TRUE(result.read) << c.shown;
        EXPECT_TRUE(result.problems.empty()) << c.shown << ": " << result.problems.front();
        // The dump shows the included Text directly under the Container, so the include itself
        // leaves no node.
        EXPECT_EQ(result.output, std::string("Container\n  Text text \"") + c.shown + "\"\n") << c.lcid;
    }
    // This is reached even after a failed case, because the loop uses only EXPECT checks.
    fs::remove_all(root);
}

}  // namespace
