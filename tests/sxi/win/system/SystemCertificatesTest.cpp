// The trusted roots as one PEM bundle: OpenSSL reads back the very certificates the machine trusts,
// and a store that cannot be read whole gives nothing.
#include "sxi/core/SystemCertificates.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/TrustedRoots.h"
#include "host/win/types.h"
#include "tests/support/Certificates.h"
#include "tests/sxi/win/system/TraceCapture.h"

namespace {

using testsupport::MakeSelfSignedCertificate;

std::string Text(const Sxi::ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

TEST(SxiSystemCertificates, TheBundleHoldsEveryTrustedRootForOpenssl) {
    sim::ScopedMachine machine;
    const auto first = MakeSelfSignedCertificate("Corvane Test Root One");
    const auto second = MakeSelfSignedCertificate("Corvane Test Root Two");
    ASSERT_FALSE(first.der.empty());
    machine->State<sim::TrustedRoots>().Add(first.der);
    machine->State<sim::TrustedRoots>().Add(second.der);

    testsupport::TempFile bundle(Text(Sxi::Crypto::TrustedRootCertificatesPem()), ".pem");
    // Each certificate of the bundle, as OpenSSL re-encodes it, in order.
    const std::string subjects = testsupport::RunCommand(
        "openssl crl2pkcs7 -nocrl -certfile '" + bundle.Path() + "' | openssl pkcs7 -print_certs -noout");
    EXPECT_NE(subjects.find("Root One"), std::string::npos) << subjects;
    EXPECT_LT(subjects.find("Root One"), subjects.find("Root Two"));
    const std::string firstOut = testsupport::RunCommand("openssl x509 -in '" + bundle.Path() + "' -outform DER");
    EXPECT_EQ(firstOut, first.der) << "the first block is the first certificate, byte for byte";
}

TEST(SxiSystemCertificates, NoBundleWhenTheStoreCannotBeReadWhole) {
    sim::ScopedMachine machine;
    machine->State<sim::TrustedRoots>().Add(MakeSelfSignedCertificate("Root").der);
    testsupport::TraceCapture trace;

    machine->failures().Fail("CertOpenSystemStoreW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(Sxi::Crypto::TrustedRootCertificatesPem().Size(), 0);
    machine->failures().Fail("CertEnumCertificatesInStore", ERROR_NOT_ENOUGH_MEMORY, 1, /*skip=*/1);
    EXPECT_EQ(Sxi::Crypto::TrustedRootCertificatesPem().Size(), 0) << "a part of the roots is not offered";
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_NE(trace.lines[0].find("CertOpenSystemStore(ROOT) failed"), std::string::npos);
    EXPECT_NE(trace.lines[1].find("CertEnumCertificatesInStore failed! ::GetLastError() == 00000008"),
              std::string::npos);

    machine->State<sim::TrustedRoots>().Clear();
    EXPECT_EQ(Sxi::Crypto::TrustedRootCertificatesPem().Size(), 0);
    EXPECT_EQ(trace.lines.back(), "1 TrustedRootCertificatesPem - the system trusts no root certificate.");
}

}  // namespace
