// A device that trusts only the authorities handed to it in memory: against an HTTPS test server
// the call passes exactly when the server's certificate is among them and names the address.
#include <gtest/gtest.h>

#include <string>

#include "quill/client/Client.h"
#include "quill/client/Device.h"
#include "quill/generated/Orla.h"
#include "tests/quill/client/HttpsServer.h"
#include "tests/quill/client/TestSupport.h"

namespace {

using namespace QUILL::Velmor_orla_core;

// The time limit only bounds a hang, so it is generous: without a bundle the client reads the
// system's whole certificate file (about 150 authorities, each through OpenSSL's key decoders),
// which takes a quarter of a second under AddressSanitizer on an idle core and over 7 s when a
// dozen test programs share two cores; a 5 s limit turned such a refusal into a time-out.
int Check(const std::string& url, const std::string& bundle) {
    QUILL::Device device;
    device.SetUrl(url.c_str());
    device.SetTlsFlags(QUILL_TLS_VERIFY_HOST_STRICT);
    EXPECT_TRUE(device.SetCaBundle(bundle.data(), bundle.size()));
    CheckAdminPasswordResponseStruct response;
    return CheckAdminPassword(&device, &response, nullptr, 30);
}

TEST(DeviceCaBundle, OnlyTheBundlesAuthoritiesAreTrusted) {
    quilltest::TempDir served, other, misnamed;
    ASSERT_TRUE(quilltest::MakeCertificate(served, "127.1.0.8"));
    ASSERT_TRUE(quilltest::MakeCertificate(other, "127.1.0.8"));
    ASSERT_TRUE(quilltest::MakeCertificate(misnamed, "127.1.0.98"));
    const std::string servedPem = quilltest::ReadFile(served.File("cert.pem"));
    const std::string otherPem = quilltest::ReadFile(other.File("cert.pem"));
    const std::string reply = "{\"result\": \"OK\"}";

    quilltest::HttpsServer server("127.1.0.8", served.File("cert.pem"), served.File("key.pem"), reply);
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(Check(server.Url(), otherPem + servedPem), QUILL_CLIENT_OK);
    EXPECT_EQ(Check(server.Url(), otherPem), QUILL_CLIENT_TLSCONNECTION);
    EXPECT_EQ(Check(server.Url(), ""), QUILL_CLIENT_TLSCONNECTION) << "no bundle: the system's folder knows no test CA";
    EXPECT_EQ(server.Bodies().size(), 1u);

    quilltest::HttpsServer wrongName("127.1.0.8", misnamed.File("cert.pem"), misnamed.File("key.pem"), reply);
    ASSERT_TRUE(wrongName.ok());
    EXPECT_EQ(Check(wrongName.Url(), quilltest::ReadFile(misnamed.File("cert.pem"))), QUILL_CLIENT_TLSCONNECTION)
        << "a trusted certificate for another address";
}

}  // namespace
