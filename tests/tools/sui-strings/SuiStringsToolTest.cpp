// sui-strings over fixture tables and screens: lookups and reports, every form written and read
// back (the WiX file checked by xmllint), a screen's texts extracted, merged with a German table and
// written back translated (the framework reads the result), and failures that write nothing.
#include "tools/sui-strings/SuiStringsTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/sim/Machine.h"
#include "sui/win/core/SuiRuntime.h"
#include "tools/sui-markup-check/MarkupCheck.h"

namespace {

namespace fs = std::filesystem;

std::string SuiStringsSource(const std::string& relative) { return std::string(SXI_SOURCE_DIR) + "/" + relative; }

// Binary and byte for byte, so a byte order mark and CRLF endings are compared exactly; a missing
// file gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SuiStringsTool : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) / ("sui-strings-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        table_ = SuiStringsSource("tests/tools/sui-strings/table.sus");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Each call overwrites out_ and errors_, so a check reads only the output of the latest Run.
    int Run(const std::vector<std::string>& args) {
        std::ostringstream out, errors;
        int status = suistrings::Run(args, out, errors);
        out_ = out.str();
        errors_ = errors.str();
        return status;
    }
    std::string At(const std::string& name) const { return (folder_ / name).string(); }
    // What the framework's reader builds of a screen (sui-markup-check --dump), or its error.
    std::string Dump(const std::string& path) {
        // A machine of its own for each Dump: the framework starts and stops inside this call, and
        // SuiUninitialize runs before the machine is destroyed at the closing brace.
        sim::ScopedMachine machine;
        EXPECT_TRUE(StartMarkupCheckFramework());
        MarkupCheckOptions options;
        options.dump = true;
        std::string output;
        EXPECT_TRUE(CheckMarkupFile(path, options, output)) << output;
        SuiUninitialize();
        return output;
    }
    // The folder holds exactly these names (no temporary file is left behind).
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Sorted, because directory order is unspecified, and the list is compared whole.
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    std::string table_;
    std::string out_, errors_;
};

// The table holds IDS_NEXT, IDS_QUOTE and ids_next, in that order (see the resource script below).
// Looking up "ids_next" prints Next, which is IDS_NEXT's text. A language with no translation
// prints an empty line with status 0, while an unknown key fails with status 1 and prints nothing.
// 0x40C is 1036 written in hex.
TEST_F(SuiStringsTool, LookupsReportsAndCounts) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"lookup", table_, "ids_next"}, 0, "Next\n"},
        {{"lookup", table_, "IDS_NEXT", "--lcid", "1031"}, 0, "Weiter\n"},
        {{"lookup", table_, "IDS_NEXT", "--lcid", "0x40C"}, 0, "Suivant\n"},
        {{"lookup", table_, "IDS_NEXT", "--lcid", "1040"}, 0, "\n"},
        {{"lookup", table_, "IDS_NONE"}, 1, ""},
        {{"count", table_}, 0, "entries: 3\nwords: 10\n"},
        {{"count", table_, "--lcid", "1031"}, 0, "entries: 3\nwords: 10\nuntranslated words (1031): 9\n"},
        {{"validate", table_}, 1,
         "Warning:\tFile '" + table_ + "':\tBaseText has been modified from the original for:\t\"Say \"hi\" & go now\"\r\n" +
             "Warning:\tFile '" + table_ + "':\tMissing BaseTextHash for:\t\"second of the key\"\r\n"},
    };
    for (const auto& c : cases) {
        // The first and last arguments are enough to tell the cases apart in a failure.
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        EXPECT_EQ(Run(c.args), c.status) << errors_;
        EXPECT_EQ(out_, c.out);
    }
    // With an lcid, validate also reports entries that have no translation for that language.
    EXPECT_EQ(Run({"validate", table_, "--lcid", "1031"}), 1);
    EXPECT_NE(out_.find("Missing 1031 translation for:\t\"second of the key\""), std::string::npos) << out_;
}

TEST_F(SuiStringsTool, EveryFormIsWrittenAndReadBack) {
    ASSERT_EQ(Run({"export", table_, "--sus", At("same.sus")}), 0) << errors_;
    EXPECT_EQ(ReadBytes(At("same.sus")), ReadBytes(table_)) << "the table written back is the same file";

    // Exports the German texts; the tool also writes Strings.h beside Strings.rc, which is read
    // further below without ever being named.
    ASSERT_EQ(Run({"export", table_, "--rc", "--lcid", "1031", At("Strings.rc")}), 0) << errors_;
    // Starts with a byte order mark and uses CRLF with no line ending after END. Quotes inside a
    // text are doubled and CR LF become \r\n. Ids keep their case, so ids_next stays a separate
    // entry.
    EXPECT_EQ(ReadBytes(At("Strings.rc")),
              "\xEF\xBB\xBFSTRINGTABLE\r\nBEGIN\r\n    IDS_NEXT \"Weiter\"\r\n    IDS_QUOTE \"Say \"\"hi\"\" & go\\r\\nnow\"\r\n"
              "    ids_next \"second of the key\"\r\nEND");
    // Ids are numbered from 10000 in table order: 10000, 10001, 10002.
    EXPECT_EQ(ReadBytes(At("Strings.h")), "#define IDS_NEXT 10000\r\n#define IDS_QUOTE 10001\r\n#define ids_next 10002\r\n");
    ASSERT_EQ(Run({"import", "--rc", At("Strings.rc"), At("from-rc.sus")}), 0) << errors_;
    ASSERT_EQ(Run({"export", table_, "--wxl", At("Strings.wxl")}), 0) << errors_;
    // If xmllint is missing, the first command fails too, so the second one decides: only a file
    // refused by an installed xmllint fails the test.
    if (std::system(("xmllint --noout " + At("Strings.wxl") + " 2>/dev/null").c_str()) != 0 &&
        std::system("xmllint --version >/dev/null 2>&1") == 0)
        ADD_FAILURE() << "xmllint refuses " << ReadBytes(At("Strings.wxl"));
    ASSERT_EQ(Run({"import", "--wxl", At("Strings.wxl"), At("from-wxl.sus")}), 0) << errors_;

    // Ids (their case too) and texts survive both (the resource script holds the German text).
    for (const char* imported : {"from-rc.sus", "from-wxl.sus"}) {
        SCOPED_TRACE(imported);
        const std::string next = std::string(imported) == "from-rc.sus" ? "Weiter" : "Next";
        const std::string bytes = ReadBytes(At(imported));
        for (const std::string& part : std::vector<std::string>
             {std::string("<LocalizableString RcFileId='IDS_NEXT' BaseTextHash='0x"), "' BaseText='" + next + "'/>",
              std::string("<LocalizableString RcFileId='IDS_QUOTE' BaseTextHash='0x"),
              std::string("' BaseText='Say &quot;hi&quot; &amp; go&#13;&#10;now'/>"),
              std::string("<LocalizableString RcFileId='ids_next' BaseTextHash='0x2AFCC773' BaseText='second of the key'/>")})
            EXPECT_NE(bytes.find(part), std::string::npos) << part << "\n" << bytes;
        // A validate status of 0 means that every imported entry carries a hash matching its
        // BaseText.
        EXPECT_EQ(Run({"validate", At(imported)}), 0) << out_ << "hashes are computed on import";
    }

    // The runtime table of a language: its texts as BaseText, the original kept where untranslated.
    ASSERT_EQ(Run({"export", table_, "--sus", "--lcid", "1031", At("1031/Strings.sus")}), 0) << errors_;
    ASSERT_EQ(Run({"export", At("1031/Strings.sus"), "--sus", At("de.sus")}), 0) << errors_;
    EXPECT_EQ(Run({"validate", At("de.sus")}), 0) << out_;
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"IDS_NEXT", "Weiter\n"}, {"IDS_QUOTE", "Say \"hi\" & go\r\nnow\n"}}) {
        ASSERT_EQ(Run({"lookup", At("de.sus"), key}), 0);
        EXPECT_EQ(out_, text);
    }
    // The German table keeps no Translation elements: the German texts have become its BaseText.
    EXPECT_EQ(ReadBytes(At("de.sus")).find("<Translation"), std::string::npos);

    // Quoted strings of a text file.
    std::ofstream(At("quoted.txt"), std::ios::binary) << "MessageBox(\"Hello there\");\nno quotes\n  \"Bye\"\n";
    // Two quoted strings, "Hello there" and "Bye", give 2 entries of 2 + 1 = 3 words; the line
    // without quotes adds nothing.
    ASSERT_EQ(Run({"import", "--quoted", At("quoted.txt"), At("quoted.sus")}), 0) << errors_;
    ASSERT_EQ(Run({"count", At("quoted.sus")}), 0);
    EXPECT_EQ(out_, "entries: 2\nwords: 3\n");
}

TEST_F(SuiStringsTool, ScreensAreExtractedMergedAndTranslated) {
    const std::string screen = SuiStringsSource("tests/sui/win/translation/screen.sui");
    ASSERT_EQ(Run({"extract", screen, screen, At("screen.sus")}), 0) << errors_;
    ASSERT_EQ(Run({"count", At("screen.sus"), "--lcid", "1031"}), 0);
    // Before the merge, none of the screen's 15 words has a German text.
    EXPECT_EQ(out_, "entries: 6\nwords: 15\nuntranslated words (1031): 15\n");
    ASSERT_EQ(Run({"merge", At("screen.sus"), SuiStringsSource("tests/tools/sui-strings/screen-de.sus"), "--lcid", "1031"}), 0)
        << errors_;
    ASSERT_EQ(Run({"count", At("screen.sus"), "--lcid", "1031"}), 0);
    EXPECT_EQ(out_, "entries: 6\nwords: 15\nuntranslated words (1031): 0\n");
    ASSERT_EQ(Run({"translate", screen, At("screen.sus"), "--lcid", "1031", At("screen-de.sui")}), 0) << errors_;
    // The translated screen must be readable by the framework itself; Dump fails the test if it is
    // not.
    const std::string german = Dump(At("screen-de.sui"));
    for (const char* text : {"Title=\"Router einrichten\"", "text \"Jetzt \"", "text \"hier\"", "text \" klicken\"",
                             "text \"Zwei  Leerzeichen\\r\\nund ein Umbruch\"", "Text=\"~Tilde zuerst\"",
                             "ToolTipText=\"100% fertig\""})
        EXPECT_NE(german.find(text), std::string::npos) << text << "\n" << german;

    // A language without translations writes the screen as it was: the same tree.
    ASSERT_EQ(Run({"translate", screen, At("screen.sus"), "--lcid", "1036", At("screen-fr.sui")}), 0) << errors_;
    // Comparing the two dumps checks the tree that is read back, not the file's bytes.
    EXPECT_EQ(Dump(At("screen-fr.sui")), Dump(screen));
}

TEST_F(SuiStringsTool, FailuresSayWhyAndWriteNothing) {
    std::ofstream(At("broken.sus"), std::ios::binary) << "<LocalizableStrings>\n  <Other/>\n</LocalizableStrings>";
    std::ofstream(At("no-id.sus"), std::ios::binary)
        << "<LocalizableStrings><LocalizableString RcFileId='A' BaseText='a'/><LocalizableString BaseText='b'/>"
           "</LocalizableStrings>";
    std::ofstream(At("bad-number.sus"), std::ios::binary)
        << "<LocalizableStrings><LocalizableString BaseText='Click %1 now' Substitutions='%1=here;'>"
           "<Translation Lcid='1031' Text='Jetzt %2 klicken'/></LocalizableString></LocalizableStrings>";
    std::ofstream(At("rich.sui"), std::ios::binary) << "<RichText>Click<Space/><Bold>here</Bold><Space/>now</RichText>";
    // Child 1 straight before "0" among ten children: "%10" in the text could be either.
    std::string ten = "<VerticalPanel><RichText Id='Speed'>a<Bold>c1</Bold>0 GHz";
    // Adds c2 to c10, so the RichText holds ten children, with c1 followed directly by the text "0
    // GHz".
    for (int i = 2; i <= 10; ++i) ten += "<Bold>c" + std::to_string(i) + "</Bold>";
    std::ofstream(At("ten.sui"), std::ios::binary) << ten << "</RichText></VerticalPanel>";
    std::ofstream(At("plain.txt"), std::ios::binary) << "no quotes\nat all\n";
    std::ofstream(At("open.rc"), std::ios::binary) << "STRINGTABLE\nBEGIN\n  IDS_A \"open\nEND\n";
    std::ofstream(At("kept.rc"), std::ios::binary) << "old";
    std::ofstream(At("empty.sus"), std::ios::binary) << "";
    // Taken after the inputs are written, so a failing case that leaves any file or temporary
    // behind changes the list.
    const std::vector<std::string> before = Names();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;  // a part of the error output
    } cases[] = {
        {{}, 2, "sui-strings: no COMMAND given (sui-strings --help shows the usage)\n"},
        {{"shout", table_}, 2, "unknown command 'shout'"},
        {{"lookup", table_}, 2, "sui-strings: usage: sui-strings lookup TABLE KEY [--lcid N] (sui-strings --help"},
        {{"lookup", table_, "K", "--lcid", "German"}, 2, "--lcid takes"},
        {{"export", table_, "--sus", "--rc", At("x")}, 2, "usage: sui-strings export TABLE"},
        {{"translate", At("rich.sui"), table_, At("x.sui")}, 2, "usage: sui-strings translate MARKUP"},
        // A file that cannot be read is named with the reason, never read as an empty one.
        {{"count", At("missing.sus")}, 1, "cannot read " + At("missing.sus") + ": No such file or directory\n"},
        {{"count", folder_.string()}, 1, "cannot read " + folder_.string() + ": a folder, not a file\n"},
        {{"count", At("empty.sus")}, 1, "cannot read " + At("empty.sus") + ": the file is empty\n"},
        {{"import", "--rc", folder_.string(), At("x.sus")}, 1, ": a folder, not a file\n"},
        {{"extract", folder_.string(), At("x.sus")}, 1, ": a folder, not a file\n"},
        {{"count", At("broken.sus")}, 1, "broken.sus: Line 2, character 2: Unknown element."},
        {{"export", At("broken.sus"), "--sus", At("x.sus")}, 1, "Unknown element."},
        {{"export", At("no-id.sus"), "--rc", At("kept.rc")}, 1, "needs an RcFileId"},
        {{"export", At("no-id.sus"), "--wxl", At("x.wxl")}, 1, "needs an RcFileId"},
        {{"translate", At("rich.sui"), At("bad-number.sus"), "--lcid", "1031", At("x.sui")}, 1, "Jetzt %2 klicken"},
        {{"extract", At("ten.sui"), At("x.sus")}, 1, "ten.sui: VerticalPanel/RichText Id='Speed': child 1 is followed"},
        {{"translate", At("ten.sui"), table_, "--lcid", "1031", At("x.sui")}, 1,
         "ten.sui: VerticalPanel/RichText Id='Speed': child 1 is followed"},
        {{"import", "--quoted", At("plain.txt"), At("x.sus")}, 1, "holds no quoted text"},
        {{"import", "--rc", At("open.rc"), At("x.sus")}, 1, "Line 3, character 8: The quoted text is not terminated."},
        {{"merge", At("no-id.sus"), At("broken.sus"), "--lcid", "1031"}, 1, "Unknown element."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + " " + c.args.back());
        EXPECT_EQ(Run(c.args), c.status);
        // The message only has to appear somewhere in the error output.
        EXPECT_NE(errors_.find(c.message), std::string::npos) << errors_;
    }
    EXPECT_EQ(Names(), before) << "no output and no temporary file";
    // The failed rc export aimed at kept.rc, so its old content must be left untouched.
    EXPECT_EQ(ReadBytes(At("kept.rc")), "old");
}

}  // namespace
