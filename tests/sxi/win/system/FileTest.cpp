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

std::string Bytes(const ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

class SxiFile : public ::testing::Test {
protected:
    SxiFile() { machine->disk().CreateFolder("C:\\data"); }
    std::string OnDisk(const char* path) { return machine->disk().ReadFile(path).value_or("<missing>"); }
    sim::ScopedMachine machine;
};

TEST_F(SxiFile, SequentialWritingAndReading) {
    {
        File out(String("C:\\data\\f.bin"), File::kWrite);
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(out.Write("abc", 3), 3);
        EXPECT_EQ(out.WriteByte('d'), 1);
        EXPECT_EQ(out.Write(ByteArray("ef", 2)), 2);
        EXPECT_EQ(out.Read(nullptr, 1), 0);
        char byte;
        EXPECT_EQ(out.Read(&byte, 1), 0) << "a file open for writing does not read";
        EXPECT_TRUE(out.Flush());
        File copy = out;  // shares the handle
        EXPECT_EQ(copy.Position(), 6);
    }
    EXPECT_EQ(OnDisk("C:\\data\\f.bin"), "abcdef");
    File in(String("C:\\data\\f.bin"), File::kRead);
    EXPECT_EQ(in.Size(), 6);
    EXPECT_EQ(in.Write("x", 1), 0) << "a file open for reading does not write";
    EXPECT_FALSE(in.Flush());
    EXPECT_EQ(in.Seek(6), 6) << "the size goes to the end";
    EXPECT_EQ(in.Seek(-5), 0) << "a negative offset goes to the start";
    EXPECT_EQ(in.Seek(100), 6);
    EXPECT_EQ(in.Seek(2), 2);
    EXPECT_EQ(in.SeekRelative(1), 3);
    ByteArray buffer(2);
    EXPECT_EQ(in.Read(buffer), 2);
    EXPECT_EQ(Bytes(buffer), "de");
    EXPECT_EQ(in.SeekEnd(), 6);
    EXPECT_EQ(in.SeekStart(), 0);
    EXPECT_EQ(in.Read(buffer.MutableData(), 0), 0);

    File none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(none.Position(), 0);
    EXPECT_EQ(none.Seek(3), 0);
    EXPECT_TRUE(File(String("C:\\data\\missing"), File::kRead).IsNull());
    EXPECT_TRUE(File(String("C:\\nowhere\\x"), File::kWrite).IsNull());
}

TEST_F(SxiFile, MarksAndLineEnds) {
    struct Case {
        TextEncoding encoding;
        std::string bom, newline;
    } cases[] = {
        {TextEncoding::Ascii7, "", "\r\n"},
        {TextEncoding::Utf8, "\xEF\xBB\xBF", "\r\n"},
        {TextEncoding::Utf16LE, "\xFF\xFE", std::string("\r\0\n\0", 4)},
        {TextEncoding::Utf16BE, "\xFE\xFF", std::string("\0\r\0\n", 4)},
        {TextEncoding::Utf32LE, std::string("\xFF\xFE\0\0", 4), std::string("\r\0\0\0\n\0\0\0", 8)},
        {TextEncoding::Utf32BE, std::string("\0\0\xFE\xFF", 4), std::string("\0\0\0\r\0\0\0\n", 8)},
        {static_cast<TextEncoding>(7), "", ""},
    };
    for (const Case& c : cases) {
        {
            File out(String("C:\\data\\marks"), File::kWrite);
            EXPECT_EQ(out.WriteBom(c.encoding), static_cast<int32_t>(c.bom.size()));
            EXPECT_EQ(out.WriteNewline(c.encoding), static_cast<int32_t>(c.newline.size()));
        }
        EXPECT_EQ(OnDisk("C:\\data\\marks"), c.bom + c.newline) << static_cast<int>(c.encoding);
    }
    {
        File out(String("C:\\data\\text"), File::kWrite);
        EXPECT_EQ(out.WriteText(String(u"h\u00e9"), TextEncoding::Utf16BE), 4);
    }
    EXPECT_EQ(OnDisk("C:\\data\\text"), std::string("\0h\0\xE9", 4)) << "no mark and no NUL";
}

TEST_F(SxiFile, WholeFiles) {
    EXPECT_TRUE(File::WriteAll(String("C:\\data\\all"), ByteArray("payload", 7), true));
    EXPECT_EQ(File::FileSize(String("C:\\data\\all")), 7);
    EXPECT_EQ(Bytes(File::ReadAll(String("C:\\data\\all"))), "payload");
    EXPECT_TRUE(File::WriteAll(String("C:\\data\\empty"), nullptr, 0));
    EXPECT_EQ(File::FileSize(String("C:\\data\\empty")), 0);
    EXPECT_TRUE(File::ReadAll(String("C:\\data\\empty")).IsNull());
    EXPECT_TRUE(File::ReadAll(String("C:\\data\\missing")).IsNull());
    EXPECT_FALSE(File::WriteAll(String("C:\\nowhere\\x"), ByteArray("x", 1)));

    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                  TextEncoding::Utf32LE, TextEncoding::Utf32BE}) {
        ASSERT_TRUE(File::WriteTextFile(String("C:\\data\\t.txt"), String(u"Gr\u00fc\u00dfe \U0001F600"), encoding));
        TextEncoding found = TextEncoding::None;
        EXPECT_EQ(Utf8(File::ReadTextFile(String("C:\\data\\t.txt"), &found)), "Gr\u00fc\u00dfe \U0001F600");
        EXPECT_EQ(found, encoding);
    }
    machine->disk().WriteFile("C:\\data\\plain.txt", "no mark");
    TextEncoding found = TextEncoding::Utf8;
    EXPECT_EQ(Utf8(File::ReadTextFile(String("C:\\data\\plain.txt"), &found)), "") << "text without a mark is not guessed";
    EXPECT_EQ(found, TextEncoding::None);
    EXPECT_FALSE(File::WriteTextFile(String("C:\\data\\a.txt"), String(u"\u00e9"), TextEncoding::Ascii7))
        << "a text the encoding cannot hold is not written as an empty file";
}

TEST_F(SxiFile, HiddenFilesStayHiddenWhenRewritten) {
    machine->disk().WriteFile("C:\\data\\h.dat", "old");
    SetFileAttributesW(u"C:\\data\\h.dat", FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(File::WriteAll(String("C:\\data\\h.dat"), ByteArray("new", 3)));
    EXPECT_EQ(OnDisk("C:\\data\\h.dat"), "new");
    EXPECT_TRUE(GetFileAttributesW(u"C:\\data\\h.dat") & FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(u"C:\\data\\h.dat", FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(File::WriteAll(String("C:\\data\\h.dat"), ByteArray("x", 1))) << "read-only";
}

TEST_F(SxiFile, ExistenceAndFailures) {
    machine->disk().WriteFile("C:\\data\\f", "x");
    EXPECT_TRUE(File::Exists(String("C:\\data\\f")));
    EXPECT_FALSE(File::Exists(String("C:\\data")));
    EXPECT_FALSE(File::Exists(String("C:\\data\\g")));
    machine->failures().Fail("CreateFileW", ERROR_SHARING_VIOLATION, 1);
    EXPECT_TRUE(File(String("C:\\data\\f"), File::kRead).IsNull());
    File out(String("C:\\data\\w"), File::kWrite);
    machine->failures().Fail("WriteFile", ERROR_DISK_FULL, 1);
    EXPECT_EQ(out.Write("abc", 3), 0);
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
    machine->State<sim::Processes>().SetOwnPath("C:\\app\\Setup.exe");
    EXPECT_EQ(Utf8(Sxi::Version::OfExecutable().ToString()), "2.1.14212.3");
}

}  // namespace
