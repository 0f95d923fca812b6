// The machine's trusted root certificates and their scenario section.
#include "host/sim/TrustedRoots.h"

#include <gtest/gtest.h>

#include "host/sim/Scenario.h"
#include "tests/support/Certificates.h"

namespace {

using testsupport::Certificate;
using testsupport::MakeSelfSignedCertificate;

TEST(SimTrustedRoots, TheSectionTakesPemTextAndFilesWithEveryBlockInOrder) {
    const Certificate first = MakeSelfSignedCertificate("First Root");
    const Certificate second = MakeSelfSignedCertificate("Second Root");
    ASSERT_FALSE(first.der.empty());
    // Text outside the certificate blocks is skipped; the bundle holds the second root before the
    // first.
    testsupport::TempFile bundle("comment line\n" + second.pem + first.pem, ".pem");
    // The bundle is named relative to its folder, and ScenarioContext supplies that folder for
    // resolving hostFile.
    const std::string folder = bundle.Path().substr(0, bundle.Path().rfind('/'));
    const std::string name = bundle.Path().substr(folder.size() + 1);

    sim::ScopedMachine machine;
    // The section has one inline PEM string followed by a hostFile entry. Entries are read in
    // order, and the file's blocks are read in file order.
    nlohmann::json scenario = {{"trustedRoots", {first.pem, {{"hostFile", name}}}}};
    sim::ApplyScenario(*machine, scenario, sim::ScenarioContext{folder});
    // Certificates are kept as DER and duplicates are kept too, so the first root appears twice.
    EXPECT_EQ(machine->State<sim::TrustedRoots>().Certificates(),
              (std::vector<std::string>{first.der, second.der, first.der}));
}

TEST(SimTrustedRoots, BrokenEntriesAreScenarioErrors) {
    sim::ScopedMachine machine;
    // Each text breaks one rule: a section that is not a list, a number entry, a string with no
    // block, a block with no end line, a character outside base64, and a missing host file.
    for (const char* text : {
             R"({"trustedRoots": "not a list"})",
             R"({"trustedRoots": [42]})",
             R"({"trustedRoots": ["no certificate here"]})",
             R"({"trustedRoots": ["-----BEGIN CERTIFICATE-----\nAAAA"]})",
             R"({"trustedRoots": ["-----BEGIN CERTIFICATE-----\nA*A\n-----END CERTIFICATE-----"]})",
             R"({"trustedRoots": [{"hostFile": "/nonexistent/roots.pem"}]})",
         }) {
        EXPECT_THROW(sim::ApplyScenarioText(*machine, text), sim::ScenarioError) << text;
    }
    // None of the failing texts left a certificate behind.
    EXPECT_TRUE(machine->State<sim::TrustedRoots>().Certificates().empty());
}

}  // namespace
