/*
 * Tests the text helpers around SuiString, each inside a fresh simulated machine with the
 * framework running. The areas covered are choosing an encoding when decoding raw bytes, UTF-8 and
 * code page conversion into fixed buffers, locale-dependent case mapping, string table resources,
 * clipboard round trips, and saving text files in each encoding. Each test first writes what it
 * needs into the simulated machine, such as an executable image, files or a changed locale. It
 * then calls the helpers and checks their results, the resulting text and GetLastError. Error
 * paths are driven by arming a named API to fail through machine->failures().
 */
#include "sui/core/SuiString.h"
#include "sui/win/core/SuiStringSources.h"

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
#include "sui/core/SuiText.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using suitest::Utf8;
using SuiStringTest = suitest::FrameworkTest;

TEST_F(SuiStringTest, DecodeTextChoosesByMarksAndStatistics) {
    // Each case pairs raw bytes with the expected success, the reported encoding and the decoded
    // text. The failing case expects encoding 0 and empty text, so a refused decode must still
    // write the out encoding and clear the string.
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
        // Each string starts as "old". This shows that decoding replaces the text rather than
        // appending to it, and that a refused decode leaves the string empty.
        SuiString s(u"old");
        int encoding = -1;
        // Streaming the bytes into the message names the failing case in gtest's output.
        EXPECT_EQ(DecodeText(s, c.bytes.data(), static_cast<int>(c.bytes.size()), &encoding), c.ok) << c.bytes;
        EXPECT_EQ(encoding, c.encoding) << c.bytes;
        EXPECT_EQ(U16Text(s), c.text) << c.bytes;
    }
    SuiString s;
    // A null buffer with a positive length is refused, and so is a negative length. Passing
    // nullptr for the encoding shows that the out parameter may be omitted.
    EXPECT_FALSE(DecodeText(s, nullptr, 3, nullptr));
    EXPECT_FALSE(DecodeText(s, "x", -1, nullptr));
}

TEST_F(SuiStringTest, CodePageConversionsAndBufferSizes) {
    SuiString s;
    // Three UTF-8 bytes for the euro sign plus one for "5" give four bytes in all. They decode to
    // two UTF-16 units.
    ASSERT_TRUE(s.AssignUtf8("\xE2\x82\xAC" "5"));
    EXPECT_EQ(U16Text(s), u"\u20AC5");
    char exact[4];  // the three bytes of the euro sign and "5" without the terminator
    // ToUtf8 counts the terminator too. Four content bytes in a four-byte buffer fail with
    // ERROR_OUTOFMEMORY instead of being cut short, while the five-byte buffer below succeeds.
    EXPECT_FALSE(s.ToUtf8(exact, 4));
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
    char room[5];
    ASSERT_TRUE(s.ToUtf8(room, 5));
    EXPECT_EQ(std::string(room), "\xE2\x82\xAC" "5");
    // A null output buffer is refused with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(ToAnsi(s, nullptr, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(ToAnsi(s, room, 5));
    EXPECT_EQ(std::string(room), "\x80" "5") << "the euro sign of code page 1252";
    SuiString empty;
    // An empty string needs exactly one byte, for the terminator.
    ASSERT_TRUE(ToAnsi(empty, room, 1));
    EXPECT_EQ(room[0], 0);
    // Changing the simulated system locale changes the code page that AssignAnsi decodes by. The
    // same kind of single byte now yields a different character.
    machine->locale.systemLcid = 0x0419;
    ASSERT_TRUE(AssignAnsi(s, "\xCF"));
    EXPECT_EQ(U16Text(s), u"\u041F") << "CP_ACP follows the system locale";
    // A null source is not an error; it leaves the string empty.
    EXPECT_TRUE(AssignAnsi(s, nullptr));
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(SuiStringTest, CaseMappingFollowsTheRuntimeLocale) {
    // Only the second character is ASCII. The first assertion therefore separates ASCII-only
    // mapping from full mapping.
    SuiString s(u"\u00E4b");
    s.ToUpper();
    EXPECT_EQ(U16Text(s), u"\u00E4B") << "the C locale maps ASCII only";
    // An empty locale name selects the environment's locale in the C runtime. After that, both
    // ToUpper and ToLowerChar map characters beyond ASCII.
    _wsetlocale(LC_ALL, u"");
    s.ToUpper();
    EXPECT_EQ(U16Text(s), u"\u00C4B");
    EXPECT_EQ(ToLowerChar(u'\u00C4'), u'\u00E4');
}

// ---- Resources ----------------------------------------------------------------------------------

TEST_F(SuiStringTest, StringResourcesComeFromTheirBlockInOneLanguage) {
    // A string table block holds sixteen entries, and entry i of block b is string id (b-1)*16+i.
    // So entry 5 of block 1 is id 5, and entry 2 of block 2 is id 18.
    std::vector<std::u16string> english(16), german(16);
    english[1] = u"One";
    english[5] = u"Five";
    german[1] = u"Eins";
    std::vector<std::u16string> second(16);
    second[2] = u"Eighteen";
    // Resource type 6 is the string table type. Block 1 is stored under two languages, while block
    // 2 is stored under only one.
    machine->disk().WriteFile(machine->ExecutablePath(),
                              sim::MakeExecutableImage({{uint16_t{6}, uint16_t{1}, 0x0409, sim::MakeStringTableBlock(english)},
                                                        {uint16_t{6}, uint16_t{1}, 0x0407, sim::MakeStringTableBlock(german)},
                                                        {uint16_t{6}, uint16_t{2}, 0x0409, sim::MakeStringTableBlock(second)}}));
    HMODULE self = GetModuleHandleW(nullptr);
    SuiString s;
    ASSERT_TRUE(LoadStringFromModule(s, self, 1, 0x0409));
    EXPECT_EQ(U16Text(s), u"One");
    ASSERT_TRUE(LoadStringFromModule(s, self, 5, 0x0409));
    EXPECT_EQ(U16Text(s), u"Five");
    ASSERT_TRUE(LoadStringFromModule(s, self, 18, 0x0409));
    EXPECT_EQ(U16Text(s), u"Eighteen");
    ASSERT_TRUE(LoadStringFromModule(s, self, 2, 0x0409));
    // Id 2 falls in block 1 but its entry was left empty. Loading it succeeds with empty text
    // instead of failing.
    EXPECT_EQ(U16Text(s), u"") << "an empty entry";
    // Id 0 is also an empty entry of block 1, so it loads successfully.
    ASSERT_TRUE(LoadStringFromModule(s, self, 0, 0x0409));
    // No block exists under 0x040C, and the lookup does not fall back to any other language.
    EXPECT_FALSE(LoadStringFromModule(s, self, 5, 0x040C)) << "no fallback to another language";

    // LoadString reads from the module set through SuiSetResourceModule, in the language set
    // through SuiSetUiLanguage. Before a module is set, it fails with
    // ERROR_RESOURCE_DATA_NOT_FOUND.
    EXPECT_FALSE(LoadString(s, 1)) << "no resource module set";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    SuiSetResourceModule(self);
    SuiSetUiLanguage(0x0407);
    ASSERT_TRUE(LoadString(s, 1));
    EXPECT_EQ(U16Text(s), u"Eins");
    // Only the next LockResource call fails. The failure surfaces as ERROR_FILE_NOT_FOUND rather
    // than as the injected code.
    machine->failures().Fail("LockResource", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(LoadString(s, 1));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SuiStringTest, StringBlocksThatLieAboutTheirCountsAreRefused) {
    std::string block = sim::MakeStringTableBlock({u"ok"});
    block[0] = '\x7F';  // the first count claims far more than the block holds
    machine->disk().WriteFile(machine->ExecutablePath(),
                              sim::MakeExecutableImage({{uint16_t{6}, uint16_t{1}, 0x0409, block}}));
    SuiString s;
    // Ids 1 and 3 lie after entry 0, whose count overruns the block. Reaching them would mean
    // walking past its end, so both loads are refused and s stays empty.
    EXPECT_FALSE(LoadStringFromModule(s, GetModuleHandleW(nullptr), 0 + 1, 0x0409));
    EXPECT_FALSE(LoadStringFromModule(s, GetModuleHandleW(nullptr), 0 + 3, 0x0409));
    EXPECT_TRUE(s.IsEmpty());
}

// ---- Clipboard ----------------------------------------------------------------------------------

TEST_F(SuiStringTest, ClipboardRoundTripAndBusyClipboard) {
    // Any non-null handle serves here, since only a null owner is refused below.
    HWND window = reinterpret_cast<HWND>(0x100);
    // A length of -1 means the text runs to its terminator.
    ASSERT_TRUE(PutTextOnClipboard(window, u"Gr\u00FC\u00DFe \u4E2D", -1));
    SuiString s;
    ASSERT_TRUE(AssignFromClipboard(s, window));
    EXPECT_EQ(U16Text(s), u"Gr\u00FC\u00DFe \u4E2D");
    ASSERT_TRUE(OpenClipboard(window));
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow, nullptr);
    // Putting text also stores a CF_TEXT form converted by CP_ACP. A character with no byte in
    // that code page becomes '?'.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), "Gr\xFC\xDF" "e ?") << "CF_TEXT by CP_ACP";
    GlobalUnlock(narrow);
    CloseClipboard();

    EXPECT_FALSE(PutTextOnClipboard(nullptr, u"x", -1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(AssignFromClipboard(s, nullptr));
    // While OpenClipboard fails, both putting and reading report ERROR_ACCESS_DENIED, and s keeps
    // its earlier text.
    machine->failures().Fail("OpenClipboard", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(PutTextOnClipboard(window, u"busy", -1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(AssignFromClipboard(s, window));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    machine->failures().Clear("OpenClipboard");
    ASSERT_TRUE(AssignFromClipboard(s, window));
    EXPECT_EQ(U16Text(s), u"Gr\u00FC\u00DFe \u4E2D") << "the failed attempt changed nothing";
    // Only the first SetClipboardData call fails. Putting text stores two forms, so losing either
    // one makes the whole call fail.
    machine->failures().Fail("SetClipboardData", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(PutTextOnClipboard(window, u"half", -1)) << "one of the two forms failed";
    // An empty text of length 0 still succeeds. Reading the emptied clipboard back then yields an
    // empty string.
    ASSERT_TRUE(PutTextOnClipboard(window, u"", 0));
    EXPECT_EQ(CountClipboardFormats(), 0) << "an empty text leaves the clipboard empty";
    ASSERT_TRUE(AssignFromClipboard(s, window));
    EXPECT_TRUE(s.IsEmpty());
}

// ---- Saving -------------------------------------------------------------------------------------

std::string ReadAll(sim::Machine& machine, const std::string& path) {
    // A missing file reads as "<missing>", which can never equal an expected content and shows
    // plainly in failure messages.
    auto bytes = machine.disk().ReadFile(path);
    return bytes ? *bytes : std::string("<missing>");
}

TEST_F(SuiStringTest, SaveTextFileWritesEachEncoding) {
    // ANSI output has no mark, so the two characters become two bytes by CP_ACP.
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"\u00E9A", -1, SuiString::kEncodingAnsi, true));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), "\xE9" "A");
    // UTF-8 output starts with its three-byte mark.
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"\u00E9A", -1, SuiString::kEncodingUtf8, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), "\xEF\xBB\xBF\xC3\xA9" "A");
    // A length of 1 saves only the first unit. The UTF-16 file is therefore the mark plus one
    // two-byte unit.
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"\u00E9A", 1, SuiString::kEncodingUtf16LE, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), std::string("\xFF\xFE\xE9\x00", 4));
    // An unknown encoding value still reports success but writes no bytes.
    ASSERT_TRUE(SaveTextFile(u"C:\\out.txt", u"x", -1, 99, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\out.txt"), "") << "an unknown encoding leaves the file empty";
    // Unlike the clipboard's CF_TEXT form, saving does not substitute '?'. A character with no
    // ANSI byte fails the save with ERROR_NO_UNICODE_TRANSLATION.
    EXPECT_FALSE(SaveTextFile(u"C:\\out.txt", u"\u4E2D", -1, SuiString::kEncodingAnsi, false));
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_FALSE(SaveTextFile(u"", u"x", -1, SuiString::kEncodingAnsi, false));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SuiStringTest, SaveTextFileLeavesTheOldFileWhenAWriteFails) {
    machine->disk().WriteFile("C:\\keep\\settings.txt", "old content");
    // Only the first WriteFile call fails. The save must leave the old file untouched and must not
    // leave any extra file in its folder.
    machine->failures().Fail("WriteFile", ERROR_DISK_FULL, 1);
    EXPECT_FALSE(SaveTextFile(u"C:\\keep\\settings.txt", u"new content", -1, SuiString::kEncodingUtf8, true));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(ReadAll(*machine, "C:\\keep\\settings.txt"), "old content") << "byte-identical";
    // Resolve maps the simulated folder to a host directory, so its entries can be counted with
    // std::filesystem.
    auto folder = machine->disk().Resolve("C:\\keep", "C:\\").host;
    auto files = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1) << "no temporary file left behind";
    // A failed flush must also leave the old content in place.
    machine->failures().Fail("FlushFileBuffers", ERROR_WRITE_FAULT, 1);
    EXPECT_FALSE(SaveTextFile(u"C:\\keep\\settings.txt", u"new content", -1, SuiString::kEncodingUtf8, true));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_EQ(ReadAll(*machine, "C:\\keep\\settings.txt"), "old content");
    ASSERT_TRUE(SaveTextFile(u"C:\\keep\\settings.txt", u"new content", -1, SuiString::kEncodingAnsi, true));
    EXPECT_EQ(ReadAll(*machine, "C:\\keep\\settings.txt"), "new content");
}

TEST_F(SuiStringTest, SaveTextFileKeepsHiddenAndSystemAttributes) {
    machine->disk().WriteFile("C:\\hidden.txt", "old");
    // The save must carry both attributes over to the new content.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SaveTextFile(u"C:\\hidden.txt", u"new", -1, SuiString::kEncodingAnsi, false));
    EXPECT_EQ(ReadAll(*machine, "C:\\hidden.txt"), "new");
    DWORD attributes = GetFileAttributesW(u"C:\\hidden.txt");
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

}  // namespace
