/*
 * Checks the helpers that write their results into a SuiString: byte counts and integers for given
 * locales, grouping strings, ISO 8601 times, GUIDs, dates and system messages, then path edits and
 * directory queries. Each helper returns a bool, and the failures checked here also set the
 * thread's last error. Several helpers leave the string empty on failure, while ToShortPath keeps
 * its input. The tests run in a FrameworkTest fixture whose simulated machine can be told to fail
 * particular calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiFormat.h"
#include "sui/win/core/SuiPaths.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/PythonReference.h"

namespace {

using suitest::U16Text;
using suitest::Utf8;
using SuiFormatTest = suitest::FrameworkTest;

TEST_F(SuiFormatTest, ByteCountsInEnglishAndGerman) {
    struct Case {
        LCID locale;
        uint64_t count;
        const char16_t* expected;
    } cases[] = {
        {0x0409, 1023, u"1,023 bytes"},  {0x0409, 1024, u"1 KB"},       {0x0409, 1536, u"1.50 KB"},
        {0x0409, 10752, u"10.5 KB"},     {0x0409, 102400, u"100 KB"},   {0x0409, 1048576, u"1 MB"},
        {0x0409, 1025, u"1 KB"},         {0x0409, 5ull << 30, u"5 GB"}, {0x0409, 5ull << 40, u"5120 GB"},
        {0x0409, 1080, u"1.05 KB"},      {0x0409, 0, u"0 bytes"},
        {0x0407, 1023, u"1.023 bytes"},  {0x0407, 1536, u"1,50 KB"},    {0x0407, 10752, u"10,5 KB"},
        {0x0407, 3ull << 29, u"1,50 GB"},
    };
    // Below 1024 the count is shown in bytes with digit grouping. Above that it is scaled:
    // 1536/1024 = 1.5 gives "1.50 KB" and 1080/1024 ≈ 1.055 gives "1.05 KB", three significant
    // digits with the rest cut off. An exact or near-exact unit drops its decimals, so 1024 and
    // 1025 both give "1 KB". GB is the largest unit, so 5 × 2^40 gives "5120 GB". German swaps the
    // group and decimal separators.
    for (const Case& c : cases) {
        SuiString s;
        ASSERT_TRUE(FormatByteCount(s, c.locale, c.count)) << c.count;
        EXPECT_EQ(U16Text(s), c.expected) << c.count << " in " << c.locale;
    }
    SuiString s;
    // A pattern replaces the default wording: with "##=#", a count of 5 gives "#=5".
    ASSERT_TRUE(FormatByteCount(s, 0x0409, 5, u"##=#"));
    EXPECT_EQ(U16Text(s), u"#=5");
}

TEST_F(SuiFormatTest, IntegersDatesAndGuids) {
    UINT grouping = 0;
    struct Case {
        const char16_t* text;
        bool ok;
        UINT grouping;
    } groupings[] = {{u"3;0", true, 3}, {u"3;2;0", true, 32}, {u"3", true, 30}, {u"3;2", true, 320}, {u"", true, 0}, {u"3;x", false, 0}};
    for (const Case& c : groupings) {
        EXPECT_EQ(ParseLocaleGrouping(c.text, &grouping), c.ok) << Utf8(c.text);
        if (c.ok) {
            EXPECT_EQ(grouping, c.grouping) << Utf8(c.text);
        }
    }
    SuiString s;
    ASSERT_TRUE(FormatGroupedInteger(s, 0x0409, -1234567));
    EXPECT_EQ(U16Text(s), u"-1,234,567");
    ASSERT_TRUE(FormatInteger(s, false, 0x0409, -1234567));
    EXPECT_EQ(U16Text(s), u"-1234567");
    ASSERT_TRUE(FormatGroupedInteger(s, 0x0439, 12345678));  // hi-IN groups 3;2;0
    // 3;2;0 takes three digits from the right and then pairs: 12345678 becomes 1,23,45,678.
    EXPECT_EQ(U16Text(s), u"1,23,45,678");

    // SYSTEMTIME fields are year, month, weekday, day, hour, minute, second and milliseconds; the
    // output has no milliseconds, and 29 February 2012 is a valid leap day.
    ASSERT_TRUE(FormatIso8601(s, SYSTEMTIME{2012, 2, 3, 29, 13, 5, 9, 500}));
    EXPECT_EQ(U16Text(s), u"2012-02-29T13:05:09");
    // Year 1600 is rejected with ERROR_INVALID_DATA and the string is emptied; hour 24 is rejected
    // as well.
    EXPECT_FALSE(FormatIso8601(s, SYSTEMTIME{1600, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(FormatIso8601(s, SYSTEMTIME{2012, 1, 0, 1, 24, 0, 0, 0}));

    GUID guid{0x0123ABCD, 0x4567, 0x89EF, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};
    ASSERT_TRUE(FormatGuid(s, &guid));
    // The first two bytes of the last eight-byte group come before the final hyphen, and the other
    // six follow it.
    EXPECT_EQ(U16Text(s), u"{0123ABCD-4567-89EF-A0B1-C2D3E4F50617}");
    EXPECT_FALSE(FormatGuid(s, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    SYSTEMTIME date{2012, 5, 2, 1, 10, 30, 0, 0};
    // An explicit picture string overrides the locale's order, and dd pads day 1 to 01.
    ASSERT_TRUE(FormatDate(s, 0x0407, 0, &date, u"dd.MM.yyyy"));
    EXPECT_EQ(U16Text(s), u"01.05.2012");
    ASSERT_TRUE(FormatSystemMessage(s, ERROR_ACCESS_DENIED));
    EXPECT_EQ(U16Text(s), u"Access is denied.\r\n");
    // A code with no system message fails and leaves the string empty.
    EXPECT_FALSE(FormatSystemMessage(s, 0xDEAD));
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(SuiFormatTest, PathOperations) {
    SuiString s(u"C:\\Program Files\\App");
    // The ".." removes the last component, App, before Other\setup.exe is appended.
    ASSERT_TRUE(AppendPath(s, u"..\\Other\\setup.exe"));
    EXPECT_EQ(U16Text(s), u"C:\\Program Files\\Other\\setup.exe");
    ASSERT_TRUE(RenameExtension(s, u".log"));
    EXPECT_EQ(U16Text(s), u"C:\\Program Files\\Other\\setup.log");
    // The new extension must start with a dot; without one the call fails with
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(RenameExtension(s, u"log"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(QuoteSpaces(s));
    EXPECT_EQ(U16Text(s), u"\"C:\\Program Files\\Other\\setup.log\"");
    ASSERT_TRUE(Unquote(s));
    // Unquote restores the unquoted path, and RemoveFileSpec then drops setup.log.
    ASSERT_TRUE(RemoveFileSpec(s));
    EXPECT_EQ(U16Text(s), u"C:\\Program Files\\Other");
    ASSERT_TRUE(AddBackslash(s));
    EXPECT_EQ(U16Text(s), u"C:\\Program Files\\Other\\");
    ASSERT_TRUE(RemoveBackslash(s));
    ASSERT_TRUE(StripToRoot(s));
    EXPECT_EQ(U16Text(s), u"C:\\");
    ASSERT_TRUE(CombinePath(s, u"C:\\a", u"b.txt"));
    ASSERT_TRUE(StripPath(s));
    EXPECT_EQ(U16Text(s), u"b.txt");
    ASSERT_TRUE(RemoveExtension(s));
    ASSERT_TRUE(AddExtension(s, u".ini"));
    EXPECT_EQ(U16Text(s), u"b.ini");
    SuiString empty;
    // An empty string succeeds even when the extension has no dot.
    EXPECT_TRUE(AddExtension(empty, u"bad"));
    EXPECT_TRUE(empty.IsEmpty()) << "an empty string succeeds unchanged";

    SuiString tooLong;
    // A string of exactly MAX_PATH characters: the helpers that would make it longer fail, and
    // AppendPath also empties the copy.
    tooLong.AppendRepeated(u'x', MAX_PATH);
    SuiString copy(tooLong);
    EXPECT_FALSE(AppendPath(copy, u"y"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(copy.IsEmpty());
    copy = tooLong;
    EXPECT_FALSE(AddBackslash(copy));
    copy = tooLong;
    EXPECT_FALSE(QuoteSpaces(copy));
    copy = tooLong;
    copy.Append(u".txt");
    // RemoveExtension only shortens, so the 264 characters come down to 260, which is MAX_PATH.
    ASSERT_TRUE(RemoveExtension(copy)) << "the in-place ones take any length";
    EXPECT_EQ(copy.GetLength(), MAX_PATH);
    SuiString dotted(u"a.b");
    dotted.AppendRepeated(u'c', 300);
    // "a.b" followed by 300 c's is 303 characters; after the cut, the only dot is still at index
    // 1, so everything after it is the extension and it becomes ".z".
    ASSERT_TRUE(RenameExtension(dotted, u".z")) << "cut to 259 characters, then renamed";
    EXPECT_EQ(U16Text(dotted), u"a.z");

    ASSERT_TRUE(AssignWindowsDirectory(s));
    // These paths are the simulated machine's directories.
    EXPECT_EQ(U16Text(s), u"C:\\Windows");
    ASSERT_TRUE(AssignSystemDirectory(s));
    EXPECT_EQ(U16Text(s), u"C:\\Windows\\system32");
    ASSERT_TRUE(AssignExecutablePath(s));
    SuiString folder;
    ASSERT_TRUE(AssignExecutableFolder(folder));
    // The executable's full path starts with the folder the helper reports.
    EXPECT_TRUE(s.StartsWith(folder.c_str()));
    ASSERT_TRUE(AssignTempPath(s));
    EXPECT_TRUE(s.EndsWith(u"\\"));
    ASSERT_TRUE(s.Assign(u"C:\\Windows"));
    ASSERT_TRUE(ToShortPath(s));
    ASSERT_TRUE(s.Assign(u"C:\\missing\\file"));
    // A path that does not exist fails and the string is left as it was.
    EXPECT_FALSE(ToShortPath(s));
    EXPECT_EQ(U16Text(s), u"C:\\missing\\file") << "kept on failure";
    // An injected GetSystemDirectoryW failure makes AssignSystemDirectory fail and empty the
    // string.
    machine->failures().Fail("GetSystemDirectoryW", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(AssignSystemDirectory(s));
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
