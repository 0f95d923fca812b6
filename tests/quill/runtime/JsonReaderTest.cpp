// The streaming JSON reader: events, numbers, strings, encodings, errors with their offsets,
// chunking, re-entry guards and allocator hooks.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <cstring>
#include <string>

#include "quill/runtime/JsonReader.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Command.h"
#include "tools/quill-json-check/JsonTranscript.h"

namespace {

using quilljson::JsonTranscript;

// Input bytes and the expected transcript: one line per event, then "accepted" or "rejected
// error=N offset=M", with events emitted before an error kept in the transcript.
struct ReaderCase {
    std::string input;
    std::string transcript;
};

// Builds a string of an explicit length so embedded NUL bytes, needed for the UTF-16 and UTF-32
// cases, are not cut off.
std::string S(const char* bytes, size_t length) { return std::string(bytes, length); }

// The offset is a byte offset into the input: for "1 2" the error is at 2, where the second value
// starts, and for "  " it is 2, the end of the input. Integers out of the 64-bit range are
// clamped, e.g. 12345678901234567890 reports 9223372036854775807. In the UTF-16 cases offsets also
// count bytes: in "[\0\"\0\0\xDC" the lone low surrogate starts at byte 4.
const ReaderCase kCases[] = {
    {"[1, 2]", "start_array\nitem\nnumber 1 integer=1 flags=0\nitem\nnumber 2 integer=2 flags=0\nend_array\naccepted"},
    {"{}", "start_object\nend_object\naccepted"},
    {" [ ] ", "start_array\nend_array\naccepted"},
    {"{\"a\":[true,false,null],\"b\":{}}",
     "start_object\nmember \"a\" flags=0\nstart_array\nitem\nboolean true\nitem\nboolean false\nitem\nnull\n"
     "end_array\nmember \"b\" flags=0\nstart_object\nend_object\nend_object\naccepted"},
    // Top-level values of any kind; one value only.
    {"\"x\"", "string \"x\" flags=0\naccepted"},
    {"-12", "number -12 integer=-12 flags=0\naccepted"},
    {"true", "boolean true\naccepted"},
    {"1 2", "number 1 integer=1 flags=0\nrejected error=5 offset=2"},
    {"{} x", "start_object\nend_object\nrejected error=5 offset=3"},
    {"", "rejected error=4 offset=0"},
    {"  ", "rejected error=4 offset=2"},
    // Syntax
    {"{\"a\":}", "start_object\nmember \"a\" flags=0\nrejected error=6 offset=5"},
    {"[1,]", "start_array\nitem\nnumber 1 integer=1 flags=0\nrejected error=6 offset=3"},
    {"{\"a\" 1}", "start_object\nmember \"a\" flags=0\nrejected error=6 offset=5"},
    {"{1:2}", "start_object\nrejected error=6 offset=1"},
    {"[", "start_array\nrejected error=4 offset=1"},
    {"]", "rejected error=6 offset=0"},
    {"@", "rejected error=7 offset=0"},
    {"\xEF\xBB\xBF{}", "rejected error=7 offset=0"},  // a byte-order mark is no white space
    {"[x]", "start_array\nrejected error=8 offset=1"},
    {"truex", "rejected error=8 offset=0"},
    {"trUe", "rejected error=8 offset=0"},
    {"tru", "rejected error=4 offset=3"},
    {"[true1]", "start_array\nrejected error=8 offset=1"},
    // Numbers
    {"01", "rejected error=9 offset=0"},
    {"-a", "rejected error=9 offset=0"},
    {"1.", "rejected error=4 offset=2"},
    {"[1.]", "start_array\nrejected error=9 offset=1"},
    {"1e", "rejected error=4 offset=2"},
    {"1e+", "rejected error=4 offset=3"},
    {"[1.e1]", "start_array\nrejected error=9 offset=1"},
    {"12345678901234567890", "number 1.2345678901234567e+19 integer=9223372036854775807 flags=3\naccepted"},
    {"1e19", "number 1e+19 integer=9223372036854775807 flags=3\naccepted"},
    {"-1e19", "number -1e+19 integer=-9223372036854775808 flags=3\naccepted"},
    {"0.000", "number 0 integer=0 flags=0\naccepted"},
    {"-0", "number -0 integer=0 flags=0\naccepted"},
    {"1.0", "number 1 integer=1 flags=0\naccepted"},
    {"1.5e1", "number 15 integer=15 flags=0\naccepted"},
    {"1.5", "number 1.5 integer=1 flags=1\naccepted"},
    {"25E-1", "number 2.5 integer=2 flags=1\naccepted"},
    {"0e99999999999", "number 0 integer=0 flags=0\naccepted"},
    {"-9223372036854775808", "number -9.2233720368547758e+18 integer=-9223372036854775808 flags=0\naccepted"},
    {"9223372036854775807", "number 9.2233720368547758e+18 integer=9223372036854775807 flags=0\naccepted"},
    {"9223372036854775808", "number 9.2233720368547758e+18 integer=9223372036854775807 flags=3\naccepted"},
    {"100000000000000000000e-2", "number 1e+18 integer=1000000000000000000 flags=0\naccepted"},
    {"100000000000000000001e-2", "number 1e+18 integer=1000000000000000000 flags=1\naccepted"},
    // Long digit runs (read eight at a time when the whole token is in the chunk)
    {"12345678901234567", "number 12345678901234568 integer=12345678901234567 flags=0\naccepted"},
    {"0.00000000123456789012345678", "number 1.2345678901234568e-09 integer=0 flags=1\naccepted"},
    {"1.12345678901234567890123", "number 1.1234567890123457 integer=1 flags=1\naccepted"},
    {"1.0000000000000000000000000001", "number 1 integer=1 flags=1\naccepted"},
    {"123456789012345678901234567890", "number 1.2345678901234568e+29 integer=9223372036854775807 flags=3\naccepted"},
    {"99999999999999999999.99999999e-2", "number 1e+18 integer=999999999999999999 flags=1\naccepted"},
    {"[12345678.87654321e-3,-0.10000000000000000000000]",
     "start_array\nitem\nnumber 12345.67887654321 integer=12345 flags=1\nitem\nnumber -0.10000000000000001 "
     "integer=0 flags=1\nend_array\naccepted"},
    {"0.0000000000000000000000012345", "number 1.2345000000000001e-24 integer=0 flags=1\naccepted"},
    // The double is the nearest one to the decimal value (checked against strtod), never a rounded
    // mantissa scaled by a rounded power: mantissas beyond 53 bits, powers beyond 1e22, and digits
    // beyond the 19 of the mantissa, which still decide a tie between two doubles.
    {"9007199254740993000", "number 9.007199254740993e+18 integer=9007199254740993000 flags=0\naccepted"},
    {"40069663171919777600000", "number 4.0069663171919781e+22 integer=9223372036854775807 flags=3\naccepted"},
    {"960858e58", "number 9.6085799999999995e+63 integer=9223372036854775807 flags=3\naccepted"},
    {"37126323091557e-274", "number 3.7126323091557001e-261 integer=0 flags=1\naccepted"},
    {"9007199254740993.0000000000000000001", "number 9007199254740994 integer=9007199254740993 flags=1\naccepted"},
    {"-9007199254740993." + std::string(60, '0') + "1",
     "number -9007199254740994 integer=-9007199254740993 flags=1\naccepted"},
    {"9007199254740993." + std::string(900, '0') + "1",
     "number 9007199254740994 integer=9007199254740993 flags=1\naccepted"},
    {"2.4703282292062328e-324", "number 4.9406564584124654e-324 integer=0 flags=1\naccepted"},
    {"2.4703282292062327e-324", "number 0 integer=0 flags=1\naccepted"},
    {"1e400", "number inf integer=9223372036854775807 flags=3\naccepted"},
    {"-1e-400", "number -0 integer=0 flags=1\naccepted"},
    // Strings and escapes
    {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "string \"\\x22\\x5C/\\x08\\x0C\\x0A\\x0D\\x09\" flags=2\naccepted"},
    {"\"\\u00e9\\u20AC\"", "string \"\\xC3\\xA9\\xE2\\x82\\xAC\" flags=4\naccepted"},
    {"\"\\uD83D\\uDE00\"", "string \"\\xF0\\x9F\\x98\\x80\" flags=12\naccepted"},
    {"\"\\u0000\"", "string \"\\x00\" flags=3\naccepted"},
    {"\"\\uDE00\"", "rejected error=13 offset=1"},
    {"\"\\uD83Dx\"", "rejected error=12 offset=1"},
    {"\"\\uD83D\"", "rejected error=12 offset=1"},
    {"\"\\uD83D\\n\"", "rejected error=12 offset=1"},
    {"\"\\uD83D\\u0041\"", "rejected error=12 offset=7"},
    {"\"\\u12G4\"", "rejected error=10 offset=1"},
    {"\"ab\\q\"", "rejected error=10 offset=3"},
    {"\"a\x01\"", "rejected error=11 offset=2"},
    {"\"abc", "rejected error=4 offset=4"},
    {"\"\\u12", "rejected error=4 offset=5"},
    // UTF-8 checks: the offset is where the character starts
    {"\"\xC3\xA9\xF0\x9F\x98\x80\"", "string \"\\xC3\\xA9\\xF0\\x9F\\x98\\x80\" flags=12\naccepted"},
    {"\"a\xFF\"", "rejected error=14 offset=2"},
    {"\"a\x80\"", "rejected error=14 offset=2"},
    {"\"a\xC3x\"", "rejected error=15 offset=2"},
    {"\"\xE2\x82\"", "rejected error=15 offset=1"},
    {"\"\xC0\x80\"", "rejected error=16 offset=1"},
    {"\"\xE0\x80\x80\"", "rejected error=16 offset=1"},
    {"\"\xF0\x80\x80\x80\"", "rejected error=16 offset=1"},
    {"\"\xED\xA0\x80\"", "rejected error=17 offset=1"},
    {"\"\xF4\x90\x80\x80\"", "string \"\\xF4\\x90\\x80\\x80\" flags=12\naccepted"},  // U+10FFFF is not checked
    {"\"\xF7\xBF\xBF\xBF\"", "string \"\\xF7\\xBF\\xBF\\xBF\" flags=12\naccepted"},
    {"\"\xC3", "rejected error=4 offset=2"},
    // The byte after a number or keyword is decoded before the token may end
    {"[1\xFF", "start_array\nrejected error=14 offset=2"},
    {"true\xFF", "rejected error=14 offset=4"},
    {"1\xC3\xA9", "number 1 integer=1 flags=0\nrejected error=5 offset=1"},
    {"[1\xC3", "start_array\nrejected error=4 offset=3"},
    {"[null\xE0\x80]", "start_array\nrejected error=15 offset=5"},
    // Other encodings, detected from the first bytes
    {S("1\0", 2), "number 1 integer=1 flags=0\naccepted"},
    {S("\0001", 2), "number 1 integer=1 flags=0\naccepted"},
    {S("1\0\0\0", 4), "number 1 integer=1 flags=0\naccepted"},
    {S("\0\0\0001", 4), "number 1 integer=1 flags=0\naccepted"},
    {S("[\0\"\0=\xD8\0\xDE\"\0]\0", 12), "start_array\nitem\nstring \"\\xF0\\x9F\\x98\\x80\" flags=12\nend_array\naccepted"},
    {S("[\0\"\0\0\xDC\"\0]\0", 10), "start_array\nrejected error=13 offset=4"},
    {S("\"\0=\xD8\"\0", 6), "rejected error=12 offset=2"},
    {S("\"\0=\xD8", 4), "rejected error=4 offset=4"},
    {S("1\0\0", 3), "rejected error=4 offset=3"},
    {S("\"\0\0\0\0\xD8\0\0\"\0\0\0", 12), "rejected error=17 offset=4"},
    {S("\"\0\0\0\0\0\x11\0\"\0\0\0", 12), "rejected error=18 offset=4"},
    {S("\"\0\0\0\0\xF6\x01\0\"\0\0\0", 12), "string \"\\xF0\\x9F\\x98\\x80\" flags=12\naccepted"},
    {S("1", 1), "number 1 integer=1 flags=0\naccepted"},
    {S("\0", 1), "rejected error=7 offset=0"},
};

// gtest prints a failing case with this, showing the input through CaseNamePart instead of raw
// bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << testsupport::CaseNamePart(c.input); }

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

// Chunks of 1, 2, 3 and 5 split escapes, multibyte sequences and UTF-16 units at different points,
// and each must give the exact expected transcript.
TEST_P(ReaderTable, SameTranscriptInEveryChunking) {
    const ReaderCase& c = GetParam();
    EXPECT_EQ(JsonTranscript(c.input), c.transcript);
    for (size_t chunk : {1, 2, 3, 5}) EXPECT_EQ(JsonTranscript(c.input, chunk), c.transcript) << "chunk " << chunk;
}

// Each instance is named from its index and its input.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    return testsupport::TableCaseName(info.index, info.param.input);
});

// ---- Numbers with room after them ----

// A number that ends well inside its chunk is read as a whole token, and the numbers that follow one
// another in an array are read without the grammar's stack; byte by byte every number goes through
// the state machine. Both must give the same transcript, for common numbers and for every edge the
// whole-token reader hands on.
const char* const kRoomyNumbers[] = {
    "0", "-0", "7", "-7", "10", "12345678", "123456789", "1234567890123456", "12345678901234567",
    "1234567890123456789",   // 19 digits: all kept
    "12345678901234567890",  // 20: one beyond the whole-token reader
    "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
    "18446744073709551615", "0.5", "-0.5", "0.000", "1.0", "1.5", "-123.456", "0.00000001",
    "0.000000001",   // eight zeros before the first significant digit
    "0.0000000001",  // nine
    "0.0000000001e28",  // 1e18: the zeros are not significant digits, so it does not overflow
    "3.14159265358979323846", "1.2345678901234567", "123456789.0123456789", "123456789.01234567891",
    "1e0", "1E5", "1e+5", "1e-5", "-1.5e-7", "2.5E+10", "1e9999", "1e0009", "1e00009", "1.5e300",
    "4.9e-324", "1e-400", "12345678e-3", "100e-2", "123456789012345678e5", "0e5", "0.0e-5",
    "0.12345678901234567890e3",
    "9007199254740993.0000000000000000001",  // a non-zero digit beyond 19: the state machine keeps it
    "9007199254740993000", "960858e58",
    // Not numbers, or numbers broken off
    "01", "-01", "-", "-a", "1.", "1.e5", "1e", "1e+", "1ea", "--1", "1.5.5", "0x10", "1\xFF",
    "1\xC3\xA9", "1 2",
};

// The 64 spaces keep each number well inside the chunk. The same number is placed alone, in a run
// of array items with different separators, after another item, as an object member and after a
// nested array. Byte-by-byte reading is the reference, and the whole document and chunks of 7 must
// both match it.
TEST(ReaderNumbers, RoomAfterTheTokenChangesNothing) {
    const std::string room(64, ' ');
    for (const char* number : kRoomyNumbers) {
        const std::string n = number;
        for (const std::string& document : {n + room, "[" + n + "," + n + " ,\n" + n + "]" + room,
                                            "[1," + n + ",2]" + room, "{\"k\":" + n + "}" + room,
                                            "[[1,2,3]," + n + "," + n + "]" + room}) {
            const std::string bytewise = JsonTranscript(document, 1);
            EXPECT_EQ(JsonTranscript(document), bytewise) << document;
            EXPECT_EQ(JsonTranscript(document, 7), bytewise) << document;
        }
    }
    // And a known answer through the array path.
    EXPECT_EQ(JsonTranscript("[1,-123.456,2.5E+10,0.000000001]" + room),
              "start_array\nitem\nnumber 1 integer=1 flags=0\nitem\nnumber -123.456 integer=-123 flags=1\nitem\n"
              "number 25000000000 integer=25000000000 flags=0\nitem\nnumber 1.0000000000000001e-09 integer=0 flags=1\n"
              "end_array\naccepted");
}

// Every shape around the whole-token reader's limits (runs of digits of eight and sixteen, 19
// significant digits, four exponent digits, zeros in front of a fraction), in one array with room:
// read whole, each number meets the fast paths; byte by byte, the state machine.
TEST(ReaderNumbers, EveryShapeReadsAsByteByByte) {
    // Builds count digits starting with first, then (k*7+3)%10, e.g. count 3 and '9' give "907",
    // so runs differ from position to position.
    const auto digits = [](size_t count, char first) {
        std::string text;
        for (size_t k = 0; k < count; ++k) text += static_cast<char>(k == 0 ? first : '0' + (k * 7 + 3) % 10);
        return text;
    };
    // Starting with "[0" lets every generated number be appended after a comma.
    std::string document = "[0";
    for (const char* sign : {"", "-"}) {
        // Integer lengths sit on both sides of 8, 16 and 19 digits, and each length is paired with
        // the plain whole part "1", or "0" for one digit.
        for (size_t integer : {1, 2, 7, 8, 9, 15, 16, 17, 19, 20}) {
            for (const std::string& whole : {digits(integer, '9'), std::string(integer == 1 ? "0" : "1")}) {
                // Fractions are varied digits, zeros ending in 7, or all zeros; the exponents add
                // padded, negative and out-of-range forms. In all there are 2×10×2×11×3×7 = 9240
                // numbers.
                for (size_t fraction : {0, 1, 3, 7, 8, 9, 11, 16, 17, 19, 20}) {
                    for (const std::string& part : {digits(fraction, '5'), std::string(fraction > 0 ? fraction - 1 : 0, '0') + "7",
                                                    std::string(fraction, '0')}) {
                        for (const char* exponent : {"", "e5", "E-7", "e+17", "e0022", "e-0400", "e12345"}) {
                            document += std::string(",") + sign + whole + (fraction ? "." + part : "") + exponent;
                        }
                    }
                }
            }
        }
    }
    document += "]" + std::string(64, ' ');
    const std::string bytewise = JsonTranscript(document, 1);
    const std::string whole = JsonTranscript(document);
    // Every generated number is valid JSON, so the byte-by-byte transcript must end with
    // "accepted".
    EXPECT_EQ(bytewise.substr(bytewise.size() - 8), "accepted");
    // The first line that differs, rather than the whole transcripts.
    size_t at = 0;
    while (at < whole.size() && at < bytewise.size() && whole[at] == bytewise[at]) ++at;
    // With no newline before that byte, the line starts at 0.
    const size_t line = whole.rfind('\n', at) == std::string::npos ? 0 : whole.rfind('\n', at) + 1;
    EXPECT_EQ(whole.substr(line, whole.find('\n', at) - line), bytewise.substr(line, bytewise.find('\n', at) - line))
        << "after " << whole.substr(line > 200 ? line - 200 : 0, line > 200 ? 200 : line);
}

// ---- Lifecycle, guards and hooks ----

struct Probe {
    // Handle the number handler calls back into.
    JsonReader* parser = nullptr;
    // Token offset read inside the handler.
    size_t tokenOffset = 0;
    // Results of Free, Reset and a nested Parse attempted inside the handler; each number
    // overwrites them, so they belong to the last number seen.
    unsigned freeResult = 0;
    unsigned resetResult = 0;
    int parseResult = -1;
    // With the default -1, no number in these tests aborts.
    int abortOn = -1;  // number value that aborts
};

// On every number it tries to read the offset, free, reset and re-enter the parser from inside the
// handler, then returns 0 to abort when the integer equals abortOn.
int ProbeNumber(void* user, double, int64_t integer, unsigned) {
    auto* probe = static_cast<Probe*>(user);
    probe->tokenOffset = JsonReader_GetTokenOffset(probe->parser);
    probe->freeResult = JsonReader_Free(probe->parser);
    probe->resetResult = JsonReader_Reset(probe->parser);
    probe->parseResult = JsonReader_Parse(probe->parser, "1", 1, 0);
    return integer != probe->abortOn;
}
// Handlers that always let parsing continue.
int Go(void*) { return 1; }
int GoBool(void*, int) { return 1; }
int GoText(void*, const char*, size_t, unsigned) { return 1; }

// ProbeNumber takes the slot whose signature has a double, an integer and flags; every other slot
// continues.
const JsonReader_Handlers kProbeHandlers = {Go, GoBool, GoText, ProbeNumber, Go, Go, GoText, Go, Go, Go};

TEST(ReaderLifecycle, HandlersCannotFreeResetOrReenter) {
    Probe probe;
    probe.parser = JsonReader_Create(&kProbeHandlers, nullptr);
    ASSERT_NE(probe.parser, nullptr);
    JsonReader_SetUserData(probe.parser, &probe);
    EXPECT_EQ(JsonReader_GetUserData(probe.parser), &probe);
    EXPECT_FALSE(JsonReader_IsStarted(probe.parser));
    // "[7, 42 " is not final, but the space ends 42, so its handler runs; "42" starts at byte 4.
    ASSERT_TRUE(JsonReader_Parse(probe.parser, "[7, 42 ", 7, 0));
    EXPECT_EQ(probe.tokenOffset, 4u);
    EXPECT_EQ(probe.freeResult, static_cast<unsigned>(JSON_STATUS_IN_HANDLER));
    EXPECT_EQ(probe.resetResult, static_cast<unsigned>(JSON_STATUS_IN_HANDLER));
    // The nested Parse from inside the handler returns 0.
    EXPECT_EQ(probe.parseResult, 0);
    // Outside a handler the token offset reads 0.
    EXPECT_EQ(JsonReader_GetTokenOffset(probe.parser), 0u);  // outside a handler
    EXPECT_TRUE(JsonReader_IsStarted(probe.parser));
    EXPECT_FALSE(JsonReader_IsFinished(probe.parser));
    ASSERT_TRUE(JsonReader_Parse(probe.parser, "]", 1, 1));
    EXPECT_TRUE(JsonReader_IsFinished(probe.parser));
    // After the final chunk nothing more is taken.
    EXPECT_FALSE(JsonReader_Parse(probe.parser, "1", 1, 1));
    // A Parse after the final chunk fails with JSON_ERROR_FINISHED, and the error offset stays 0.
    EXPECT_EQ(JsonReader_GetError(probe.parser), JSON_ERROR_FINISHED);
    EXPECT_EQ(JsonReader_GetErrorOffset(probe.parser), 0u);
    // Reset makes it new: user data and encoding cleared.
    EXPECT_EQ(JsonReader_Reset(probe.parser), 0u);
    EXPECT_EQ(JsonReader_GetUserData(probe.parser), nullptr);
    EXPECT_EQ(JsonReader_GetError(probe.parser), JSON_ERROR_NONE);
    EXPECT_EQ(JsonReader_Free(probe.parser), 0u);
}

TEST(ReaderLifecycle, HandlerAbortIsErrorThreeAtTheToken) {
    Probe probe;
    probe.abortOn = 42;
    probe.parser = JsonReader_Create(&kProbeHandlers, nullptr);
    JsonReader_SetUserData(probe.parser, &probe);
    EXPECT_FALSE(JsonReader_Parse(probe.parser, "[7, 42]", 7, 1));
    EXPECT_EQ(JsonReader_GetError(probe.parser), JSON_ERROR_ABORTED);
    // The abort is reported at the start of the number whose handler refused it, byte 4.
    EXPECT_EQ(JsonReader_GetErrorOffset(probe.parser), 4u);
    EXPECT_TRUE(JsonReader_IsFinished(probe.parser));
    JsonReader_Free(probe.parser);
}

TEST(ReaderLifecycle, HandlerAbortInARunOfNumbersStopsThere) {
    // Room after the numbers: the run of array items is read as a whole.
    const std::string document = "[7, 8, 9, 42, 43, 44]" + std::string(64, ' ');
    // The whole document in one chunk takes the path that reads a run of items at once, and chunks
    // of 1 take the state machine; both must stop at the same place.
    for (size_t chunk : {document.size(), size_t{1}}) {
        Probe probe;
        probe.abortOn = 42;
        probe.parser = JsonReader_Create(&kProbeHandlers, nullptr);
        JsonReader_SetUserData(probe.parser, &probe);
        bool ok = true;
        // Every chunk is passed as non-final; after the abort Parse returns false and the loop
        // stops.
        for (size_t at = 0; ok && at < document.size(); at += chunk)
            ok = JsonReader_Parse(probe.parser, document.data() + at, std::min(chunk, document.size() - at), 0);
        EXPECT_FALSE(ok) << "chunk " << chunk;
        EXPECT_EQ(JsonReader_GetError(probe.parser), JSON_ERROR_ABORTED);
        // "42" starts at byte 10: "[7, 8, 9, " is ten bytes.
        EXPECT_EQ(JsonReader_GetErrorOffset(probe.parser), 10u);
        EXPECT_EQ(probe.tokenOffset, 10u) << "the token offset seen by the handler";
        EXPECT_EQ(probe.freeResult, static_cast<unsigned>(JSON_STATUS_IN_HANDLER));
        EXPECT_TRUE(JsonReader_IsFinished(probe.parser));
        // Free returns 0 here, so the abort did not leave the parser flagged as inside a handler.
        EXPECT_EQ(JsonReader_Free(probe.parser), 0u) << "no handler flag left behind";
    }
}

TEST(ReaderLifecycle, MissingHandlersAndEncodingSetting) {
    JsonReader_Handlers missing = kProbeHandlers;
    missing.arrayItem = nullptr;
    // Create refuses a handler table with a null entry.
    EXPECT_EQ(JsonReader_Create(&missing, nullptr), nullptr);
    // Only the allocate hook is given, and Create refuses a partial allocator.
    JsonReader_Allocator partial = {[](JsonReader*, size_t size) { return malloc(size); }, nullptr, nullptr};
    EXPECT_EQ(JsonReader_Create(&kProbeHandlers, &partial), nullptr);
    // A null parser, as a failed Create returns, reads as out of memory.
    EXPECT_EQ(JsonReader_GetError(nullptr), JSON_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(JsonReader_Parse(nullptr, "1", 1, 1), 0);

    JsonReader* parser = JsonReader_Create(&kProbeHandlers, nullptr);
    // The encoding is set before the first chunk; "\0[" is '[' in UTF-16BE.
    ASSERT_TRUE(JsonReader_SetEncoding(parser, JSON_ENCODING_UTF16BE));
    EXPECT_EQ(JsonReader_GetEncoding(parser), JSON_ENCODING_UTF16BE);
    ASSERT_TRUE(JsonReader_Parse(parser, "\0[", 2, 0));
    // Once parsing has started the encoding can no longer be changed.
    EXPECT_FALSE(JsonReader_SetEncoding(parser, JSON_ENCODING_UTF8));
    EXPECT_TRUE(JsonReader_Parse(parser, "\0]", 2, 1));
    JsonReader_Free(parser);
}

TEST(ReaderErrors, Texts) {
    // Codes 0 to 18 have texts; 19 and -1 are out of range and give an empty string.
    EXPECT_STREQ(JsonReader_ErrorString(0), "no error");
    EXPECT_STREQ(JsonReader_ErrorString(5), "the input has trailing garbage");
    EXPECT_STREQ(JsonReader_ErrorString(11),
                 "the string value contains an unescaped control character (U+0000 - U+001F)");
    EXPECT_STREQ(JsonReader_ErrorString(18),
                 "the input contains a codepoint outside the Unicode range (U+0000 - U+10FFFF)");
    EXPECT_STREQ(JsonReader_ErrorString(19), "");
    EXPECT_STREQ(JsonReader_ErrorString(-1), "");
}

// Allocator hooks: counts what the parser asks for, and can refuse after a number of calls.
struct Heap {
    int allocations = 0;
    int reallocations = 0;
    int frees = 0;
    int nullParser = 0;  // calls made for the parser's own record
    // -1 never refuses, a positive n lets n more allocate or reallocate calls through, and 0
    // refuses; frees are never refused.
    int failAfter = -1;
};
// The hooks receive no pointer to the test, so the counters are global and each test resets them
// with g_heap = {}.
Heap g_heap;

void* HeapAllocate(JsonReader* parser, size_t size) {
    // A null parser here is the allocation of the parser's own record.
    if (!parser) ++g_heap.nullParser;
    if (g_heap.failAfter == 0) return nullptr;
    if (g_heap.failAfter > 0) --g_heap.failAfter;
    ++g_heap.allocations;
    return malloc(size);
}
void* HeapReallocate(JsonReader*, void* pointer, size_t size) {
    if (g_heap.failAfter == 0) return nullptr;
    if (g_heap.failAfter > 0) --g_heap.failAfter;
    ++g_heap.reallocations;
    return realloc(pointer, size);
}
void HeapFree(JsonReader* parser, void* pointer) {
    // A null parser here is the freeing of the record, so one parser's lifetime adds 2 to
    // nullParser.
    if (!parser) ++g_heap.nullParser;
    ++g_heap.frees;
    free(pointer);
}
const JsonReader_Allocator kHeap = {HeapAllocate, HeapReallocate, HeapFree};

// Feeds input in non-final chunks, then an empty final call, and returns the reader's error; -1
// means Create itself failed. The parser is always freed so every free is counted.
int Feed(const std::string& input, size_t chunk) {
    JsonReader* parser = JsonReader_Create(&kProbeHandlers, &kHeap);
    if (!parser) return -1;
    Probe probe;
    probe.parser = parser;
    JsonReader_SetUserData(parser, &probe);
    bool ok = true;
    for (size_t at = 0; ok && at < input.size(); at += chunk) {
        ok = JsonReader_Parse(parser, input.data() + at, std::min(chunk, input.size() - at), 0);
    }
    // A null pointer with length 0 and final set only marks the end of the input.
    if (ok) ok = JsonReader_Parse(parser, nullptr, 0, 1);
    int error = JsonReader_GetError(parser);
    JsonReader_Free(parser);
    return error;
}

TEST(ReaderAllocation, InlineBuffersBeforeTheHeap) {
    g_heap = {};
    // Tokens under 64 bytes and nesting under 32 symbols: only the record itself.
    std::string small = "{\"" + std::string(60, 'k') + "\":[[[[[[[[[[1]]]]]]]]]]}";
    EXPECT_EQ(Feed(small, 1), JSON_ERROR_NONE);
    EXPECT_EQ(g_heap.allocations, 1);
    EXPECT_EQ(g_heap.reallocations, 0);
    EXPECT_EQ(g_heap.frees, 1);
    EXPECT_EQ(g_heap.nullParser, 2);

    g_heap = {};
    // A 300-byte string and 100 nested arrays exceed the inline buffers, so the token buffer and
    // the stack are allocated and then grown at least twice.
    std::string big = "[\"" + std::string(300, 'v') + "\"," + std::string(100, '[') + std::string(100, ']') + "]";
    EXPECT_EQ(Feed(big, 7), JSON_ERROR_NONE);
    EXPECT_EQ(g_heap.allocations, 3);  // record, token buffer, stack
    EXPECT_GE(g_heap.reallocations, 2);
    EXPECT_EQ(g_heap.frees, 3);
}

TEST(ReaderAllocation, RefusedMemoryIsErrorOne) {
    g_heap = {};
    // The record is allocated; the next request, for the token buffer, is refused.
    g_heap.failAfter = 1;  // the record only
    std::string big = "\"" + std::string(100, 'v') + "\"";
    // The 100-byte string needs the token buffer, so the read fails with out of memory and only
    // the record is freed.
    EXPECT_EQ(Feed(big, 1000), JSON_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(g_heap.frees, 1);
    // Digits beyond the mantissa's are kept for the double in the token buffer, which then grows.
    for (size_t chunk : {1000, 1}) {
        g_heap = {};
        g_heap.failAfter = 1;
        // The same refusal is reached through the digits of a long fraction, whole and byte by
        // byte.
        EXPECT_EQ(Feed("[1." + std::string(100, '3') + "]", chunk), JSON_ERROR_OUT_OF_MEMORY) << "chunk " << chunk;
    }
    g_heap = {};
    g_heap.failAfter = 0;
    // Refusing the record makes Create return null, so Feed reports -1.
    EXPECT_EQ(Feed("1", 1), -1);
}

}  // namespace

// ---- The command-line checker ----

namespace {

struct ToolRun {
    int exitCode;
    std::string output;
};

// Writes the document to a temporary file, runs the built checker on it with the given options and
// returns its exit code and output, with stderr merged into the output.
ToolRun RunChecker(const std::string& document, const std::string& options) {
    testsupport::TempFile file(document);
    EXPECT_FALSE(file.Path().empty());
    std::string command = std::string(SXI_BINARY_DIR) + "/tools/quill-json-check/quill-json-check " + options + " " +
                          file.Path() + " 2>&1";
    ToolRun run = {-1, ""};
    run.output = testsupport::RunCommand(command, &run.exitCode);
    return run;
}

TEST(QuillJsonCheck, ExitCodesAndTranscript) {
    // Without options the checker prints only the verdict and exits with 0 on acceptance.
    ToolRun accepted = RunChecker("{\"a\": [1, true]}", "");
    EXPECT_EQ(accepted.exitCode, 0);
    EXPECT_EQ(accepted.output, "accepted\n");
    ToolRun incomplete = RunChecker("{\"a\": [1, true]", "");
    EXPECT_EQ(incomplete.exitCode, 1);
    // Offset 15 is the length of the input, where more was expected.
    EXPECT_EQ(incomplete.output, "rejected: the input is incomplete at offset 15\n");
    // An empty file is rejected with exit code 1.
    EXPECT_EQ(RunChecker("", "").exitCode, 1);
    const std::string document = "{\"k\\u00e9y\": [1.5, \"x\", null]} ";
    // --events prints the same transcript JsonTranscript gives, and reading byte by byte gives the
    // same output.
    ToolRun whole = RunChecker(document, "--events");
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_EQ(whole.output, quilljson::JsonTranscript(document) + "\n");
    EXPECT_EQ(RunChecker(document, "--events --chunk 1").output, whole.output);
    ToolRun rejected = RunChecker("[1, 2", "--events --chunk 2");
    EXPECT_EQ(rejected.exitCode, 1);
    // In event mode the rejection line adds the error text in parentheses; offset 5 is the end of
    // "[1, 2".
    EXPECT_NE(rejected.output.find("rejected error=4 offset=5 (the input is incomplete)"), std::string::npos)
        << rejected.output;
}

}  // namespace
