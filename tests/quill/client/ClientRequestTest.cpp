// The client request against a loopback server: the request's bytes (URL, header order, credentials,
// body), the mapping of HTTP statuses and replies to result codes, relaxed validation of error
// replies, the reply size cap, and what reaches the log.
#include <gtest/gtest.h>

#include <string>

#include "quill/client/Client.h"
#include "quill/client/Struct.h"
#include "quill/generated/Orla.h"
#include "tests/quill/client/RawHttpServer.h"
#include "tests/quill/client/TestSupport.h"
#include "tests/quill/runtime/LogCapture.h"

namespace {

using quilltest::RawHttpServer;
using namespace QUILL::Velmor_orla_core;

const char kDeviceInfoOutput[] =
    "\"output\": {\"manufacturer\": \"Corvane\", \"modelNumber\": \"CVR1900\", \"hardwareVersion\": \"1\", "
    "\"description\": \"Router\", \"serialNumber\": \"12345678\", \"firmwareVersion\": \"1.0.2\", "
    "\"firmwareDate\": \"2024-01-02T03:04:05Z\", \"services\": [\"http://velmor.com/orla/ui/Settings\"]}";

// Encodes through the shell's base64 tool. `-w0` keeps the output on one line, so the result can
// be compared directly inside a header line.
std::string Base64(const std::string& text) {
    std::string encoded = testsupport::RunCommand("printf %s '" + text + "' | base64 -w0");
    return encoded;
}

// Each test gets a fresh client and the one loopback server; `server_` is built with the fixture,
// so SetUp only checks that it started before making the client.
class ClientRequestTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok());
        client_ = QUILL_Client_New();
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override { QUILL_Client_Free(client_); }

    // Sends one request to the loopback server as user "kelpo" with a 5 s limit. An empty `url`
    // means the server's own URL, and a null `output` is passed on as a null pointer so the
    // argument checks can be tested.
    int Call(int32_t action, QUILL_Member* input, QUILL::Struct* output, const std::string& url = "",
             const char* password = "secret", const QUILL_TlsOptions* tls = nullptr) {
        std::string target = url.empty() ? server_.Url() : url;
        return QUILL_Client_Request(client_, target.c_str(), "kelpo", password, tls, 5, OrlaModule(), action, input,
                                    output ? output->Get() : nullptr);
    }

    // GetDeviceInfo with an empty input, the action used for most reply-mapping cases.
    int CallDeviceInfo(GetDeviceInfoResponseStruct* response) {
        GetDeviceInfoStruct input;
        return Call(QUILL::OrlaAction::GetDeviceInfo, input.Get(), response);
    }

    RawHttpServer server_;
    QUILL_Client* client_ = nullptr;
};

// The action's path joins the base URL's path; a query of the base URL stays behind it and never
// reaches the log (it may carry a token).
TEST_F(ClientRequestTest, PostsToTheOrlaPathWhateverTheBaseUrlEndsWith) {
    // `suffix` is appended to the server URL, and `requestLine` is the prefix the server must see.
    // For example, "/base?token=T0KEN#part" becomes "POST /base/ORLA/?token=T0KEN": the action
    // path goes after the base path, the query follows it, and the fragment is dropped.
    struct Case {
        const char* suffix;
        const char* requestLine;
    } cases[] = {
        {"", "POST /ORLA/ HTTP/1.1\r\n"},
        {"/", "POST /ORLA/ HTTP/1.1\r\n"},
        {"/?token=T0KEN", "POST /ORLA/?token=T0KEN HTTP/1.1\r\n"},
        {"/base?token=T0KEN#part", "POST /base/ORLA/?token=T0KEN HTTP/1.1\r\n"},
        {"#part", "POST /ORLA/ HTTP/1.1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        quilltest::LogCapture log;
        // Keeps the capturing callback installed but with flags 0, so this test sees the default
        // log lines.
        QUILL_ClientLog_SetHook(QUILL_ClientLog_GetHook()->callback, 0);
        server_.Reply(RawHttpServer::Response(200, std::string("{\"result\": \"OK\", ") + kDeviceInfoOutput + "}"));
        GetDeviceInfoResponseStruct response;
        EXPECT_EQ(Call(QUILL::OrlaAction::GetDeviceInfo, GetDeviceInfoStruct().Get(), &response, server_.Url() + c.suffix),
                  QUILL_CLIENT_OK);
        // `rfind(x, 0) == 0` is a starts-with check on the whole raw request.
        EXPECT_EQ(server_.LastRequest().rfind(c.requestLine, 0), 0u) << server_.LastRequest();
        std::string all;
        for (const quilltest::LogLine& line : log.client) all += line.text;
        // The request was logged even though its URL carried a token, which must not appear in it.
        EXPECT_NE(all.find("completed in"), std::string::npos) << all;
        EXPECT_EQ(all.find("T0KEN"), std::string::npos) << all;
    }
}

TEST_F(ClientRequestTest, SendsCredentialsActionAndContentTypeInThisOrder) {
    server_.Reply(RawHttpServer::Response(200, "{\"result\": \"OK\"}"));
    SetAdminPasswordStruct input;
    input.SetAdminPassword("n3w pass");
    SetAdminPasswordResponseStruct response;
    ASSERT_EQ(Call(QUILL::OrlaAction::SetAdminPassword, input.Get(), &response), QUILL_CLIENT_OK);
    std::string request = server_.LastRequest();
    // Positions of the three headers; comparing them below fixes their order, not just their
    // presence.
    size_t auth = request.find("X-ORLA-Authorization: Basic " + Base64("kelpo:secret") + "\r\n");
    size_t action = request.find("X-ORLA-Action: \"http://velmor.com/orla/core/SetAdminPassword\"\r\n");
    size_t type = request.find("Content-Type: application/json; charset=\"utf-8\"\r\n");
    ASSERT_NE(auth, std::string::npos) << request;
    ASSERT_NE(action, std::string::npos) << request;
    ASSERT_NE(type, std::string::npos) << request;
    EXPECT_LT(auth, action);
    EXPECT_LT(action, type);
    // The request must not carry an Expect header.
    EXPECT_EQ(request.find("Expect:"), std::string::npos);
    // The JSON body format is exact: one member per line between braces.
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), "{\n\"adminPassword\": \"n3w pass\"\n}");
}

TEST_F(ClientRequestTest, AnEmptyPasswordStillSendsTheUserAndAColon) {
    server_.Reply(RawHttpServer::Response(200, "{\"result\": \"OK\"}"));
    CheckAdminPasswordResponseStruct response;
    // An empty password is passed explicitly. The credentials become "kelpo:", and an input with
    // no members is sent as "{}".
    ASSERT_EQ(Call(QUILL::OrlaAction::CheckAdminPassword, CheckAdminPasswordStruct().Get(), &response, "", ""),
              QUILL_CLIENT_OK);
    EXPECT_NE(server_.LastRequest().find("X-ORLA-Authorization: Basic " + Base64("kelpo:") + "\r\n"), std::string::npos);
    EXPECT_EQ(server_.LastRequest().substr(server_.LastRequest().find("\r\n\r\n") + 4), "{}");
}

TEST_F(ClientRequestTest, ActionsMarkedWithoutAuthorizationSendNoCredentials) {
    server_.Reply(RawHttpServer::Response(200, std::string("{\"result\": \"OK\", ") + kDeviceInfoOutput + "}"));
    GetDeviceInfoResponseStruct response;
    ASSERT_EQ(CallDeviceInfo(&response), QUILL_CLIENT_OK);
    EXPECT_EQ(server_.LastRequest().find("Authorization"), std::string::npos);
    EXPECT_STREQ(response.GetOutput().GetModelNumber(), "CVR1900");
    EXPECT_EQ(response.GetResult(), GetDeviceInfoResult::kOK);
}

// One reply the server sends, together with the result code the client must return for it.
struct ReplyCase {
    const char* name;
    int status;
    std::string body;
    int expected;
};

TEST_F(ClientRequestTest, MapsStatusesAndRepliesToResultCodes) {
    const std::string ok = std::string("{\"result\": \"OK\", ") + kDeviceInfoOutput + "}";
    // The HTTP status decides before the body does: a 401 with a valid body is still an
    // authorization failure. A body that is not JSON, or is cut short, is a parse error. An error
    // result is accepted without output, because error replies are validated loosely.
    const ReplyCase cases[] = {
        {"401 with a valid body", 401, ok, QUILL_CLIENT_HTTP_AUTH},
        {"500", 500, "oops", QUILL_CLIENT_SOAP_FAULT},
        {"404", 404, ok, QUILL_CLIENT_HTTP_UNKNOWN},
        {"not JSON", 200, "<html>hello</html>", QUILL_CLIENT_XML_PARSE},
        {"truncated JSON", 200, "{\"result\": \"OK\", \"output\": {", QUILL_CLIENT_XML_PARSE},
        {"unknown member", 200, "{\"result\": \"OK\", \"bogus\": 1}", QUILL_CLIENT_RESPONSE_INVALID},
        {"OK without output", 200, "{\"result\": \"OK\"}", QUILL_CLIENT_RESPONSE_INVALID},
        {"no result, no output", 200, "{}", QUILL_CLIENT_RESPONSE_INVALID},
        // Without a result the reply counts as OK, so it is validated strictly, and the result row is
        // required even then.
        {"no result, complete otherwise", 200, std::string("{") + kDeviceInfoOutput + "}", QUILL_CLIENT_RESPONSE_INVALID},
        {"error result alone", 200, "{\"result\": \"_ErrorNotReady\", \"error\": \"busy\"}", QUILL_CLIENT_OK},
        {"bad value", 200, "{\"result\": 5}", QUILL_CLIENT_XML_PARSE},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Reply(RawHttpServer::Response(c.status, c.body));
        GetDeviceInfoResponseStruct response;
        EXPECT_EQ(CallDeviceInfo(&response), c.expected);
        // On any failure the response struct is left empty, so its first member pointer stays
        // null.
        if (c.expected != QUILL_CLIENT_OK) {
            EXPECT_EQ(response.Get()->value.structValue.first, nullptr);
        }
    }
}

TEST_F(ClientRequestTest, AnErrorReplyReachesTheCallerWithItsResultAndText) {
    server_.Reply(RawHttpServer::Response(200, "{\"result\": \"_ErrorNotReady\", \"error\": \"busy\"}"));
    GetDeviceInfoResponseStruct response;
    ASSERT_EQ(CallDeviceInfo(&response), QUILL_CLIENT_OK);
    EXPECT_EQ(response.GetResult(), GetDeviceInfoResult::k_ErrorNotReady);
    EXPECT_STREQ(response.GetError(), "busy");
    EXPECT_FALSE(response.HasOutput());
    // The call itself succeeded, but ResultIsOk reports 0 because the result row is not OK.
    EXPECT_EQ(QUILL_Client_ResultIsOk(OrlaModule(), QUILL::OrlaAction::GetDeviceInfo, response.Get()), 0);
}

TEST_F(ClientRequestTest, AReplyCutShortOrTooLongIsInvalid) {
    // The server announces more bytes than it sends.
    server_.Reply("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 400\r\nConnection: close\r\n\r\n"
                  "{\"result\": \"OK\"");
    GetDeviceInfoResponseStruct response;
    EXPECT_EQ(CallDeviceInfo(&response), QUILL_CLIENT_RESPONSE_INVALID);

    // A reply beyond the cap stops the transfer, even when it is still well-formed so far.
    std::string huge = "{\"result\": \"OK\", \"error\": \"" + std::string(QUILL_CLIENT_MAX_REPLY_BYTES, 'x') + "\"}";
    server_.Reply(RawHttpServer::Response(200, huge));
    GetDeviceInfoResponseStruct second;
    EXPECT_EQ(CallDeviceInfo(&second), QUILL_CLIENT_RESPONSE_INVALID);
}

TEST_F(ClientRequestTest, BadArgumentsSendNothing) {
    GetDeviceInfoResponseStruct response;
    // A null client, an action index equal to Count, a null output and conflicting host-check
    // flags all fail as invalid arguments. A missing input, or one without its required member,
    // fails as an invalid request.
    EXPECT_EQ(QUILL_Client_Request(nullptr, server_.Url().c_str(), "u", "p", nullptr, 5, OrlaModule(),
                                   QUILL::OrlaAction::GetDeviceInfo, GetDeviceInfoStruct().Get(), response.Get()),
              QUILL_CLIENT_INVALID_ARG);
    EXPECT_EQ(Call(QUILL::OrlaAction::Count, GetDeviceInfoStruct().Get(), &response), QUILL_CLIENT_INVALID_ARG);
    EXPECT_EQ(Call(QUILL::OrlaAction::GetDeviceInfo, GetDeviceInfoStruct().Get(), nullptr), QUILL_CLIENT_INVALID_ARG);
    // Strict and disabled host verification together are contradictory, so the combination is
    // refused.
    QUILL_TlsOptions both = {QUILL_TLS_VERIFY_HOST_STRICT | QUILL_TLS_NO_VERIFY_HOST, nullptr, nullptr, nullptr,
                             nullptr, nullptr};
    EXPECT_EQ(Call(QUILL::OrlaAction::GetDeviceInfo, GetDeviceInfoStruct().Get(), &response, "", "secret", &both),
              QUILL_CLIENT_INVALID_ARG);
    SetAdminPasswordResponseStruct setResponse;
    EXPECT_EQ(Call(QUILL::OrlaAction::SetAdminPassword, nullptr, &setResponse), QUILL_CLIENT_REQUEST_INVALID);
    SetAdminPasswordStruct missing;  // adminPassword is required
    EXPECT_EQ(Call(QUILL::OrlaAction::SetAdminPassword, missing.Get(), &setResponse), QUILL_CLIENT_REQUEST_INVALID);
    // None of these calls reached the server.
    EXPECT_TRUE(server_.Requests().empty());
}

// The one-shot form needs no client object.
TEST_F(ClientRequestTest, TheOneShotFormClosesTheConnection) {
    server_.Reply(RawHttpServer::Response(200, std::string("{\"result\": \"OK\", ") + kDeviceInfoOutput + "}"));
    GetDeviceInfoResponseStruct response;
    GetDeviceInfoStruct input;
    ASSERT_EQ(QUILL_Client_RequestOnce(server_.Url().c_str(), "kelpo", "secret", nullptr, 5, OrlaModule(),
                                       QUILL::OrlaAction::GetDeviceInfo, input.Get(), response.Get()),
              QUILL_CLIENT_OK);
    std::string request = server_.LastRequest();
    // In the one-shot form, "Connection: close" is added after Content-Type.
    EXPECT_LT(request.find("Content-Type:"), request.find("Connection: close\r\n")) << request;
}

TEST_F(ClientRequestTest, TheRequestBytesMatchWhatCurlSends) {
    // The same request made by the curl program, traced with --trace-ascii, must put the same bytes
    // on the wire as the client (curl's own User-Agent is switched off).
    quilltest::TempDir dir;
    server_.Reply(RawHttpServer::Response(200, "{\"result\": \"OK\"}"));
    SetAdminPasswordStruct input;
    input.SetAdminPassword("p\"w\\d");
    SetAdminPasswordResponseStruct response;
    ASSERT_EQ(Call(QUILL::OrlaAction::SetAdminPassword, input.Get(), &response), QUILL_CLIENT_OK);
    std::string ours = server_.LastRequest();
    std::string body = ours.substr(ours.find("\r\n\r\n") + 4);
    quilltest::WriteFile(dir.File("body"), body);
    // `-A ''` drops curl's User-Agent, `-H 'Expect:'` suppresses its Expect header, and
    // `--data-binary` sends the saved body byte for byte, so any difference in the bytes comes
    // from the client.
    std::string command = "curl -s -o /dev/null -A '' --trace-ascii '" + dir.File("trace") + "' -H 'X-ORLA-Authorization: Basic " +
                          Base64("kelpo:secret") +
                          "' -H 'X-ORLA-Action: \"http://velmor.com/orla/core/SetAdminPassword\"' -H 'Content-Type: "
                          "application/json; charset=\"utf-8\"' -H 'Expect:' --data-binary @'" + dir.File("body") + "' " +
                          server_.Url() + "/ORLA/";
    int status = -1;
    testsupport::RunCommand(command, &status);
    ASSERT_EQ(status, 0);
    // Curl's request went to the same server, so LastRequest now holds curl's bytes.
    std::string theirs = server_.LastRequest();
    EXPECT_EQ(ours, theirs);
    // The trace shows the header block curl sent: the same lines as ours.
    std::string trace = quilltest::ReadFile(dir.File("trace"));
    size_t start = trace.find("=> Send header");
    ASSERT_NE(start, std::string::npos);
    std::string header = ours.substr(0, ours.find("\r\n\r\n"));
    // Splits our header block at each CRLF and requires every line to appear in the trace after
    // the send-header marker. The last line has no CRLF, so its end is the block's size, and `end
    // + 2` steps past the separator.
    size_t line = 0;
    while (line < header.size()) {
        size_t end = header.find("\r\n", line);
        if (end == std::string::npos) end = header.size();
        EXPECT_NE(trace.find(header.substr(line, end - line), start), std::string::npos) << header.substr(line, end - line);
        line = end + 2;
    }
}

TEST_F(ClientRequestTest, TheLogNeverShowsCredentialsOrSecretMembers) {
    quilltest::LogCapture log;
    // Flags 7 are set on the hook; every captured line must carry them back unchanged.
    QUILL_ClientLog_SetHook(QUILL_ClientLog_GetHook()->callback, 7);
    server_.Reply(RawHttpServer::Response(200, "{\"result\": \"OK\"}"));
    SetAdminPasswordStruct input;
    input.SetAdminPassword("request-secret");
    SetAdminPasswordResponseStruct response;
    EXPECT_EQ(Call(QUILL::OrlaAction::SetAdminPassword, input.Get(), &response), QUILL_CLIENT_OK);
    // The radio reply nests a passphrase inside an array element, so masking must reach members at
    // any depth.
    server_.Reply(RawHttpServer::Response(
        200, "{\"result\": \"OK\", \"output\": {\"radios\": [{\"settings\": {\"passphrase\": \"reply-secret\"}}]}}"));
    QUILL::Velmor_orla_wirelessap::GetRadioInfoResponseStruct radios;
    // The result is not checked; only what the reply puts into the log matters here.
    Call(QUILL::OrlaAction::GetRadioInfo, QUILL::Velmor_orla_wirelessap::GetRadioInfoStruct().Get(), &radios);
    std::string all;
    for (const quilltest::LogLine& line : log.client) {
        EXPECT_EQ(line.flags, 7u);
        all += line.text;
    }
    // Masking replaces the authorization header's value and each secret member's value with "***".
    // Neither secret appears in the log, and neither does the encoded "kelpo:secret".
    EXPECT_NE(all.find("X-ORLA-Authorization: ***"), std::string::npos) << all;
    EXPECT_NE(all.find("\"adminPassword\": \"***\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"passphrase\": \"***\""), std::string::npos) << all;
    EXPECT_EQ(all.find("request-secret"), std::string::npos);
    EXPECT_EQ(all.find("reply-secret"), std::string::npos);
    EXPECT_EQ(all.find(Base64("kelpo:secret")), std::string::npos);
    EXPECT_NE(all.find("completed in"), std::string::npos);
}

}  // namespace
