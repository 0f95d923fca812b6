// The JSON reader against a public JSON test suite (outside material, looked for beside the checkout):
// y_ files must be accepted, n_ files rejected, i_ files either; every file is read whole and byte by
// byte, and the event transcript must not depend on how the input is split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/quill-json-check/JsonTranscript.h"

namespace {

namespace fs = std::filesystem;

// Files whose outcome our reader fixes by design, where the suite leaves it open or expects otherwise.
struct Exception {
    // Exact file name in the suite, matched as the map key.
    const char* file;
    // Outcome this reader must give, which overrides the rule from the file-name prefix.
    bool accepted;
    // Printed with the file name when the outcome differs.
    const char* reason;
};

// Without an entry here, an i_ file is only checked for agreement between whole and byte-by-byte
// reading.
const Exception kExceptions[] = {
    {"i_structure_UTF-8_BOM_empty_object.json", false,
     "a byte-order mark is not skipped: U+FEFF is an unknown symbol (error 7)"},
    {"i_string_UTF-16LE_with_BOM.json", false,
     "no byte-order-mark handling: FF FE is invalid UTF-8 (error 14), not a UTF-16 signature"},
    {"i_string_not_in_unicode_range.json", true,
     "UTF-8 sequences above U+10FFFF are not checked (only UTF-32 input is range-checked)"},
    {"i_string_utf16LE_no_BOM.json", true, "UTF-16 is detected from the zero bytes"},
    {"i_string_utf16BE_no_BOM.json", true, "UTF-16 is detected from the zero bytes"},
    {"i_structure_500_nested_arrays.json", true, "no nesting limit other than memory"},
    {"i_number_huge_exp.json", true, "out-of-range numbers are accepted with the overflow flag"},
    {"i_string_UTF8_surrogate_U+D800.json", false, "an encoded surrogate is error 17"},
};

// Looks first in the directory from SXI_CONFORMANCE_DIR, then in shared/conformance beside the
// source directory, and returns the first candidate holding JSONTestSuite/test_parsing. It returns
// an empty path when none exists, which makes the tests skip.
fs::path SuiteDirectory() {
    std::vector<fs::path> candidates;
    if (const char* dir = getenv("SXI_CONFORMANCE_DIR")) candidates.emplace_back(dir);
    candidates.emplace_back(fs::path(SXI_SOURCE_DIR) / ".." / "shared" / "conformance");
    for (const fs::path& base : candidates) {
        fs::path dir = base / "JSONTestSuite" / "test_parsing";
        // The error_code overload keeps a missing or unreadable candidate from throwing.
        std::error_code error;
        if (fs::is_directory(dir, error)) return dir;
    }
    return {};
}

struct SuiteFile {
    std::string name;
    std::string data;
};

// Files are read in binary so byte-order marks, UTF-16 and invalid bytes reach the reader
// unchanged. They are sorted by name because directory_iterator gives no fixed order.
std::vector<SuiteFile> LoadSuite(const fs::path& dir) {
    std::vector<SuiteFile> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        files.push_back({entry.path().filename().string(), data.str()});
    }
    std::sort(files.begin(), files.end(), [](const SuiteFile& a, const SuiteFile& b) { return a.name < b.name; });
    return files;
}

// A transcript ends with "accepted" or with a "rejected ..." line.
bool Accepted(const std::string& transcript) { return transcript.size() >= 8 && transcript.ends_with("accepted"); }

class JsonTestSuite : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = SuiteDirectory();
        // GTEST_SKIP in SetUp skips the test body as well.
        if (dir_.empty()) GTEST_SKIP() << "JSONTestSuite not found (set SXI_CONFORMANCE_DIR)";
        files_ = LoadSuite(dir_);
        // A directory that exists but holds no .json files is a failure, not a skip.
        ASSERT_FALSE(files_.empty());
    }
    fs::path dir_;
    std::vector<SuiteFile> files_;
};

TEST_F(JsonTestSuite, AcceptsAndRejectsAsTheSuiteSays) {
    std::map<std::string, const Exception*> exceptions;
    for (const Exception& e : kExceptions) exceptions[e.file] = &e;
    int checked = 0;
    for (const SuiteFile& file : files_) {
        std::string whole = quilljson::JsonTranscript(file.data);
        // A chunk size of 1 feeds the reader byte by byte.
        std::string bytewise = quilljson::JsonTranscript(file.data, 1);
        EXPECT_EQ(whole, bytewise) << file.name;
        bool accepted = Accepted(whole);
        auto exception = exceptions.find(file.name);
        // Exceptions are checked first; then y_ must be accepted and n_ rejected, and any other
        // prefix needs only the chunking check above.
        if (exception != exceptions.end()) {
            EXPECT_EQ(accepted, exception->second->accepted) << file.name << ": " << exception->second->reason;
        } else if (file.name[0] == 'y') {
            EXPECT_TRUE(accepted) << file.name << "\n" << whole;
        } else if (file.name[0] == 'n') {
            EXPECT_FALSE(accepted) << file.name << "\n" << whole;
        }
        ++checked;
    }
    // At least 300 files must be checked, so a suite directory with most of its files missing
    // still fails.
    EXPECT_GE(checked, 300);
}

TEST_F(JsonTestSuite, TranscriptDoesNotDependOnChunking) {
    for (const SuiteFile& file : files_) {
        std::string whole = quilljson::JsonTranscript(file.data);
        // Several chunk sizes put the splits at different points inside tokens, escapes and
        // multibyte sequences; the ASSERT stops at the first mismatch.
        for (size_t chunk : {2, 3, 5, 7, 16, 64}) {
            ASSERT_EQ(quilljson::JsonTranscript(file.data, chunk), whole) << file.name << " in chunks of " << chunk;
        }
    }
}

}  // namespace
