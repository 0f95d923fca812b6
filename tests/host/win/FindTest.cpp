/*
 * Checks the simulated file-search calls against Windows behaviour. Each test builds files on a
 * sim::ScopedMachine disk, and List drives FindFirstFileW, FindNextFileW and FindClose over a
 * pattern. List flattens the results into names, adding a trailing slash to folders and turning a
 * failed first call into "<error N>". One vector comparison then covers order, case handling, dot
 * entries and error codes.
 */
#include "host/win/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/handles.h"
#include "host/win/wide.h"

namespace {

// Returns the names in the order the calls yield them. As a side effect it checks that the search
// ends with ERROR_NO_MORE_FILES and that the handle closes. A failed FindFirstFileW gives a single
// marker entry, such as {"<error 2>"}.
std::vector<std::string> List(const char16_t* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return {"<error " + std::to_string(GetLastError()) + ">"};
    do {
        std::string name = hostwin::ToUtf8(data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += "/";
        names.push_back(name);
    } while (FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
}

using Names = std::vector<std::string>;

TEST(WinFind, PatternsMatchAsOnWindows) {
    sim::ScopedMachine machine;
    for (const char* name : {"b.lnk", "A.LNK", "readme", "notes.txt", "archive.tar.gz"})
        machine->disk().WriteFile(std::string("C:\\dir\\") + name, "x");
    machine->disk().CreateFolder("C:\\dir\\Sub");
    // Dot entries come first, then names sorted without regard to case. A.LNK precedes
    // archive.tar.gz because '.' sorts before 'r', and readme precedes Sub.
    EXPECT_EQ(List(u"C:\\dir\\*"), (Names{"./", "../", "A.LNK", "archive.tar.gz", "b.lnk", "notes.txt", "readme", "Sub/"}));
    EXPECT_EQ(List(u"C:\\dir\\*.*"), List(u"C:\\dir\\*")) << "*.* matches names without a dot too";
    EXPECT_EQ(List(u"C:\\dir\\*.lnk"), (Names{"A.LNK", "b.lnk"}));
    // ? matches exactly one character, and extension matching ignores case, so both one-letter
    // .lnk names match.
    EXPECT_EQ(List(u"C:\\dir\\?.LNK"), (Names{"A.LNK", "b.lnk"}));
    EXPECT_EQ(List(u"C:\\dir\\*.gz"), (Names{"archive.tar.gz"}));
    // A trailing dot asks for names with no extension, which here includes the dot entries and the
    // folder.
    EXPECT_EQ(List(u"C:\\dir\\*."), (Names{"./", "../", "readme", "Sub/"}));
    EXPECT_EQ(List(u"C:\\dir\\README"), (Names{"readme"}));
    machine->disk().MapDrive('D', "d");
    machine->disk().CreateFolder("D:\\dir");
    EXPECT_EQ(List(u"D:\\*"), (Names{"dir/"})) << "no dot entries at a drive root";
    // Error 2 (file not found) covers a folder with no match and a pattern ending in a separator.
    // Error 3 (path not found) covers a missing folder.
    EXPECT_EQ(List(u"C:\\dir\\*.exe"), (Names{"<error 2>"}));
    EXPECT_EQ(List(u"C:\\none\\*"), (Names{"<error 3>"}));
    EXPECT_EQ(List(u"C:\\dir\\"), (Names{"<error 2>"}));
}

TEST(WinFind, EntriesCarrySizesAndAttributes) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\d\\five.bin", "12345");
    // Attributes are set on the host path that Resolve maps the Windows path to.
    machine->disk().SetAttributes(machine->disk().Resolve("C:\\d\\five.bin").host, FILE_ATTRIBUTE_HIDDEN);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\d\\five.bin", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(std::u16string(data.cFileName), u"five.bin");
    FindClose(find);
    // The first FindClose already released the handle, so a second close on it fails.
    EXPECT_FALSE(FindClose(find));
    // Injects an access-denied failure into FindFirstFileW, so the search fails although the
    // folder exists, and the last error carries that code.
    machine->failures().Fail("FindFirstFileW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(FindFirstFileW(u"C:\\d\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
