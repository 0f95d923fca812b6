// The shared part of Sxi::File over the platform's files: sequential and whole-file reading and
// writing, byte-order marks, line ends and texts, in the machine's scratch folder.
#include "sxi/core/File.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::ByteArray;
using Sxi::File;
using Sxi::String;
using Sxi::TextEncoding;
using texttest::Utf8;

std::string FileBytes(const ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// An ASCII text in units of `width` bytes, least or most significant byte first.
std::string FileUnits(const char* text, size_t width, bool bigEndian) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        std::string unit(width, '\0');
        unit[bigEndian ? width - 1 : 0] = *p;
        out += unit;
    }
    return out;
}

class SxiFile : public ::testing::Test {
protected:
    SxiFile() { platform::CreateMachineFolder(*machine, platform::ScratchMachinePath()); }
    std::string OnDisk(const char* name) {
        return platform::ReadMachineFile(*machine, platform::ScratchMachinePath(name)).value_or("<missing>");
    }
    platform::ScopedMachine machine;
};

TEST_F(SxiFile, SequentialWritingAndReading) {
    {
        File out(platform::Scratch("f.bin"), File::kWrite);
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
    EXPECT_EQ(OnDisk("f.bin"), "abcdef");
    File in(platform::Scratch("f.bin"), File::kRead);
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
    EXPECT_EQ(FileBytes(buffer), "de");
    EXPECT_EQ(in.SeekEnd(), 6);
    EXPECT_EQ(in.SeekStart(), 0);
    EXPECT_EQ(in.Read(buffer.MutableData(), 0), 0);

    File none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(none.Position(), 0);
    EXPECT_EQ(none.Seek(3), 0);
    EXPECT_TRUE(File(platform::Scratch("missing"), File::kRead).IsNull());
    EXPECT_TRUE(File(platform::Scratch("nowhere/x"), File::kWrite).IsNull());
}

TEST_F(SxiFile, MarksAndLineEnds) {
    struct Case {
        TextEncoding encoding;
        std::string bom, newline;
    } cases[] = {
        {TextEncoding::Ascii7, "", FileUnits(platform::kLineEnd, 1, false)},
        {TextEncoding::Utf8, "\xEF\xBB\xBF", FileUnits(platform::kLineEnd, 1, false)},
        {TextEncoding::Utf16LE, "\xFF\xFE", FileUnits(platform::kLineEnd, 2, false)},
        {TextEncoding::Utf16BE, "\xFE\xFF", FileUnits(platform::kLineEnd, 2, true)},
        {TextEncoding::Utf32LE, std::string("\xFF\xFE\0\0", 4), FileUnits(platform::kLineEnd, 4, false)},
        {TextEncoding::Utf32BE, std::string("\0\0\xFE\xFF", 4), FileUnits(platform::kLineEnd, 4, true)},
        {static_cast<TextEncoding>(7), "", ""},
    };
    for (const Case& c : cases) {
        {
            File out(platform::Scratch("marks"), File::kWrite);
            EXPECT_EQ(out.WriteBom(c.encoding), static_cast<int32_t>(c.bom.size()));
            EXPECT_EQ(out.WriteNewline(c.encoding), static_cast<int32_t>(c.newline.size()));
        }
        EXPECT_EQ(OnDisk("marks"), c.bom + c.newline) << static_cast<int>(c.encoding);
    }
    {
        File out(platform::Scratch("text"), File::kWrite);
        EXPECT_EQ(out.WriteText(String(u"h\u00e9"), TextEncoding::Utf16BE), 4);
    }
    EXPECT_EQ(OnDisk("text"), std::string("\0h\0\xE9", 4)) << "no mark and no NUL";
}

TEST_F(SxiFile, WholeFiles) {
    EXPECT_TRUE(File::WriteAll(platform::Scratch("all"), ByteArray("payload", 7), true));
    EXPECT_EQ(File::FileSize(platform::Scratch("all")), 7);
    EXPECT_EQ(FileBytes(File::ReadAll(platform::Scratch("all"))), "payload");
    EXPECT_TRUE(File::WriteAll(platform::Scratch("empty"), nullptr, 0));
    EXPECT_EQ(File::FileSize(platform::Scratch("empty")), 0);
    EXPECT_TRUE(File::ReadAll(platform::Scratch("empty")).IsNull());
    EXPECT_TRUE(File::ReadAll(platform::Scratch("missing")).IsNull());
    EXPECT_FALSE(File::WriteAll(platform::Scratch("nowhere/x"), ByteArray("x", 1)));

    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                  TextEncoding::Utf32LE, TextEncoding::Utf32BE}) {
        ASSERT_TRUE(File::WriteTextFile(platform::Scratch("t.txt"), String(u"Gr\u00fc\u00dfe \U0001F600"), encoding));
        TextEncoding found = TextEncoding::None;
        EXPECT_EQ(Utf8(File::ReadTextFile(platform::Scratch("t.txt"), &found)), "Gr\u00fc\u00dfe \U0001F600");
        EXPECT_EQ(found, encoding);
    }
    platform::WriteMachineFile(*machine, platform::ScratchMachinePath("plain.txt"), "no mark");
    TextEncoding found = TextEncoding::Utf8;
    EXPECT_EQ(Utf8(File::ReadTextFile(platform::Scratch("plain.txt"), &found)), "") << "text without a mark is not guessed";
    EXPECT_EQ(found, TextEncoding::None);
    EXPECT_FALSE(File::WriteTextFile(platform::Scratch("a.txt"), String(u"\u00e9"), TextEncoding::Ascii7))
        << "a text the encoding cannot hold is not written as an empty file";
}

TEST_F(SxiFile, WritingANewFileTakesNoNameThatIsTaken) {
    platform::WriteMachineFile(*machine, platform::ScratchMachinePath("taken"), "kept");
    platform::CreateMachineFolder(*machine, platform::ScratchMachinePath("folder"));
    EXPECT_TRUE(File(platform::Scratch("taken"), File::kWriteNew).IsNull());
    EXPECT_TRUE(File(platform::Scratch("folder"), File::kWriteNew).IsNull());
    EXPECT_EQ(OnDisk("taken"), "kept");
    {
        File fresh(platform::Scratch("fresh"), File::kWriteNew);
        ASSERT_FALSE(fresh.IsNull());
        EXPECT_EQ(fresh.Write("new", 3), 3);
        EXPECT_EQ(fresh.Read(nullptr, 0), 0);
    }
    EXPECT_EQ(OnDisk("fresh"), "new");
}

TEST_F(SxiFile, ExistenceAndFailures) {
    platform::WriteMachineFile(*machine, platform::ScratchMachinePath("f"), "x");
    EXPECT_TRUE(File::Exists(platform::Scratch("f")));
    EXPECT_FALSE(File::Exists(platform::Scratch()));
    EXPECT_FALSE(File::Exists(platform::Scratch("g")));
    platform::Fail(*machine, platform::kOpenFails, 1);
    EXPECT_TRUE(File(platform::Scratch("f"), File::kRead).IsNull());
    File out(platform::Scratch("w"), File::kWrite);
    platform::Fail(*machine, platform::kWriteFails, 1);
    EXPECT_EQ(out.Write("abc", 3), 0);
}

}  // namespace
