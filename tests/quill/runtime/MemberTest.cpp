// Member trees: the text forms of every value type (strict and not), Base64, and the accessors.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <cstring>
#include <ctime>
#include <string>

#include "quill/runtime/Member.h"
#include "tests/quill/runtime/LogCapture.h"
#include "tests/quill/runtime/SampleSchema.h"
#include "tests/quill/runtime/StringSink.h"
#include "tests/support/CaseNames.h"

namespace {

using quilltest::AppendToString;

// Local time of the codecs is the process's time zone: pin one without daylight saving, five hours
// behind UTC, so local texts have a known meaning.
class PinnedZone : public ::testing::Test {
protected:
    // Remembers whether TZ was set at all, not just its text, so TearDown can restore an unset
    // variable. tzset makes the C library reread TZ; without it, local-time conversions could keep
    // the previous zone. In the POSIX form XYZ5, the positive 5 counts hours west of UTC.
    void SetUp() override {
        const char* old = getenv("TZ");
        saved_ = old ? old : "";
        hadZone_ = old != nullptr;
        setenv("TZ", "XYZ5", 1);
        tzset();
    }
    // Unsets TZ when it had been absent rather than setting it to the saved empty string, since an
    // empty TZ is a different setting from none. tzset then reloads that zone for later tests.
    void TearDown() override {
        if (hadZone_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string saved_;
    bool hadZone_ = false;
};

// One row of the codec table. strict adds QUILL_VALUE_STRICT to the parse and ok is the expected
// parse result. written is read only when ok is true, so failing rows leave it null.
struct CodecCase {
    int32_t type;
    const char* text;
    bool strict;
    bool ok;
    const char* written;  // the text form written back after a successful parse
};

// Makes a fresh member of the row's type and parses the text into it with the sample enum lists.
// On success it writes the member back without flags through AppendToString and checks that the
// reported count equals the bytes appended. The node is freed on both paths; a failed parse
// returns an empty string with *ok false.
std::string RoundTrip(const CodecCase& c, bool* ok) {
    QUILL_Member* node = QUILL_Type_New(c.type);
    EXPECT_NE(node, nullptr);
    *ok = QUILL_Type_Deserialize(c.type, sample::kEnumLists, node, c.text, c.strict ? QUILL_VALUE_STRICT : 0) != 0;
    std::string out;
    if (*ok) {
        size_t written = 0;
        EXPECT_TRUE(QUILL_Type_Serialize(c.type, sample::kEnumLists, &written, AppendToString, &out, node, 0));
        EXPECT_EQ(written, out.size());
    }
    QUILL_Member_Free(node);
    return out;
}

// Worked DateTime rows: "+01:00" is an hour ahead of UTC, so 05:06:07 becomes 04:06:07Z and the
// .123 fraction is dropped. "-02:30" adds 2:30, giving 07:36:07Z, and a text with no zone is read
// in the pinned zone, giving 10:06:07Z. "2012-02-30T24:00:00Z" rolls over: February 2012 has 29
// days, so day 30 is March 1 and hour 24 is midnight of March 2. Strict rows reject the blanks
// that non-strict rows trim; Bool rejects them either way.
const CodecCase kCodecCases[] = {
    // Int and Long
    {QUILL_TYPE_INT, "42", false, true, "42"},
    {QUILL_TYPE_INT, " 42 ", false, true, "42"},
    {QUILL_TYPE_INT, " 42 ", true, false, nullptr},
    {QUILL_TYPE_INT, "42 ", true, false, nullptr},
    {QUILL_TYPE_INT, "+7", true, true, "7"},
    {QUILL_TYPE_INT, "-0", false, true, "0"},
    {QUILL_TYPE_INT, "4 2", false, false, nullptr},
    {QUILL_TYPE_INT, "", false, false, nullptr},
    {QUILL_TYPE_INT, "-", false, false, nullptr},
    {QUILL_TYPE_INT, "0x10", false, false, nullptr},
    {QUILL_TYPE_INT, "-2147483648", true, true, "-2147483648"},
    {QUILL_TYPE_INT, "2147483648", false, false, nullptr},
    {QUILL_TYPE_LONG, "9223372036854775807", true, true, "9223372036854775807"},
    {QUILL_TYPE_LONG, "-9223372036854775808", true, true, "-9223372036854775808"},
    {QUILL_TYPE_LONG, "9223372036854775808", false, false, nullptr},
    {QUILL_TYPE_LONG, "\t12\n", false, true, "12"},
    // Bool: never any blank space
    {QUILL_TYPE_BOOL, "true", true, true, "true"},
    {QUILL_TYPE_BOOL, "false", false, true, "false"},
    {QUILL_TYPE_BOOL, "true ", false, false, nullptr},
    {QUILL_TYPE_BOOL, " true", false, false, nullptr},
    {QUILL_TYPE_BOOL, "True", false, false, nullptr},
    {QUILL_TYPE_BOOL, "1", false, false, nullptr},
    // DateTime (local time is five hours behind UTC in these tests)
    {QUILL_TYPE_DATETIME, "2012-03-04T05:06:07Z", true, true, "2012-03-04T05:06:07Z"},
    {QUILL_TYPE_DATETIME, "2012-03-04T05:06:07.123+01:00", true, true, "2012-03-04T04:06:07Z"},
    {QUILL_TYPE_DATETIME, "2012-03-04T05:06:07-02:30", true, true, "2012-03-04T07:36:07Z"},
    {QUILL_TYPE_DATETIME, "2012-03-04T05:06:07", true, true, "2012-03-04T10:06:07Z"},
    {QUILL_TYPE_DATETIME, "2012-02-30T24:00:00Z", true, true, "2012-03-02T00:00:00Z"},
    {QUILL_TYPE_DATETIME, "1970-01-01T00:00:00Z", true, true, "1970-01-01T00:00:00Z"},
    {QUILL_TYPE_DATETIME, " 2012-03-04T05:06:07Z ", false, true, "2012-03-04T05:06:07Z"},
    {QUILL_TYPE_DATETIME, " 2012-03-04T05:06:07Z", true, false, nullptr},
    {QUILL_TYPE_DATETIME, "2012-03-04 05:06:07Z", false, false, nullptr},
    {QUILL_TYPE_DATETIME, "12-03-04T05:06:07Z", false, false, nullptr},
    {QUILL_TYPE_DATETIME, "2012-03-04T05:06:07+0100", false, false, nullptr},
    {QUILL_TYPE_DATETIME, "2012-03-04T05:06:07ZZ", false, false, nullptr},
    {QUILL_TYPE_DATETIME, "", false, false, nullptr},
    // IPAddress
    {QUILL_TYPE_IPADDRESS, "192.168.001.254", true, true, "192.168.1.254"},
    {QUILL_TYPE_IPADDRESS, " 10.0.0.1 ", false, true, "10.0.0.1"},
    {QUILL_TYPE_IPADDRESS, " 10.0.0.1", true, false, nullptr},
    {QUILL_TYPE_IPADDRESS, "1.2.3.256", false, false, nullptr},
    {QUILL_TYPE_IPADDRESS, "1.2.3", false, false, nullptr},
    {QUILL_TYPE_IPADDRESS, "1234.1.1.1", false, false, nullptr},
    {QUILL_TYPE_IPADDRESS, "1.2.3.4.5", false, false, nullptr},
    {QUILL_TYPE_IPADDRESS, "", false, true, "0.0.0.0"},
    {QUILL_TYPE_IPADDRESS, "  ", false, true, "0.0.0.0"},
    {QUILL_TYPE_IPADDRESS, "", true, false, nullptr},
    // MACAddress
    {QUILL_TYPE_MACADDRESS, "00:1a:2B:3c:4D:5e", true, true, "00:1A:2B:3C:4D:5E"},
    {QUILL_TYPE_MACADDRESS, "0:1a:2b:3c:4d:5e", false, false, nullptr},
    {QUILL_TYPE_MACADDRESS, "00-1a-2b-3c-4d-5e", false, false, nullptr},
    {QUILL_TYPE_MACADDRESS, "00:1a:2b:3c:4d:5e:6f", false, false, nullptr},
    {QUILL_TYPE_MACADDRESS, "", false, true, "00:00:00:00:00:00"},
    {QUILL_TYPE_MACADDRESS, "", true, false, nullptr},
    // UUID: bytes in text order, written in lower case
    {QUILL_TYPE_UUID, "0123ABCD-4567-89ab-cdef-0123456789AB", true, true, "0123abcd-4567-89ab-cdef-0123456789ab"},
    {QUILL_TYPE_UUID, "0123abcd456789abcdef0123456789ab", false, false, nullptr},
    {QUILL_TYPE_UUID, "0123abcd-4567-89ab-cdef-0123456789a", false, false, nullptr},
    {QUILL_TYPE_UUID, "", false, false, nullptr},
    // IPv6Address: always written in full
    {QUILL_TYPE_IPV6ADDRESS, "::1", true, true, "0000:0000:0000:0000:0000:0000:0000:0001"},
    {QUILL_TYPE_IPV6ADDRESS, "fe80::", true, true, "fe80:0000:0000:0000:0000:0000:0000:0000"},
    {QUILL_TYPE_IPV6ADDRESS, "::ffff:1.2.3.4", true, true, "0000:0000:0000:0000:0000:ffff:0102:0304"},
    {QUILL_TYPE_IPV6ADDRESS, "2001:DB8:0:0:8:800:200C:417A", true, true, "2001:0db8:0000:0000:0008:0800:200c:417a"},
    {QUILL_TYPE_IPV6ADDRESS, "1:2:3:4:5:6:7::", true, true, "0001:0002:0003:0004:0005:0006:0007:0000"},
    {QUILL_TYPE_IPV6ADDRESS, "1::8", false, true, "0001:0000:0000:0000:0000:0000:0000:0008"},
    {QUILL_TYPE_IPV6ADDRESS, " ::1 ", false, true, "0000:0000:0000:0000:0000:0000:0000:0001"},
    {QUILL_TYPE_IPV6ADDRESS, "::1 ", true, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "1:2:3:4:5:6:7:8:9", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "1:2:3:4:5:6:7:8::", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "1::2::3", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "::", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, ":1::", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "1:", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "12345::", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "1:2:3:4:5:6:7", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "::1.2.3.256", false, false, nullptr},
    {QUILL_TYPE_IPV6ADDRESS, "", false, true, "0000:0000:0000:0000:0000:0000:0000:0000"},
    {QUILL_TYPE_IPV6ADDRESS, "", true, false, nullptr},
    // Blob: Base64 with padding; blank space (isspace) anywhere is skipped
    {QUILL_TYPE_BLOB, "QQ==", true, true, "QQ=="},
    {QUILL_TYPE_BLOB, "Q Q\r\n=\t=", false, true, "QQ=="},
    {QUILL_TYPE_BLOB, "\vQ\fQ==\v", false, true, "QQ=="},
    {QUILL_TYPE_BLOB, "\vQQ==", true, false, nullptr},
    {QUILL_TYPE_BLOB, "QUJD", true, true, "QUJD"},
    {QUILL_TYPE_BLOB, "QUI=", true, true, "QUI="},
    {QUILL_TYPE_BLOB, "", true, true, ""},
    {QUILL_TYPE_BLOB, "QQ", false, false, nullptr},
    {QUILL_TYPE_BLOB, "QQ=", false, false, nullptr},
    {QUILL_TYPE_BLOB, "QQ==QQ==", false, false, nullptr},
    {QUILL_TYPE_BLOB, "Q===", false, false, nullptr},
    {QUILL_TYPE_BLOB, "Q@==", false, false, nullptr},
    // String: the text as given
    {QUILL_TYPE_STRING, "  a \"b\" <c> ", true, true, "  a \"b\" <c> "},
    {QUILL_TYPE_STRING, "", true, true, ""},
    // Enum: exact, case-sensitive; unknown texts are -1 (written empty) unless strict
    {sample::kKindEnum, "Computer", true, true, "Computer"},
    {sample::kKindEnum, "computer", false, true, ""},
    {sample::kKindEnum, " Router", false, true, ""},
    {sample::kKindEnum, "computer", true, false, nullptr},
};

// The type, strictness and text of a case: its name and its printed form.
std::string Describe(const CodecCase& c) {
    // The raw text may be empty or hold spaces, tabs, quotes and newlines, so the name builder
    // receives it together with the row index. For example, the strict "+7" Int row gives "type",
    // the type number, then "_strict_+7".
    return "type" + std::to_string(c.type) + (c.strict ? "_strict_" : "_") + c.text;
}

// GoogleTest finds PrintTo by argument-dependent lookup in CodecCase's namespace and uses it to
// print a parameter in failure output instead of raw bytes.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << Describe(c); }

// Deriving from PinnedZone gives every parameterized row the fixed time zone the DateTime rows
// depend on.
class ValueCodec : public PinnedZone, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(ValueCodec, ParsesAndWritesBack) {
    const CodecCase& c = GetParam();
    bool ok = false;
    std::string written = RoundTrip(c, &ok);
    // ASSERT_EQ ends the case when the parse result is wrong, so the written text is compared only
    // for rows expected to succeed, whose written field is non-null.
    ASSERT_EQ(ok, c.ok) << "text \"" << c.text << "\" strict " << c.strict;
    if (ok) {
        EXPECT_EQ(written, c.written) << "text \"" << c.text << "\"";
    }
}

// Names come from the row index plus its description, so rows that differ only in strictness, such
// as the two " 42 " Int rows, still get distinct names.
INSTANTIATE_TEST_SUITE_P(Table, ValueCodec, ::testing::ValuesIn(kCodecCases), [](const auto& info) {
    return testsupport::TableCaseName(info.index, Describe(info.param));
});

TEST_F(PinnedZone, DateTimeValuesAreSecondsSinceTheEpoch) {
    int64_t value = 0;
    ASSERT_TRUE(QUILL_Parse_DateTime(&value, "2012-03-04T05:06:07Z"));
    EXPECT_EQ(value, 1330837567);
    ASSERT_TRUE(QUILL_Parse_DateTime(&value, "2012-03-04T05:06:07.123+01:00"));
    EXPECT_EQ(value, 1330833967);
    ASSERT_TRUE(QUILL_Parse_DateTime(&value, "2012-03-04T05:06:07"));
    EXPECT_EQ(value, 1330837567 + 5 * 3600);
    std::string out;
    size_t written = 0;
    ASSERT_TRUE(QUILL_Serialize_DateTime(&written, AppendToString, &out, 0, 0));
    EXPECT_EQ(out, "1970-01-01T00:00:00Z");
}

// Each failed parse logs one level-0 line naming the type, followed by the whole input after a
// newline. The unknown enum text "Tablet" still parses, to -1, yet also logs a line, so three
// calls yield three lines.
TEST(ValueCodecLog, FailuresAreLoggedWithTheWholeText) {
    quilltest::LogCapture log;
    int32_t value = 0;
    EXPECT_FALSE(QUILL_Parse_Int(&value, "4 2"));
    uint8_t mac[6];
    EXPECT_FALSE(QUILL_Parse_MACAddress(mac, "00-1a"));
    int32_t kind = 0;
    EXPECT_TRUE(QUILL_Parse_Enum(&kind, &sample::kReply, sample::kKindEnum, "Tablet"));
    EXPECT_EQ(kind, -1);
    ASSERT_EQ(log.member.size(), 3u);
    EXPECT_EQ(log.member[0].text, "Failed to deserialize Int value:\n4 2\n");
    EXPECT_EQ(log.member[1].text, "Failed to deserialize MACAddress value:\n00-1a\n");
    EXPECT_EQ(log.member[2].text, "Failed to deserialize enum value:\nTablet\n");
    for (const auto& line : log.member) EXPECT_EQ(line.level, 0);
    // The message is cut at 511 bytes.
    log.member.clear();
    // With the prefix seen above, the whole message would pass 2000 bytes, so a size of 511 shows
    // it was cut rather than sent whole.
    std::string longText(2000, 'x');
    int64_t longValue = 0;
    EXPECT_FALSE(QUILL_Parse_Long(&longValue, longText.c_str()));
    ASSERT_EQ(log.member.size(), 1u);
    EXPECT_EQ(log.member[0].text.size(), 511u);
}

// Runs without LogCapture so the hook can be set directly. The counters are static because only a
// lambda without captures converts to the plain function pointer the hook takes. The comma
// operator stores the flags and counts the call in one statement.
TEST(ValueCodecLog, HookFlagsComeBackAndNoHookMeansSilence) {
    int32_t value = 0;
    EXPECT_FALSE(QUILL_Parse_Int(&value, "x"));  // no hook: nothing happens
    static uint32_t seenFlags = 0;
    static int calls = 0;
    QUILL_Log_SetHook([](int, uint32_t flags, const char*) { seenFlags = flags, ++calls; }, 7);
    EXPECT_FALSE(QUILL_Parse_Int(&value, "x"));
    // Removing the hook before the checks keeps later tests in the binary from calling into this
    // lambda.
    QUILL_Log_SetHook(nullptr, 0);
    // A single call shows the earlier hookless failure was not delivered later. The 7 given with
    // the hook comes back as the flags argument.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenFlags, 7u);
}

// written starts at 99 to show the writer overwrites it. An enum of -1 writes nothing with a count
// of 0, while the same value under QUILL_VALUE_STRICT fails.
TEST(ValueWriter, EnumsAndStandaloneWriters) {
    QUILL_Member node = {};
    node.type = sample::kKindEnum;
    node.value.enumValue = -1;
    std::string out;
    size_t written = 99;
    EXPECT_TRUE(QUILL_Type_Serialize(node.type, sample::kEnumLists, &written, AppendToString, &out, &node, 0));
    EXPECT_EQ(out, "");
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(QUILL_Type_Serialize(node.type, sample::kEnumLists, &written, AppendToString, &out, &node,
                                      QUILL_VALUE_STRICT));
    node.value.enumValue = 7;  // outside the list: treated as unknown
    EXPECT_FALSE(QUILL_Serialize_Enum(&written, AppendToString, &out, &sample::kReply, sample::kKindEnum, 7, 1, 0));

    out.clear();
    const uint8_t address[4] = {192, 168, 1, 1};
    ASSERT_TRUE(QUILL_Serialize_IPAddress(&written, AppendToString, &out, address, 1));
    EXPECT_EQ(written, 12u);  // eleven characters and the NUL
    // A std::string built from a plain literal would stop at the embedded NUL, so the expected
    // text is built with an explicit length of 12.
    EXPECT_EQ(out, std::string("192.168.1.1\0", 12));

    out.clear();
    // Worked Base64: FB FF 00 is 11111011 11111111 00000000, which regroups into six-bit values
    // 62, 63, 60 and 0. The standard alphabet writes these as "+/8A", four characters with no
    // padding, since three bytes fill one group.
    const uint8_t bytes[] = {0xFB, 0xFF, 0x00};
    ASSERT_TRUE(QUILL_Serialize_Blob(&written, AppendToString, &out, bytes, 3, 0));
    EXPECT_EQ(out, "+/8A");
    EXPECT_EQ(written, 4u);
}

// length is the buffer capacity on input and the decoded size on output. "QUJD" decodes to three
// bytes, so a capacity of 1 fails yet reports 3, letting the caller size the buffer.
TEST(ValueParser, BlobIntoCallerBuffer) {
    uint8_t buffer[4] = {};
    uint32_t length = 1;
    EXPECT_FALSE(QUILL_Parse_Blob(buffer, &length, "QUJD"));  // too small, size reported
    EXPECT_EQ(length, 3u);
    length = sizeof buffer;
    ASSERT_TRUE(QUILL_Parse_Blob(buffer, &length, "QUJD"));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(memcmp(buffer, "ABC", 3), 0);
    length = sizeof buffer;
    // A null buffer fails even when the stated capacity would fit.
    EXPECT_FALSE(QUILL_Parse_Blob(nullptr, &length, "QUJD"));
}

// ---- Base64 streams ----

TEST(Base64, EncodesAcrossCallsWithPadding) {
    std::string out;
    QUILL_Base64Stream stream = {AppendToString, &out, 0, 0};
    size_t written = 0, total = 0;
    const uint8_t text[] = "Hello";
    // Feeding "Hello" one byte per call checks that partial groups carry over between calls; only
    // the five letters are fed, not the array's closing NUL.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(QUILL_Base64_Encode(&written, &stream, text + i, 1));
        total += written;
    }
    // The first three bytes make four characters. EncodeEnd turns the remaining "lo" into three
    // characters plus one '=', hence eight in total.
    ASSERT_TRUE(QUILL_Base64_EncodeEnd(&written, &stream));
    total += written;
    EXPECT_EQ(out, "SGVsbG8=");
    EXPECT_EQ(total, 8u);
    // A second EncodeEnd has nothing pending, so it adds no further padding.
    ASSERT_TRUE(QUILL_Base64_EncodeEnd(&written, &stream));
    EXPECT_EQ(written, 0u);
}

// "S G V s" shows blanks are skipped, and "SGVsb" leaves one character of an unfinished group. The
// '=' rows show padding only at the end of a final group, "QQ==Q" shows nothing may follow
// padding, and "QQ-=" that '-' is outside the alphabet.
TEST(Base64, DecodeStatesTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    } cases[] = {
        {"SGVsbG8=", true, "Hello"}, {"SGVsbA==", true, "Hell"}, {"SGVs", true, "Hel"}, {"", true, ""},
        {"S G V s", true, "Hel"},    {"SGVsb", false, nullptr},  {"=QQQ", false, nullptr},
        {"Q=QQ", false, nullptr},    {"QQ=Q", false, nullptr},   {"QQ==Q", false, nullptr}, {"QQ-=", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        QUILL_Base64Stream stream = {AppendToString, &out, 0, 0};
        // A row passes only if both Decode and DecodeEnd succeed; the && skips DecodeEnd once
        // Decode has failed.
        bool ok = QUILL_Base64_Decode(nullptr, &stream, c.text, strlen(c.text)) && QUILL_Base64_DecodeEnd(&stream);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

// ---- Accessors ----

class Tree : public ::testing::Test {
protected:
    // Each test leaves its children in root_ for TearDown to release along with the struct.
    void SetUp() override { QUILL_XML_Struct_Init(&root_); }
    void TearDown() override { QUILL_XML_Struct_Free(&root_); }
    int Count() const {
        int n = 0;
        // Walks the singly linked next chain from first, so the count also checks that removals
        // left the chain intact.
        for (QUILL_Member* c = root_.value.structValue.first; c; c = c->next) ++n;
        return n;
    }
    QUILL_Member root_;
};

// Set finds an existing child with the element and changes it in place, returning the same member,
// while Append adds a second one regardless. Find returns the earlier of the two, which holds 2.
// Get returns its default for a missing element or a null parent, and last follows the append.
TEST_F(Tree, SetUpdatesInPlaceAndAppendAlwaysAppends) {
    EXPECT_EQ(root_.element, -1);
    QUILL_Member* first = QUILL_XML_Set_Int(&root_, sample::kRevision, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QUILL_XML_Set_Int(&root_, sample::kRevision, 2), first);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(QUILL_XML_Get_Int(&root_, sample::kRevision, -1), 2);
    QUILL_XML_Append_Int(&root_, sample::kRevision, 3);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(*QUILL_XML_Find_Int(&root_, sample::kRevision), 2);
    EXPECT_EQ(QUILL_XML_Get_Int(&root_, sample::kError, -1), -1);
    EXPECT_EQ(QUILL_XML_Get_Int(nullptr, sample::kError, -5), -5);
    EXPECT_EQ(root_.value.structValue.last->value.intValue, 3);
}

// Get_Member with QUILL_TYPE_INT meets the String child first, logs one level-1 warning about the
// type, and goes on to the later Int child. Get_String, asking for the string type, stops at the
// first.
TEST_F(Tree, TypeMismatchIsLoggedAndTheLaterChildFound) {
    quilltest::LogCapture log;
    QUILL_XML_Append_String(&root_, sample::kNote, "text");
    QUILL_Member* second = QUILL_XML_Append_Int(&root_, sample::kNote, 5);
    EXPECT_EQ(QUILL_XML_Get_Member(&root_, sample::kNote, QUILL_TYPE_INT), second);
    ASSERT_EQ(log.member.size(), 1u);
    EXPECT_EQ(log.member[0].level, 1);
    EXPECT_EQ(log.member[0].text,
              "QUILL_XML_Get_Member() found a member matching the requested element, but with a different type than "
              "requested.  Verify the type and element parameters are correct.\n");
    EXPECT_STREQ(QUILL_XML_Get_String(&root_, sample::kNote), "text");
    EXPECT_EQ(QUILL_XML_Get_Member(nullptr, sample::kNote, QUILL_TYPE_INT), nullptr);
}

// Removing a member from a struct that does not hold it returns 0. Removing the tail must move
// last back to b, or the next append would not link after b; removing the head moves first to b.
// Once every child is gone, a Count of 1 after appending shows first and last were both reset.
TEST_F(Tree, RemoveKeepsTheListConsistent) {
    QUILL_Member* a = QUILL_XML_Append_Int(&root_, 1, 1);
    QUILL_Member* b = QUILL_XML_Append_Int(&root_, 2, 2);
    QUILL_Member* c = QUILL_XML_Append_Int(&root_, 3, 3);
    QUILL_Member other;
    QUILL_XML_Struct_Init(&other);
    EXPECT_EQ(QUILL_XML_Remove_Member(&other, a), 0);
    EXPECT_EQ(QUILL_XML_Remove_Member(&root_, c), 1);  // the tail
    QUILL_Member* d = QUILL_XML_Append_Int(&root_, 4, 4);
    EXPECT_EQ(b->next, d);
    EXPECT_EQ(QUILL_XML_Remove_Member(&root_, a), 1);  // the head
    EXPECT_EQ(root_.value.structValue.first, b);
    EXPECT_EQ(QUILL_XML_Remove_Member(&root_, b), 1);
    EXPECT_EQ(QUILL_XML_Remove_Member(&root_, d), 1);
    EXPECT_EQ(root_.value.structValue.first, nullptr);
    QUILL_XML_Append_Int(&root_, 5, 5);
    EXPECT_EQ(Count(), 1);
}

// Copy_Struct copies deeply: renaming the original leaves the copy's "laptop", and the copied blob
// has its own bytes at a different address.
TEST_F(Tree, CopiesAreDeepAndSetStructReplaces) {
    QUILL_Member* device = QUILL_XML_Append_Struct(&root_, sample::kDevice);
    QUILL_XML_Set_String(device, sample::kFriendlyName, "laptop");
    const uint8_t icon[] = {1, 2, 3};
    QUILL_XML_Set_Blob(device, sample::kIcon, icon, 3);
    QUILL_XML_Set_Enum(device, sample::kKind, sample::kKindEnum, 1);

    QUILL_Member copy;
    QUILL_XML_Struct_Init(&copy);
    ASSERT_TRUE(QUILL_XML_Copy_Struct(&copy, &root_));
    QUILL_Member* copied = QUILL_XML_Get_Struct(&copy, sample::kDevice);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, device);
    QUILL_XML_Set_String(device, sample::kFriendlyName, "changed");
    EXPECT_STREQ(QUILL_XML_Get_String(copied, sample::kFriendlyName), "laptop");
    uint32_t length = 0;
    const uint8_t* data = QUILL_XML_Get_Blob(copied, sample::kIcon, &length);
    ASSERT_EQ(length, 3u);
    EXPECT_NE(data, icon);
    EXPECT_EQ(memcmp(data, icon, 3), 0);
    EXPECT_EQ(QUILL_XML_Get_Enum(copied, sample::kKind, sample::kKindEnum, -1), 1);

    // Set_Struct replaces the children of the existing struct member with copies of the source's.
    QUILL_Member* replaced = QUILL_XML_Set_Struct(&root_, sample::kDevice, copied);
    // Set_Struct returns the existing device member rather than a new one. Its name is back to the
    // copy's "laptop", and root_ still holds one child.
    EXPECT_EQ(replaced, device);
    EXPECT_STREQ(QUILL_XML_Get_String(device, sample::kFriendlyName), "laptop");
    EXPECT_EQ(Count(), 1);
    // Reset_Struct empties it; Set_Blank finds or appends.
    EXPECT_EQ(QUILL_XML_Reset_Struct(&root_, sample::kDevice), device);
    EXPECT_EQ(device->value.structValue.first, nullptr);
    QUILL_Member* blank = QUILL_XML_Set_Blank(&root_, sample::kNote);
    EXPECT_EQ(QUILL_XML_Set_Blank(&root_, sample::kNote), blank);
    // copy is freed here because the fixture releases only root_.
    QUILL_XML_Struct_Free(&copy);
}

TEST(Addresses, EqualityAndNumbers) {
    uint8_t a[4];
    // The number is read most significant byte first: 0xC0 is 192 and the final 0x01 is the last
    // 1.
    QUILL_IPAddress_FromUInt32(a, 0xC0A80101u);
    const uint8_t expected[4] = {192, 168, 1, 1};
    EXPECT_TRUE(QUILL_IPAddress_Equal(a, expected));
    EXPECT_EQ(QUILL_IPAddress_ToUInt32(expected), 0xC0A80101u);
    const uint8_t m1[6] = {0, 1, 2, 3, 4, 5}, m2[6] = {0, 1, 2, 3, 4, 6};
    // These two addresses differ only in their last byte, so that byte alone decides the result.
    EXPECT_FALSE(QUILL_MACAddress_Equal(m1, m2));
}

}  // namespace
