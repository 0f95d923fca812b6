// The table that tells every HTTP client "host:port is served at host:otherPort": what it holds,
// and that a client asking for the usual port reaches the server on the other one with the URL's
// name still in the Host header and in the TLS check, while hosts and ports not in it are left alone.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "quill/client/Client.h"
#include "quill/client/ConnectRedirects.h"
#include "quill/client/Http.h"
#include "quill/generated/Orla.h"
#include "tests/quill/client/HttpsServer.h"
#include "tests/quill/client/TestSupport.h"

namespace {

// The table is process-wide: every test leaves it empty.
class ConnectRedirectsTest : public testing::Test {
protected:
    void SetUp() override { QUILL_ConnectRedirects_Clear(); }
    void TearDown() override { QUILL_ConnectRedirects_Clear(); }
};

// A plain HTTP server on a free port of a loopback address that remembers the Host headers it got.
class HostRecordingServer {
public:
    explicit HostRecordingServer(const std::string& address) {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            hosts_.push_back(request.get_header_value("Host"));
            response.set_content("served", "text/plain");
        });
        port_ = server_.bind_to_any_port(address);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running() && port_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostRecordingServer() {
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    std::vector<std::string> Hosts() {
        std::lock_guard lock(mutex_);
        return hosts_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> hosts_;
};

size_t ConnectRedirectsTestDiscard(void*, const char*, size_t count) { return count; }

// A GET through the QUILL transport (the routers' client): the client result and the HTTP status.
std::pair<int, long> ConnectRedirectsTestGet(const std::string& url) {
    QUILL_HttpRequest* request = QUILL_Http_New();
    if (!request) return {-1, 0};
    long status = 0;
    int result = QUILL_Http_SetUrl(request, url.c_str(), 1);
    if (result == QUILL_CLIENT_OK) result = QUILL_Http_SetTimeout(request, 30);
    if (result == QUILL_CLIENT_OK)
        result = QUILL_Http_Perform(&status, request, nullptr, nullptr, &ConnectRedirectsTestDiscard, nullptr);
    QUILL_Http_Free(request);
    return {result, status};
}

TEST_F(ConnectRedirectsTest, TheTableHoldsOneServedPortPerHostAndPort) {
    EXPECT_TRUE(QUILL_ConnectRedirects_Entries().empty());
    EXPECT_TRUE(QUILL_ConnectRedirects_Set("127.1.44.2", 80, 41000));
    EXPECT_TRUE(QUILL_ConnectRedirects_Set("127.1.44.1", 80, 40000));
    EXPECT_TRUE(QUILL_ConnectRedirects_Set("127.1.44.1", 443, 40443));
    EXPECT_TRUE(QUILL_ConnectRedirects_Set("127.1.44.2", 80, 42000));  // replaces
    EXPECT_TRUE(QUILL_ConnectRedirects_Set("fe80::1", 80, 43000));
    EXPECT_EQ(QUILL_ConnectRedirects_Entries(),
              (std::vector<std::string>{"127.1.44.1:80:127.1.44.1:40000", "127.1.44.1:443:127.1.44.1:40443",
                                        "127.1.44.2:80:127.1.44.2:42000", "[fe80::1]:80:[fe80::1]:43000"}));
    // Served on its own port again, or on none: the entry goes.
    EXPECT_TRUE(QUILL_ConnectRedirects_Set("127.1.44.1", 443, 443));
    EXPECT_TRUE(QUILL_ConnectRedirects_Set("fe80::1", 80, 0));
    EXPECT_EQ(QUILL_ConnectRedirects_Entries(),
              (std::vector<std::string>{"127.1.44.1:80:127.1.44.1:40000", "127.1.44.2:80:127.1.44.2:42000"}));

    // What a libcurl entry cannot carry is refused, and the table stays as it was.
    struct Refused {
        const char* host;
        int port;
        int servedPort;
    } refused[] = {{"", 80, 1}, {"a b", 80, 1}, {"[::1]", 80, 1}, {"host/x", 80, 1}, {"user@host", 80, 1},
                   {"127.1.44.3", 0, 1}, {"127.1.44.3", 65536, 1}, {"127.1.44.3", 80, -1}, {"127.1.44.3", 80, 70000}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::string(r.host) + " " + std::to_string(r.port) + " " + std::to_string(r.servedPort));
        EXPECT_FALSE(QUILL_ConnectRedirects_Set(r.host, r.port, r.servedPort));
    }
    EXPECT_EQ(QUILL_ConnectRedirects_Entries().size(), 2u);
    QUILL_ConnectRedirects_Clear();
    EXPECT_TRUE(QUILL_ConnectRedirects_Entries().empty());
}

TEST_F(ConnectRedirectsTest, AClientAskingForPort80ReachesTheServedPortUnderTheSameName) {
    HostRecordingServer server("127.1.44.1");
    ASSERT_GT(server.Port(), 0);
    const std::string port = std::to_string(server.Port());

    // Without an entry, port 80 of that address is nobody's.
    EXPECT_EQ(ConnectRedirectsTestGet("http://127.1.44.1/").first, QUILL_CLIENT_CONNECTION);

    ASSERT_TRUE(QUILL_ConnectRedirects_Set("127.1.44.1", 80, server.Port()));
    EXPECT_EQ(ConnectRedirectsTestGet("http://127.1.44.1/status"), std::make_pair(int{QUILL_CLIENT_OK}, 200L));
    // Other ports of the address and the served port itself are left alone.
    EXPECT_EQ(ConnectRedirectsTestGet("http://127.1.44.1:81/").first, QUILL_CLIENT_CONNECTION);
    EXPECT_EQ(ConnectRedirectsTestGet("http://127.1.44.1:" + port + "/"), std::make_pair(int{QUILL_CLIENT_OK}, 200L));
    // Another host's port 80 is not sent there.
    EXPECT_EQ(ConnectRedirectsTestGet("http://127.1.44.2/").first, QUILL_CLIENT_CONNECTION);
    // The Host header is the URL's: the address alone, then with the port asked for.
    EXPECT_EQ(server.Hosts(), (std::vector<std::string>{"127.1.44.1", "127.1.44.1:" + port}));

    QUILL_ConnectRedirects_Clear();
    EXPECT_EQ(ConnectRedirectsTestGet("http://127.1.44.1/").first, QUILL_CLIENT_CONNECTION);
}

TEST_F(ConnectRedirectsTest, TlsStillChecksTheNameOfTheUrl) {
    // The certificate names the address the client asks for, served on another port than 443.
    quilltest::TempDir dir;
    ASSERT_TRUE(quilltest::MakeCertificate(dir, "127.1.44.3"));
    quilltest::HttpsServer server("127.1.44.3", dir.File("cert.pem"), dir.File("key.pem"), "{\"result\": \"OK\"}");
    ASSERT_TRUE(server.ok());
    const int port = std::stoi(server.Url().substr(server.Url().rfind(':') + 1));
    ASSERT_TRUE(QUILL_ConnectRedirects_Set("127.1.44.3", 443, port));

    QUILL_Client* client = QUILL_Client_New();
    ASSERT_NE(client, nullptr);
    const std::string ca = dir.File("cert.pem");
    QUILL_TlsOptions tls = {QUILL_TLS_VERIFY_HOST_STRICT, nullptr, nullptr, nullptr, ca.c_str(), nullptr};
    QUILL::Velmor_orla_core::CheckAdminPasswordStruct input;
    QUILL::Velmor_orla_core::CheckAdminPasswordResponseStruct response;
    EXPECT_EQ(QUILL_Client_Request(client, "https://127.1.44.3/ORLA/", "kelpo", "secret", &tls, 30, OrlaModule(),
                                   QUILL::OrlaAction::CheckAdminPassword, input.Get(), response.Get()),
              QUILL_CLIENT_OK);
    QUILL_Client_Free(client);
    EXPECT_EQ(server.Bodies().size(), 1u);
}

}  // namespace
