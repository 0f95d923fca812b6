// The application base on a simulated computer: the program installed with its resources and
// documents, started through Execute as the platform's entry point does; the command line, the
// single-instance guard, the choice of the UI language, the global properties, the logging with
// the protocol library's hooks, the settings stores and the document locations. Each platform runs
// the cases on its own machine: the Windows program in Program Files with its settings in the
// registry, the Mac program in its bundle with its settings in the user's property lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "quill/runtime/Log.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Metrics.h"
#include "setup/engine/RedirDomain.h"
#include "setup/engine/SetupMetrics.h"
#include "sxi/core/Guid.h"
#include "sxi/core/NamedMutex.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/support/Platform.h"
#if SXI_PLATFORM_WIN
#include "host/sim/PeImage.h"
#include "host/sim/Registry.h"
#include "host/win/shellexecute.h"
#else
#include "apps/mac/Darwin/Source/MacSettings.h"
#include "host/mac/NSWorkspace.h"
#include "host/sim/MacLocale.h"
#endif

namespace {

using setuptest::ContainsInOrder;
using setuptest::TestApplication;
using setuptest::Utf8;
using Strings = std::vector<std::string>;

// The result Execute gives when it stops before the UI, as for "-lcid" without its argument or
// with no usable language folder; the cast keeps the unsigned bit pattern in the signed 32-bit
// result.
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
// Path of the settings store. On Windows it is a key under the simulated registry's local machine
// root. On the Mac, RunApplication::OpenSettingsKey turns it into the settings property list.
const char kSettingsKey[] = "Software\\Corvane\\Corvane Connect Setup";
// Path of the debug store, which StoreDebugText fills from outside the program and GetRedirDomain
// reads directly.
const char kDebugKey[] = "Software\\Corvane\\Corvane Connect Setup Debug";

#if SXI_PLATFORM_MAC
// Mac paths already use '/', so FaqAddress only adds its prefix to them.
const char kSeparator[] = "/";
// The folder that holds the program's bundle (the process's location is the bundle): the
// engine's folders lie beside the bundle, its resources inside.
const char kProgramFolder[] = "/Applications/X";
// The executable inside the bundle; joined to kProgramFolder it is the path the simulated process
// reports as its own.
const char kProgramName[] = "Setup.app/Contents/MacOS/Setup";
// Name of the simulated system call the browser case makes fail, so the base's own launch of the
// second address reports an error.
const char kBrowserFails[] = "openURL:";
// The Mac has no 32-bit layer under a 64-bit system to report.
const char kBitness[] = "32";
#else
// Windows paths use '\\', which FaqAddress turns into '/'.
const char kSeparator[] = "\\";
const char kProgramFolder[] = "C:\\Program Files\\X";
// The executable sits directly in the program folder, yet kResources below still lies in a
// Setup.app, Contents, Resources tree on both platforms.
const char kProgramName[] = "Setup.exe";
const char kBrowserFails[] = "ShellExecuteW";
// The 32-bit program runs in the 64-bit system's 32-bit layer.
const char kBitness[] = "64";
#endif

// A path below `folder`, a name at a time with the platform's separator.
std::string Below(std::string folder, std::initializer_list<const char*> names) {
    // Each name is prefixed with the separator: Below("/Applications/X", {"Setup.app",
    // "Contents"}) gives "/Applications/X/Setup.app/Contents", and an empty list returns the
    // folder unchanged.
    for (const char* name : names) folder += std::string(kSeparator) + name;
    return folder;
}

// These three paths are what the fixture writes to and what the cases expect the program to derive
// from its own location.
const std::string kProgram = Below(kProgramFolder, {kProgramName});
const std::string kResources = Below(kProgramFolder, {"Setup.app", "Contents", "Resources"});
const std::string kDocuments = Below(kProgramFolder, {"Documentation"});
// The FAQ's address: the document's path with '/' after "file://" and a root '/'.
std::string FaqAddress(const std::string& path) {
    // Works on a copy, so the caller's path is unchanged. The first character is read, so the path
    // is expected to be non-empty.
    std::string address = path;
    std::replace(address.begin(), address.end(), '\\', '/');
    return "file://" + std::string(address[0] == '/' ? "" : "/") + address;
}

#if SXI_PLATFORM_MAC
// The Mac program's settings: the property lists of the user application folder, read once and
// held in memory (the metrics list too, so a case reads what the run stored).
class RunApplication : public TestApplication {
public:
    // folder_ is declared before stores_ and metrics_, so it is initialized first and both loads
    // read the folder it names.
    RunApplication()
        : folder_(macsetup::GetUserAppFolder()),
          stores_(macsetup::LoadSettingsPlists(folder_)),
          metrics_(macsetup::LoadMetricsPlist(folder_)) {}

    // Each open of the same path returns the same shared store, so a value written through one
    // handle is seen by later opens and by StoredMetric. Any other path gets nullptr.
    std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path) override {
        if (path == Sxi::String(kSettingsKey)) return stores_.settings;
        if (path == Sxi::String(kDebugKey)) return stores_.debug;
        if (path == Sxi::String(kMetricsKeyPath)) return metrics_;
        return nullptr;
    }
    // Every classes path, whatever its text, gets the metrics list.
    std::shared_ptr<SettingsKey> OpenClassesKey(const Sxi::String&) override { return metrics_; }
    // Reads the in-memory metrics list rather than a file, so it sees what the run stored even
    // when nothing reached the disk.
    std::string StoredMetric(const char* name) { return Utf8(metrics_->ReadString(name)); }

private:
    Sxi::String folder_;
    // The settings and debug stores loaded from folder_, handed out by OpenSettingsKey for
    // kSettingsKey and kDebugKey.
    macsetup::MacSettingsStores stores_;
    std::shared_ptr<macsetup::PlistSettingsStore> metrics_;
};
#else
// The Windows program's settings: the registry's keys under HKEY_LOCAL_MACHINE.
class RunApplication : public TestApplication {
public:
    // Reads the string value `name` under kMetricsKeyPath in the simulated registry's local
    // machine root; an absent value gives "".
    std::string StoredMetric(const char* name) {
        return sim::Machine::Current()
            .State<sim::Registry>()
            .GetString(sim::Registry::Root::LocalMachine, std::string(kMetricsKeyPath), name)
            .value_or("");
    }
};
#endif

// Sets the debug setting `name` outside the program, where each platform's program keeps it.
void StoreDebugText(sim::Machine& machine, const char* name, const char* value) {
#if SXI_PLATFORM_MAC
    // Writes a whole debug property list holding only `name`, so each call replaces anything
    // written before. The name and value go into the XML as given.
    platform::WriteMachineFile(machine, Utf8(macsetup::GetUserAppFolder()) + "/" + macsetup::kDebugPlistName,
                               std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>") +
                                   name + "</key><string>" + value + "</string></dict></plist>\n");
#else
    // On Windows the value is a string under kDebugKey, beside any values already there.
    machine.State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine, kDebugKey, name, value);
#endif
}

class ApplicationRun : public testing::Test {
protected:
    // The manual clock moves only when a case advances it. SetOwnPath makes the simulated process
    // report kProgram, from which the program finds its resources and documents.
    ApplicationRun() {
        machine->clock().UseManual();
        machine->State<sim::Processes>().SetOwnPath(kProgram);
#if SXI_PLATFORM_MAC
        platform::WriteMachineFile(*machine, kProgram, "a simulated program\n");
        platform::WriteMachineFile(*machine, Below(kProgramFolder, {"Setup.app", "Contents", "Info.plist"}),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>CFBundleExecutable</key><string>Setup</string>"
                                   "<key>CFBundleShortVersionString</key><string>1.2.3</string>"
                                   "<key>CFBundleVersion</key><string>4</string></dict></plist>\n");
#else
        machine->disk().WriteFile(kProgram, sim::MakeExecutableImage(sim::MakeVersionResource({1, 2, 3, 4})));
#endif
        // Spaces and a CRLF surround the model, so the expected "ModelName=CVR1900" shows that the
        // reader trims them.
        WriteFile(Below(kResources, {"model.txt"}), "  CVR1900 \r\n");
        // Folders 1033 and 1031 are the locales a run can choose from, unless a case adds more.
        for (const char* lcid : {"1033", "1031"}) Folder(lcid);
        // The default UI copies the global properties as they stand while it runs. It returns 7,
        // which Execute hands back as its result.
        app.ui = [this] {
            propertiesAtUi = app.GlobalWrites();
            return 7;
        };
    }
    // Cached system facts are cleared so that a fact read on this simulated machine is not reused
    // by the next case.
    ~ApplicationRun() override { Sxi::System::ResetCachedFacts(); }

    // Creates resources/lcid/<name>. Any name is accepted, including ones that are not language
    // numbers.
    void Folder(const char* name) { platform::CreateMachineFolder(*machine, Below(kResources, {"lcid", name})); }
    void WriteFile(const std::string& path, std::string_view bytes) {
        // Creates the parent folder first: everything before the path's last separator.
        platform::CreateMachineFolder(*machine, path.substr(0, path.find_last_of(kSeparator[0])));
        platform::WriteMachineFile(*machine, path, bytes);
    }

    // Declared before app, so the simulated machine is current while app is constructed and is
    // destroyed only after app.
    platform::ScopedMachine machine;
    RunApplication app;
    // Filled only if the UI ran; it stays empty otherwise.
    Strings propertiesAtUi;
};

TEST_F(ApplicationRun, AStartPublishesTheTwelvePropertiesAndRunsTheUi) {
    // The simulated version replaces the program's own in "Version=" because this run is not an
    // update.
    app.SetDebugString("SimulateSoftwareVersion", "9.9.9.9");
    EXPECT_EQ(app.Execute(""), 7);
    // Execute registers the running application as the base's single instance.
    EXPECT_EQ(ApplicationBase::Instance(), &app);
    const std::string os = Utf8(Sxi::System::OsName());
    // Twelve properties in the order written. Title and ModelName come from model.txt, and the
    // EULA path follows the chosen language, 1033.
    EXPECT_EQ(propertiesAtUi,
              (Strings{"OperatingSystem=" + os, std::string("OperatingSystemBitness=") + kBitness, "Version=9.9.9.9", "Flavor=shp",
                       "Title=CVR1900",
                       "EulaFile=" + Below(kDocuments, {"Legal", "Eula", "1033", "eula.html"}),
                       "ModelName=CVR1900", "BrandedModelName=Corvane CVR1900", "IsUpdate=false",
                       "CustomerSupportUrl=https://www.corvane.com/support/CVR1900",
                       "OSSupportUrl=https://www.corvane.com/support/CVR1900", "LayoutDirection=LeftToRight"}));
    EXPECT_EQ(app.Calls(), Strings{"RunUi"});
    EXPECT_EQ(app.GetLocale(), Sxi::Locale(1033));
    // With an empty command line, the parsing line ends after its colon. Each log line starts with
    // its level.
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Parsing command line: "}));
    EXPECT_TRUE(Sxi::SystemMutex(Sxi::Guid::Parse("720FB1FF-9101-4CFE-A7AE-E1421B05918A")).TryCreate())
        << "the instance mutex is released at the end";
}

// Together the cases show several rules. '-' and '/' both start a switch. Switch names ignore
// case. A language that is not a number, or has no folder, falls back to 1033.
TEST_F(ApplicationRun, CommandLines) {
    struct Case {
        const char* commandLine;
        int32_t result;
        uint32_t lcid;  // the UI language when the UI ran
        bool isUpdate;
        std::vector<std::string> lines;
    } cases[] = {
        {"-lcid 1031", 7, 1031, false, {}},
        {"/LCID 1031", 7, 1031, false, {}},
        {"-lcid 1031 /IsUpdate", 7, 1031, true, {"2 Running as update since command-line switch \"isupdate\" is present."}},
        {"-lcid abc", 7, 1033, false, {}},
        {"-lcid 1036", 7, 1033, false, {}},
        {"-lcid", kFail, 0, false, {"0 Command-line parameter \"-lcid\" is missing its argument."}},
        {"x -verbose",
         7,
         1033,
         false,
         {"0 Ignoring command-line parameter \"x\" because it does not begin with \"-\" or \"/\".",
          "3 Logging level changed.",
          "2 Enabling verbose logging since command-line switch \"verbose\" is present."}},
        {"-what", 7, 1033, false, {"2 Ignoring unknown command-line parameter \"-what\"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // A fresh application per case keeps one command line's state from reaching the next; the
        // fixture's app is not used here.
        RunApplication run;
        // Stays 0 when the UI never runs, as for "-lcid" without its argument.
        uint32_t lcid = 0;
        run.ui = [&] {
            lcid = run.GetLocale().Lcid();
            return 7;
        };
        EXPECT_EQ(run.Execute(c.commandLine), c.result);
        EXPECT_EQ(lcid, c.lcid);
        EXPECT_EQ(run.IsUpdate(), c.isUpdate);
        EXPECT_TRUE(ContainsInOrder(run.LogLines(), c.lines));
        machine->clock().Advance(2000);  // each run its own log file
    }
}

TEST_F(ApplicationRun, AnUpdateShowsItsOwnVersionNotTheSimulatedOne) {
    app.SetDebugString("SimulateSoftwareVersion", "9.9.9.9");
    EXPECT_EQ(app.Execute("-isupdate"), 7);
    EXPECT_TRUE(ContainsInOrder(propertiesAtUi, {"Version=1.2.3.4", "IsUpdate=true"}));
}

TEST_F(ApplicationRun, ASecondInstanceActivatesTheFirstAndEnds) {
    // A second simulated process of the same program takes the instance mutex inside its own
    // scope, so the run under test finds the mutex held by another process.
    const uint32_t first = machine->State<sim::Processes>().Start(kProgram);
    Sxi::SystemMutex held(Sxi::Guid::Parse("720FB1FF-9101-4CFE-A7AE-E1421B05918A"));
    {
        sim::ProcessScope scope(first);
        ASSERT_TRUE(held.TryCreate());
    }
    // The second instance returns 1 without running the UI; its only call activates the other
    // instance.
    EXPECT_EQ(app.Execute(""), 1);
    EXPECT_EQ(app.Calls(), Strings{"ActivateOtherInstance"});
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(), {"2 Detected another instance of the application already running. Activating it..."}));
    // The mutex is released in the owning process's scope, so later cases can create it again.
    sim::ProcessScope scope(first);
    held.Unlock();
}

// Only folders whose names parse as a known language are listed: "abc", "0" and "99999" are
// dropped, while 3082 is kept.
TEST_F(ApplicationRun, LanguageFoldersThatNameNoLanguageAreLeftOut) {
    Folder("abc");
    Folder("0");
    Folder("99999");
    Folder("3082");
    Strings found;
    for (const Sxi::Locale& locale : app.GetAvailableLocales()) found.push_back(std::to_string(locale.Lcid()));
    // Sorted, because the listing's order is not part of the rule.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Strings{"1031", "1033", "3082"}));
    // Without -lcid the system's language decides; a folder like "abc" never "matches".
    EXPECT_EQ(app.ChooseLocale(Sxi::Locale()), Sxi::Locale(1033));
#if SXI_PLATFORM_MAC
    // The system language becomes German, for which a 1031 folder exists.
    machine->State<sim::MacLocale>().preferredLanguages = {"de"};
    machine->State<sim::MacLocale>().current = "de_DE";
#else
    machine->locale.uiLanguages = {1031};
    machine->locale.userLcid = 1031;
#endif
    EXPECT_EQ(app.ChooseLocale(Sxi::Locale()), Sxi::Locale(1031));
    // An explicit request for an available locale wins over the system's language.
    EXPECT_EQ(app.ChooseLocale(Sxi::Locale(3082)), Sxi::Locale(3082));
}

TEST_F(ApplicationRun, WithoutLanguageFoldersTheProgramStops) {
    // Removing the whole lcid folder and adding back only "abc" leaves no usable locale.
    std::filesystem::remove_all(platform::MachineHostPath(*machine, Below(kResources, {"lcid"})));
    Folder("abc");
    // Execute stops before the UI, with no call, and logs the reason at level 0.
    EXPECT_EQ(app.Execute(""), kFail);
    EXPECT_TRUE(app.Calls().empty());
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 No usable locales found!"}));
}

TEST_F(ApplicationRun, DocumentsOpenWhenPresentAndTheirFoldersFollowTheLanguage) {
    const std::string faq = Below(kDocuments, {"Help", "1034", "FAQ.html"});
    const std::string eula = Below(kDocuments, {"Legal", "Eula", "1034", "eula.html"});
    const std::string license = Below(kDocuments, {"Legal", "license.notice.html"});
    const std::string wireless = Below(kDocuments, {"Help", "1034", "Disable3rdPartyWireless.pdf"});
    // The documents are looked up on the simulated disk, where none exists yet.
    app.realDocuments = true;
    app.UseLocale(3082);
    // Locale 3082 maps to 1034 for the document folders, so the EULA path uses 1034.
    EXPECT_EQ(app.NormalizeLcid(), 1034);
    EXPECT_EQ(Utf8(app.GetEulaFile()), eula);
    EXPECT_EQ(Utf8(app.GetLocaleResourceFile("Strings.sus")), Below(kResources, {"lcid", "3082", "Strings.sus"}))
        << "resources keep the locale's own number";

    // Each missing document gives one level-0 "not found" line and opens nothing.
    app.OpenFaq("Wiring");
    app.OpenEula();
    app.OpenAdditionalLicense();
    app.OpenDisableThirdPartyWireless();
    EXPECT_TRUE(app.Calls().empty());
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 FAQ document not found at " + faq,
                                                 "0 Eula document not found at " + eula,
                                                 "0 Additional license document not found at " + license,
                                                 "0 Disable 3rd Party Wireless document not found at " + wireless}));

    app.UseLocale(1033);
    const std::string faq1033 = Below(kDocuments, {"Help", "1033", "FAQ.html"});
    const std::string eula1033 = Below(kDocuments, {"Legal", "Eula", "1033", "eula.html"});
    const std::string wireless1033 = Below(kDocuments, {"Help", "1033", "Disable3rdPartyWireless.pdf"});
    // Writes the four 1033 documents so the next opens succeed; the license has no language
    // folder.
    for (const std::string& file : {faq1033, eula1033, license, wireless1033}) WriteFile(file, "doc");
    app.OpenFaq("Wiring");
    app.OpenEula();
    app.OpenAdditionalLicense();
    app.OpenDisableThirdPartyWireless();
    app.OpenSupportSite();
    // The FAQ opens through its file address with the topic as a fragment. The EULA and license
    // open by plain path. The wireless PDF goes through OpenPdf with an empty second argument. The
    // support site gets lcid=1033 appended.
    EXPECT_EQ(app.Calls(), (Strings{"LaunchWebBrowser(" + FaqAddress(faq1033) + "#Wiring)",
                                    "LaunchWebBrowser(" + eula1033 + ")", "LaunchWebBrowser(" + license + ")",
                                    "OpenPdf(" + wireless1033 + ",)",
                                    "LaunchWebBrowser(https://www.corvane.com/support/C7000?lcid=1033)"}));
    EXPECT_TRUE(ContainsInOrder(app.LogLines(),
                                {"0 Launching FAQ at " + FaqAddress(faq1033) + "#Wiring with topic Wiring",
                                 "2 Opening Eula document at " + eula1033 + "...",
                                 "2 Opening support site at https://www.corvane.com/support/C7000?lcid=1033..."}));
}

TEST_F(ApplicationRun, ModelNameErrorTextsAndTheRedirectDomain) {
    const std::string model = Below(kResources, {"model.txt"});
    // The model is read trimmed. An emptied file and a removed file both give "".
    EXPECT_EQ(Utf8(app.ReadModelName()), "CVR1900");
    WriteFile(model, "");
    EXPECT_EQ(Utf8(app.ReadModelName()), "");
    std::filesystem::remove(platform::MachineHostPath(*machine, model));
    EXPECT_EQ(Utf8(app.ReadModelName()), "");
    // A named code's text resource is "IDS_" plus its name; an unnamed code's is "IDS_" plus its
    // eight hex digits.
    EXPECT_EQ(Utf8(app.GetErrorText(S_E_NO_SSIDS_FOUND)), "text of IDS_S_E_NO_SSIDS_FOUND");
    EXPECT_EQ(Utf8(app.GetErrorText(static_cast<int32_t>(0x80004005u))), "text of IDS_80004005");

    // With no override stored, the default redirect domain is returned.
    EXPECT_EQ(Utf8(GetRedirDomain()), "redir.corvane.com");
    StoreDebugText(*machine, "RedirDomainOverride", "127.2.0.1:8443");
    EXPECT_EQ(Utf8(GetRedirDomain()), "127.2.0.1:8443") << "read straight from the debug store";
    EXPECT_EQ(Utf8(app.GetDebugString("RedirDomainOverride")), "") << "the debug getters do not read the store";
    ASSERT_NE(app.Settings(), nullptr);
    // Settings() opens kSettingsKey, so the number written here lands in the platform's settings
    // store.
    EXPECT_TRUE(app.Settings()->WriteNumber("Language", 1031));
    EXPECT_EQ(app.Settings()->ReadNumber("Language"), 1031u);
#if SXI_PLATFORM_MAC
    EXPECT_FALSE(platform::ReadMachineFile(
        *machine, Utf8(macsetup::GetUserAppFolder()) + "/" + macsetup::kSettingsPlistName))
        << "the Mac program's settings live in memory";
#else
    // On Windows the number is a DWORD value under kSettingsKey.
    EXPECT_EQ(machine->State<sim::Registry>().GetDword(sim::Registry::Root::LocalMachine, kSettingsKey, "Language"),
              1031u);
#endif
}

// The run installs hooks for the library's log lines. ClientLog text is split at newlines, and
// each piece is prefixed "QUILL: " at the given level. Level 3 and the odd level 7 count as
// verbose and are dropped unless verbose logging is on.
TEST_F(ApplicationRun, TheProtocolLibrarysLinesGoToTheLogAtItsLevel) {
    app.ui = [] {
        QUILL_ClientLog(2, "first line\nsecond line\n");
        QUILL_Log(0, "a value did not parse");
        QUILL_ClientLog(3, "verbose traffic");
        QUILL_Log(7, "an odd level counts as verbose");
        return 0;
    };
    EXPECT_EQ(app.Execute(""), 0);
    const Strings lines = app.LogLines();
    EXPECT_TRUE(ContainsInOrder(lines, {"2 QUILL: first line", "2 QUILL: second line", "0 QUILL: a value did not parse"}));
    // No kept line holds "verbose", so both verbose messages were dropped.
    for (const std::string& line : lines) EXPECT_EQ(line.find("verbose"), std::string::npos) << line;
    EXPECT_EQ(QUILL_ClientLog_GetHook()->callback, nullptr) << "the hooks go with the log";
    EXPECT_EQ(QUILL_Log_GetHook()->callback, nullptr);

    machine->clock().Advance(2000);
    // A plain TestApplication with the VerboseLogs debug setting on keeps both verbose lines, and
    // the level-7 one is logged at level 3.
    TestApplication verbose;
    verbose.SetDebugBool("VerboseLogs", true);
    verbose.ui = [] {
        QUILL_ClientLog(3, "verbose traffic");
        QUILL_Log(7, "an odd level counts as verbose");
        return 0;
    };
    verbose.Execute("");
    EXPECT_TRUE(ContainsInOrder(verbose.LogLines(), {"3 QUILL: verbose traffic", "3 QUILL: an odd level counts as verbose"}));
}

// While the UI runs, the setup metrics are the installed metrics instance. SetWanType(1) is stored
// under "wt" as "DHCP". After Execute, the instance installed before is back.
TEST_F(ApplicationRun, TheMetricsStoreTakesTheRunsValuesWhileTheUiRuns) {
    SetupMetrics* before = &SetupMetrics::Instance();
    app.ui = [] {
        EXPECT_EQ(&SetupMetrics::Instance(), &Metrics::Instance());
        SetupMetrics::Instance().SetWanType(1);
        return 0;
    };
    EXPECT_EQ(app.Execute(""), 0);
    EXPECT_EQ(app.StoredMetric("wt"), "DHCP");
    EXPECT_EQ(&SetupMetrics::Instance(), before) << "what was installed before comes back";
}

TEST_F(ApplicationRun, ResourceFoldersAndTheBrowser) {
    app.UseLocale(1031);
    // The images folder lies directly under the resources, while locale files lie under
    // lcid/<number>.
    EXPECT_EQ(Utf8(app.GetImagesFolder()), Below(kResources, {"images"}));
    EXPECT_EQ(Utf8(app.GetLocaleResourceFile("Setup.sui")), Below(kResources, {"lcid", "1031", "Setup.sui"}));

    // The base's own browser: the system's shell opens the address.
    app.ApplicationBase::LaunchWebBrowser("https://skyport.corvane.com/");
    // Once this call fails, the second launch logs its level-0 error and is not recorded as
    // opened.
    machine->failures().Fail(kBrowserFails, 5, 1);
    app.ApplicationBase::LaunchWebBrowser("https://www.corvane.com/support/");
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Launching web browser: https://skyport.corvane.com/",
                                                 "2 Launching web browser: https://www.corvane.com/support/",
                                                 "0 Web browser could not be launched - https://www.corvane.com/support/"}));
#if SXI_PLATFORM_WIN
    // Only the first address reached the shell, so exactly one request is recorded.
    const auto opened = hostwin::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, "https://skyport.corvane.com/");
#else
    const auto opened = hostmac::WorkspaceRequests();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].call, "openURL:");
    EXPECT_EQ(opened[0].text, "https://skyport.corvane.com/");
#endif
}

}  // namespace
