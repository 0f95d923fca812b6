// A device that trusts only the authorities handed to it in memory: against an OpenSSL test server
// the handshake passes exactly when the server's certificate is among them and names the address.
#include <gtest/gtest.h>

#include <string>

#include "quill/client/Client.h"
#include "quill/client/Device.h"
#include "quill/generated/Orla.h"
#include "tests/quill/client/TestSupport.h"

namespace {

using namespace QUILL::Velmor_orla_core;

TEST(DeviceCaBundle, OnlyTheBundlesAuthoritiesAreTrusted) {
    quilltest::TempDir served, other, misnamed;
    ASSERT_TRUE(quilltest::MakeCertificate(served, "127.1.0.8"));
    ASSERT_TRUE(quilltest::MakeCertificate(other, "127.1.0.8"));
    ASSERT_TRUE(quilltest::MakeCertificate(misnamed, "127.1.0.98"));
    const std::string servedPem = quilltest::ReadFile(served.File("cert.pem"));
    const std::string otherPem = quilltest::ReadFile(other.File("cert.pem"));

    auto call = [](int port, const std::string& bundle) {
        QUILL::Device device;
        device.SetUrl(("https://127.1.0.8:" + std::to_string(port)).c_str());
        device.SetTlsFlags(QUILL_TLS_VERIFY_HOST_STRICT);
        EXPECT_TRUE(device.SetCaBundle(bundle.data(), bundle.size()));
        CheckAdminPasswordResponseStruct response;
        return CheckAdminPassword(&device, &response, nullptr, 1);
    };
    {
        int port = quilltest::FreePort("127.1.0.8");
        quilltest::ChildProcess server({"openssl", "s_server", "-accept", "127.1.0.8:" + std::to_string(port), "-cert",
                                        served.File("cert.pem"), "-key", served.File("key.pem"), "-www", "-quiet"});
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(quilltest::WaitForListener("127.1.0.8", port));
        // The test server does not answer a POST: a call that passes the handshake times out instead.
        EXPECT_NE(call(port, otherPem + servedPem), QUILL_CLIENT_TLSCONNECTION);
        EXPECT_EQ(call(port, otherPem), QUILL_CLIENT_TLSCONNECTION);
        EXPECT_EQ(call(port, ""), QUILL_CLIENT_TLSCONNECTION) << "no bundle: the system's folder knows no test CA";
    }
    int port = quilltest::FreePort("127.1.0.8");
    quilltest::ChildProcess server({"openssl", "s_server", "-accept", "127.1.0.8:" + std::to_string(port), "-cert",
                                    misnamed.File("cert.pem"), "-key", misnamed.File("key.pem"), "-www", "-quiet"});
    ASSERT_TRUE(quilltest::WaitForListener("127.1.0.8", port));
    EXPECT_EQ(call(port, quilltest::ReadFile(misnamed.File("cert.pem"))), QUILL_CLIENT_TLSCONNECTION)
        << "a trusted certificate for another address";
}

}  // namespace
