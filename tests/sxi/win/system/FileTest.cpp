// The Windows half of Sxi::File: attributes kept when a file is rewritten, a failed size query,
// and the version resources of executables.
#include "sxi/core/File.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/sim/Processes.h"
#include "host/win/files.h"
#include "sxi/core/Version.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace {

using Sxi::ByteArray;
using Sxi::File;
using Sxi::String;
using Sxi::TextEncoding;
using testsupport::Utf8;

// Each test gets its own simulated machine through the member, and the constructor creates C:\data
// so writes there have a folder to land in.
class SxiFile : public ::testing::Test {
protected:
    SxiFile() { machine->disk().CreateFolder("C:\\data"); }
    // An absent file reads as <missing>, so a failed read shows up as a readable mismatch instead
    // of an empty optional.
    std::string OnDisk(const char* path) { return machine->disk().ReadFile(path).value_or("<missing>"); }
    sim::ScopedMachine machine;
};

TEST_F(SxiFile, HiddenFilesStayHiddenWhenRewritten) {
    machine->disk().WriteFile("C:\\data\\h.dat", "old");
    // The hidden attribute is set through the system call, not the disk model, so WriteAll itself
    // has to keep it when rewriting the file.
    SetFileAttributesW(u"C:\\data\\h.dat", FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(File::WriteAll(String("C:\\data\\h.dat"), ByteArray("new", 3)));
    EXPECT_EQ(OnDisk("C:\\data\\h.dat"), "new");
    EXPECT_TRUE(GetFileAttributesW(u"C:\\data\\h.dat") & FILE_ATTRIBUTE_HIDDEN);
    // Replacing the attributes with read-only alone makes the next rewrite refused, and WriteAll
    // reports that as false.
    SetFileAttributesW(u"C:\\data\\h.dat", FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(File::WriteAll(String("C:\\data\\h.dat"), ByteArray("x", 1))) << "read-only";
}

TEST_F(SxiFile, ASizeThatCannotBeReadIsZero) {
    File out(String("C:\\data\\w"), File::kWrite);
    // While the injected failure lasts, Size reports 0 rather than an error value.
    machine->failures().Fail("GetFileSizeEx", ERROR_GEN_FAILURE, 1);
    EXPECT_EQ(out.Size(), 0);
}

TEST_F(SxiFile, VersionsOfExecutables) {
    machine->disk().WriteFile("C:\\app\\Setup.exe",
                              sim::MakeExecutableImage(sim::MakeVersionResource({2, 1, 14212, 3})));
    machine->disk().WriteFile("C:\\app\\plain.exe", sim::MakeExecutableImage(""));
    machine->disk().WriteFile("C:\\app\\readme.txt", "text");
    EXPECT_EQ(Utf8(Sxi::Version::FileVersion(String("C:\\app\\Setup.exe")).ToString()), "2.1.14212.3");
    EXPECT_TRUE(Sxi::Version::FileVersion(String("C:\\app\\plain.exe")).IsNull()) << "no version resource";
    EXPECT_TRUE(Sxi::Version::FileVersion(String("C:\\app\\readme.txt")).IsNull());
    EXPECT_TRUE(Sxi::Version::FileVersion(String("C:\\app\\missing.exe")).IsNull());
    // OfExecutable reads the version of the process's own path, so pointing that path at Setup.exe
    // must give the same four parts FileVersion gave.
    machine->State<sim::Processes>().SetOwnPath("C:\\app\\Setup.exe");
    EXPECT_EQ(Utf8(Sxi::Version::OfExecutable().ToString()), "2.1.14212.3");
}

}  // namespace
