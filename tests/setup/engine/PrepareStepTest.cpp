// The prepare step's parts: names from download addresses and the one folder the update works in,
// the addresses as logged, the query's fixed values, the step's pages, and the check against the
// update service simulator (refused without HTTPS, skipped when running as the update). The whole
// road with downloads, faults and failures is in tests/tools/update-road.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/TrustedRoots.h"
#include "quill/generated/UpdateService.h"
#include "setup/engine/PrepareSetup.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SoftwareUpdate.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/UpdateFiles.h"
#include "setup/engine/UpdateSigningKey.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/ProtectedFolder.h"
#include "sxi/core/SystemCertificates.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/EngineFixture.h"
#include "tests/support/Platform.h"
#if SXI_PLATFORM_WIN
#include "host/win/security.h"
#include "host/win/wide.h"
#include "tests/support/Junctions.h"
#endif
#include "tools/updatesim/lib/UpdateServer.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::Utf8;
using PrepareStepStrings = std::vector<std::string>;
using namespace QUILL::Corvane_schemas;

TEST(UpdateNames, OnlyAPlainLastSegmentNamesTheArchiveAndTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/files/Setup-2.0.0.7.zip", "Setup-2.0.0.7|Setup-2.0.0.7.zip"},
        {"https://h/a/setup.v2.zip?token=x/y.z#part.q", "setup.v2|setup.v2.zip"},  // the last dot counts
        {"https://h:8443/Update_1.exe", "Update_1|Update_1.exe"},
        {"https://h/files/Setup", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/dir.v2/file", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/files/", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/..zip", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/.profile.zip", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/a..b.zip", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/archive.", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/..%5C..%5Cx.zip", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/a b.zip", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/C:x.zip", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
        {"https://h/files\\..\\x.zip", "Update.CorvaneConnectSetup|Update.CorvaneConnectSetup.zip"},
    };
    for (const auto& [url, expected] : cases) {
        const UpdateNames names = UpdateNamesFromUrl(url);
        EXPECT_EQ(Utf8(names.stem) + "|" + Utf8(names.fileName), expected) << url;
    }
    // A name Windows keeps for a device would open the device, not a file of the folder.
    for (const std::string name : {"CON.zip", "nul.tar.gz", "Com1.zip", "lpt9.x.zip"}) {
        const UpdateNames names = UpdateNamesFromUrl(("https://h/" + name).c_str());
        EXPECT_EQ(Utf8(names.fileName), platform::kIsMac ? name : "Update.CorvaneConnectSetup.zip") << name;
    }
    // The console's and the clock's names, and ports with a superscript digit, are no plain names anywhere.
    for (const std::string name : {"CONIN$.zip", "conout$.zip", "CLOCK$.zip", "COM%C2%B9.zip", "LPT\u00B2.zip"})
        EXPECT_EQ(Utf8(UpdateNamesFromUrl(("https://h/" + name).c_str()).fileName), "Update.CorvaneConnectSetup.zip")
            << name;
    const std::string longest(60, 'a');
    EXPECT_EQ(Utf8(UpdateNamesFromUrl(("https://h/" + longest + ".zip").c_str()).stem), longest) << "64 characters";
    EXPECT_EQ(Utf8(UpdateNamesFromUrl(("https://h/" + longest + "a.zip").c_str()).stem), "Update.CorvaneConnectSetup");
}

// The platform's spelling of the folder's surroundings: paths given with '/' between their parts
// and "<base>" for the update's folder.
struct TempFolderPaths {
    std::string base;     // the update's folder
    std::string parent;   // the folder it lies in
    std::string program;  // a program's name inside an unpacked update
    std::vector<std::string> unsafeNames;
};

#if SXI_PLATFORM_MAC
const TempFolderPaths kTempPaths{"/private/tmp/Corvane", "/private/tmp", "Setup",
                                 {"", "..", "../x", "a/b", ".hidden", "~"}};
#else
const TempFolderPaths kTempPaths{"C:\\Temp\\Corvane", "C:\\Temp", "Setup.exe",
                                 {"", "..", "..\\x", "a\\b", "C:x", ".hidden"}};
#endif

std::string Native(std::string path) {
    if (platform::kIsWindows) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
std::string InBase(const std::string& relative) { return Native(kTempPaths.base + "/" + relative); }
std::string InParent(const std::string& relative) { return Native(kTempPaths.parent + "/" + relative); }

bool ExistsOnMachine(sim::Machine& machine, const std::string& path) {
#if SXI_PLATFORM_MAC
    return machine.State<sim::MacDisk>().Node(path).has_value();
#else
    return machine.disk().Exists(path);
#endif
}

// A link in place of a folder, as any program of the user may make one: a junction on Windows.
void LinkAsTheUser(sim::Machine& machine, const std::string& link, const std::string& target) {
#if SXI_PLATFORM_MAC
    machine.State<sim::MacDisk>().CreateLink(link, target);
#else
    (void)machine;
    hostwin::ScopedUnelevatedCaller other;
    ASSERT_EQ(testsupport::MakeJunction(hostwin::FromUtf8(link), hostwin::FromUtf8(target)), 0u);
#endif
}

TEST(UpdateTempFolder, ItIsMadeWhenMissingAndHeldOnlyAsAPlainFolder) {
    platform::ScopedMachine machine;
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(kTempPaths.parent.c_str()));
    const UpdateTempFolder temp(kTempPaths.base.c_str());
    EXPECT_EQ(Utf8(temp.PathOf("a.zip")), InBase("a.zip"));
    for (const std::string& name : kTempPaths.unsafeNames) EXPECT_TRUE(temp.PathOf(name.c_str()).IsEmpty()) << name;
    EXPECT_TRUE(temp.Hold().IsHeld()) << "made";
    EXPECT_TRUE(ExistsOnMachine(*machine, kTempPaths.base));
    EXPECT_TRUE(temp.Hold().IsHeld()) << "found";
    EXPECT_FALSE(UpdateTempFolder("Corvane").Hold().IsHeld()) << "a relative base is refused";

    // A link in its place: not held, and nothing is made where it leads.
    ASSERT_TRUE(Sxi::FileSystem::DeleteDirectory(kTempPaths.base.c_str()));
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(InParent("Other").c_str()));
    LinkAsTheUser(*machine, kTempPaths.base, InParent("Other"));
    EXPECT_FALSE(temp.Hold().IsHeld());
    EXPECT_TRUE(Sxi::FileSystem::ListDirectory(InParent("Other").c_str(), Sxi::String(), Sxi::ListFlag::Folders |
                                                                                           Sxi::ListFlag::Files)
                    .IsEmpty());
}

// What updates left: only the folders the program made, not its own, and nothing else there.
TEST(UpdateTempFolder, ALaterStartRemovesOnlyTheFoldersTheProgramMade) {
    platform::ScopedMachine machine;
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath(kTempPaths.base.c_str()));
    const UpdateTempFolder temp(kTempPaths.base.c_str());
    for (const char* name : {"Setup.1", "Own"}) {
        ASSERT_FALSE(Sxi::ProtectedFolder::Make(InBase(name).c_str()).IsNull());
        platform::WriteMachineFile(*machine, InBase(std::string(name) + "/" + kTempPaths.program), "x");
    }
    platform::WriteMachineFile(*machine, InBase("Mine/notes.txt"), "the user's");
    platform::WriteMachineFile(*machine, InBase("Setup.zip"), "an earlier archive");
    const Sxi::Array<Sxi::String> removed = temp.RemoveLeftUpdates(InBase("Own").c_str());
    ASSERT_EQ(removed.Count(), 1u);
    EXPECT_EQ(Utf8(removed[0]), InBase("Setup.1"));
    EXPECT_FALSE(ExistsOnMachine(*machine, InBase("Setup.1")));
    for (const char* kept : {"Own", "Mine/notes.txt", "Setup.zip"})
        EXPECT_TRUE(ExistsOnMachine(*machine, InBase(kept))) << kept;
}

TEST(UpdateAddresses, LoggedWithoutCredentialsQueryOrFragment) {
    const std::pair<const char*, const char*> redacted[] = {
        {"https://user:secret@h.example:8443/p/a.zip?token=s3cret#frag", "https://h.example:8443/p/a.zip"},
        {"https://h/redir/update/ferrel/quenbar/?bt=shp", "https://h/redir/update/ferrel/quenbar/"},
        {"http://h/a.zip", "http://h/a.zip"},
        {"not an address", "(an address that does not parse)"},
        {"", "(an address that does not parse)"},
    };
    for (const auto& [url, expected] : redacted) EXPECT_EQ(Utf8(RedactUpdateUrl(url)), expected) << url;
    EXPECT_EQ(Utf8(SignatureUrl("https://h/files/a.zip?x=1")), "https://h/files/a.zip.sig?x=1");
    EXPECT_EQ(Utf8(SignatureUrl("https://h")), "https://h/.sig");
    EXPECT_TRUE(IsHttpsUrl("HTTPS://h/a.zip"));
    for (const char* url : {"http://h/a.zip", "ftp://h/a.zip", "https//h", "//h/a.zip", "file:///C:/a.zip"})
        EXPECT_FALSE(IsHttpsUrl(url)) << url;
}

TEST(UpdateQueryValues, ModelsAndSystemsByTheServicesNames) {
    EXPECT_EQ(SoftwareTypeOfModel("CVR1200"), InstalledSoftwareType::kCVR1200);
    EXPECT_EQ(SoftwareTypeOfModel("CVR4500"), InstalledSoftwareType::kCVR4500);
    EXPECT_EQ(SoftwareTypeOfModel("cvr1900"), -1) << "compared exactly";
    EXPECT_EQ(SoftwareTypeOfModel(""), -1);
    EXPECT_EQ(OsNameOfSystem(Sxi::System::kOsWindowsXP), OSName::kWINDOWS_XP);
    EXPECT_EQ(OsNameOfSystem(Sxi::System::kOsWindowsVista), OSName::kWINDOWS_VISTA);
    EXPECT_EQ(OsNameOfSystem(Sxi::System::kOsWindows7), OSName::kWINDOWS_7);
    EXPECT_EQ(OsNameOfSystem(Sxi::System::kOsWindows8), OSName::kWINDOWS_8);
    EXPECT_EQ(OsNameOfSystem(Sxi::System::kOsWindowsServer2008), -1);
}

// The prepare step with the recording host, its worker run on the setup thread.
class PrepareStep : public setuptest::EngineTest {
protected:
    PrepareStep() {
        RegisterPrepareStep();
        machine->State<sim::TrustedRoots>().AddPem(updatesim::DevelopmentAuthority().certificatePem);
        host.OnPage(SetupPage::Eula, [this] {
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
    }
    ~PrepareStep() override { Sxi::System::ResetCachedFacts(); }

    void Serve() {
        ASSERT_TRUE(server.Start("127.2.0.1", 0));
        machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                                  "Software\\Corvane\\Corvane Connect Setup Debug",
                                                  "RedirDomainOverride", server.RedirDomain());
    }

    void Run() {
        host.Initialize();
        host.Start();
        ASSERT_TRUE(host.RunUntilDone());
    }

    updatesim::UpdateService service;
    updatesim::UpdateServer server{service};
};

TEST_F(PrepareStep, ItsPagesOfferOnlyCancel) {
    host.Initialize();
    for (int32_t page : {SetupPage::PrepareSetup, SetupPage::DownloadingUpdate}) {
        host.ClearRecords();
        host.ShowPage(page);
        EXPECT_TRUE(ContainsInOrder(host.PropertyWrites(), {"NextButtonEnabled=false", "BackButtonEnabled=false",
                                                            "CancelButtonEnabled=true", "AllowUserToClose=true"}));
        EXPECT_TRUE(host.Called("SetFocus(CancelButton)"));
    }
}

TEST_F(PrepareStep, TheQueryCarriesTheProgramsFactsAndAnUnknownModelIsAskedAsNone) {
    Serve();
    app.UseModelName("CVR3200");
    app.SetDebugString("SimulateSoftwareVersion", "1.5.0.0");
    machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                              "Software\\Corvane\\Corvane Connect Setup Debug",
                                              "UpdateMacAddressOverride", "00:11:22:AA:BB:CC");
    app.UseLocale(1031);
    PrepareSetupWorker worker(nullptr);
    EXPECT_TRUE(worker.CheckForUpdate());
    app.UseModelName("Other");
    EXPECT_TRUE(worker.CheckForUpdate());
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].fields.at("InstalledSoftwareType"), "CVR3200");
    EXPECT_EQ(requests[0].fields.at("InstalledSoftwareVersion"), "1.5.0.0");
    EXPECT_EQ(requests[0].fields.at("MacAddress"), "00:11:22:AA:BB:CC");
    EXPECT_EQ(requests[0].fields.at("LanguageCode"), "de");
    EXPECT_EQ(requests[0].fields.at("CountryCode"), "DE");
    EXPECT_EQ(requests[0].fields.at("OSName"), "WINDOWS_7");
    EXPECT_EQ(requests[1].fields.count("InstalledSoftwareType") ? requests[1].fields.at("InstalledSoftwareType") : "",
              "");
}

TEST_F(PrepareStep, CredentialsAndQueriesOfOfferedAddressesNeverReachTheLog) {
    updatesim::ServiceConfig config;
    config.filesBaseUrl = "https://agent:s3cret@127.2.0.1:1";
    updatesim::UpdateService secretive(config);
    updatesim::UpdateServer secretiveServer(secretive);
    ASSERT_TRUE(secretiveServer.Start("127.2.0.1", 0));
    machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                              "Software\\Corvane\\Corvane Connect Setup Debug", "RedirDomainOverride",
                                              secretiveServer.RedirDomain());
    PrepareSetupWorker worker(nullptr);
    EXPECT_TRUE(worker.CheckForUpdate());
    secretive.AddFault("malformed", nullptr);
    EXPECT_FALSE(worker.CheckForUpdate());
    const PrepareStepStrings lines = app.LogLines();
    EXPECT_TRUE(ContainsInOrder(lines, {"2 A software update is available at \"https://127.2.0.1:1/files/Setup-2.0.0.7.zip\"."}));
    EXPECT_NE(lines.back().find("QUILL client error 4, response: "), std::string::npos);
    for (const std::string& line : lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(PrepareStep, AQueryAddressWithoutHttpsIsNeverAsked) {
    Serve();
    app.SetDebugString("UpdateUrlOverride", "http://{redirdomain}/redir/update/ferrel/quenbar/?bt={bt}");
    Run();
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 Software update check refused: \"http://" + server.RedirDomain() +
                                                 "/redir/update/ferrel/quenbar/\" is not an HTTPS address."}));
    EXPECT_EQ(service.Count("query"), 0);
    EXPECT_EQ(steps.Executed().size(), 6u) << "the other steps ran";
}

// A program trusts only the signing key its build was given; a build given none (as the tests' own
// build is) asks for no update at all and says so once.
TEST_F(PrepareStep, WithoutASigningKeyNoUpdateIsLookedFor) {
    if (!ConfiguredUpdateSigningPublicKey().IsNull()) GTEST_SKIP() << "this build was configured with a signing key";
    Serve();
    app.useConfiguredSigningKey = true;
    EXPECT_TRUE(app.GetUpdateSigningPublicKey().IsNull()) << "no development key by default";
    Run();
    const PrepareStepStrings lines = app.LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "0 Software update check skipped: no update signing key configured."),
              1);
    EXPECT_EQ(service.Count("query"), 0);
    EXPECT_EQ(steps.Executed().size(), 6u) << "the other steps ran";
    // The worker refuses a download it is asked for all the same.
    PrepareSetupWorker worker(nullptr);
    EXPECT_EQ(worker.DownloadAndExtract(), S_E_UPDATE_DOWNLOAD_FAILED);
    EXPECT_EQ(service.Count("archive"), 0);
}

TEST_F(PrepareStep, AnUpdateSkipsTheCheckAfterItsSecond) {
    Serve();
    ASSERT_TRUE(app.ParseCommandLine("-isupdate"));
    Run();
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Skipping update check because setup was launched as an update."}));
    EXPECT_EQ(host.Thread()->SleptMilliseconds(), 1000);
    EXPECT_EQ(service.Count("query"), 0);
    EXPECT_EQ(host.PagesShown().front(), SetupPage::Eula);
    for (int32_t page : host.PagesShown()) EXPECT_NE(page, SetupPage::DownloadingUpdate);
}

}  // namespace
