// Request writers (JSON body, XML document), escaping, and the runtime's sinks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "quill/runtime/Writer.h"
#include "tests/quill/runtime/SampleSchema.h"
#include "tests/quill/runtime/StringSink.h"
#include "tests/support/Command.h"

namespace {

using namespace sample;

using quilltest::AppendToString;

// Runs a standard tool over a text in a temporary file; answers its exit status.
int RunTool(const std::string& command, const std::string& text, const char* suffix) {
    // The file holds the text under a path ending in the given suffix; an empty path means it
    // could not be created.
    testsupport::TempFile file(text, suffix);
    EXPECT_FALSE(file.Path().empty());
    int status;
    // The tool's output is thrown away, so only its exit status matters.
    testsupport::RunCommand(command + " " + file.Path() + " >/dev/null 2>&1", &status);
    return status;
}

// This fixture has the same root setup as the validation tests, with an element name that matches
// the reply schema's root.
class Writer : public ::testing::Test {
protected:
    void SetUp() override {
        QUILL_XML_Struct_Init(&root_);
        root_.element = kGetDevicesResponse;
    }
    void TearDown() override { QUILL_XML_Struct_Free(&root_); }

    // A reply built in reverse schema order, with a member the schema does not know.
    void Fill() {
        // Members are appended out of schema order, so the expected texts show the writer
        // reordering them by schema rows.
        QUILL_Member* output = QUILL_XML_Append_Struct(&root_, kOutput);
        QUILL_XML_Set_String(output, kNote, "x");
        QUILL_XML_Set_Int(output, kBody, 1);  // unknown here: never written
        QUILL_Member* devices = QUILL_XML_Append_Struct(output, kDevices);
        QUILL_XML_Set_Int(output, kRevision, 3);
        QUILL_Member* device = QUILL_XML_Append_Struct(devices, kDevice);
        QUILL_XML_Set_Enum(device, kKind, kKindEnum, 1);
        QUILL_Member* macs = QUILL_XML_Append_Struct(device, kKnownMACAddresses);
        // Six bytes come out as uppercase hex pairs joined by colons, and the four IP bytes come
        // out in dotted decimal.
        const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        QUILL_XML_Append_MACAddress(macs, kMACAddress, mac);
        const uint8_t ip[4] = {192, 168, 1, 20};
        QUILL_XML_Set_IPAddress(device, kIpAddress, ip);
        QUILL_XML_Set_Bool(device, kIsAuthority, 1);
        // This string exercises escaping: a quote, a backslash, a control byte, a slash, a
        // two-byte sequence and the XML special characters.
        QUILL_XML_Set_String(device, kFriendlyName, "a\"b\\c\x01/\xC3\xA9<&>'");
        // The value is beyond 32 bits and must be written in full.
        QUILL_XML_Set_Long(device, kLastChangeRevision, 12345678901LL);
        // The id is written as an attribute on Device in XML and does not appear in the JSON at
        // all.
        QUILL_XML_Set_Int(device, kId, 7);
        uint8_t id[16];
        // Bytes 0 through 15 produce the lowercase hyphenated form
        // "00010203-0405-0607-0809-0a0b0c0d0e0f".
        for (int i = 0; i < 16; ++i) id[i] = static_cast<uint8_t>(i);
        QUILL_XML_Set_UUID(device, kDeviceID, id);
        QUILL_Member* effects = QUILL_XML_Append_Struct(&root_, kSideEffects);
        QUILL_XML_Append_String(effects, kString, "DHCPRestart");
        QUILL_XML_Set_Enum(&root_, kResult, kResultEnum, 0);
    }

    // The document is written at row, by default the root row 0, from node, by default root_; when
    // ok is null the write must succeed, and the byte count reported must equal what reached the
    // string.
    std::string Write(int flags, bool* ok = nullptr, int32_t row = 0, const QUILL_Member* node = nullptr) {
        std::string out;
        size_t written = 0;
        bool result = QUILL_XML_WriteDocument(&written, AppendToString, &out, &kReply, node ? node : &root_, flags,
                                              row) != 0;
        if (ok) {
            *ok = result;
        } else {
            EXPECT_TRUE(result);
        }
        EXPECT_EQ(written, out.size());
        return out;
    }

    QUILL_Member root_;
};

// One member goes on each line with no indentation and ": " after each key; repeated rows become
// arrays and enums are written as their names.
const char kExpectedJson[] =
    "{\n"
    "\"result\": \"OK\",\n"
    "\"sideEffects\": [\n"
    "\"DHCPRestart\"\n"
    "],\n"
    "\"output\": {\n"
    "\"revision\": 3,\n"
    "\"devices\": [\n"
    "{\n"
    "\"deviceID\": \"00010203-0405-0607-0809-0a0b0c0d0e0f\",\n"
    "\"lastChangeRevision\": 12345678901,\n"
    "\"friendlyName\": \"a\\\"b\\\\c\\u0001/\xC3\xA9<&>'\",\n"
    "\"isAuthority\": true,\n"
    "\"ipAddress\": \"192.168.1.20\",\n"
    "\"knownMACAddresses\": [\n"
    "\"00:1A:2B:3C:4D:5E\"\n"
    "],\n"
    "\"kind\": \"Computer\"\n"
    "}\n"
    "],\n"
    "\"note\": \"x\"\n"
    "}\n"
    "}";

TEST_F(Writer, JsonInSchemaOrderWithArraysAndEscapes) {
    Fill();
    std::string json = Write(QUILL_WRITE_JSON);
    EXPECT_EQ(json, kExpectedJson);
    // The JSON is parsed by python3's json.tool, and exit status 0 means it parsed.
    EXPECT_EQ(RunTool("python3 -m json.tool", json, ".json"), 0);
}

TEST_F(Writer, CompactJsonAndRequiredOnly) {
    Fill();
    std::string compact = Write(QUILL_WRITE_JSON | QUILL_WRITE_COMPACT);
    std::string expected = kExpectedJson;
    std::string stripped;
    // Compact output equals the pretty form with its newlines removed and the space after each
    // colon removed; no value in this text contains a colon followed by a space.
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == '\n') continue;
        if (expected[i] == ' ' && i > 0 && expected[i - 1] == ':') continue;
        stripped += expected[i];
    }
    EXPECT_EQ(compact, stripped);
    // The required-only flag keeps just result.
    EXPECT_EQ(Write(QUILL_WRITE_JSON | QUILL_WRITE_COMPACT | QUILL_WRITE_REQUIRED_ONLY), "{\"result\":\"OK\"}");
}

TEST_F(Writer, EmptyStructsAndArrays) {
    // An empty root is written as "{}".
    EXPECT_EQ(Write(QUILL_WRITE_JSON), "{}");
    QUILL_Member* output = QUILL_XML_Append_Struct(&root_, kOutput);
    QUILL_XML_Append_Struct(output, kDevices);
    // An empty devices struct becomes [] because its row is written as an array.
    EXPECT_EQ(Write(QUILL_WRITE_JSON | QUILL_WRITE_COMPACT), "{\"output\":{\"devices\":[]}}");
    // Compact XML keeps the declaration with no line breaks.
    EXPECT_EQ(Write(QUILL_WRITE_COMPACT),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><GetDevicesResponse xmlns=\"urn:corvane:test:devices\">"
              "<output><devices></devices></output></GetDevicesResponse>");
    // Raw output drops the declaration but keeps the line breaks.
    EXPECT_EQ(Write(QUILL_WRITE_RAW),
              "<GetDevicesResponse xmlns=\"urn:corvane:test:devices\">\n<output>\n<devices>\n</devices>\n</output>\n"
              "</GetDevicesResponse>");
}

TEST_F(Writer, OnlyTheFirstOfANonRepeatedRowAndBlankAsEmptyText) {
    QUILL_XML_Append_String(&root_, kError, "first");
    QUILL_XML_Append_String(&root_, kError, "second");
    QUILL_XML_Append_Blank(&root_, kResult);
    // Only the first error is written because its row does not repeat, and a blank result is
    // written as empty text.
    EXPECT_EQ(Write(QUILL_WRITE_JSON | QUILL_WRITE_COMPACT), "{\"result\":\"\",\"error\":\"first\"}");
}

// The namespace is declared once on the root, and note, which belongs to another namespace,
// carries its own xmlns.
const char kExpectedXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<GetDevicesResponse xmlns=\"urn:corvane:test:devices\">\n"
    "<result>OK</result>\n"
    "<sideEffects>\n"
    "<string>DHCPRestart</string>\n"
    "</sideEffects>\n"
    "<output>\n"
    "<revision>3</revision>\n"
    "<devices>\n"
    "<Device id=\"7\">\n"
    "<deviceID>00010203-0405-0607-0809-0a0b0c0d0e0f</deviceID>\n"
    "<lastChangeRevision>12345678901</lastChangeRevision>\n"
    "<friendlyName>a&quot;b\\c\xEF\xBF\xBD/\xC3\xA9&lt;&amp;&gt;&apos;</friendlyName>\n"
    "<isAuthority>true</isAuthority>\n"
    "<ipAddress>192.168.1.20</ipAddress>\n"
    "<knownMACAddresses>\n"
    "<MACAddress>00:1A:2B:3C:4D:5E</MACAddress>\n"
    "</knownMACAddresses>\n"
    "<kind>Computer</kind>\n"
    "</Device>\n"
    "</devices>\n"
    "<note xmlns=\"urn:corvane:test:other\">x</note>\n"
    "</output>\n"
    "</GetDevicesResponse>";

TEST_F(Writer, XmlWithNamespacesAttributesAndEscapes) {
    Fill();
    std::string xml = Write(0);
    EXPECT_EQ(xml, kExpectedXml);
    // xmllint --noout parses the document and exits with 0 only if it is well-formed.
    EXPECT_EQ(RunTool("xmllint --noout", xml, ".xml"), 0);
}

TEST_F(Writer, RawValueAndStrictEnum) {
    QUILL_Member value = {};
    value.element = kFriendlyName;
    value.type = QUILL_TYPE_STRING;
    char text[] = "<a & b>";
    value.value.stringValue = text;
    // With the raw flag a lone value is written as its bare text, unescaped, in both XML and JSON
    // modes.
    EXPECT_EQ(Write(QUILL_WRITE_RAW, nullptr, rFriendlyName, &value), "<a & b>");
    // Without the raw flag, XML wraps the value in its element with the declaration and namespace,
    // while JSON only quotes it.
    EXPECT_EQ(Write(QUILL_WRITE_COMPACT, nullptr, rFriendlyName, &value),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><friendlyName xmlns=\"urn:corvane:test:devices\">"
              "&lt;a &amp; b&gt;</friendlyName>");
    EXPECT_EQ(Write(QUILL_WRITE_JSON | QUILL_WRITE_RAW, nullptr, rFriendlyName, &value), "<a & b>");
    EXPECT_EQ(Write(QUILL_WRITE_JSON, nullptr, rFriendlyName, &value), "\"<a & b>\"");

    // The unknown value of a strict enum row cannot be written.
    QUILL_Member device;
    QUILL_XML_Struct_Init(&device);
    device.element = kDevice;
    // -1 is not among the enum's values, so the write fails; ok is captured so that Write does not
    // expect success.
    QUILL_XML_Set_Enum(&device, kKind, kKindEnum, -1);
    bool ok = true;
    Write(QUILL_WRITE_JSON, &ok, rDevice, &device);
    EXPECT_FALSE(ok);
    QUILL_XML_Struct_Free(&device);
}

TEST_F(Writer, FailingSinkStopsTheWrite) {
    Fill();
    char small[40];
    // The fixed sink stops the write once its 40 bytes are full, and QUILL_Write returns false.
    QUILL_FixedBuffer fixed = {small, sizeof small, 0};
    size_t written = 0;
    EXPECT_FALSE(QUILL_Write(&written, QUILL_FixedSink, &fixed, &kReply, &root_, QUILL_WRITE_JSON));
    EXPECT_EQ(fixed.length, sizeof small);
    // The buffer holds exactly the first 40 bytes of the expected JSON, so QUILL_Write starts the
    // same output as the fixture's root-row write.
    EXPECT_EQ(std::string(small, sizeof small), std::string(kExpectedJson, sizeof small));
}

// ---- Escaping ----

struct EscapeCase {
    // The input bytes, followed by the output expected from the JSON escaper and then from the XML
    // escaper.
    const char* input;
    const char* json;
    const char* xml;
};

const EscapeCase kEscapes[] = {
    {"plain text", "plain text", "plain text"},
    {"\"\\/", "\\\"\\\\/", "&quot;\\/"},
    {"<&>'", "<&>'", "&lt;&amp;&gt;&apos;"},
    {"\x01\x1f\t\n\r", "\\u0001\\u001F\\u0009\\u000A\\u000D", "\xEF\xBF\xBD\xEF\xBF\xBD\t\n\r"},
    {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"a\xC3", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD"},                             // open at the end
    {"\xC3x", "\xEF\xBF\xBDx", "\xEF\xBF\xBDx"},                             // cut short, byte rescanned
    {"\xC3\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9"},       // the interrupting lead starts afresh
    {"\x80z\xFF", "\xEF\xBF\xBDz\xEF\xBF\xBD", "\xEF\xBF\xBDz\xEF\xBF\xBD"},  // stray bytes
    {"\xC0\x80", "\xC0\x80", "\xEF\xBF\xBD"},                                 // overlong: JSON passes it
    {"\xED\xA0\x80", "\xED\xA0\x80", "\xEF\xBF\xBD"},                         // surrogate
    {"\xEF\xBF\xBE", "\xEF\xBF\xBE", "\xEF\xBF\xBD"},                         // U+FFFE
    {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80", "\xEF\xBF\xBD"},                 // above U+10FFFF
};

// Feeding the input in pieces of chunk bytes splits multi-byte sequences across calls; written is
// reused for each call and summed, and EscapeEnd flushes a sequence still open at the end.
std::string Escape(bool json, const std::string& input, size_t chunk) {
    std::string out;
    QUILL_EscapeStream stream;
    QUILL_EscapeStream_Init(&stream, AppendToString, &out);
    size_t total = 0, written = 0;
    for (size_t at = 0; at < input.size(); at += chunk) {
        size_t n = std::min(chunk, input.size() - at);
        EXPECT_TRUE(json ? QUILL_JSON_EscapeSink(&written, &stream, input.data() + at, n)
                         : QUILL_XML_EscapeSink(&written, &stream, input.data() + at, n));
        total += written;
    }
    EXPECT_TRUE(json ? QUILL_JSON_EscapeEnd(&written, &stream) : QUILL_XML_EscapeEnd(&written, &stream));
    total += written;
    EXPECT_EQ(total, out.size());
    return out;
}

TEST(Escaping, TableInEveryChunking) {
    for (const EscapeCase& c : kEscapes) {
        // Chunk sizes 1, 2 and 3 cut sequences at every offset, while 1000 passes each input
        // whole.
        for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}}) {
            EXPECT_EQ(Escape(true, c.input, chunk), c.json) << "json " << c.input << " chunk " << chunk;
            EXPECT_EQ(Escape(false, c.input, chunk), c.xml) << "xml " << c.input << " chunk " << chunk;
        }
    }
}

TEST(Escaping, UnchangedBytesGoOutInRuns) {
    int calls = 0;
    QUILL_EscapeStream stream;
    QUILL_EscapeStream_Init(
        &stream,
        [](size_t* written, void* context, const char*, size_t count) {
            ++*static_cast<int*>(context);
            if (written) *written = count;
            return 1;
        },
        &calls);
    const char text[] = "abc\"def\xC3\xA9gh";
    // A null written pointer is accepted.
    ASSERT_TRUE(QUILL_JSON_EscapeSink(nullptr, &stream, text, strlen(text)));
    // The two-byte sequence needs no escaping, so it travels inside the last run instead of
    // causing a separate call.
    EXPECT_EQ(calls, 3);  // "abc", the escape, and the run after it
}

// ---- Sinks ----

TEST(Buffer, GrowthFollowsTheHintAndDoubles) {
    std::string hundred(100, 'a');
    QUILL_Buffer buffer;
    // With a hint of 0, appending 100 bytes gives a capacity of 101, exactly the data plus a NUL
    // terminator.
    QUILL_Buffer_Init(&buffer, 0);
    size_t written = 0;
    ASSERT_TRUE(QUILL_Buffer_Append(&written, &buffer, hundred.data(), 100));
    EXPECT_EQ(written, 100u);
    EXPECT_EQ(buffer.capacity, 101u);
    EXPECT_EQ(buffer.data[100], '\0');
    QUILL_Buffer_Free(&buffer);

    QUILL_Buffer_Init(&buffer, 128);
    ASSERT_TRUE(QUILL_Buffer_Append(&written, &buffer, hundred.data(), 100));
    EXPECT_EQ(buffer.capacity, 128u);
    // 27 more bytes on top of 100, within a 128-byte hint, double the capacity to 256 and keep the
    // data NUL-terminated.
    ASSERT_TRUE(QUILL_Buffer_Append(&written, &buffer, hundred.data(), 27));
    EXPECT_EQ(buffer.capacity, 256u);
    EXPECT_EQ(buffer.length, 127u);
    EXPECT_EQ(strlen(buffer.data), 127u);
    QUILL_Buffer_Free(&buffer);
}

TEST(Buffer, FixedCountingAndMemoryReader) {
    char data[4];
    QUILL_FixedBuffer fixed = {data, sizeof data, 0};
    size_t written = 0;
    EXPECT_TRUE(QUILL_FixedSink(&written, &fixed, "ab", 2));
    // Only two bytes of room remain, so "cd" is copied and the call fails, yet written still
    // reports the 3 bytes requested.
    EXPECT_FALSE(QUILL_FixedSink(&written, &fixed, "cde", 3));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(fixed.length, 4u);
    EXPECT_EQ(std::string(data, 4), "abcd");
    // The counting sink needs no context; it just reports the byte count.
    EXPECT_TRUE(QUILL_CountSink(&written, nullptr, "xyz", 3));
    EXPECT_EQ(written, 3u);

    // The reader returns up to the requested size per call, and at the end it still succeeds,
    // reporting 0 bytes.
    QUILL_MemoryReader reader = {"hello", 5, 0};
    char out[4];
    size_t read = 0;
    EXPECT_TRUE(QUILL_MemoryReader_Read(&read, &reader, out, sizeof out));
    EXPECT_EQ(read, 4u);
    EXPECT_TRUE(QUILL_MemoryReader_Read(&read, &reader, out, sizeof out));
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(out[0], 'o');
    EXPECT_TRUE(QUILL_MemoryReader_Read(&read, &reader, out, sizeof out));
    EXPECT_EQ(read, 0u);
}

}  // namespace
