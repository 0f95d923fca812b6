// The HTTP transport: how network, TLS and HTTP failures map to client result codes, which redirects
// are followed (and that credentials never go to another host), and the redaction of the verbose log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "quill/client/Client.h"
#include "quill/client/Http.h"
#include "quill/client/Redact.h"
#include "quill/client/RedirectRule.h"
#include "quill/generated/Orla.h"
#include "tests/quill/client/HttpsServer.h"
#include "tests/quill/client/RawHttpServer.h"
#include "tests/quill/client/TestSupport.h"
#include "tests/quill/runtime/LogCapture.h"

namespace {

using quilltest::HttpsServer;
using quilltest::RawHttpServer;
using namespace QUILL::Velmor_orla_core;

const char kOkReply[] = "{\"result\": \"OK\"}";

class HttpTransportTest : public testing::Test {
protected:
    void SetUp() override { client_ = QUILL_Client_New(); }
    void TearDown() override { QUILL_Client_Free(client_); }

    // CheckAdminPassword: an action that sends credentials and takes a reply without output.
    // TLS handshakes under the sanitizers on a busy machine can take seconds; the time-out only
    // bounds a hang, so it is generous (the time-out case gives its own).
    int Check(const std::string& url, const QUILL_TlsOptions* tls = nullptr, int timeoutSeconds = 30) {
        CheckAdminPasswordStruct input;
        CheckAdminPasswordResponseStruct response;
        return QUILL_Client_Request(client_, url.c_str(), "kelpo", "secret", tls, timeoutSeconds, OrlaModule(),
                                    QUILL::OrlaAction::CheckAdminPassword, input.Get(), response.Get());
    }

    QUILL_Client* client_ = nullptr;
};

TEST_F(HttpTransportTest, NetworkFailuresMapToTheirCodes) {
    EXPECT_EQ(Check("http://127.1.0.9:" + std::to_string(quilltest::FreePort("127.1.0.9"))), QUILL_CLIENT_CONNECTION);
    EXPECT_EQ(Check("http://router.invalid:80"), QUILL_CLIENT_UNKNOWNHOST);
    EXPECT_EQ(Check("http://[not a url"), QUILL_CLIENT_INVALID_ARG);
    EXPECT_EQ(Check("ftp://127.1.0.9/"), QUILL_CLIENT_UNKNOWN);  // only HTTP and HTTPS are allowed
}

TEST_F(HttpTransportTest, ASilentServerRunsIntoTheTimeout) {
    RawHttpServer server;
    server.SetMode(RawHttpServer::Mode::kSilent);
    EXPECT_EQ(Check(server.Url(), nullptr, 1), QUILL_CLIENT_TIMEOUT);
}

TEST_F(HttpTransportTest, AServerThatHangsUpIsNotASuccess) {
    RawHttpServer server;
    server.SetMode(RawHttpServer::Mode::kHangUp);
    int result = Check(server.Url());
    EXPECT_NE(result, QUILL_CLIENT_OK);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpTransportTest, ASelfSignedCertificateFailsVerificationAgainstOpensslServer) {
    quilltest::TempDir dir;
    ASSERT_TRUE(quilltest::MakeCertificate(dir, "127.1.0.7"));
    int port = quilltest::FreePort("127.1.0.7");
    quilltest::ChildProcess server({"openssl", "s_server", "-accept", "127.1.0.7:" + std::to_string(port), "-cert",
                                    dir.File("cert.pem"), "-key", dir.File("key.pem"), "-www", "-quiet"});
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(quilltest::WaitForListener("127.1.0.7", port));
    std::string url = "https://127.1.0.7:" + std::to_string(port);
    EXPECT_EQ(Check(url), QUILL_CLIENT_TLSCONNECTION);
    QUILL_TlsOptions strict = {QUILL_TLS_VERIFY_HOST_STRICT, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(Check(url, &strict), QUILL_CLIENT_TLSCONNECTION);
    std::string missing = dir.File("missing.pem");
    QUILL_TlsOptions missingCa = {0, nullptr, nullptr, nullptr, missing.c_str(), nullptr};
    EXPECT_EQ(Check(url, &missingCa), QUILL_CLIENT_INVALID_ARG);
}

TEST_F(HttpTransportTest, TlsFlagsDecideWhichCertificatesAreAccepted) {
    // The certificate names another address than the one served, and is its own authority.
    quilltest::TempDir dir;
    ASSERT_TRUE(quilltest::MakeCertificate(dir, "127.1.0.99"));
    HttpsServer server("127.1.0.7", dir.File("cert.pem"), dir.File("key.pem"), kOkReply);
    ASSERT_TRUE(server.ok());
    std::string ca = dir.File("cert.pem");
    struct Case {
        int32_t flags;
        const char* caFile;
        int expected;
    } cases[] = {
        {0, nullptr, QUILL_CLIENT_TLSCONNECTION},                               // unknown authority
        {0, ca.c_str(), QUILL_CLIENT_TLSCONNECTION},                            // known authority, wrong name
        {QUILL_TLS_VERIFY_HOST_STRICT, ca.c_str(), QUILL_CLIENT_TLSCONNECTION},
        {QUILL_TLS_NO_VERIFY_HOST, ca.c_str(), QUILL_CLIENT_OK},
        {QUILL_TLS_NO_VERIFY_HOST, nullptr, QUILL_CLIENT_TLSCONNECTION},
        {QUILL_TLS_NO_VERIFY_PEER | QUILL_TLS_NO_VERIFY_HOST, nullptr, QUILL_CLIENT_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.caFile ? " with CA" : ""));
        QUILL_TlsOptions tls = {c.flags, nullptr, nullptr, nullptr, c.caFile, nullptr};
        EXPECT_EQ(Check(server.Url(), &tls), c.expected);
    }
}

TEST_F(HttpTransportTest, RedirectsOnTheSameHostAreFollowedWithTheBody) {
    RawHttpServer server;
    server.Reply(RawHttpServer::Redirect(302, server.Url() + "/ORLA/again"));
    server.Reply(RawHttpServer::Response(200, kOkReply));
    SetAdminPasswordStruct input;
    input.SetAdminPassword("abc");
    SetAdminPasswordResponseStruct response;
    ASSERT_EQ(QUILL_Client_Request(client_, server.Url().c_str(), "kelpo", "secret", nullptr, 5, OrlaModule(),
                                   QUILL::OrlaAction::SetAdminPassword, input.Get(), response.Get()),
              QUILL_CLIENT_OK);
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("POST /ORLA/again HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[1].find("X-ORLA-Authorization: Basic"), std::string::npos);
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), "{\n\"adminPassword\": \"abc\"\n}");
    EXPECT_EQ(response.GetResult(), SetAdminPasswordResult::kOK);

    // 303 turns the POST into a GET, as libcurl does.
    server.Reply(RawHttpServer::Redirect(303, "/ORLA/seeother"));
    server.Reply(RawHttpServer::Response(200, kOkReply));
    EXPECT_EQ(Check(server.Url()), QUILL_CLIENT_OK);
    EXPECT_EQ(server.LastRequest().rfind("GET /ORLA/seeother HTTP/1.1\r\n", 0), 0u) << server.LastRequest();
}

TEST_F(HttpTransportTest, RedirectsToAnotherHostPortOrProtocolAreNotFollowed) {
    RawHttpServer server("127.1.0.5");
    RawHttpServer elsewhere("127.1.0.6");
    RawHttpServer otherPort("127.1.0.5");
    elsewhere.Reply(RawHttpServer::Response(200, kOkReply));
    otherPort.Reply(RawHttpServer::Response(200, kOkReply));
    for (const RawHttpServer* target : {&elsewhere, &otherPort}) {
        server.Reply(RawHttpServer::Redirect(307, target->Url() + "/ORLA/"));
        EXPECT_EQ(Check(server.Url()), QUILL_CLIENT_HTTP_UNKNOWN) << target->Url();
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
    EXPECT_TRUE(otherPort.Requests().empty()) << "the credentials went to another port";

    server.Reply(RawHttpServer::Redirect(302, "ftp://127.1.0.5/ORLA/"));
    EXPECT_EQ(Check(server.Url()), QUILL_CLIENT_UNKNOWN);
}

// The decision alone, over targets a server cannot be set up to send here (another interface).
TEST(RedirectRule, OnlyTheRequestsOwnSchemeHostZoneAndPortAreFollowed) {
    using D = QUILL_RedirectDecision;
    const struct {
        const char* from;
        const char* to;
        D decision;
    } cases[] = {
        {"http://127.1.0.1/orla", "http://127.1.0.1/next", D::kFollow},
        {"http://127.1.0.1/orla", "http://127.1.0.1:80/next", D::kFollow},
        {"http://Router.Local/orla", "HTTP://router.local/next", D::kFollow},
        {"http://[fe80::1%25eth0]/orla", "http://[fe80::1%25eth0]/next", D::kFollow},
        {"http://[fe80::1%25eth0]/orla", "http://[fe80::1%25eth1]/orla", D::kRefuse},
        {"http://[fe80::1%25eth0]/orla", "http://[fe80::1]/orla", D::kRefuse},
        {"http://127.1.0.1/orla", "http://127.1.0.2/orla", D::kRefuse},
        {"http://127.1.0.1/orla", "http://127.1.0.1:8080/orla", D::kRefuse},
        {"https://127.1.0.1/orla", "http://127.1.0.1/orla", D::kRefuse},
        {"http://127.1.0.1/orla", "ftp://127.1.0.1/orla", D::kUnsupported},
        {"http://127.1.0.1/orla", "not a url", D::kRefuse},
    };
    for (const auto& c : cases) EXPECT_EQ(QUILL_DecideRedirect(c.from, c.to), c.decision) << c.from << " to " << c.to;
}

TEST_F(HttpTransportTest, ARedirectLoopIsReportedAsSuch) {
    RawHttpServer server;
    quilltest::LogCapture log;
    // Back to the address already asked, at once or after a detour.
    server.Reply(RawHttpServer::Redirect(302, "/ORLA/"));
    EXPECT_EQ(Check(server.Url()), QUILL_CLIENT_REDIRECT_LOOP);
    EXPECT_EQ(server.Requests().size(), 1u);
    server.Reply(RawHttpServer::Redirect(302, "/ORLA/b"));
    server.Reply(RawHttpServer::Redirect(302, "/ORLA/"));
    EXPECT_EQ(Check(server.Url()), QUILL_CLIENT_REDIRECT_LOOP);
    EXPECT_EQ(std::string(QUILL_Client_ResultName(QUILL_CLIENT_REDIRECT_LOOP)), "QUILL_CLIENT_REDIRECT_LOOP");
    std::string errors;
    for (const quilltest::LogLine& line : log.client) {
        if (line.level == 0) errors += line.text;
    }
    EXPECT_NE(errors.find("redirected in a loop"), std::string::npos) << errors;

    // A chain that never comes back ends after ten hops.
    RawHttpServer chain;
    for (int hop = 1; hop <= 12; ++hop) chain.Reply(RawHttpServer::Redirect(302, "/ORLA/" + std::to_string(hop)));
    EXPECT_EQ(Check(chain.Url()), QUILL_CLIENT_REDIRECT_LOOP);
    EXPECT_EQ(chain.Requests().size(), 11u);
}

TEST_F(HttpTransportTest, RedirectsNeitherUpgradeToHttpsNorDowngrade) {
    quilltest::TempDir dir;
    ASSERT_TRUE(quilltest::MakeCertificate(dir, "127.1.0.5"));
    QUILL_TlsOptions tls = {0, nullptr, nullptr, nullptr, nullptr, nullptr};
    std::string ca = dir.File("cert.pem");
    tls.caFile = ca.c_str();

    // Another scheme (and port) is another origin, whichever way it goes.
    HttpsServer secure("127.1.0.5", dir.File("cert.pem"), dir.File("key.pem"), kOkReply);
    ASSERT_TRUE(secure.ok());
    RawHttpServer plain("127.1.0.5");
    plain.Reply(RawHttpServer::Redirect(301, secure.Url() + "/ORLA/"));
    EXPECT_EQ(Check(plain.Url(), &tls), QUILL_CLIENT_HTTP_UNKNOWN);
    EXPECT_TRUE(secure.Bodies().empty());

    RawHttpServer target("127.1.0.5");
    target.Reply(RawHttpServer::Response(200, kOkReply));
    HttpsServer downgrading("127.1.0.5", dir.File("cert.pem"), dir.File("key.pem"), kOkReply, target.Url() + "/ORLA/");
    ASSERT_TRUE(downgrading.ok());
    EXPECT_EQ(Check(downgrading.Url(), &tls), QUILL_CLIENT_HTTP_UNKNOWN);
    EXPECT_TRUE(target.Requests().empty());
}

size_t RefuseEverything(void*, const char*, size_t) { return 0; }

TEST_F(HttpTransportTest, AWriteFunctionThatStopsTheTransferStillGetsTheStatus) {
    RawHttpServer server;
    server.Reply(RawHttpServer::Response(200, kOkReply));
    QUILL_HttpRequest* request = QUILL_Http_New();
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(QUILL_Http_SetUrl(request, (server.Url() + "/ORLA/").c_str(), 0), QUILL_CLIENT_OK);
    long status = -1;
    EXPECT_EQ(QUILL_Http_Perform(&status, request, nullptr, nullptr, &RefuseEverything, nullptr), QUILL_CLIENT_OK);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(QUILL_Http_SetVerifyHost(request, 3), QUILL_CLIENT_INVALID_ARG);
    EXPECT_EQ(QUILL_Http_SetVerifyHost(request, 2), QUILL_CLIENT_OK);
    QUILL_Http_Free(request);
    QUILL_Http_Free(nullptr);
}

TEST(HttpErrorMapping, LibcurlCodesMapToClientCodes) {
    const int cases[][2] = {
        {0, QUILL_CLIENT_OK},          {3, QUILL_CLIENT_INVALID_ARG},   {43, QUILL_CLIENT_INVALID_ARG},
        {58, QUILL_CLIENT_INVALID_ARG}, {77, QUILL_CLIENT_INVALID_ARG}, {82, QUILL_CLIENT_INVALID_ARG},
        {6, QUILL_CLIENT_UNKNOWNHOST},  {7, QUILL_CLIENT_CONNECTION},   {55, QUILL_CLIENT_CONNECTION},
        {56, QUILL_CLIENT_CONNECTION},  {18, QUILL_CLIENT_RESPONSE_INVALID}, {27, QUILL_CLIENT_OUT_OF_MEMORY},
        {28, QUILL_CLIENT_TIMEOUT},     {35, QUILL_CLIENT_TLSCONNECTION}, {60, QUILL_CLIENT_TLSCONNECTION},
        {83, QUILL_CLIENT_TLSCONNECTION}, {1, QUILL_CLIENT_UNKNOWN},    {52, QUILL_CLIENT_UNKNOWN},
    };
    for (const auto& c : cases) EXPECT_EQ(QUILL_Http_MapCurlError(c[0]), c[1]) << "libcurl code " << c[0];
}

TEST(Redaction, AuthorizationHeadersUrlUserInfoAndQueriesAreHidden) {
    std::string headers = "POST /ORLA/?token=t HTTP/1.1\r\nX-ORLA-Authorization: Basic a2VscG86c2VjcmV0\r\n"
                          "authorization: Basic abc\r\nX-ORLA-Action: \"x\"\r\n\r\n";
    EXPECT_EQ(QUILL_Redact_Headers(headers.data(), headers.size()),
              "POST /ORLA/?*** HTTP/1.1\r\nX-ORLA-Authorization: ***\r\nauthorization: ***\r\nX-ORLA-Action: \"x\"\r\n\r\n");
    std::string reply = "HTTP/1.1 302 Found\r\nLocation: http://u:p@127.1.0.1/ORLA/?token=t\r\nServer: x?y\r\n";
    EXPECT_EQ(QUILL_Redact_Headers(reply.data(), reply.size()),
              "HTTP/1.1 302 Found\r\nLocation: http://***@127.1.0.1/ORLA/?***\r\nServer: x?y\r\n");
    EXPECT_EQ(QUILL_Redact_Url("http://user:pw@127.1.0.1:80/ORLA/?a@b"), "http://***@127.1.0.1:80/ORLA/?***");
    EXPECT_EQ(QUILL_Redact_Url("http://127.1.0.1/x@y#f"), "http://127.1.0.1/x@y");
}

TEST(Redaction, SecretMembersAreHiddenWhereverTheBodyIsSplit) {
    const std::string body =
        "{\"radios\": [{\"ssid\": \"Home\", \"passphrase\": \"p\\\"ss:{,}\"}], \"adminPassword\":\"x\","
        " \"key1\": \"k\", \"name\": \"password\", \"guestPassword\": \"g\", \"mtu\": 1500}";
    const std::string expected =
        "{\"radios\": [{\"ssid\": \"Home\", \"passphrase\": \"***\"}], \"adminPassword\":\"***\","
        " \"key1\": \"***\", \"name\": \"password\", \"guestPassword\": \"***\", \"mtu\": 1500}";
    for (size_t split = 0; split <= body.size(); ++split) {
        QUILL_JsonRedactor redactor;
        std::string out;
        redactor.Feed(body.data(), split, &out);
        redactor.Feed(body.data() + split, body.size() - split, &out);
        ASSERT_EQ(out, expected) << "split at " << split;
    }
    // A member name spelled with escapes may be a secret; its value is hidden too.
    QUILL_JsonRedactor redactor;
    std::string out;
    const std::string escaped = "{\"pass\\u0077ord\": \"secret\"}";
    redactor.Feed(escaped.data(), escaped.size(), &out);
    EXPECT_EQ(out.find("secret"), std::string::npos);
}

std::string RedactBytewise(const std::string& body) {
    QUILL_JsonRedactor redactor;
    std::string out;
    for (char c : body) redactor.Feed(&c, 1, &out);
    return out;
}

// A secret member's whole value is hidden whatever its type, and members nested deeper than the
// scanner follows are hidden rather than shown.
TEST(Redaction, SecretValuesOfEveryTypeAndTooDeepValuesAreHidden) {
    const struct {
        const char* body;
        const char* expected;
    } cases[] = {
        {"{\"passphrase\": [\"S1\", {\"x\": \"]S2\"}], \"ssid\": \"Home\"}", "{\"passphrase\": [***], \"ssid\": \"Home\"}"},
        {"{\"key1\": 123456789, \"mtu\": 1500}", "{\"key1\": ***, \"mtu\": 1500}"},
        {"{\"clientPIN\":-12.5e3}", "{\"clientPIN\":***}"},
        {"{\"password\": {\"value\": \"S3\"}, \"next\": true}", "{\"password\": {***}, \"next\": true}"},
        {"{\"sharedKey\": true}", "{\"sharedKey\": ***}"},
        {"{\"password\": null, \"a\": [1, 2]}", "{\"password\": ***, \"a\": [1, 2]}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RedactBytewise(c.body), c.expected) << c.body;
    }
    std::string deep = std::string(100, '[') + "{\"adminPassword\": \"S4\"}" + std::string(100, ']') + ", \"mtu\": 1";
    std::string redacted = RedactBytewise("{\"a\": " + deep + "}");
    EXPECT_EQ(redacted.find("S4"), std::string::npos) << redacted;
    EXPECT_NE(redacted.find("***"), std::string::npos) << redacted;
    EXPECT_NE(redacted.find(", \"mtu\": 1}"), std::string::npos) << "the scanner is back in step afterwards";
}

// The reader of a SOAP body decodes character references before it sees an address, and an
// address may carry a user name and password: both are found and hidden wherever the body is split,
// and what is shown keeps the body's spelling.
TEST(Redaction, UserInformationAndAddressesWrittenWithReferencesInXmlBodiesAreHidden) {
    const std::string longHost(300, 'a');
    const struct {
        std::string body;
        std::string expected;
    } cases[] = {
        {"<u>https://user:pw@h:8443/p?t=1</u>", "<u>https://***@h:8443/p?***</u>"},
        {"<u>https:&#47;&#47;user:pw@h/p?t=1</u>", "<u>https:&#47;&#47;***@h/p?***</u>"},
        {"<u a='https&#58;&#x2f;&#x2F;u:p@h&#63;t=1'/>", "<u a='https&#58;&#x2f;&#x2F;***@h?***'/>"},
        // Leading zeros are no way past the reference's length limit (they are left out).
        {"<u>https:&#0000000000047;/u:p@h/&#00035;f</u>", "<u>https:&#47;/***@h/</u>"},
        // The last '@' of the authority ends the user information.
        {"<u>https://u:p@x@h/p@q</u>", "<u>https://***@h/p@q</u>"},
        // A URL inside another one's path is read as one of its own.
        {"<u>https://h/go/https://u:p@evil/x</u>", "<u>https://h/go/https://***@evil/x</u>"},
        // An authority too long to hold back is hidden whole.
        {"<u>https://" + longHost + "@h/p</u>", "<u>https://***/p</u>"},
        // A quote written as a reference is text: the query it stands in goes on.
        {"<u a=\"https://h/?a&quot;secret\">x</u>", "<u a=\"https://h/?***\">x</u>"},
        // In text only '<' and white space end an address, in an attribute only its own quote (written
        // as a reference inside it): a quote of the other kind hides nothing of the query or user.
        {"<u>https://h/a.zip?x=it's&amp;sig=QQQ</u>", "<u>https://h/a.zip?***</u>"},
        {"<u a=\"https://h/a.zip?x=it's&amp;sig=QQQ\"/>", "<u a=\"https://h/a.zip?***\"/>"},
        {"<u a='https://h/a.zip?x=it&apos;s&amp;sig=QQQ'/>", "<u a='https://h/a.zip?***'/>"},
        {"<u>https://al'ice:pw@h/p</u>", "<u>https://***@h/p</u>"},
        {"<u a=\"https://al'ice:pw@h/p\"/>", "<u a=\"https://***@h/p\"/>"},
        {"<u a='https://al&apos;ice:pw@h/p'/>", "<u a='https://***@h/p'/>"},
        {"<u>https://alice:S3cret\"Pw@h/p</u>", "<u>https://***@h/p</u>"},
        {"<u a=\"https://alice:S3cret&quot;Pw@h/p\"/>", "<u a=\"https://***@h/p\"/>"},
        {"<u a='https://alice:S3cret\"Pw@h/p'/>", "<u a='https://***@h/p'/>"},
        {"<u>https://h/?a>b</u>", "<u>https://h/?***</u>"},
        // A CDATA section or comment is text up to its own end, which a hidden query does not take.
        {"<u><![CDATA[https://u'v:p@h/?s=\"1<2]]></u>", "<u><![CDATA[https://***@h/?***]]></u>"},
        {"<!-- https://h/?x=a'b --><u/>", "<!-- https://h/?*** --><u/>"},
        {"<!--https://h/?x=-->https://h/?y</u>", "<!--https://h/?***-->https://h/?***</u>"},
        // Nothing else changes: no URL, no user information, references that are none.
        {"<v>a &amp; b &bogus; &#zz; &#; &#x110000; &</v><w>https://h:1/p</w>",
         "<v>a &amp; b &bogus; &#zz; &#; &#x110000; &</v><w>https://h:1/p</w>"},
    };
    for (const auto& c : cases) {
        for (size_t split = 0; split <= c.body.size(); ++split) {
            QUILL_BodyRedactor redactor;
            std::string out;
            redactor.Feed(c.body.data(), split, &out);
            redactor.Feed(c.body.data() + split, c.body.size() - split, &out);
            ASSERT_EQ(out, c.expected) << "split at " << split;
        }
    }
}

// SOAP bodies carry addresses whose query may be a token: each loses it, wherever the body is
// split; JSON bodies keep their own rules.
TEST(Redaction, UrlQueriesInXmlBodiesAreHidden) {
    const struct {
        const char* body;
        const char* expected;
    } cases[] = {
        {"<DownloadURI>https://h:8443/files/Setup.zip?sig=abc&amp;t=1</DownloadURI>",
         "<DownloadURI>https://h:8443/files/Setup.zip?***</DownloadURI>"},
        {"\r\n <a href=\"http://h/p?x=1#frag\" b='ftp://h/?q'>see http://h/q?z now</a>",
         "\r\n <a href=\"http://h/p?***\" b='ftp://h/?***'>see http://h/q?*** now</a>"},
        {"<u>https://h/p#frag?x</u><v>?not=a:url</v><w>mailto:x?y</w>",
         "<u>https://h/p</u><v>?not=a:url</v><w>mailto:x?y</w>"},
        {"<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>",
         "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>"},
        {" {\"url\": \"https://h/?a=1\", \"password\": \"p\"}", " {\"url\": \"https://h/?a=1\", \"password\": \"***\"}"},
    };
    for (const auto& c : cases) {
        const std::string body = c.body;
        for (size_t split = 0; split <= body.size(); ++split) {
            QUILL_BodyRedactor redactor;
            std::string out;
            redactor.Feed(body.data(), split, &out);
            redactor.Feed(body.data() + split, body.size() - split, &out);
            ASSERT_EQ(out, c.expected) << "split at " << split;
        }
    }
    QUILL_BodyRedactor redactor;
    std::string out;
    redactor.Feed("<a>https://h/?one</a>", 21, &out);
    redactor.Reset();
    redactor.Feed("{\"password\": \"p\"}", 17, &out);
    EXPECT_EQ(out, "<a>https://h/?***</a>{\"password\": \"***\"}") << "a reset body is told apart anew";
}

}  // namespace
