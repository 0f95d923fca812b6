// The Windows half of the trusted roots bundle: a store that cannot be read whole gives nothing
// (the bundle itself is checked against OpenSSL in the portable tests).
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
