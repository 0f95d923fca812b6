// A default build takes no update signing key from outside the build: with the development key
// planted wherever a development build would find it, it still has none, and its prepare step
// refuses every update with one log line before it asks anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/PrepareSetup.h"
#include "setup/engine/UpdateSigningKey.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/support/Platform.h"
#if SXI_PLATFORM_MAC
#include "host/sim/MacDisk.h"
#else
#include "host/sim/Registry.h"
#endif

namespace {

// The application as the program answers for its key.
class ProgramKeyApplication : public setuptest::TestApplication {
public:
    Sxi::ByteArray GetUpdateSigningPublicKey() override { return PlatformUpdateSigningPublicKey(); }
};

std::string DevelopmentKeyPem() {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/tools/updatesim/keys/update-signing-public.pem", std::ios::binary);
    std::ostringstream pem;
    pem << in.rdbuf();
    return pem.str();
}

// Where a development build reads the key: the machine's debug key, or root's list (and, for
// good measure, the user's own debug settings).
void PlantDevelopmentKey(sim::Machine& machine, const std::string& pem) {
#if SXI_PLATFORM_MAC
    const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" +
                             std::string(kUpdateSigningKeyValue) + "</key><string>" + pem + "</string></dict></plist>\n";
    machine.State<sim::MacDisk>().WriteFile(kMachineDebugPlist, list, {0644, 0, 0});
    machine.State<sim::MacDisk>().WriteFile(
        "/Users/" + machine.user.name + "/Library/Application Support/Corvane/Corvane Connect Setup/debug.plist", list,
        {0644, 501, 20});
#else
    for (auto root : {sim::Registry::Root::LocalMachine, sim::Registry::Root::CurrentUser})
        machine.State<sim::Registry>().SetString(root, "Software\\Corvane\\Corvane Connect Setup Debug",
                                                  kUpdateSigningKeyValue, pem);
#endif
}

TEST(DefaultBuild, RefusesEveryUpdateWhereverAKeyIsPlanted) {
    if (!ConfiguredUpdateSigningPublicKey().IsNull()) GTEST_SKIP() << "this build was configured with a signing key";
    platform::ScopedMachine machine;
    ProgramKeyApplication app;
    EXPECT_FALSE(IsDevelopmentBuild());
    const std::string pem = DevelopmentKeyPem();
    ASSERT_FALSE(pem.empty());
    PlantDevelopmentKey(*machine, pem);
    EXPECT_TRUE(PlatformUpdateSigningPublicKey().IsNull());

    PrepareSetupWorker worker(nullptr);
    EXPECT_FALSE(worker.CheckForUpdate());
    const std::vector<std::string> lines = app.LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "0 Software update check skipped: no update signing key configured."),
              1);
    for (const std::string& line : lines) EXPECT_EQ(line.find("Checking for software updates"), std::string::npos) << line;
    EXPECT_EQ(worker.DownloadAndExtract(), S_E_UPDATE_DOWNLOAD_FAILED) << "nor is a download taken";
}

}  // namespace
