/*
 * Checks the in-place path-text functions: combining and appending with folding of "." and "..",
 * removing or stripping components, and extension handling. On a machine it also checks the system
 * folders and the short-name lookup, including armed failures. Most cases write into a MAX_PATH
 * buffer and compare the text left there with the expected string. The BOOL a function returns
 * says whether it changed or found anything.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/pathnames.h"
#include "host/win/shlwapi.h"
#include "host/win/wide.h"

namespace {

// Copies a literal into a MAX_PATH buffer, ends it with a NUL, runs the in-place operation and
// returns the text left behind. The literal must be shorter than MAX_PATH so that the terminator's
// index stays inside the buffer.
std::u16string Apply(const char16_t* path, BOOL (*operation)(LPWSTR), BOOL* result = nullptr) {
    WCHAR buffer[MAX_PATH];
    std::u16string(path).copy(buffer, MAX_PATH);
    buffer[std::u16string(path).size()] = 0;
    BOOL r = operation(buffer);
    if (result) *result = r;
    return buffer;
}

// Folding never climbs above the root: C:\a plus three ".." ends at C:\. For a UNC path the root
// is \\srv\share, so two ".." from \\srv\share\a stop there.
TEST(WinShellPathText, CombineAndAppendFoldDotsAndKeepRoots) {
    struct Case {
        const char16_t* directory;
        const char16_t* file;
        const char16_t* expected;  // null: fails
    } cases[] = {
        {u"C:\\a", u"b.txt", u"C:\\a\\b.txt"},
        {u"C:\\a\\", u"b", u"C:\\a\\b"},
        {u"C:\\a\\b", u"..\\c", u"C:\\a\\c"},
        {u"C:\\a", u".\\.\\b", u"C:\\a\\b"},
        {u"C:\\a", u"..\\..\\..", u"C:\\"},  // never above the root
        {u"C:\\a", u"D:\\x", u"D:\\x"},         // a fully qualified file stands alone
        {u"C:\\a\\b", u"\\x", u"C:\\x"},        // onto the directory's drive
        {u"\\\\srv\\share\\a", u"..\\..\\b", u"\\\\srv\\share\\b"},
        {u"", u"", u"\\"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[MAX_PATH];
        LPWSTR result = PathCombineW(buffer, c.directory, c.file);
        ASSERT_NE(result, nullptr) << hostwin::ToUtf8(c.expected);
        EXPECT_EQ(std::u16string(buffer), c.expected);
    }
    WCHAR buffer[MAX_PATH] = u"C:\\a";
    EXPECT_TRUE(PathAppendW(buffer, u"\\b\\c"));
    EXPECT_EQ(std::u16string(buffer), u"C:\\a\\b\\c") << "the appended part's leading backslash is dropped";
    std::u16string longName(MAX_PATH, u'x');
    // A MAX_PATH-long name cannot fit with what is already in the buffer, so the append fails.
    EXPECT_FALSE(PathAppendW(buffer, longName.c_str()));
    EXPECT_EQ(std::u16string(buffer), u"C:\\a\\b\\c") << "unchanged when the result would not fit";
    // With both parts null there is nothing to combine, and the result is null.
    EXPECT_EQ(PathCombineW(buffer, nullptr, nullptr), nullptr);
}

// PathRemoveFileSpecW keeps a root's backslash and returns FALSE when nothing could be removed.
// PathStripToRootW gives an empty string and FALSE for a relative path. PathQuoteSpacesW adds
// quotes and returns TRUE only when the path holds a space.
TEST(WinShellPathText, ComponentOperations) {
    struct Case {
        const char16_t* path;
        BOOL (*operation)(LPWSTR);
        const char16_t* expected;
        BOOL result;
    } cases[] = {
        {u"C:\\a\\b.txt", PathRemoveFileSpecW, u"C:\\a", TRUE},
        {u"C:\\a", PathRemoveFileSpecW, u"C:\\", TRUE},
        {u"C:\\", PathRemoveFileSpecW, u"C:\\", FALSE},
        {u"name", PathRemoveFileSpecW, u"", TRUE},
        {u"\\\\srv\\share\\x", PathStripToRootW, u"\\\\srv\\share", TRUE},
        {u"C:\\a\\b", PathStripToRootW, u"C:\\", TRUE},
        {u"a\\b", PathStripToRootW, u"", FALSE},
        {u"C:\\my file.txt", PathQuoteSpacesW, u"\"C:\\my file.txt\"", TRUE},
        {u"C:\\file.txt", PathQuoteSpacesW, u"C:\\file.txt", FALSE},
    };
    for (const Case& c : cases) {
        // Seeded with -1, so the check proves the operation's own value was stored.
        BOOL result = -1;
        EXPECT_EQ(Apply(c.path, c.operation, &result), c.expected) << hostwin::ToUtf8(c.path);
        EXPECT_EQ(result, c.result) << hostwin::ToUtf8(c.path);
    }
    WCHAR path[MAX_PATH] = u"C:\\a\\b\\";
    PathStripPathW(path);
    EXPECT_EQ(std::u16string(path), u"b\\");
    WCHAR root[MAX_PATH] = u"C:\\";
    PathRemoveBackslashW(root);
    EXPECT_EQ(std::u16string(root), u"C:\\") << "a root keeps its backslash";
    WCHAR folder[MAX_PATH] = u"C:\\a\\";
    PathRemoveBackslashW(folder);
    EXPECT_EQ(std::u16string(folder), u"C:\\a");
    // PathAddBackslashW returns a pointer to the new terminating NUL.
    EXPECT_EQ(*PathAddBackslashW(folder), 0);
    EXPECT_EQ(std::u16string(folder), u"C:\\a\\");
}

// PathFindExtensionW points at the end of the string when the last component has no dot.
// PathAddExtensionW with null adds .exe and refuses a path that already has an extension.
TEST(WinShellPathText, Extensions) {
    WCHAR path[MAX_PATH] = u"C:\\dir.v2\\name";
    EXPECT_EQ(std::u16string(PathFindExtensionW(path)), u"") << "a dot in a folder is no extension";
    EXPECT_TRUE(PathAddExtensionW(path, nullptr));
    EXPECT_EQ(std::u16string(path), u"C:\\dir.v2\\name.exe");
    EXPECT_FALSE(PathAddExtensionW(path, u".txt")) << "it has one already";
    EXPECT_TRUE(PathRenameExtensionW(path, u".log"));
    EXPECT_EQ(std::u16string(path), u"C:\\dir.v2\\name.log");
    PathRemoveExtensionW(path);
    EXPECT_EQ(std::u16string(path), u"C:\\dir.v2\\name");
    WCHAR spaced[MAX_PATH] = u"a.b c";
    EXPECT_EQ(std::u16string(PathFindExtensionW(spaced)), u"") << "a space after the dot";
}

TEST(WinPathNames, SystemFoldersAndShortNames) {
    sim::ScopedMachine machine;
    WCHAR buffer[MAX_PATH];
    // On success the length comes back without the NUL, so it bounds the text directly.
    UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    EXPECT_EQ(std::u16string(buffer, n), u"C:\\Windows");
    // A 3-character buffer is too small, so the answer is the length needed with the NUL: the 19
    // characters of C:\Windows\system32 plus one.
    EXPECT_EQ(GetSystemDirectoryW(buffer, 3), 20u) << "the size needed, with the NUL";
    n = GetSystemDirectoryW(buffer, MAX_PATH);
    EXPECT_EQ(std::u16string(buffer, n), u"C:\\Windows\\system32");
    machine->failures().Fail("GetSystemDirectoryW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 0u);
    // A path that exists comes back unchanged, 10 characters long without the NUL.
    EXPECT_EQ(GetShortPathNameW(u"C:\\Windows", buffer, MAX_PATH), 10u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows");
    EXPECT_EQ(GetShortPathNameW(u"C:\\Windows\\missing\\x", buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // Two failures are armed at once, and each is consumed only by its own function; the last
    // error then holds the code of the latest one.
    for (const char* point : {"GetShortPathNameW", "GetWindowsDirectoryW"}) machine->failures().Fail(point, ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(GetShortPathNameW(u"C:\\Windows", buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
