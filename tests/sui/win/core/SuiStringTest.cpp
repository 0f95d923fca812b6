#include "sui/win/core/SuiString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "host/sim/PeImage.h"
#include "host/win/clipboard.h"
#include "host/win/codepages.h"
#include "host/win/crt.h"
#include "host/win/files.h"
#include "host/win/library.h"
#include "sui/win/core/SuiText.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::Text;
using suitest::Utf8;
using SuiStringTest = suitest::FrameworkTest;

TEST_F(SuiStringTest, BlocksGrowByTheirRules) {
    SuiString s;
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(std::u16string(s.c_str()), u"") << "a null string reads as empty";
    ASSERT_TRUE(s.Reserve(1));
    EXPECT_EQ(s.GetCapacity(), 16) << "at least 16";
    ASSERT_TRUE(s.Assign(u"0123456789abcdef"));
    ASSERT_TRUE(s.Append(u"g"));
    EXPECT_EQ(s.GetCapacity(), 32) << "twice the old capacity";
    SuiString big;
    ASSERT_TRUE(big.AppendRepeated(u'x', 100));
    EXPECT_EQ(big.GetCapacity(), 100) << "exactly what was asked for";
    ASSERT_TRUE(big.Empty());
    EXPECT_EQ(big.GetCapacity(), 100) << "emptying keeps the block";
    auto* header = reinterpret_cast<const SuiString::Header*>(reinterpret_cast<const char*>(s.c_str()) - 8);
    EXPECT_EQ(header->capacityBytes, 64);
    EXPECT_EQ(header->lengthBytes, 34);
    EXPECT_EQ(s.c_str()[17], 0) << "terminated";
}

TEST_F(SuiStringTest, RequestsAboveTheCeilingFailBeforeAllocating) {
    SuiString s(u"kept");
    SetLastError(0);
    EXPECT_FALSE(s.Reserve(SuiString::kMaxCharacters + 1));
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
    EXPECT_EQ(Text(s), u"kept") << "the text stays";
    EXPECT_FALSE(s.AppendRepeated(u'x', SuiString::kMaxCharacters));
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY) << "4 + the ceiling would pass it";
    EXPECT_EQ(Text(s), u"kept");
    EXPECT_FALSE(s.AppendRepeated(0, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(s.InsertRepeated(u'x', -1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SuiStringTest, OwnTextMayBeAssignedAppendedAndInserted) {
    SuiString s(u"abcdef");
    ASSERT_TRUE(s.Assign(s.c_str() + 2));
    EXPECT_EQ(Text(s), u"cdef");
    ASSERT_TRUE(s.Append(s.c_str()));
    EXPECT_EQ(Text(s), u"cdefcdef");
    ASSERT_TRUE(s.Insert(s.c_str() + 6, 2));
    EXPECT_EQ(Text(s), u"efcdefcdef");
    ASSERT_TRUE(s.Replace(s.c_str() + 8, u"-"));  // find "ef" given from inside the string
    EXPECT_EQ(Text(s), u"-cd-cd-");
}

TEST_F(SuiStringTest, ReplaceCountsNonOverlappingMatches) {
    struct Case {
        const char16_t *text, *find, *with, *expected;
    } cases[] = {
        {u"aaa", u"a", u"bb", u"bbbbbb"},
        {u"aaa", u"aa", u"b", u"ba"},
        {u"abc", u"", u"x", u"abc"},
        {u"abc", u"x", u"y", u"abc"},
        {u"a.b.c", u".", u"", u"abc"},
        {u"xyz", u"xyz", u"long replacement", u"long replacement"},
    };
    for (const Case& c : cases) {
        SuiString s(c.text);
        ASSERT_TRUE(s.Replace(c.find, c.with));
        EXPECT_EQ(Text(s), c.expected) << Utf8(c.text);
    }
    SuiString empty;
    EXPECT_TRUE(empty.Replace(u"a", u"b"));
}

TEST_F(SuiStringTest, EditingOperations) {
    SuiString s(u"  \t padded \r\n");
    ASSERT_TRUE(s.Trim());
    EXPECT_EQ(Text(s), u"padded");
    s.RemoveLeading(2);
    s.RemoveTrailing(100);
    EXPECT_EQ(Text(s), u"");
    s.Assign(u"a&b&&c");
    s.ReplaceChar(u'&', 0);
    EXPECT_EQ(Text(s), u"abc") << "replacing by 0 removes";
    s.Assign(u"t\u00E9\u4E2D\tx");
    SuiString latin(s), ascii(s), printable(s);
    latin.RemoveNonLatin1();
    ascii.RemoveNonAscii();
    printable.RemoveNonPrintable();
    EXPECT_EQ(Text(latin), u"t\u00E9\tx");
    EXPECT_EQ(Text(ascii), u"t\tx");
    EXPECT_EQ(Text(printable), u"t\u00E9\u4E2Dx");
    s.Assign(u"abc");
    s.Truncate(5);
    EXPECT_EQ(Text(s), u"abc");
    s.Truncate(1);
    EXPECT_EQ(Text(s), u"a");
    WCHAR small[3];
    EXPECT_EQ(SuiString(u"abcd").CopyTo(small, 3), 2);
    EXPECT_EQ(std::u16string(small), u"ab");
}

TEST_F(SuiStringTest, NextTokenWalksSeparatedText) {
    const WCHAR* cursor = u"  a b , c  ,d";
    SuiString token;
    ASSERT_TRUE(token.NextToken(cursor, u','));
    EXPECT_EQ(Text(token), u"a b");
    ASSERT_TRUE(token.NextToken(cursor, u','));
    EXPECT_EQ(Text(token), u"c");
    ASSERT_TRUE(token.NextToken(cursor, u','));
    EXPECT_EQ(Text(token), u"d");
    EXPECT_FALSE(token.NextToken(cursor, u','));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);

    const WCHAR* dangling = u"x, ";
    EXPECT_FALSE(token.NextToken(dangling, u','));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const WCHAR* leading = u" ,x";
    EXPECT_FALSE(token.NextToken(leading, u','));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const WCHAR* words = u" x  y";
    ASSERT_TRUE(token.NextToken(words, 0));
    EXPECT_EQ(Text(token), u"x");
    ASSERT_TRUE(token.NextToken(words, 0));
    EXPECT_EQ(Text(token), u"y");

    SuiString own(u"p, q");  // the cursor may point into the string itself
    const WCHAR* inside = own.c_str();
    ASSERT_TRUE(own.NextToken(inside, u','));
    EXPECT_EQ(Text(own), u"p");
}

TEST_F(SuiStringTest, DecodeTextChoosesByMarksAndStatistics) {
    struct Case {
        std::string bytes;
        bool ok;
        int encoding;
        std::u16string text;
    } cases[] = {
        {std::string("\xFF\xFE\x41\x00", 4), true, SuiString::kEncodingUtf16LE, u"A"},
        {"\xEF\xBB\xBF\x41", true, SuiString::kEncodingUtf8, u"A"},
        {"ABC", true, SuiString::kEncodingAnsi, u"ABC"},
        {"", true, SuiString::kEncodingAnsi, u""},
        {"\xFF\xFE", true, SuiString::kEncodingUtf16LE, u""},           // a mark alone
        {"\xEF\xBB\xBF", true, SuiString::kEncodingUtf8, u""},
        {std::string("H\0i\0", 4), true, SuiString::kEncodingUtf16LE, u"Hi"},  // ASCII as UTF-16, no mark
        {"Gr\xFC\xDF" "e", true, SuiString::kEncodingAnsi, u"Gr\u00FC\u00DFe"},
        {"\xC3\xA9t\xC3\xA9", true, SuiString::kEncodingAnsi, u"\u00C3\u00A9t\u00C3\u00A9"},  // UTF-8 needs its mark
        {std::string("\0\0ab", 4), false, 0, u""},  // zeros rule out ANSI, a zero unit UTF-16
    };
    for (const Case& c : cases) {
        SuiString s(u"old");
        int encoding = -1;
        EXPECT_EQ(s.DecodeText(c.bytes.data(), static_cast<int>(c.bytes.size()), &encoding), c.ok) << c.bytes;
        EXPECT_EQ(encoding, c.encoding) << c.bytes;
        EXPECT_EQ(Text(s), c.text) << c.bytes;
    }
    SuiString s;
    EXPECT_FALSE(s.DecodeText(nullptr, 3, nullptr));
    EXPECT_FALSE(s.DecodeText("x", -1, nullptr));
}

TEST_F(SuiStringTest, CodePageConversionsAndBufferSizes) {
    SuiString s;
    ASSERT_TRUE(s.AssignUtf8("\xE2\x82\xAC" "5"));
    EXPECT_EQ(Text(s), u"\u20AC5");
    char exact[4];  // the three bytes of the euro sign and "5" without the terminator
    EXPECT_FALSE(s.ToUtf8(exact, 4));
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
    char room[5];
    ASSERT_TRUE(s.ToUtf8(room, 5));
    EXPECT_EQ(std::string(room), "\xE2\x82\xAC" "5");
    EXPECT_FALSE(s.ToAnsi(nullptr, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(s.ToAnsi(room, 5));
    EXPECT_EQ(std::string(room), "\x80" "5") << "the euro sign of code page 1252";
    SuiString empty;
    ASSERT_TRUE(empty.ToAnsi(room, 1));
    EXPECT_EQ(room[0], 0);
    machine->locale.systemLcid = 0x0419;
    ASSERT_TRUE(s.AssignAnsi("\xCF"));
    EXPECT_EQ(Text(s), u"\u041F") << "CP_ACP follows the system locale";
    EXPECT_TRUE(s.AssignAnsi(nullptr));
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(SuiStringTest, HashTextIsBitExact) {
    // Values computed independently from the published algorithm (Python, arbitrary precision).
    struct Case {
        const char16_t* text;
        uint32_t hash;
    } cases[] = {{u"", 0x2D2816FE}, {u"A", 0xCDCAB7DF}, {u"AB", 0xCE08B7DF}, {u"ABC", 0xCB3344DA},
                 {u"Cancel", 0x76594D6C}, {u"Hello, world!", 0xB3C971C9}};
    for (const Case& c : cases) {
        EXPECT_EQ(HashText(c.text, -1), c.hash) << Utf8(c.text);
        EXPECT_EQ(SuiString(c.text).GetHash(), c.hash);
    }
    // The unit after the last one counts as 0, whatever follows in memory.
    EXPECT_EQ(HashText(u"ABCX", 3), 0xCB3344DAu);
}

TEST_F(SuiStringTest, FreeTextFunctions) {
    EXPECT_EQ(CompareStrings(nullptr, u"a"), -1);
    EXPECT_EQ(CompareStrings(u"", nullptr), 0);
    EXPECT_EQ(CompareStrings(u"b", u""), 1);
    EXPECT_TRUE(StringsEqual(nullptr, u""));
    EXPECT_FALSE(StringsEqual(u"a", u"A"));
    EXPECT_TRUE(StringsEqualNoCase(u"abc", u"ABC"));
    EXPECT_EQ(FindMnemonic(u"Save &&all or &next"), u'N');
    EXPECT_EQ(FindMnemonic(u"Fish && chips"), 0);
    EXPECT_EQ(FindMnemonic(u"trailing&"), 0);
    EXPECT_TRUE(StartsWith(u"abc", u""));
    EXPECT_FALSE(StartsWith(u"", u"a"));
    EXPECT_TRUE(StartsWithNoCase(u"ABC", u"ab"));
    EXPECT_TRUE(EndsWith(u"file.txt", u".txt"));
    EXPECT_FALSE(EndsWith(u"t", u".txt"));
    EXPECT_TRUE(EndsWithNoCase(u"FILE.TXT", u".txt"));
    EXPECT_EQ(FindText(u"hello", u"ll"), 2);
    EXPECT_EQ(FindText(u"", u""), 0);
    EXPECT_EQ(FindText(u"", u"x"), -1);
    EXPECT_EQ(FindTextNoCase(u"HeLLo", u"ll"), 2);
    EXPECT_EQ(FindNonWhitespace(u"  x"), 2);
    EXPECT_TRUE(IsInteger(u"-12"));
    EXPECT_FALSE(IsInteger(u"-"));
    EXPECT_FALSE(IsDigits(u""));
    EXPECT_TRUE(IsHexDigits(u"Ab09"));
    EXPECT_TRUE(IsFileNameChar(u'~') && IsFileNameChar(u' ') && !IsFileNameChar(u'\\') && !IsFileNameChar(u'*'));
    EXPECT_TRUE(IsNullOrWhitespace(u" \t"));
    EXPECT_EQ(TextLengthBounded(u"abc", 2), 2);
    EXPECT_EQ(TextLength(nullptr), 0);
}

TEST_F(SuiStringTest, CaseMappingFollowsTheRuntimeLocale) {
    SuiString s(u"\u00E4b");
    s.ToUpper();
    EXPECT_EQ(Text(s), u"\u00E4B") << "the C locale maps ASCII only";
    _wsetlocale(LC_ALL, u"");
    s.ToUpper();
    EXPECT_EQ(Text(s), u"\u00C4B");
    EXPECT_EQ(ToLowerChar(u'\u00C4'), u'\u00E4');
}

// ---- Resources ----------------------------------------------------------------------------------

TEST_F(SuiStringTest, StringResourcesComeFromTheirBlockInOneLanguage) {
    std::vector<std::u16string> english(16), german(16);
    english[1] = u"One";
    english[5] = u"Five";
    german[1] = u"Eins";
    std::vector<std::u16string> second(16);
    second[2] = u"Eighteen";
    machine->disk().WriteFile(machine->ExecutablePath(),
                              sim::MakeExecutableImage({{uint16_t{6}, uint16_t{1}, 0x0409, sim::MakeStringTableBlock(english)},
                                                        {uint16_t{6}, uint16_t{1}, 0x0407, sim::MakeStringTableBlock(german)},
                                                        {uint16_t{6}, uint16_t{2}, 0x0409, sim::MakeStringTableBlock(second)}}));
    HMODULE self = GetModuleHandleW(nullptr);
    SuiString s;
    ASSERT_TRUE(s.LoadStringFromModule(self, 1, 0x0409));
    EXPECT_EQ(Text(s), u"One");
    ASSERT_TRUE(s.LoadStringFromModule(self, 5, 0x0409));
    EXPECT_EQ(Text(s), u"Five");
    ASSERT_TRUE(s.LoadStringFromModule(self, 18, 0x0409));
    EXPECT_EQ(Text(s), u"Eighteen");
    ASSERT_TRUE(s.LoadStringFromModule(self, 2, 0x0409));
    EXPECT_EQ(Text(s), u"") << "an empty entry";
    ASSERT_TRUE(s.LoadStringFromModule(self, 0, 0x0409));
    EXPECT_FALSE(s.LoadStringFromModule(self, 5, 0x040C)) << "no fallback to another language";

    EXPECT_FALSE(s.LoadString(1)) << "no resource module set";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    SuiSetResourceModule(self);
    SuiSetUiLanguage(0x0407);
    ASSERT_TRUE(s.LoadString(1));
    EXPECT_EQ(Text(s), u"Eins");
    EXPECT_EQ(Text(SuiString(static_cast<UINT>(1))), u"Eins");
    machine->failures().Fail("LockResource", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(s.LoadString(1));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SuiStringTest, StringBlocksThatLieAboutTheirCountsAreRefused) {
    std::string block = sim::MakeStringTableBlock({u"ok"});
    block[0] = '\x7F';  // the first count claims far more than the block holds
    machine->disk().WriteFile(machine->ExecutablePath(),
                              sim::MakeExecutableImage({{uint16_t{6}, uint16_t{1}, 0x0409, block}}));
    SuiString s;
    EXPECT_FALSE(s.LoadStringFromModule(GetModuleHandleW(nullptr), 0 + 1, 0x0409));
    EXPECT_FALSE(s.LoadStringFromModule(GetModuleHandleW(nullptr), 0 + 3, 0x0409));
    EXPECT_TRUE(s.IsEmpty());
}

// ---- Clipboard ----------------------------------------------------------------------------------

TEST_F(SuiStringTest, ClipboardRoundTripAndBusyClipboard) {
    HWND window = reinterpret_cast<HWND>(0x100);
    ASSERT_TRUE(PutTextOnClipboard(window, u"Gr\u00FC\u00DFe \u4E2D", -1));
    SuiString s;
    ASSERT_TRUE(s.AssignFromClipboard(window));
    EXPECT_EQ(Text(s), u"Gr\u00FC\u00DFe \u4E2D");
    ASSERT_TRUE(OpenClipboard(window));
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), "Gr\xFC\xDF" "e ?") << "CF_TEXT by CP_ACP";
    GlobalUnlock(narrow);
    CloseClipboard();

    EXPECT_FALSE(PutTextOnClipboard(nullptr, u"x", -1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(s.AssignFromClipboard(nullptr));
    machine->failures().Fail("OpenClipboard", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(PutTextOnClipboard(window, u"busy", -1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(s.AssignFromClipboard(window));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    machine->failures().Clear("OpenClipboard");
    ASSERT_TRUE(s.AssignFromClipboard(window));
    EXPECT_EQ(Text(s), u"Gr\u00FC\u00DFe \u4E2D") << "the failed attempt changed nothing";
    machine->failures().Fail("SetClipboardData", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(PutTextOnClipboard(window, u"half", -1)) << "one of the two forms failed";
    ASSERT_TRUE(PutTextOnClipboard(window, u"", 0));
    EXPECT_EQ(CountClipboardFormats(), 0) << "an empty text leaves the clipboard empty";
    ASSERT_TRUE(s.AssignFromClipboard(window));
    EXPECT_TRUE(s.IsEmpty());
}

// ---- Saving -------------------------------------------------------------------------------------

std::string ReadAll(sim::Machine& machine, const std::string& path) {
    auto bytes = machine.disk().ReadFile(path);
    return bytes ? *bytes : std::string("<missing>");
}

TEST_F(SuiStringTest, SaveTextFileWritesEachEncoding) {
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"\u00E9A", -1, SuiString::kEncodingAnsi, true));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), "\xE9" "A");
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"\u00E9A", -1, SuiString::kEncodingUtf8, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), "\xEF\xBB\xBF\xC3\xA9" "A");
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"\u00E9A", 1, SuiString::kEncodingUtf16LE, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), std::string("\xFF\xFE\xE9\x00", 4));
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"x", -1, 99, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), "") << "an unknown encoding leaves the file empty";
    EXPECT_FALSE(SaveTextFile(u"C:\\out.txt", u"\u4E2D", -1, SuiString::kEncodingAnsi, false));
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_FALSE(SaveTextFile(u"", u"x", -1, SuiString::kEncodingAnsi, false));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SuiStringTest, SaveTextFileLeavesTheOldFileWhenAWriteFails) {
    machine->disk().WriteFile("C:\\keep\\settings.txt", "old content");
    machine->failures().Fail("WriteFile", ERROR_DISK_FULL, 1);
    EXPECT_FALSE(SaveTextFile(u"C:\\keep\\settings.txt", u"new content", -1, SuiString::kEncodingUtf8, true));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(ReadAll(*machine, "C:\\keep\\settings.txt"), "old content") << "byte-identical";
    auto folder = machine->disk().Resolve("C:\\keep", "C:\\").host;
    auto files = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1) << "no temporary file left behind";
    machine->failures().Fail("FlushFileBuffers", ERROR_WRITE_FAULT, 1);
    EXPECT_FALSE(SaveTextFile(u"C:\\keep\\settings.txt", u"new content", -1, SuiString::kEncodingUtf8, true));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadAll(*machine, "C:\\keep\\settings.txt"), "old content");
    ASSERT_TRUE(SaveTextFile(u"C:\\keep\\settings.txt", u"new content", -1, SuiString::kEncodingAnsi, true));
    EXPECT_EQ(ReadAll(*machine, "C:\\keep\\settings.txt"), "new content");
}

TEST_F(SuiStringTest, SaveTextFileKeepsHiddenAndSystemAttributes) {
    machine->disk().WriteFile("C:\\hidden.txt", "old");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SaveTextFile(u"C:\\hidden.txt", u"new", -1, SuiString::kEncodingAnsi, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\hidden.txt"), "new");
    DWORD attributes = GetFileAttributesW(u"C:\\hidden.txt");
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

}  // namespace
