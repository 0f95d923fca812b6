/*
 * Tests the string functions of Sxi::Path: reserved device names, volume roots and trailing
 * separators, and splitting a path into file name, directory, extension and root. They also cover
 * combining and re-extending paths, splitting into and joining from components, and resolving full
 * paths. Only FullPath needs the simulated machine, for its current directory; the other tests run
 * without one.
 */
#include "sxi/core/Path.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Machine.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace {

using Sxi::Path;
using Sxi::String;
using testsupport::Utf8;

// The part before the first dot, with trailing spaces ignored, must equal a device name in any
// case. COM and LPT take one digit 1 to 9 or a superscript one, two or three, and CONIN$, CONOUT$
// and CLOCK$ count too. A name only counts at the start, so .CON and a.CON are allowed.
TEST(SxiPath, DeviceNamesAreReservedInAnyCaseWithAnyExtension) {
    for (const char* name : {"CON", "prn", "Aux", "NUL", "COM1", "com9", "LPT1", "lpt9", "nul.txt", "CON.tar.gz",
                             "Com1.zip", "NUL ", "aux .log", "CON.", "CONIN$", "conout$.txt", "Clock$ .x",
                             "COM\u00B9", "lpt\u00B2.zip", "COM\u00B3 "})
        EXPECT_TRUE(Path::IsReservedName(String::FromUtf8(name))) << name;
    for (const char* name : {"", "CONSOLE", "COM", "COM0", "COM10", "LPT0", "LPTX", "xCON", "NUL1.txt", ".CON", "a.CON",
                             "CONx.zip", "CONIN", "CONOUT", "CLOCK", "CONIN$x", "COM\u2074", "COM\u00B9\u00B9",
                             "LPT\u2070"})
        EXPECT_FALSE(Path::IsReservedName(String::FromUtf8(name))) << name;
}

// A volume root is exactly a letter, a colon and a backslash; a forward slash or a digit does not
// qualify. AppendSeparator never doubles the backslash and leaves an empty string empty.
// RemoveTrailingSeparator keeps the backslash of a root.
TEST(SxiPath, RootsAndTrailingBackslashes) {
    EXPECT_TRUE(Path::IsVolumeRoot(String("C:\\")));
    EXPECT_TRUE(Path::IsVolumeRoot(String("z:\\")));
    EXPECT_FALSE(Path::IsVolumeRoot(String("C:")));
    EXPECT_FALSE(Path::IsVolumeRoot(String("1:\\")));
    EXPECT_FALSE(Path::IsVolumeRoot(String("C:/")));
    EXPECT_TRUE(Path::IsRooted(String("C:\\a")));
    EXPECT_FALSE(Path::IsRooted(String("\\a")));
    EXPECT_EQ(Utf8(Path::AppendSeparator(String("C:\\a"))), "C:\\a\\");
    EXPECT_EQ(Utf8(Path::AppendSeparator(String("C:\\a\\"))), "C:\\a\\");
    EXPECT_EQ(Utf8(Path::AppendSeparator(String())), "");
    EXPECT_EQ(Utf8(Path::RemoveTrailingSeparator(String("C:\\a\\"))), "C:\\a");
    EXPECT_EQ(Utf8(Path::RemoveTrailingSeparator(String("C:\\"))), "C:\\");
    EXPECT_EQ(Utf8(Path::ToNativeSeparators(String("C:/a/b"))), "C:\\a\\b");
}

// A trailing backslash is ignored when taking FileName, Directory and Extension. RemoveExtension
// keeps it when there is no extension (C:\a\b\) but drops it with the extension (C:\a\file.txt\).
// A bare name is its own directory. Only the last dot counts: .profile has extension profile yet
// keeps its name, while file. has no extension but still loses the dot.
TEST(SxiPath, Components) {
    struct Case {
        const char* path;
        const char *fileName, *directory, *extension, *withoutExtension, *root;
    } cases[] = {
        {"C:\\a\\b\\file.txt", "file.txt", "C:\\a\\b", "txt", "C:\\a\\b\\file", "C:\\"},
        {"C:\\a\\b\\", "b", "C:\\a", "", "C:\\a\\b\\", "C:\\"},
        {"C:\\a", "a", "C:\\", "", "C:\\a", "C:\\"},
        {"C:\\", "C:\\", "C:\\", "", "C:\\", "C:\\"},
        {"a\\b", "b", "a", "", "a\\b", ""},
        {"name.txt", "name.txt", "name.txt", "txt", "name", ""},
        {"C:\\dir.x\\file", "file", "C:\\dir.x", "", "C:\\dir.x\\file", "C:\\"},
        {"archive.tar.gz", "archive.tar.gz", "archive.tar.gz", "gz", "archive.tar", ""},
        {"file.", "file.", "file.", "", "file", ""},
        {".profile", ".profile", ".profile", "profile", ".profile", ""},
        {"C:\\a\\file.txt\\", "file.txt", "C:\\a", "txt", "C:\\a\\file", "C:\\"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        String path(c.path);
        EXPECT_EQ(Utf8(Path::FileName(path)), c.fileName) << c.path;
        EXPECT_EQ(Utf8(Path::Directory(path)), c.directory) << c.path;
        EXPECT_EQ(Utf8(Path::Extension(path)), c.extension) << c.path;
        EXPECT_EQ(Utf8(Path::RemoveExtension(path)), c.withoutExtension) << c.path;
        EXPECT_EQ(Utf8(Path::VolumeRoot(path)), c.root) << c.path;
    }
    EXPECT_EQ(Utf8(Path::FileName(String("\\\\\\\\"))), "") << "a run of backslashes";
}

// Combine leaves exactly one backslash between the parts, and an empty part yields the other
// unchanged. AddExtension drops a trailing backslash before adding the dot, but leaves a root
// alone. ChangeExtension adds an extension when the path has none.
TEST(SxiPath, CombiningAndExtensions) {
    struct Case {
        const char *a, *b, *combined;
    } cases[] = {{"C:\\a\\", "\\b", "C:\\a\\b"}, {"C:\\a", "b", "C:\\a\\b"}, {"C:\\a\\", "b", "C:\\a\\b"},
                 {"C:\\a", "\\b", "C:\\a\\b"}, {"", "b", "b"},           {"a", "", "a"}};
    for (const Case& c : cases) EXPECT_EQ(Utf8(Path::Combine(String(c.a), String(c.b))), c.combined) << c.a << "+" << c.b;
    EXPECT_EQ(Utf8(Path::AddExtension(String("C:\\a\\file\\"), String("txt"))), "C:\\a\\file.txt");
    EXPECT_EQ(Utf8(Path::AddExtension(String("C:\\"), String("txt"))), "C:\\");
    EXPECT_EQ(Utf8(Path::ChangeExtension(String("C:\\a\\setup.exe"), String("log"))), "C:\\a\\setup.log");
    EXPECT_EQ(Utf8(Path::ChangeExtension(String("readme"), String("txt"))), "readme.txt");
}

std::vector<std::string> Parts(const Sxi::Array<String>& parts) {
    std::vector<std::string> out;
    for (const String& p : parts) out.push_back(Utf8(p));
    return out;
}

TEST(SxiPath, SplitAndJoin) {
    EXPECT_EQ(Parts(Path::Split(String("C:\\a\\b\\file.txt"))), (std::vector<std::string>{"C:", "a", "b", "file.txt"}));
    EXPECT_EQ(Parts(Path::Split(String("C:\\"))), (std::vector<std::string>{"C:"}));
    EXPECT_EQ(Parts(Path::Split(String("a\\b"))), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Path::Split(String()).IsEmpty());
    EXPECT_EQ(Utf8(Path::Join(Sxi::Array<String>(std::vector<String>{"C:", "a"}))), "C:\\a");
    EXPECT_EQ(Utf8(Path::Join(Sxi::Array<String>(std::vector<String>{"a", "b"}))), "a\\b");
    EXPECT_EQ(Utf8(Path::Join(Sxi::Array<String>())), "");
    for (const char* path : {"C:\\a\\b\\file.txt", "D:\\x", "C:\\"})
        EXPECT_EQ(Utf8(Path::Join(Path::Split(String(path)))), path) << "round trip";
}

// FullPath resolves . and .., turns slashes into backslashes, and puts the current folder C:\work
// in front of relative paths. It keeps a trailing backslash, and surplus .. steps stop at the
// root.
TEST(SxiPath, FullPathsResolveDotsAndTheCurrentFolder) {
    sim::ScopedMachine machine;
    machine->SetCurrentDirectory("C:\\work");
    const struct {
        const char* path;
        const char* full;
    } cases[] = {
        {"C:\\a\\..\\b", "C:\\b"},
        {"C:\\a\\.\\b\\", "C:\\a\\b\\"},
        {"C:/a/b", "C:\\a\\b"},
        {"x\\y", "C:\\work\\x\\y"},
        {"..\\..\\..\\x", "C:\\x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(Path::FullPath(String(c.path))), c.full) << c.path;
}

}  // namespace
