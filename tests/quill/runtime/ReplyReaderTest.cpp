// The reply reader: JSON and XML replies into member trees under schema control, with its statuses
// and messages, the nesting limit, skipped rows, expat's namespaces and the stream reading.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "quill/runtime/ReplyReader.h"
#include "quill/runtime/Writer.h"
#include "tests/quill/runtime/LogCapture.h"
#include "tests/quill/runtime/SampleSchema.h"
#include "tests/quill/runtime/StringSink.h"

namespace {

using namespace sample;

using quilltest::AppendToString;

// Owns one member tree from construction to destruction. Copying is deleted so the tree is freed
// exactly once, which is why results are handed around by unique_ptr.
struct Result {
    int status = -1;
    std::string message;
    QUILL_Member tree;
    Result() { QUILL_XML_Struct_Init(&tree); }
    ~Result() { QUILL_XML_Struct_Free(&tree); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // Renders the tree back as compact JSON for the given schema and starting row. Tests compare
    // these strings instead of walking the tree by hand.
    std::string Json(const QUILL_Schema& schema = kReply, int32_t row = 0) const {
        std::string out;
        QUILL_XML_WriteDocument(nullptr, AppendToString, &out, &schema, &tree,
                                QUILL_WRITE_JSON | QUILL_WRITE_COMPACT, row);
        return out;
    }
};

// Defaults are the reply schema, JSON input, root row 0, no allocation cap, and the whole text fed
// in one chunk.
struct Options {
    const QUILL_Schema* schema = &kReply;
    int flags = QUILL_PARSE_JSON;
    int32_t row = 0;
    uint32_t cap = 0;
    size_t chunk = 0;  // 0 = whole
};

// Drives a parse context from creation to its end. The message is read before QUILL_Parse_Free,
// because Free both ends the context and yields the final status. A context that fails to be
// created leaves the result at status -1 and an empty message.
std::unique_ptr<Result> ReplyReaderParse(const std::string& text, const Options& options = {}) {
    auto result = std::make_unique<Result>();
    QUILL_ParseContext* context =
        QUILL_Parse_Create(options.schema, &result->tree, options.flags, options.row, options.cap);
    EXPECT_NE(context, nullptr);
    if (!context) return result;
    // The step is never 0, so the loop always advances. An empty text skips the loop and goes
    // straight to the closing call.
    size_t step = options.chunk ? options.chunk : std::max<size_t>(text.size(), 1);
    for (size_t at = 0; at < text.size(); at += step) {
        // The last piece is whatever remains: 25 bytes in chunks of 7 are fed as 7, 7, 7 and 4. A
        // nonzero return stops feeding, so no more text reaches a context that has already failed.
        if (QUILL_Parse_FeedChunk(context, text.data() + at, std::min(step, text.size() - at))) break;
    }
    // The closing call carries no data and ends with 1. Truncated inputs such as the "input is
    // incomplete" case are only reported here, after all their bytes have been fed without
    // complaint.
    QUILL_Parse_Feed(context, nullptr, 0, 1);
    result->message = QUILL_Parse_GetMessage(context);
    result->status = QUILL_Parse_Free(context);
    return result;
}

const char kReplyJson[] =
    "{\"result\": \"OK\", \"sideEffects\": [\"DHCPRestart\", \"WANInterruption\"],\n"
    " \"output\": {\"revision\": 3, \"devices\": [\n"
    "  {\"deviceID\": \"00010203-0405-0607-0809-0a0b0c0d0e0f\", \"lastChangeRevision\": 12345678901,\n"
    "   \"friendlyName\": \"k\\u00fcche \\\"pc\\\"\", \"isAuthority\": false, \"ipAddress\": null,\n"
    "   \"macAddress\": \"00:1a:2b:3c:4d:5e\", \"ipv6Address\": \"fe80::1\", \"firmwareDate\": \"2012-03-04T05:06:07Z\",\n"
    "   \"knownMACAddresses\": [\"00:00:00:00:00:01\"], \"kind\": \"Phone\", \"icon\": \"QUJD\"}]}}";

const char kReplyTree[] =
    "{\"result\":\"OK\",\"sideEffects\":[\"DHCPRestart\",\"WANInterruption\"],\"output\":{\"revision\":3,"
    "\"devices\":[{\"deviceID\":\"00010203-0405-0607-0809-0a0b0c0d0e0f\",\"lastChangeRevision\":12345678901,"
    "\"friendlyName\":\"k\xC3\xBC" "che \\\"pc\\\"\",\"isAuthority\":false,\"ipAddress\":\"0.0.0.0\","
    "\"macAddress\":\"00:1A:2B:3C:4D:5E\",\"ipv6Address\":\"fe80:0000:0000:0000:0000:0000:0000:0001\","
    "\"firmwareDate\":\"2012-03-04T05:06:07Z\",\"knownMACAddresses\":[\"00:00:00:00:00:01\"],\"kind\":\"Phone\","
    "\"icon\":\"QUJD\"}]}}";

TEST(ReplyJson, FullReplyInAnyChunking) {
    for (size_t chunk : {0, 1, 2, 7, 100}) {
        Options options;
        options.chunk = chunk;
        auto result = ReplyReaderParse(kReplyJson, options);
        ASSERT_EQ(result->status, QUILL_PARSE_OK) << result->message;
        EXPECT_EQ(result->message, "");
        EXPECT_EQ(result->tree.element, kGetDevicesResponse);
        EXPECT_EQ(result->Json(), kReplyTree) << "chunk " << chunk;
        EXPECT_TRUE(QUILL_ValidateTree(&kReply, &result->tree, 0));
    }
}

TEST(ReplyJson, ResultAfterOutputReadsTheSame) {
    auto a = ReplyReaderParse("{\"result\":\"Error\",\"output\":{\"revision\":1}}");
    auto b = ReplyReaderParse("{\"output\":{\"revision\":1},\"result\":\"Error\"}");
    ASSERT_EQ(a->status, 0);
    ASSERT_EQ(b->status, 0);
    // "Error" is index 1 in kResultTexts, so the enum reads as 1. The default -5 would only appear
    // if the member were missing.
    EXPECT_EQ(QUILL_XML_Get_Enum(&b->tree, kResult, kResultEnum, -5), 1);
    EXPECT_EQ(a->Json(), b->Json());  // written in schema order
}

TEST(ReplyJson, ArrayOfStringsInOrder) {
    auto result = ReplyReaderParse("{\"sideEffects\":[\"a\",\"b\",\"c\"]}");
    ASSERT_EQ(result->status, 0);
    // An array becomes a struct member whose children are kString members, linked through next in
    // the order they were read.
    QUILL_Member* list = QUILL_XML_Get_Struct(&result->tree, kSideEffects);
    ASSERT_NE(list, nullptr);
    std::string joined;
    for (QUILL_Member* item = list->value.structValue.first; item; item = item->next) {
        EXPECT_EQ(item->element, kString);
        joined += *QUILL_XML_Member_AsString(item);
    }
    EXPECT_EQ(joined, "abc");
}

struct JsonError {
    const char* input;
    int status;
    const char* message;
};

// Each input with its expected status and exact message. The status-0 rows are accepted inputs: an
// address with a leading space, and an unknown result text, since the result row lacks
// QUILL_ROW_STRICT while kind has it, so "Tablet" fails. Byte offsets count from 0:
// "{\"output\":{\"revision\":1}" is 24 bytes long, so incompleteness is reported at byte 24.
const JsonError kJsonErrors[] = {
    {"{\"output\":{\"foo\":1}}", 3, "Encountered unexpected member \"foo\" for element \"output\""},
    {"{\"Result\":\"OK\"}", 3, "Encountered unexpected member \"Result\" for element \"GetDevicesResponse\""},
    {"{\"output\":{\"revision\":1,\"revision\":2}}", 3, "Encountered duplicate member element \"revision\""},
    {"{\"output\":{\"r\\u00e9vision\":1}}", 3, "Invalid member name for element \"output\""},
    {"{\"output\":{\"re\\nvision\":1}}", 3, "Invalid member name for element \"output\""},
    {"{\"output\":{\"revision\":2147483648}}", 4, "Invalid number value (integer overflow) for element \"revision\""},
    {"{\"output\":{\"revision\":-2147483649}}", 4, "Invalid number value (integer overflow) for element \"revision\""},
    {"{\"output\":{\"devices\":[{\"lastChangeRevision\":1e19}]}}", 4,
     "Invalid number value (integer overflow) for element \"lastChangeRevision\""},
    {"{\"output\":{\"devices\":[{\"lastChangeRevision\":1.5}]}}", 4,
     "Invalid number value (number contains a fractional component) for element \"lastChangeRevision\""},
    {"{\"output\":{\"devices\":[{\"friendlyName\":null}]}}", 4, "Invalid null member value for element \"friendlyName\""},
    {"{\"output\":{\"devices\":[{\"friendlyName\":true}]}}", 4,
     "Invalid boolean member value for element \"friendlyName\""},
    {"{\"output\":{\"devices\":[{\"friendlyName\":5}]}}", 4, "Invalid number member value for element \"friendlyName\""},
    {"{\"output\":{\"devices\":[{\"friendlyName\":\"a\\u0000b\"}]}}", 4,
     "Invalid string value (string contains embedded null character) for element \"friendlyName\""},
    {"{\"output\":{\"revision\":\"3\"}}", 4, "Invalid string member value for element \"revision\""},
    {"{\"output\":{\"revision\":{}}}", 4, "Invalid object member value for element \"revision\""},
    {"{\"output\":{\"revision\":[]}}", 4, "Invalid array member value for element \"revision\""},
    {"{\"output\":\"x\"}", 4, "Invalid string member value for element \"output\""},
    {"{\"output\":[1]}", 4, "Encountered unexpected array item for element \"output\""},
    {"\"x\"", 4, "Invalid string member value for element \"GetDevicesResponse\""},
    {"{\"output\":{\"devices\":[{\"deviceID\":\"nope\"}]}}", 4,
     "Failed to deserialize value \"nope\" into element \"deviceID\""},
    {"{\"output\":{\"devices\":[{\"kind\":\"Tablet\"}]}}", 4, "Failed to deserialize value \"Tablet\" into element \"kind\""},
    {"{\"output\":{\"devices\":[{\"ipAddress\":\" 1.2.3.4\"}]}}", 0, ""},
    {"{\"result\":\"Unheard\"}", 0, ""},
    {"{\"output\":{\"revision\":1}", 2, "Invalid JSON at byte 24: the input is incomplete"},
    {"{\"output\" 1}", 2, "Invalid JSON at byte 10: the input contains a syntax error"},
    {"{\"error\":\"\xC3(\"}", 2, "Invalid JSON at byte 10: the input contains an incomplete UTF-8 sequence"},
};

TEST(ReplyJson, StatusesAndMessages) {
    for (const JsonError& e : kJsonErrors) {
        // One capture spans both the whole-text and the byte-by-byte parse of an input. The check
        // below therefore only proves the message was logged at least once.
        quilltest::LogCapture log;
        for (size_t chunk : {0, 1}) {
            Options options;
            options.chunk = chunk;
            auto result = ReplyReaderParse(e.input, options);
            EXPECT_EQ(result->status, e.status) << e.input;
            EXPECT_EQ(result->message, e.message) << e.input;
        }
        if (e.status) {
            // Every message is also logged at level 0.
            EXPECT_NE(log.MemberText(0).find(std::string(e.message) + "\n"), std::string::npos) << e.input;
        }
    }
}

TEST(ReplyJson, NullAddressAndWholeFloats) {
    // Null is accepted for both address types. The whole float 1.0 is stored as Long 1, while 1.5
    // in the error table is refused for its fraction.
    auto result = ReplyReaderParse("{\"output\":{\"devices\":[{\"ipAddress\":null,\"macAddress\":null,\"lastChangeRevision\":1.0}]}}");
    ASSERT_EQ(result->status, 0) << result->message;
    QUILL_Member* device =
        QUILL_XML_Get_Struct(QUILL_XML_Get_Struct(QUILL_XML_Get_Struct(&result->tree, kOutput), kDevices), kDevice);
    const uint8_t zero[4] = {};
    EXPECT_TRUE(QUILL_IPAddress_Equal(QUILL_XML_Get_IPAddress(device, kIpAddress, nullptr), zero));
    EXPECT_EQ(QUILL_XML_Get_Long(device, kLastChangeRevision, -1), 1);
}

TEST(ReplyJson, NewRootValueRowAndInitialNonStruct) {
    Options options;
    // With NEW_ROOT the parsed root is added as a child of the caller's tree, so
    // GetDevicesResponse is fetched below it. Result "OK" reads as index 0.
    options.flags = QUILL_PARSE_JSON | QUILL_PARSE_NEW_ROOT;
    auto nested = ReplyReaderParse("{\"result\":\"OK\"}", options);
    ASSERT_EQ(nested->status, 0);
    QUILL_Member* response = QUILL_XML_Get_Struct(&nested->tree, kGetDevicesResponse);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(QUILL_XML_Get_Enum(response, kResult, kResultEnum, -1), 0);

    // Starting at the revision row lets a bare number, surrounded by whitespace, be the whole
    // document. Without NEW_ROOT the same bare value has no struct to land in, and it is refused.
    options.row = rRevision;
    auto value = ReplyReaderParse(" 42 ", options);
    ASSERT_EQ(value->status, 0) << value->message;
    EXPECT_EQ(QUILL_XML_Get_Int(&value->tree, kRevision, -1), 42);

    options.flags = QUILL_PARSE_JSON;
    auto initial = ReplyReaderParse("42", options);
    EXPECT_EQ(initial->status, QUILL_PARSE_MALFORMED);
    EXPECT_EQ(initial->message, "Unexpected error: initial non-struct");
}

TEST(ReplyJson, AllocationCap) {
    Options options;
    // 40 bytes is too little for this small document while 1000 is enough. The refusal is a
    // malformed status whose message names the cap, checked verbatim.
    options.cap = 40;
    auto result = ReplyReaderParse("{\"output\":{\"revision\":1,\"devices\":[]}}", options);
    EXPECT_EQ(result->status, QUILL_PARSE_MALFORMED);
    EXPECT_EQ(result->message, "Maximum parsing allocation (40 bytes) exeeded");
    options.cap = 1000;
    EXPECT_EQ(ReplyReaderParse("{\"output\":{\"revision\":1,\"devices\":[]}}", options)->status, 0);
}

// Builds an outer node, then "levels" nested nodes, then a leaf, so the struct depth is levels +
// 1. Nest(1, true) gives {"node":{"node":{"leaf":1}}}.
std::string Nest(int levels, bool json) {
    std::string text = json ? "{" : "<node xmlns=\"urn:corvane:test:deep\">";
    for (int i = 0; i < levels; ++i) text += json ? "\"node\":{" : "<node>";
    text += json ? "\"leaf\":1" : "<leaf>1</leaf>";
    for (int i = 0; i < levels; ++i) text += json ? "}" : "</node>";
    text += json ? "}" : "</node>";
    return text;
}

TEST(ReplyDepth, FifteenLevelsBelowTheCallersNode) {
    for (bool json : {true, false}) {
        Options options;
        options.schema = &kDeep;
        options.flags = json ? QUILL_PARSE_JSON : 0;
        // QUILL_PARSE_MAX_DEPTH nested nodes below the root still parse, and one more is refused
        // with the out-of-memory status. JSON and XML share the same limit.
        auto ok = ReplyReaderParse(Nest(QUILL_PARSE_MAX_DEPTH, json), options);
        EXPECT_EQ(ok->status, 0) << ok->message;
        auto deep = ReplyReaderParse(Nest(QUILL_PARSE_MAX_DEPTH + 1, json), options);
        EXPECT_EQ(deep->status, QUILL_PARSE_OUT_OF_MEMORY);
        // With a new root the root itself is the first level.
        options.flags |= QUILL_PARSE_NEW_ROOT;
        // Under NEW_ROOT the limit arrives one level sooner: MAX_DEPTH - 1 passes and MAX_DEPTH
        // fails.
        EXPECT_EQ(ReplyReaderParse(Nest(QUILL_PARSE_MAX_DEPTH - 1, json), options)->status, 0);
        EXPECT_EQ(ReplyReaderParse(Nest(QUILL_PARSE_MAX_DEPTH, json), options)->status, QUILL_PARSE_OUT_OF_MEMORY);
    }
}

TEST(ReplyLog, ParserLifeIsLoggedVerbose) {
    quilltest::LogCapture log;
    // Two parsers, one JSON and one XML, each log a create and a destroy entry at level 3, which
    // gives exactly four entries. The last entry's text is not checked.
    ReplyReaderParse("{}");
    Options xml;
    xml.flags = 0;
    ReplyReaderParse("<GetDevicesResponse xmlns=\"urn:corvane:test:devices\"/>", xml);
    ASSERT_EQ(log.member.size(), 4u);
    EXPECT_EQ(log.member[0].level, 3);
    EXPECT_NE(log.member[0].text.find("] Created JSON parser\n"), std::string::npos);
    EXPECT_NE(log.member[1].text.find("] Destroying parser\n"), std::string::npos);
    EXPECT_NE(log.member[2].text.find("] Created XML parser\n"), std::string::npos);
}

// ---- XML ----

Options Xml(const QUILL_Schema* schema = &kEnvelopeSchema) {
    Options options;
    options.schema = schema;
    // Leaving QUILL_PARSE_JSON out of the flags selects the XML reader.
    options.flags = 0;
    return options;
}

// The header holds unknown-namespace elements with nested children. An unknown Trailer sits
// directly in the envelope, the revision is wrapped in whitespace, and note is reached through a
// prefix and holds an entity. Both Envelope and Header rows carry QUILL_ROW_SKIP_UNKNOWN, so
// everything unknown is dropped, whole subtrees included.
const char kEnvelopeXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
    "  <soap:Header>\n"
    "    <Session xmlns=\"urn:unknown\"><Token>abc<Deep>x</Deep></Token></Session>\n"
    "  </soap:Header>\n"
    "  <Trailer xmlns=\"urn:unknown\">ignored <b>too</b></Trailer>\n"
    "  <soap:Body>\n"
    "    <GetDevicesResponse xmlns=\"urn:corvane:test:devices\" xmlns:o=\"urn:corvane:test:other\">\n"
    "      <result>OK</result>\n"
    "      <output>\n"
    "        <revision>\n 7 \n</revision>\n"
    "        <o:note>a &amp; b</o:note>\n"
    "      </output>\n"
    "    </GetDevicesResponse>\n"
    "  </soap:Body>\n"
    "</soap:Envelope>\n";

TEST(ReplyXml, EnvelopeSkipsUnknownHeaderContentInAnyChunking) {
    for (size_t chunk : {0, 1, 3, 64}) {
        Options options = Xml();
        options.chunk = chunk;
        auto result = ReplyReaderParse(kEnvelopeXml, options);
        ASSERT_EQ(result->status, 0) << result->message;
        EXPECT_EQ(result->tree.element, kEnvelope);
        QUILL_Member* header = QUILL_XML_Get_Struct(&result->tree, kHeader);
        ASSERT_NE(header, nullptr);
        // Skipped content leaves no trace: the header struct exists but has no children.
        EXPECT_EQ(header->value.structValue.first, nullptr);
        QUILL_Member* output = QUILL_XML_Get_Struct(
            QUILL_XML_Get_Struct(QUILL_XML_Get_Struct(&result->tree, kBody), kGetDevicesResponse), kOutput);
        ASSERT_NE(output, nullptr);
        // The newlines and spaces around 7 are trimmed before the Int is read. The &amp; entity
        // arrives as a plain "&".
        EXPECT_EQ(QUILL_XML_Get_Int(output, kRevision, -1), 7);
        EXPECT_STREQ(QUILL_XML_Get_String(output, kNote), "a & b");
        EXPECT_TRUE(QUILL_ValidateTree(&kEnvelopeSchema, &result->tree, 0));
    }
}

struct XmlError {
    const char* input;
    int status;
    const char* logged;   // the precise message, logged when it is found
    const char* message;  // what the context keeps: expat's own text replaces a handler's message
};

// The stored message is expat's, with the byte offset where parsing was stopped. Here the envelope
// start tag ends at 60 and <Body> at 66, so <Foo/> ends at 72 and <GetDevicesResponse/> at 87. In
// the initial-element cases the message names the schema's root, Envelope, even when Body was met.
// "Nope" is accepted because the result row is not strict.
const XmlError kXmlErrors[] = {
    // An unknown child of the body struct is not skipped.
    {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body><Foo/></Body></Envelope>", 3,
     "Encountered unexpected element \"Foo\"", "XML data parsing failed at byte 72: parsing aborted"},
    // The right local name in the wrong namespace is another element.
    {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body><GetDevicesResponse/></Body></Envelope>", 3,
     "Encountered unexpected element \"GetDevicesResponse\"", "XML data parsing failed at byte 87: parsing aborted"},
    {"<Envelope><Body/></Envelope>", 3, "Encountered unexpected initial element \"Envelope\"",
     "XML data parsing failed at byte 10: parsing aborted"},
    {"<s:Body xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", 3,
     "Encountered unexpected initial element \"Envelope\"", "XML data parsing failed at byte 61: parsing aborted"},
    {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body><GetDevicesResponse "
     "xmlns=\"urn:corvane:test:devices\"><result>Nope</result></GetDevicesResponse></Body></Envelope>",
     0, "", ""},
    {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body><GetDevicesResponse "
     "xmlns=\"urn:corvane:test:devices\"><output><revision>x1</revision></output></GetDevicesResponse></Body></Envelope>",
     4, "Failed to deserialize value \"x1\" into element \"revision\"",
     "XML data parsing failed at byte 150: parsing aborted"},
    {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body></Envelope>", 2,
     "XML data parsing failed at byte 68: mismatched tag", "XML data parsing failed at byte 68: mismatched tag"},
    {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body/>", 2,
     "XML data parsing failed at byte 67: no element found", "XML data parsing failed at byte 67: no element found"},
};

TEST(ReplyXml, StatusesAndMessages) {
    for (const XmlError& e : kXmlErrors) {
        quilltest::LogCapture log;
        // Each case gets a fresh capture, so the logged check cannot be satisfied by an earlier
        // case.
        auto result = ReplyReaderParse(e.input, Xml());
        EXPECT_EQ(result->status, e.status) << e.input;
        EXPECT_EQ(result->message, e.message) << e.input;
        EXPECT_NE(log.MemberText(0).find(e.logged), std::string::npos) << e.input;
    }
}

TEST(ReplyXml, HandlerErrorStopsExpatAndIsReplacedByTheParserMessage) {
    quilltest::LogCapture log;
    const char* input =
        "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\">\n<Body><Foo/><Bar/></Body></Envelope>";
    QUILL_Member tree;
    QUILL_XML_Struct_Init(&tree);
    QUILL_ParseContext* context = QUILL_Parse_Create(&kEnvelopeSchema, &tree, 0, 0, 0);
    // FeedChunk returns the status at once. Bar comes after Foo and is never reached, because the
    // handler stopped expat at the first unknown element.
    EXPECT_EQ(QUILL_Parse_FeedChunk(context, input, strlen(input)), QUILL_PARSE_UNEXPECTED);
    // Once stopped, nothing more is taken and the status stays.
    EXPECT_EQ(QUILL_Parse_FeedChunk(context, "<x/>", 4), QUILL_PARSE_UNEXPECTED);
    EXPECT_EQ(std::string(QUILL_Parse_GetMessage(context)).rfind("XML data parsing failed at byte ", 0), 0u);
    EXPECT_EQ(QUILL_Parse_Free(context), QUILL_PARSE_UNEXPECTED);
    QUILL_XML_Struct_Free(&tree);
    std::string errors = log.MemberText(0);
    EXPECT_NE(errors.find("Encountered unexpected element \"Foo\"\n"), std::string::npos);
    // The excerpt: the line around the error with a caret under it.
    EXPECT_NE(errors.find("XML data parsing failed with parser error"), std::string::npos) << errors;
    EXPECT_NE(errors.find("at line 2, column"), std::string::npos) << errors;
    // Eleven spaces put the caret under index 11 of the second line, the '>' that closes <Foo/>.
    EXPECT_NE(errors.find("<Body><Foo/><Bar/></Body></Envelope>\n           ^\n"), std::string::npos) << errors;
}

TEST(ReplyXml, AttributesAndNamespacedAttributes) {
    const char* input =
        "<Device xmlns=\"urn:corvane:test:devices\" xmlns:x=\"urn:x\" id=\"12\" x:id=\"13\" other=\"1\">"
        "<deviceID>00010203-0405-0607-0809-0a0b0c0d0e0f</deviceID>"
        "<lastChangeRevision>5</lastChangeRevision><isAuthority>true</isAuthority></Device>";
    Options options = Xml(&kReply);
    options.row = rDevice;
    // Starting at the device row makes Device the root. Its id attribute fills kId, while x:id, in
    // another namespace, and the unknown attribute "other" are ignored without an error.
    auto result = ReplyReaderParse(input, options);
    ASSERT_EQ(result->status, 0) << result->message;
    EXPECT_EQ(QUILL_XML_Get_Int(&result->tree, kId, -1), 12);
    int ids = 0;
    for (QUILL_Member* c = result->tree.value.structValue.first; c; c = c->next) ids += c->element == kId;
    EXPECT_EQ(ids, 1);
    EXPECT_TRUE(QUILL_ValidateAt(&kReply, &result->tree, 0, rDevice));

    // An attribute row met as an element is not the attribute.
    auto element = ReplyReaderParse(
        "<Device xmlns=\"urn:corvane:test:devices\"><id>4</id></Device>", options);
    // The id row is marked as an attribute, so a child element named id is unexpected.
    EXPECT_EQ(element->status, QUILL_PARSE_UNEXPECTED);
}

// ---- Streams ----

struct FailingReader {
    // How many reads still succeed. Each call counts it down, and the call that finds 0 fails.
    int chunksBeforeFailure;
};

// Answers each request in full with spaces, which are JSON whitespace, so the parser never fails
// first. With a count of 2 the first two calls succeed and the third returns 0.
int FailingRead(size_t* read, void* stream, char* destination, size_t count) {
    auto* reader = static_cast<FailingReader*>(stream);
    if (reader->chunksBeforeFailure-- == 0) return 0;
    memset(destination, ' ', count);
    *read = count;
    return 1;
}

TEST(ReplyStream, ReadsLengthsAndMessages) {
    const std::string json = "{\"output\":{\"revision\":9}}";
    char message[128];
    {
        Result tree;
        QUILL_MemoryReader reader = {json.data(), json.size(), 0};
        // A content length of 0 reads until the reader runs dry.
        EXPECT_EQ(QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &tree.tree, 0, QUILL_PARSE_JSON, 0, 0,
                                     message, sizeof message),
                  0);
        EXPECT_STREQ(message, "");
        EXPECT_EQ(tree.Json(), "{\"output\":{\"revision\":9}}");
    }
    {
        Result tree;
        QUILL_MemoryReader reader = {json.data(), json.size(), 0};
        EXPECT_EQ(QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &tree.tree, 1000, QUILL_PARSE_JSON, 0,
                                     0, message, sizeof message),
                  QUILL_PARSE_LENGTH_MISMATCH);
        // The JSON is 25 bytes, so a declared length of 1000 is reported as a mismatch naming both
        // numbers.
        EXPECT_STREQ(message, "Content length 1000 differs from expected 25");
    }
    {
        // Reading stops at the content length: the rest is never seen.
        Result tree;
        std::string padded = json + "garbage";
        QUILL_MemoryReader reader = {padded.data(), padded.size(), 0};
        EXPECT_EQ(QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &tree.tree,
                                     static_cast<uint32_t>(json.size()), QUILL_PARSE_JSON, 0, 0, message, sizeof message),
                  0);
    }
    {
        Result tree;
        // Dropping the last byte leaves the closing brace unread, which the stream reader reports
        // as incomplete input.
        QUILL_MemoryReader reader = {json.data(), json.size() - 1, 0};
        EXPECT_EQ(QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &tree.tree, 0, QUILL_PARSE_JSON, 0, 0,
                                     message, sizeof message),
                  QUILL_PARSE_MALFORMED);
        EXPECT_STREQ(message, "Input is incomplete");
    }
    {
        Result tree;
        FailingReader reader = {2};
        EXPECT_EQ(QUILL_Parse_Stream(FailingRead, &reader, &kReply, &tree.tree, 0, QUILL_PARSE_JSON, 0, 0, message,
                                     sizeof message),
                  QUILL_PARSE_READ_FAILED);
        // The message shows that the stream reader asks for 1024 bytes at a time.
        EXPECT_STREQ(message, "Failed to read 1024 bytes from input stream");
    }
    {
        // A message cut to the caller's buffer never splits a character.
        Result tree;
        std::string bad = "{\"output\":{\"devices\":[{\"deviceID\":\"\xC3\xA9\xC3\xA9\xC3\xA9\"}]}}";
        QUILL_MemoryReader reader = {bad.data(), bad.size(), 0};
        char small[33];
        EXPECT_EQ(QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &tree.tree, 0, QUILL_PARSE_JSON, 0, 0,
                                     small, sizeof small),
                  QUILL_PARSE_BAD_VALUE);
        // "Failed to deserialize value \"" is 29 bytes and each é is 2. One é brings it to 31; a
        // second would need 33 plus the terminator, 34 in all, so the text stops after the first é
        // and one byte of the 33 stays unused.
        EXPECT_STREQ(small, "Failed to deserialize value \"\xC3\xA9");
    }
}

TEST(ReplyStream, RawValueTakesTheWholeInput) {
    const std::string text = "  <not parsed> & kept  ";
    Result tree;
    QUILL_MemoryReader reader = {text.data(), text.size(), 0};
    char message[64];
    // The raw-value flag stores the input untouched as the string at row rFriendlyName, markup and
    // outer spaces included.
    ASSERT_EQ(QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &tree.tree, 0, QUILL_PARSE_RAW_VALUE,
                                 rFriendlyName, 0, message, sizeof message),
              0);
    EXPECT_STREQ(QUILL_XML_Get_String(&tree.tree, kFriendlyName), text.c_str());

    Result capped;
    reader.position = 0;
    // The same 23 bytes exceed a cap of 4, and the refusal reports a malformed status.
    EXPECT_EQ(QUILL_Parse_Stream(QUILL_MemoryReader_Read, &reader, &kReply, &capped.tree, 0, QUILL_PARSE_RAW_VALUE,
                                 rFriendlyName, 4, message, sizeof message),
              QUILL_PARSE_MALFORMED);
    EXPECT_STREQ(message, "Exceeded maximum allocation allowance");
}

TEST(ReplyStream, XmlStreamShortForms) {
    const std::string xml = "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body/></Envelope>";
    Result tree;
    QUILL_MemoryReader reader = {xml.data(), xml.size(), 0};
    EXPECT_EQ(QUILL_Parse_StreamSimple(QUILL_MemoryReader_Read, &reader, &kEnvelopeSchema, &tree.tree,
                                       static_cast<uint32_t>(xml.size())),
              0);
    // The envelope is read through the short form with its own schema and its exact length.
    EXPECT_NE(QUILL_XML_Get_Struct(&tree.tree, kBody), nullptr);
    Result other;
    reader.position = 0;
    // Against kReply, whose root row is GetDevicesResponse, the same envelope is refused as
    // unexpected.
    EXPECT_EQ(QUILL_XML_ReadStream(QUILL_MemoryReader_Read, &reader, &kReply, &other.tree, 0, 0, 0, 0),
              QUILL_PARSE_UNEXPECTED);
}

}  // namespace
