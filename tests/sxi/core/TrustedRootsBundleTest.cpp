// The trusted roots as one PEM bundle, on either platform: OpenSSL reads back the very
// certificates the machine trusts, in order.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/TrustedRoots.h"
#include "sxi/core/SystemCertificates.h"
#include "tests/support/Certificates.h"
#include "tests/support/Command.h"

namespace {

std::string TrustedRootsBundleText(const Sxi::ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

TEST(SxiTrustedRootsBundle, TheBundleHoldsEveryTrustedRootForOpenssl) {
    sim::ScopedMachine machine;
    const auto first = testsupport::MakeSelfSignedCertificate("Corvane Test Root One");
    const auto second = testsupport::MakeSelfSignedCertificate("Corvane Test Root Two");
    if (first.der.empty()) GTEST_SKIP() << "openssl is not available";
    machine->State<sim::TrustedRoots>().Add(first.der);
    machine->State<sim::TrustedRoots>().Add(second.der);

    testsupport::TempFile bundle(TrustedRootsBundleText(Sxi::Crypto::TrustedRootCertificatesPem()), ".pem");
    // Each certificate of the bundle, as OpenSSL re-encodes it, in order.
    const std::string subjects = testsupport::RunCommand(
        "openssl crl2pkcs7 -nocrl -certfile '" + bundle.Path() + "' | openssl pkcs7 -print_certs -noout");
    EXPECT_NE(subjects.find("Root One"), std::string::npos) << subjects;
    EXPECT_LT(subjects.find("Root One"), subjects.find("Root Two"));
    EXPECT_EQ(testsupport::RunCommand("openssl x509 -in '" + bundle.Path() + "' -outform DER"), first.der)
        << "the first block is the first certificate, byte for byte";
}

}  // namespace
