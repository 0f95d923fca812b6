// The update service's SOAP query: the request document (checked with xmllint), its headers, the
// reading of replies (a full one, an empty one, an HTTP 500) from a loopback server, and the reply
// written back as XML for the log.
#include <gtest/gtest.h>

#include <string>

#include "quill/client/Client.h"
#include "quill/generated/UpdateService.h"
#include "tests/quill/client/RawHttpServer.h"
#include "tests/quill/client/TestSupport.h"

namespace {

using namespace QUILL::Corvane_schemas;
using quilltest::RawHttpServer;

// SOAP 1.1 envelope namespace, used both to build the canned replies and to check the namespace of
// the request's root element.
const char kEnvelope[] = "http://schemas.xmlsoap.org/soap/envelope/";

// The query as the self-update check fills it: mostly empty texts, zero addresses, null UUIDs.
void Fill(GetSoftwareByTypeRequestStruct* request, bool withCountry = true) {
    // Set in reverse order on purpose: the document follows the schema, not the setters.
    if (withCountry) request->SetCountryCode("US");
    // With withCountry false, CountryCode is the one member left unset, and
    // AnIncompleteQueryIsNotSent expects the client to refuse that request before anything is
    // sent.
    request->SetLanguageCode("en");
    request->SetOSName(OSName::kWINDOWS_7);
    request->SetInstalledSoftwareRevision("");
    request->SetInstalledSoftwareVersion("2.0.1");
    request->SetInstalledSoftwareUUID(QUILL::UUIDValue());
    request->SetInstalledSoftwareType(InstalledSoftwareType::kCVR1900);
    // Each entry is a pointer to a setter member function, so all ten must share one signature
    // taking text; each gets the empty string.
    for (auto setter : {&GetSoftwareByTypeRequestStruct::SetCPUFamily, &GetSoftwareByTypeRequestStruct::SetCPUName,
                        &GetSoftwareByTypeRequestStruct::SetCPUVendor, &GetSoftwareByTypeRequestStruct::SetCPUSpeed,
                        &GetSoftwareByTypeRequestStruct::SetOSServicePack, &GetSoftwareByTypeRequestStruct::SetOSVersion,
                        &GetSoftwareByTypeRequestStruct::SetHostname, &GetSoftwareByTypeRequestStruct::SetDescription,
                        &GetSoftwareByTypeRequestStruct::SetName, &GetSoftwareByTypeRequestStruct::SetSerialNumber}) {
        (request->*setter)("");
    }
    // A MAC parsed from all-zero text is a set value, unlike the default-constructed one given to
    // SetMacAddress below, which stays blank and is written as an empty element.
    QUILL::MACAddressValue zeroMac;
    zeroMac.Parse("00:00:00:00:00:00");
    QUILL::IPAddressValue zeroIp;
    // One zero address serves both the subnet mask and the IP address.
    zeroIp.Parse("0.0.0.0");
    request->SetGatewayMacAddress(zeroMac);
    request->SetIPSubnetMask(zeroIp);
    request->SetIPAddress(zeroIp);
    request->SetMacAddress(QUILL::MACAddressValue());  // blank: written as an empty element
    // A default UUIDValue is the null UUID, which the request writes as all zeros.
    request->SetGUID(QUILL::UUIDValue());
}

// Wraps a body payload in a SOAP envelope with a Header holding an unrelated Trace element, so
// every reply also makes the client skip a header it does not know; an empty payload gives an
// empty Body.
std::string Soap(const std::string& response) {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<s:Envelope xmlns:s=\"") + kEnvelope +
           "\"><s:Header><Trace xmlns=\"urn:x\">abc</Trace></s:Header><s:Body>" + response + "</s:Body></s:Envelope>";
}

// Each test gets a fresh loopback server and a device pointed at it.
class UpdateServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before the body runs, so no test talks to a server that
        // failed to start.
        ASSERT_TRUE(server_.ok());
        // The path /update/query is what the request-line check expects to see.
        device_.SetUrl((server_.Url() + "/update/query").c_str());
        device_.SetTlsFlags(QUILL_TLS_NO_VERIFY_PEER);
    }

    // Runs xmllint --xpath on a file and returns its output, or "<xmllint failed>" when the
    // command fails, so a failure shows up in the comparison instead of passing as an empty result
    // where "" is expected.
    std::string XPath(const std::string& file, const std::string& expression) {
        int status = -1;
        // The expression goes inside double quotes on the shell line, so expressions use single
        // quotes inside; stderr is discarded.
        std::string out = testsupport::RunCommand("xmllint --xpath \"" + expression + "\" '" + file + "' 2>/dev/null", &status);
        if (status != 0) return "<xmllint failed>";
        // xmllint ends its output with a newline, so one trailing newline is dropped before
        // comparing.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    RawHttpServer server_;
    QUILL::Device device_;
};

TEST_F(UpdateServiceTest, TheRequestIsAWellFormedEnvelopeInSchemaOrder) {
    // The server answers the next request with this canned reply, so it must be queued before the
    // call.
    server_.Reply(RawHttpServer::Response(
        200,
        Soap("<GetSoftwareByTypeResponse xmlns=\"http://corvane.com/schemas\"><UUID>00112233-4455-6677-8899-aabbccddeeff"
             "</UUID><DownloadURI>https://updates.example.invalid/setup-2.1.zip</DownloadURI><Version>2.1</Version>"
             "<ReleaseDate>2024-05-06T07:08:09Z</ReleaseDate><Checksum>3735928559</Checksum>"
             "</GetSoftwareByTypeResponse>"),
        "text/xml; charset=utf-8"));
    GetSoftwareByTypeRequestStruct request;
    Fill(&request);
    GetSoftwareByTypeRequestResponseStruct response;
    ASSERT_EQ(GetSoftwareByTypeRequest(&device_, &request, &response, 5), QUILL_CLIENT_OK);
    EXPECT_TRUE(response.HasDownloadURI());
    EXPECT_STREQ(response.GetDownloadURI(), "https://updates.example.invalid/setup-2.1.zip");
    EXPECT_TRUE(response.HasChecksum());
    // The checksum is above the 32-bit signed range, so comparing against a long long checks that
    // the full value was read.
    EXPECT_EQ(response.GetChecksum(), 3735928559LL);
    EXPECT_EQ(response.Get()->element, 12);

    std::string raw = server_.LastRequest();
    // rfind with position 0 succeeds only for a match at the start, so this is a prefix test on
    // the request line.
    EXPECT_EQ(raw.rfind("POST /update/query HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(raw.find("SOAPAction: \"http://corvane.com/schemas/GetSoftwareByTypeRequest\"\r\n"), std::string::npos);
    EXPECT_NE(raw.find("Content-Type: text/xml; charset=\"utf-8\"\r\n"), std::string::npos);
    // Unset credentials go out as empty Basic credentials.
    EXPECT_NE(raw.find("Authorization: Basic Og==\r\n"), std::string::npos) << raw;

    quilltest::TempDir dir;
    std::string file = dir.File("request.xml");
    // The body starts after the first blank line, four bytes past the first CRLF CRLF.
    quilltest::WriteFile(file, raw.substr(raw.find("\r\n\r\n") + 4));
    int status = -1;
    // --noout only parses the file; exit status 0 means the request body is well-formed XML.
    testsupport::RunCommand("xmllint --noout '" + file + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(XPath(file, "namespace-uri(/*)"), kEnvelope);
    // The Body is the envelope's first child, so the request carries no Header element, unlike the
    // canned replies.
    EXPECT_EQ(XPath(file, "local-name(/*/*[1])"), "Body");
    // Matching by local-name keeps the XPath independent of the prefixes the client chose.
    const std::string request0 = "/*/*[local-name()='Body']/*[1]";
    EXPECT_EQ(XPath(file, "namespace-uri(" + request0 + ")"), "http://corvane.com/schemas");
    // Exactly 22 children plus the name check below mean every member is written once, in schema
    // order, although Fill set them in reverse.
    EXPECT_EQ(XPath(file, "count(" + request0 + "/*)"), "22");
    const char* order[] = {"SerialNumber", "GUID", "Name", "Description", "MacAddress", "Hostname", "IPAddress",
                           "IPSubnetMask", "GatewayMacAddress", "OSVersion", "OSServicePack", "CPUSpeed", "CPUVendor",
                           "CPUName", "CPUFamily", "InstalledSoftwareType", "InstalledSoftwareUUID",
                           "InstalledSoftwareVersion", "InstalledSoftwareRevision", "OSName", "LanguageCode",
                           "CountryCode"};
    // XPath positions start at 1, hence i + 1.
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(XPath(file, "local-name(" + request0 + "/*[" + std::to_string(i + 1) + "])"), order[i]);
    }
    EXPECT_EQ(XPath(file, "string(" + request0 + "/*[local-name()='OSName'])"), "WINDOWS_7");
    EXPECT_EQ(XPath(file, "string(" + request0 + "/*[local-name()='InstalledSoftwareType'])"), "CVR1900");
    EXPECT_EQ(XPath(file, "string(" + request0 + "/*[local-name()='GUID'])"), "00000000-0000-0000-0000-000000000000");
    // The blank MAC gives an empty string, which differs from the failure marker XPath returns.
    EXPECT_EQ(XPath(file, "string(" + request0 + "/*[local-name()='MacAddress'])"), "");

    // The reply written for the log reads back into the same members.
    std::string xml;
    ASSERT_TRUE(response.WriteXml(&xml, 0));
    std::string replyFile = dir.File("reply.xml");
    quilltest::WriteFile(replyFile, xml);
    testsupport::RunCommand("xmllint --noout '" + replyFile + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(XPath(replyFile, "local-name(/*)"), "GetSoftwareByTypeResponse");
    EXPECT_EQ(XPath(replyFile, "string(/*/*[local-name()='Version'])"), "2.1");
    GetSoftwareByTypeRequestResponseStruct parsed;
    // methods[0].outputSchema is the response schema of the module's first method; parsing into a
    // fresh struct checks that the written XML reads back into the same members.
    ASSERT_TRUE(parsed.ParseXml(UpdateServiceModule()->methods[0].outputSchema, xml.data(),
                                static_cast<uint32_t>(xml.size()), 3));
    EXPECT_EQ(parsed.GetChecksum(), 3735928559LL);
    EXPECT_STREQ(parsed.GetDownloadURI(), response.GetDownloadURI());
}

TEST_F(UpdateServiceTest, AnEmptyReplyIsValidAndAFaultIsReported) {
    server_.Reply(RawHttpServer::Response(200, Soap("<GetSoftwareByTypeResponse xmlns=\"http://corvane.com/schemas\"/>"),
                                          "text/xml"));
    GetSoftwareByTypeRequestStruct request;
    Fill(&request);
    GetSoftwareByTypeRequestResponseStruct empty;
    // A self-closing response element is a valid reply in which every optional member is absent.
    ASSERT_EQ(GetSoftwareByTypeRequest(&device_, &request, &empty, 5), QUILL_CLIENT_OK);
    EXPECT_FALSE(empty.HasDownloadURI());
    EXPECT_FALSE(empty.HasChecksum());
    // An absent checksum reads as 0.
    EXPECT_EQ(empty.GetChecksum(), 0);

    server_.Reply(RawHttpServer::Response(
        500, Soap("<s:Fault xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><faultcode>s:Server</faultcode>"
                  "</s:Fault>"),
        "text/xml"));
    GetSoftwareByTypeRequestResponseStruct fault;
    // An HTTP 500 carrying a Fault is reported as a SOAP fault, and the output struct stays empty.
    EXPECT_EQ(GetSoftwareByTypeRequest(&device_, &request, &fault, 5), QUILL_CLIENT_SOAP_FAULT);
    EXPECT_FALSE(fault.HasDownloadURI());

    // A body without the response element does not fit the schema.
    server_.Reply(RawHttpServer::Response(200, Soap(""), "text/xml"));
    GetSoftwareByTypeRequestResponseStruct missing;
    // An empty Body fails as an invalid response rather than counting as an empty reply.
    EXPECT_EQ(GetSoftwareByTypeRequest(&device_, &request, &missing, 5), QUILL_CLIENT_RESPONSE_INVALID);
}

TEST_F(UpdateServiceTest, AnIncompleteQueryIsNotSent) {
    GetSoftwareByTypeRequestStruct request;
    Fill(&request, false);  // every member but CountryCode
    GetSoftwareByTypeRequestResponseStruct response;
    // The request is refused before any connection, since CountryCode is unset.
    EXPECT_EQ(GetSoftwareByTypeRequest(&device_, &request, &response, 5), QUILL_CLIENT_REQUEST_INVALID);
    // A null device is rejected as a bad argument.
    EXPECT_EQ(GetSoftwareByTypeRequest(nullptr, &request, &response, 5), QUILL_CLIENT_INVALID_ARG);
    // No request reached the server, so both calls above failed before sending.
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
