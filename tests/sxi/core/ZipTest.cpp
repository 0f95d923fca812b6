/*
 * Tests the ZIP reader and writer against archives made by Info-ZIP and Python's zipfile, and
 * checks that archives it writes pass unzip and zipfile. The fixture gives each test a simulated
 * machine and a host scratch folder, and platform::Scratch names machine paths that land in that
 * host folder. Tests therefore build inputs on the host, call Zip through machine paths, and
 * compare the results as host trees. Injected open and read failures on the machine check that
 * errors fail the call instead of leaving partial output. Tests that need zip or python3 skip when
 * the tool is missing.
 */
#include "sxi/core/Zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "tests/sxi/core/CryptoTestSupport.h"
#include "tests/support/PythonReference.h"

namespace {

namespace fs = std::filesystem;
using Sxi::String;
using Sxi::Zip;

// A missing file reads as an empty string, which the checks use to show that a file was not
// written.
std::string ZipReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ZipWriteHost(const fs::path& path, const std::string& bytes) {
    // A folder made on the host has no owner on the Mac's disk but root: open it to the machine's user.
    if (fs::create_directories(path.parent_path())) fs::permissions(path.parent_path(), fs::perms::all);
    // An existing file is truncated and replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file (with its bytes) and folder below a host folder, by relative path with '/'.
std::map<std::string, std::string> Tree(const fs::path& root) {
    // Folders get a trailing '/' and empty contents, so an empty folder still shows up and
    // compares equal between source and output.
    std::map<std::string, std::string> tree;
    // A missing root yields an empty map, which differs from any non-empty tree.
    if (!fs::exists(root)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).generic_string();
        tree[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : ZipReadHost(entry.path());
    }
    return tree;
}

std::string Utf8Of(const String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Output is discarded and only the exit status comes back; a nonzero status is taken as a missing
// tool or a failed command.
int ZipShell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Extract, making sure it prints nothing: an extraction reports through its result alone.
bool Extract(const String& archive, const String& folder, const Sxi::ZipLimits& limits = Sxi::ZipLimits()) {
    // Capturing stdout around the call lets the expectation below fail the test if Extract printed
    // anything, while its result still goes back to the caller.
    testing::internal::CaptureStdout();
    bool ok = Zip::Extract(archive, folder, limits);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "");
    return ok;
}

std::string HexOf(const Sxi::ByteArray& bytes) {
    // Two lowercase digits per byte, high nibble first, so the result compares directly with
    // Python's hexdigest output.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int32_t i = 0; i < bytes.Size(); ++i) {
        hex += digits[bytes.Data()[i] >> 4];
        hex += digits[bytes.Data()[i] & 15];
    }
    return hex;
}

std::string ZipQuote(const fs::path& path) { return "'" + path.string() + "'"; }

class SxiZip : public ::testing::Test {
protected:
    // Runs after the machine member is built, giving each test a fresh scratch host folder tied to
    // that machine.
    void SetUp() override { drive = platform::ScratchHostFolder(*machine); }

    // The host folder behind a machine path.
    fs::path Host(const std::string& machinePath) { return platform::MachineHostPath(*machine, machinePath); }

    // A tree with nested folders, an empty file, an empty folder and binary data.
    std::map<std::string, std::string> MakeSource(const fs::path& root) {
        // The fixed seed makes the binary file the same on every run; the random bytes do not
        // compress, while the run of 'x' does.
        std::mt19937 random(3);
        std::map<std::string, std::string> files = {
            {"readme.txt", "top level\r\n"},
            {"empty.dat", ""},
            {"bin/program.exe", cryptotest::RandomBytes(random, 150000)},
            {"bin/lang/1033/Strings.sus", std::string(5000, 'x')},
        };
        // Only files are returned; the empty logs folder is left out of the map but appears in
        // Tree, which lists folders.
        for (const auto& [name, bytes] : files) ZipWriteHost(root / name, bytes);
        fs::create_directories(root / "logs");
        return files;
    }

    platform::ScopedMachine machine;
    fs::path drive;
};

TEST_F(SxiZip, ExtractsWhatInfoZipMakes) {
    if (ZipShell("zip -v") != 0) GTEST_SKIP() << "Info-ZIP zip is not installed";
    fs::path source = drive / "source";
    MakeSource(source);
    // zip runs inside the source folder so entry names are relative to it, and it writes one level
    // up, the file Scratch("update.zip") names.
    ASSERT_EQ(ZipShell("cd " + ZipQuote(source) + " && zip -r -q ../update.zip ."), 0);

    ASSERT_TRUE(Extract(platform::Scratch("update.zip"), platform::Scratch("Temp/update")));
    EXPECT_EQ(Tree(drive / "Temp" / "update"), Tree(source)) << "files, bytes and empty folders";

    // Extracting again overwrites.
    ZipWriteHost(drive / "Temp" / "update" / "readme.txt", "changed");
    // A trailing slash on the destination must behave like none, and the changed file must get the
    // archive's bytes again.
    EXPECT_TRUE(Extract(platform::Scratch("update.zip"), platform::Scratch("Temp/update/")));
    EXPECT_EQ(ZipReadHost(drive / "Temp" / "update" / "readme.txt"), "top level\r\n");
}

TEST_F(SxiZip, ExtractsWhatPythonMakes) {
    // The entries cover a stored file, a deflated file under nested non-ASCII folders, an empty
    // deflated file and an explicit folder entry ending in '/'.
    auto made = testsupport::RunPython(
        "import zipfile\n"
        "with zipfile.ZipFile('" + (drive / "py.zip").string() + "', 'w') as z:\n"
        "    z.writestr('stored.txt', 'plain ' * 100, compress_type=zipfile.ZIP_STORED)\n"
        "    z.writestr('deflated/tief/Gr\\u00fc\\u00dfe.txt', 'x' * 70000, compress_type=zipfile.ZIP_DEFLATED)\n"
        "    z.writestr('\\u65e5\\u672c/zero.bin', b'', compress_type=zipfile.ZIP_DEFLATED)\n"
        "    z.writestr(zipfile.ZipInfo('only/empty/'), '')\n"
        "print('ok')\n");
    if (!made) GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(Extract(platform::Scratch("py.zip"), platform::Scratch("out")));
    fs::path out = drive / "out";
    // 'plain ' is 6 bytes written 100 times, hence 600.
    EXPECT_EQ(ZipReadHost(out / "stored.txt").size(), 600u);
    EXPECT_EQ(ZipReadHost(out / "deflated" / "tief" / "Gr\xC3\xBC\xC3\x9F" "e.txt"), std::string(70000, 'x'));
    EXPECT_TRUE(fs::is_regular_file(out / "\xE6\x97\xA5\xE6\x9C\xAC" / "zero.bin"));
    EXPECT_TRUE(fs::is_directory(out / "only" / "empty")) << "an explicit folder entry makes the folder";
    EXPECT_TRUE(Sxi::File::Exists(platform::Scratch("out/deflated/tief/Gr\xC3\xBC\xC3\x9F" "e.txt")));
}

TEST_F(SxiZip, EntriesThatEscapeTheFolderAreRefused) {
    // Each name tries a different way out of or around the destination: parent steps, absolute and
    // UNC roots, drive letters with and without a slash, backslash separators, odd dot segments,
    // an empty segment and a colon suffix.
    const char* escapes[] = {"../evil.txt", "/abs.txt", "\\\\server\\share\\x.txt", "C:/evil.txt", "C:evil.txt",
                             "a/../../evil.txt", "..\\evil.txt", "a/.../evil.txt", "a/. ./evil.txt", "a//b.txt",
                             "file.txt:stream"};
    // The names go to Python verbatim through a file, so no quoting gets in the way; archive i
    // holds a sound entry and then the escaping one.
    std::string names;
    for (const char* name : escapes) names += std::string(name) + "\n";
    ZipWriteHost(drive / "names.txt", names);
    auto made = testsupport::RunPython(
        "import zipfile, warnings\nwarnings.simplefilter('ignore')\n"
        "names = open('" + (drive / "names.txt").string() + "', encoding='utf-8').read().split('\\n')[:-1]\n"
        "for i, name in enumerate(names):\n"
        "    with zipfile.ZipFile('" + drive.string() + "/bad%d.zip' % i, 'w') as z:\n"
        "        z.writestr('fine.txt', 'fine')\n"
        "        z.writestr(zipfile.ZipInfo(name), 'escaped')\n"
        "print('ok')\n");
    if (!made) GTEST_SKIP() << "python3 is not available";
    for (size_t i = 0; i < std::size(escapes); ++i) {
        SCOPED_TRACE(escapes[i]);
        fs::remove_all(drive / "sub");
        EXPECT_FALSE(Extract(platform::Scratch("bad" + std::to_string(i) + ".zip"), platform::Scratch("sub/dest")));
        EXPECT_EQ(ZipReadHost(drive / "sub" / "dest" / "fine.txt"), "fine") << "entries before the bad one stay";
        // The entire machine root is searched for the escaped bytes, so a write anywhere, or under
        // a rewritten name, is caught, not only one below sub.
        for (const auto& [path, bytes] : Tree(machine->root()))
            EXPECT_NE(bytes, "escaped") << "written outside or under a mangled name: " << path;
    }
}

// Windows opens the device for a name it keeps for one, whatever its extension and folder: such an
// entry is refused there. Names that only look alike are files, and the Mac has no such names.
TEST_F(SxiZip, EntriesNamedAfterADeviceAreRefusedOnWindows) {
    // These count as device names even with an extension, a trailing space, a folder in front or a
    // superscript digit. The lookalikes in files add or change characters so that they fall
    // outside the reserved forms.
    const char* devices[] = {"CON", "nul.txt", "sub/Com1.tar.gz", "LPT9 .log", "aux/x.txt", "prn", "CONIN$",
                             "sub/conout$.txt", "Clock$/x.txt", "COM\u00B9", "sub/lpt\u00B3.log"};
    const char* files[] = {"CONSOLE.txt", "COM10", "LPT0.txt", "xnul", "con1/x.txt", "CONIN", "COM\u2074.txt"};
    std::string names;
    for (const char* name : devices) names += std::string(name) + "\n";
    ZipWriteHost(drive / "names.txt", names);
    std::string lookalikes;
    for (const char* name : files) lookalikes += std::string(name) + "\n";
    ZipWriteHost(drive / "lookalikes.txt", lookalikes);
    auto made = testsupport::RunPython(
        "import zipfile\n"
        "def read(path): return open(path, encoding='utf-8').read().split('\\n')[:-1]\n"
        "for i, name in enumerate(read('" + (drive / "names.txt").string() + "')):\n"
        "    with zipfile.ZipFile('" + drive.string() + "/device%d.zip' % i, 'w') as z:\n"
        "        z.writestr(name, 'device')\n"
        "with zipfile.ZipFile('" + (drive / "lookalikes.zip").string() + "', 'w') as z:\n"
        "    for name in read('" + (drive / "lookalikes.txt").string() + "'):\n"
        "        z.writestr(name, 'file')\n"
        "print('ok')\n");
    if (!made) GTEST_SKIP() << "python3 is not available";
    for (size_t i = 0; i < std::size(devices); ++i) {
        SCOPED_TRACE(devices[i]);
        // The expected result is kIsMac itself: each device entry extracts on the Mac and is
        // refused elsewhere.
        EXPECT_EQ(Extract(platform::Scratch("device" + std::to_string(i) + ".zip"), platform::Scratch("dev" + std::to_string(i))),
                  platform::kIsMac);
    }
    // All lookalikes share one archive, so refusing any one of them would fail the whole call.
    EXPECT_TRUE(Extract(platform::Scratch("lookalikes.zip"), platform::Scratch("lookalikes")));
}

TEST_F(SxiZip, DamagedDataFailsTheEntry) {
    std::mt19937 random(9);
    std::string payload = cryptotest::RandomBytes(random, 100000);
    payload += std::string(100000, 'a');  // compressible, so a flipped byte breaks the stream
    ZipWriteHost(drive / "payload.bin", payload);
    auto made = testsupport::RunPython(
        "import zipfile\n"
        "with zipfile.ZipFile('" + (drive / "good.zip").string() + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.write('" + (drive / "payload.bin").string() + "', 'payload.bin')\n"
        "    z.writestr('stored.txt', 'stored text', compress_type=zipfile.ZIP_STORED)\n"
        "print('ok')\n");
    if (!made) GTEST_SKIP() << "python3 is not available";
    std::string archive = ZipReadHost(drive / "good.zip");

    std::string broken = archive;
    // XOR with 0x55 changes several bits of the middle byte, leaving the archive's length and ends
    // intact.
    broken[broken.size() / 2] = static_cast<char>(broken[broken.size() / 2] ^ 0x55);
    ZipWriteHost(drive / "broken.zip", broken);
    EXPECT_FALSE(Extract(platform::Scratch("broken.zip"), platform::Scratch("x1")));

    std::string badCrc = archive;
    // The stored text appears verbatim in the archive, so changing one letter keeps the structure
    // sound and only the CRC check can catch it.
    size_t stored = badCrc.find("stored text");
    ASSERT_NE(stored, std::string::npos);
    badCrc[stored] = 'S';
    ZipWriteHost(drive / "badcrc.zip", badCrc);
    EXPECT_FALSE(Extract(platform::Scratch("badcrc.zip"), platform::Scratch("x2"))) << "a CRC mismatch fails";

    // The first half alone lacks the central directory, which a ZIP keeps at its end.
    ZipWriteHost(drive / "cut.zip", archive.substr(0, archive.size() / 2));
    EXPECT_FALSE(Extract(platform::Scratch("cut.zip"), platform::Scratch("x3")));
    ZipWriteHost(drive / "garbage.zip", "this is not an archive");
    EXPECT_FALSE(Extract(platform::Scratch("garbage.zip"), platform::Scratch("x4")));
    EXPECT_FALSE(Extract(platform::Scratch("missing.zip"), platform::Scratch("x5")));

    // A read failure of the disk at any point of the data: each read of the archive in turn. The
    // Mac's C stream reads ahead when it seeks and, when that read fails, seeks plainly and reads
    // the same bytes again when they are asked for: there the disk fails from that read on, so that
    // no later read makes good what the failed one did not deliver.
    const int failures = platform::kIsMac ? sim::Failures::kAlways : 1;
    int before = machine->failures().Calls(platform::kReadFails.name);
    EXPECT_TRUE(Extract(platform::Scratch("good.zip"), platform::Scratch("x7")));
    // A clean extraction's read count sets how far the loop below can move the failure point.
    int reads = machine->failures().Calls(platform::kReadFails.name) - before;
    ASSERT_GT(reads, 100);
    // Stepping by 3 spreads the failure over the headers and the data of both entries without
    // running every position.
    for (int skip = 0; skip < reads; skip += 3) {
        platform::Fail(*machine, platform::kReadFails, failures, skip);
        // x6 is cleared each round, so files left by an earlier round cannot hide what this one
        // did.
        fs::remove_all(drive / "x6");
        EXPECT_FALSE(Extract(platform::Scratch("good.zip"), platform::Scratch("x6"))) << "a failed read " << skip << " of " << reads;
        machine->failures().ClearAll();
    }
    // The clean run went to x7, apart from x6, so the failure loop cannot disturb this check.
    EXPECT_EQ(ZipReadHost(drive / "x7" / "payload.bin"), payload) << "the clean run";
}

// A small archive that inflates far beyond its size, or holds too many entries, stops at the limit
// while it is being inflated, and what the extraction wrote goes again.
TEST_F(SxiZip, ExtractionStopsAtItsLimitsAndRemovesWhatItWrote) {
    // bomb.zip holds 3 << 20 = 3145728 zero bytes that deflate to a few kilobytes; many.zip holds
    // six entries of 400000 bytes, 2400000 in all.
    auto made = testsupport::RunPython(
        "import zipfile\n"
        "with zipfile.ZipFile('" + (drive / "bomb.zip").string() + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('first.txt', 'first')\n"
        "    z.writestr('deep/er/zeros.bin', bytes(3 << 20))\n"
        "with zipfile.ZipFile('" + (drive / "many.zip").string() + "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(6): z.writestr('f/%d.txt' % i, 'x' * 400000)\n"
        "print('ok')\n");
    if (!made) GTEST_SKIP() << "python3 is not available";
    ASSERT_LT(fs::file_size(drive / "bomb.zip"), 20000u) << "the archive is small; its contents are not";
    ZipWriteHost(drive / "out" / "kept.txt", "there before");

    struct Case {
        const char* archive;
        Sxi::ZipLimits limits;
    } cases[] = {
        {"bomb.zip", {10000, 1 << 20, int64_t{4} << 30}},  // one entry too large
        {"many.zip", {10000, 1 << 20, 1000000}},           // the whole too large
        {"many.zip", {4, 1 << 20, int64_t{4} << 30}},      // too many entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        // Every case reuses out/update, and after each failure that folder must be gone while
        // kept.txt beside it survives.
        EXPECT_FALSE(Extract(platform::Scratch(c.archive), platform::Scratch("out/update"), c.limits));
        EXPECT_FALSE(fs::exists(drive / "out" / "update")) << "what it wrote is gone";
        EXPECT_EQ(ZipReadHost(drive / "out" / "kept.txt"), "there before") << "nothing else is touched";
    }
    // The same archives within the defaults.
    EXPECT_TRUE(Extract(platform::Scratch("bomb.zip"), platform::Scratch("out/update")));
    EXPECT_EQ(fs::file_size(drive / "out" / "update" / "deep" / "er" / "zeros.bin"), 3u << 20);
    EXPECT_TRUE(Extract(platform::Scratch("many.zip"), platform::Scratch("out/update")));
}

// The update unpacks the bytes it verified, from memory, and learns the digest of each file it wrote.
TEST_F(SxiZip, ExtractsFromMemoryAndNamesEachFileWithItsDigest) {
    if (ZipShell("zip -v") != 0) GTEST_SKIP() << "Info-ZIP zip is not installed";
    fs::path source = drive / "source";
    std::map<std::string, std::string> files = MakeSource(source);
    ASSERT_EQ(ZipShell("cd " + ZipQuote(source) + " && zip -r -q ../update.zip ."), 0);
    const std::string archive = ZipReadHost(drive / "update.zip");
    const Sxi::ByteArray bytes(archive.data(), static_cast<int32_t>(archive.size()));

    Sxi::Array<Sxi::ZipExtractedFile> written;
    // The last argument collects one record per file written, holding the file's path and its
    // SHA-256.
    ASSERT_TRUE(Zip::ExtractFromMemory(bytes, platform::Scratch("mem"), Sxi::ZipLimits(), &written));
    EXPECT_EQ(Tree(drive / "mem"), Tree(source));
    ASSERT_EQ(written.Count(), files.size()) << "every file, no folder";
    for (const Sxi::ZipExtractedFile& file : written) {
        // The recorded path is a full machine path; dropping the scratch prefix leaves the entry
        // name, and on Windows backslashes become '/' to match the map keys.
        std::string name = Utf8Of(file.path).substr(Utf8Of(platform::Scratch("mem/")).size());
        if (platform::kIsWindows) std::replace(name.begin(), name.end(), '\\', '/');
        ASSERT_TRUE(files.count(name)) << name;
        // sha256sum, an independent reference.
        auto listed = testsupport::RunPython("import hashlib\nprint(hashlib.sha256(open('" +
                                             (source / name).string() + "', 'rb').read()).hexdigest())\n");
        // Without python3 the digest check for that file is simply left out.
        if (listed) EXPECT_EQ(HexOf(file.sha256) + "\n", *listed) << name;
    }
    Sxi::Array<Sxi::ZipExtractedFile> none;
    EXPECT_FALSE(Zip::ExtractFromMemory(Sxi::ByteArray(bytes.Data(), bytes.Size() / 2), platform::Scratch("cut"),
                                        Sxi::ZipLimits(), &none));
    EXPECT_EQ(none.Count(), 0u) << "a failed extraction lists nothing";
    // An empty buffer and a relative destination both fail.
    EXPECT_FALSE(Zip::ExtractFromMemory(Sxi::ByteArray(), platform::Scratch("empty")));
    EXPECT_FALSE(Zip::ExtractFromMemory(bytes, "relative"));
}

// A symbolic link stored by Info-ZIP (zip -y) would come out as a file holding the link's target.
TEST_F(SxiZip, SymbolicLinkEntriesAreRefused) {
    if (ZipShell("zip -v") != 0) GTEST_SKIP() << "Info-ZIP zip is not installed";
    fs::path source = drive / "linked";
    ZipWriteHost(source / "a.txt", "a");
    // The link points outside the folder, so writing it either as a link or as a file holding its
    // target would break the checks below.
    fs::create_symlink("../outside.txt", source / "z-link");
    ASSERT_EQ(ZipShell("cd " + ZipQuote(source) + " && zip -y -q ../linked.zip a.txt z-link"), 0);
    EXPECT_FALSE(Extract(platform::Scratch("linked.zip"), platform::Scratch("out")));
    EXPECT_FALSE(fs::exists(drive / "out" / "z-link"));
    // fs::exists follows the link, so a dangling link would pass it; is_symlink catches that case.
    EXPECT_FALSE(fs::is_symlink(drive / "out" / "z-link"));
    const std::string archive = ZipReadHost(drive / "linked.zip");
    EXPECT_FALSE(Zip::ExtractFromMemory(Sxi::ByteArray(archive.data(), static_cast<int32_t>(archive.size())),
                                        platform::Scratch("mem")));
    EXPECT_FALSE(fs::exists(drive / "mem" / "z-link"));
    // Without -y the link's file is stored, and that is an ordinary entry.
    fs::remove(drive / "linked.zip");
    fs::remove(source / "z-link");
    ZipWriteHost(source / "z-link", "plain");
    ASSERT_EQ(ZipShell("cd " + ZipQuote(source) + " && zip -q ../linked.zip a.txt z-link"), 0);
    EXPECT_TRUE(Extract(platform::Scratch("linked.zip"), platform::Scratch("out")));
    EXPECT_EQ(ZipReadHost(drive / "out" / "z-link"), "plain");
}

TEST_F(SxiZip, RelativePathsAreRefusedWithoutTouchingTheDisk) {
    ZipWriteHost(drive / "a.zip", "x");
    // A relative archive path or a relative destination each fail before anything is written, so
    // dest must not appear.
    EXPECT_FALSE(Extract("a.zip", platform::Scratch("dest")));
    EXPECT_FALSE(Extract(platform::Scratch("a.zip"), "dest"));
    EXPECT_FALSE(fs::exists(drive / "dest"));
    EXPECT_TRUE(Zip::Create("relative.zip").IsNull());
    // A default Zip is null and refuses to add a file.
    EXPECT_TRUE(Zip().IsNull());
    EXPECT_FALSE(Zip().ZipFile(platform::Scratch("a.zip")));
}

TEST_F(SxiZip, WrittenArchivesReadBackWithStandardTools) {
    fs::path source = drive / "tree";
    std::map<std::string, std::string> files = MakeSource(source);
    ZipWriteHost(source / "Caf\xC3\xA9" / "r\xC3\xA9sum\xC3\xA9.txt", "accent");
    files["Caf\xC3\xA9/r\xC3\xA9sum\xC3\xA9.txt"] = "accent";
    {
        Zip zip = Zip::Create(platform::Scratch("new/folder/out.zip"));
        ASSERT_FALSE(zip.IsNull()) << "missing folders are made";
        // copy and zip write into the same archive; entries added through either end up in one
        // file.
        Zip copy = zip;
        ASSERT_TRUE(copy.ZipFolder(platform::Scratch("tree")));
        ASSERT_TRUE(zip.ZipFile(platform::Scratch("tree/readme.txt")));
        // The second argument names the entry, and the later check for docs/again.txt shows that
        // backslashes in it become '/'.
        ASSERT_TRUE(zip.ZipFile(platform::Scratch("tree/readme.txt"), "docs\\again.txt"));
        EXPECT_FALSE(zip.ZipFile(platform::Scratch("tree/missing.txt")));
        // An empty entry name and a relative source path are both refused.
        EXPECT_FALSE(zip.ZipFile(platform::Scratch("tree/readme.txt"), ""));
        EXPECT_FALSE(zip.ZipFile("tree\\readme.txt", "x"));
    }  // the last copy closes the archive
    fs::path archive = Host(platform::ScratchMachinePath("new/folder/out.zip"));
    ASSERT_TRUE(fs::exists(archive));
    if (ZipShell("unzip -v") == 0) {
        EXPECT_EQ(ZipShell("unzip -t " + ZipQuote(archive)), 0) << "unzip -t accepts the archive";
    }

    auto listed = testsupport::RunPython(
        "import zipfile\n"
        "z = zipfile.ZipFile('" + archive.string() + "')\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist():\n"
        "    print(i.filename, i.compress_type, len(z.read(i)), sep='|')\n");
    if (!listed) GTEST_SKIP() << "python3 is not available";
    // Every file of the tree is there, named relative to it, deflated, with its bytes.
    for (const auto& [name, bytes] : files)
        EXPECT_NE(listed->find(name + "|8|" + std::to_string(bytes.size()) + "\n"), std::string::npos)
            << name << " in\n" << *listed;
    // readme.txt is added twice, once with the folder and once alone; each entry holds the 11
    // bytes of "top level\r\n".
    EXPECT_NE(listed->find("readme.txt|8|11\n"), std::string::npos);
    EXPECT_NE(listed->find("docs/again.txt|8|11\n"), std::string::npos);

    // And our own reader gets the same tree back.
    ASSERT_TRUE(Extract(platform::Scratch("new/folder/out.zip"), platform::Scratch("back")));
    for (const auto& [name, bytes] : files) EXPECT_EQ(ZipReadHost(drive / "back" / name), bytes) << name;
}

TEST_F(SxiZip, EntryDatesAreTheFilesLastWriteTimes) {
    ZipWriteHost(drive / "dated.txt", "dated");
    {
        Zip zip = Zip::Create(platform::Scratch("dated.zip"));
        ASSERT_TRUE(zip.ZipFile(platform::Scratch("dated.txt")));
    }
    // date_time prints as a Python tuple, which the snprintf below rebuilds from the file's own
    // time.
    auto stamp = testsupport::RunPython("import zipfile\nprint(zipfile.ZipFile('" + Host(platform::ScratchMachinePath("dated.zip")).string() +
                                        "').infolist()[0].date_time)\n");
    if (!stamp) GTEST_SKIP() << "python3 is not available";
    Sxi::DateTimeParts parts = Sxi::FileSystem::LastWriteTime(platform::Scratch("dated.txt")).ToParts();
    char expected[64];
    std::snprintf(expected, sizeof expected, "(%u, %u, %u, %u, %u, %u)\n", parts.Year(), parts.Month(), parts.Day(),
                  parts.Hour(), parts.Minute(), parts.Second() / 2 * 2);
    EXPECT_EQ(*stamp, expected) << "UTC parts, two-second resolution";
}

TEST_F(SxiZip, UnreadableFilesAreNotStoredAsEmptyEntries) {
    std::mt19937 random(4);
    ZipWriteHost(drive / "big.bin", cryptotest::RandomBytes(random, 300000));
    ZipWriteHost(drive / "folder" / "only.txt", "x");
    fs::create_directories(drive / "emptyfolder");
    Zip zip = Zip::Create(platform::Scratch("partial.zip"));
    // Every open fails, so the file cannot be read at all.
    platform::Fail(*machine, platform::kOpenFails, sim::Failures::kAlways);
    EXPECT_FALSE(zip.ZipFile(platform::Scratch("big.bin"))) << "a file that cannot be opened";
    machine->failures().ClearAll();
    // A single failed read, placed so that it strikes part way through the 300000-byte file.
    platform::Fail(*machine, platform::kReadFails, 1, 2);
    EXPECT_FALSE(zip.ZipFile(platform::Scratch("big.bin"))) << "a read that fails part way";
    machine->failures().ClearAll();
    // After the failures are cleared the same Zip is still usable: an empty folder and a missing
    // one fail, and a folder with one file succeeds.
    EXPECT_FALSE(zip.ZipFolder(platform::Scratch("emptyfolder")));
    EXPECT_FALSE(zip.ZipFolder(platform::Scratch("nowhere")));
    EXPECT_TRUE(zip.ZipFolder(platform::Scratch("folder")));
}

TEST_F(SxiZip, Crc32OfFile) {
    std::mt19937 random(5);
    std::string data = cryptotest::RandomBytes(random, 200000);
    ZipWriteHost(drive / "data.bin", data);
    ZipWriteHost(drive / "empty.bin", "");
    EXPECT_EQ(Zip::Crc32OfFile(platform::Scratch("data.bin")),
              crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // An empty file, a missing file and a path that is not rooted all give 0, so 0 alone cannot
    // tell an error from empty input.
    EXPECT_EQ(Zip::Crc32OfFile(platform::Scratch("empty.bin")), 0u);
    EXPECT_EQ(Zip::Crc32OfFile(platform::Scratch("missing.bin")), 0u);
    EXPECT_EQ(Zip::Crc32OfFile("data.bin"), 0u) << "not rooted";
}

}  // namespace
