// The main function of the portable test programs. The Mac program leaves out the cases that
// tests/mac-pending.txt lists for it: they need Mac services that are not built yet. Run whole, the
// program runs everything else; asked for one pending case (as CTest asks, one case per run), it
// reports the case skipped with the list's reason.
//
// tests/mac-pending.txt: one case a line, "<program> <suite>.<case> <reason>", where the program
// is the test program's name without its platform (test_sxi_core) and the case may use gtest's
// wildcards * and ?; '#' starts a comment line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if SXI_PLATFORM_MAC
namespace {

struct PendingCase {
    std::string pattern;
    std::string reason;
};

// gtest's wildcard match: '*' any run of characters, '?' any one.
bool Matches(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') return Matches(pattern + 1, name) || (*name != '\0' && Matches(pattern, name + 1));
    return *name != '\0' && (*pattern == '?' || *pattern == *name) && Matches(pattern + 1, name + 1);
}

std::vector<PendingCase> PendingCases(const std::string& listPath, const std::string& program) {
    std::vector<PendingCase> cases;
    std::ifstream list(listPath);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name, pattern, reason;
        if (!(fields >> name) || name[0] == '#' || name != program || !(fields >> pattern)) continue;
        std::getline(fields >> std::ws, reason);
        cases.push_back({pattern, reason});
    }
    return cases;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if SXI_PLATFORM_MAC
    std::vector<PendingCase> pending = PendingCases(SXI_SOURCE_DIR "/tests/mac-pending.txt", SXI_TEST_PROGRAM);
    std::string filter = GTEST_FLAG_GET(filter);
    for (const PendingCase& c : pending) {
        if (filter.find_first_of("*?:-") == std::string::npos && Matches(c.pattern.c_str(), filter.c_str())) {
            std::printf("[  SKIPPED ] %s: pending on the Mac: %s\n", filter.c_str(), c.reason.c_str());
            return 0;
        }
    }
    // A listing (CTest's discovery) names every case, so that CTest can report the pending ones
    // skipped; a run leaves them out.
    if (!pending.empty() && !GTEST_FLAG_GET(list_tests)) {
        std::string excluded;
        for (const PendingCase& c : pending) excluded += (excluded.empty() ? "" : ":") + c.pattern;
        filter += (filter.find('-') == std::string::npos ? "-" : ":") + excluded;
        GTEST_FLAG_SET(filter, filter);
    }
#endif
    return RUN_ALL_TESTS();
}
