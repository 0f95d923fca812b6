// The application base on a simulated computer: the program installed with its resources and
// documents, started through Execute as the platform's entry point does; the command line, the
// single-instance guard, the choice of the UI language, the global properties, the logging with
// the protocol library's hooks, the settings stores and the document locations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/sim/Processes.h"
#include "host/sim/Registry.h"
#include "quill/runtime/Log.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Metrics.h"
#include "setup/engine/RedirDomain.h"
#include "setup/engine/SetupMetrics.h"
#include "sxi/core/Guid.h"
#include "sxi/core/NamedMutex.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/TestApplication.h"
#if SXI_PLATFORM_WIN
#include "host/win/shellexecute.h"
#endif

namespace {

using setuptest::ContainsInOrder;
using setuptest::TestApplication;
using setuptest::Utf8;
using Strings = std::vector<std::string>;

constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
const char kProgram[] = "C:\\Program Files\\X\\Setup.exe";
const char kResources[] = "C:\\Program Files\\X\\Setup.app\\Contents\\Resources";
const char kDebugKey[] = "Software\\Corvane\\Corvane Connect Setup Debug";

class ApplicationRun : public testing::Test {
protected:
    ApplicationRun() {
        machine->clock().UseManual();
        machine->State<sim::Processes>().SetOwnPath(kProgram);
        machine->disk().WriteFile(kProgram, sim::MakeExecutableImage(sim::MakeVersionResource({1, 2, 3, 4})));
        machine->disk().WriteFile(std::string(kResources) + "\\model.txt", "  CVR1900 \r\n");
        for (const char* lcid : {"1033", "1031"}) machine->disk().CreateFolder(std::string(kResources) + "\\lcid\\" + lcid);
        app.ui = [this] {
            propertiesAtUi = app.GlobalWrites();
            return 7;
        };
    }
    ~ApplicationRun() override { Sxi::System::ResetCachedFacts(); }

    void Folder(const std::string& name) { machine->disk().CreateFolder(std::string(kResources) + "\\lcid\\" + name); }

    sim::ScopedMachine machine;
    TestApplication app;
    Strings propertiesAtUi;
};

TEST_F(ApplicationRun, AStartPublishesTheTwelvePropertiesAndRunsTheUi) {
    app.SetDebugString("SimulateSoftwareVersion", "9.9.9.9");
    EXPECT_EQ(app.Execute(""), 7);
    EXPECT_EQ(ApplicationBase::Instance(), &app);
    const std::string os = Utf8(Sxi::System::OsName());
    EXPECT_EQ(propertiesAtUi,
              (Strings{"OperatingSystem=" + os, "OperatingSystemBitness=64", "Version=9.9.9.9", "Flavor=shp",
                       "Title=CVR1900",
                       "EulaFile=C:\\Program Files\\X\\Documentation\\Legal\\Eula\\1033\\eula.html",
                       "ModelName=CVR1900", "BrandedModelName=Corvane CVR1900", "IsUpdate=false",
                       "CustomerSupportUrl=https://www.corvane.com/support/CVR1900",
                       "OSSupportUrl=https://www.corvane.com/support/CVR1900", "LayoutDirection=LeftToRight"}));
    EXPECT_EQ(app.Calls(), Strings{"RunUi"});
    EXPECT_EQ(app.GetLocale(), Sxi::Locale(1033));
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Parsing command line: "}));
    EXPECT_TRUE(Sxi::SystemMutex(Sxi::Guid::Parse("720FB1FF-9101-4CFE-A7AE-E1421B05918A")).TryCreate())
        << "the instance mutex is released at the end";
}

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
        TestApplication run;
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
    const uint32_t first = machine->State<sim::Processes>().Start(kProgram);
    Sxi::SystemMutex held(Sxi::Guid::Parse("720FB1FF-9101-4CFE-A7AE-E1421B05918A"));
    {
        sim::ProcessScope scope(first);
        ASSERT_TRUE(held.TryCreate());
    }
    EXPECT_EQ(app.Execute(""), 1);
    EXPECT_EQ(app.Calls(), Strings{"ActivateOtherInstance"});
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(), {"2 Detected another instance of the application already running. Activating it..."}));
    sim::ProcessScope scope(first);
    held.Unlock();
}

TEST_F(ApplicationRun, LanguageFoldersThatNameNoLanguageAreLeftOut) {
    Folder("abc");
    Folder("0");
    Folder("99999");
    Folder("3082");
    Strings found;
    for (const Sxi::Locale& locale : app.GetAvailableLocales()) found.push_back(std::to_string(locale.Lcid()));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Strings{"1031", "1033", "3082"}));
    // Without -lcid the system's language decides; a folder like "abc" never "matches".
    EXPECT_EQ(app.ChooseLocale(Sxi::Locale()), Sxi::Locale(1033));
    machine->locale.uiLanguages = {1031};
    machine->locale.userLcid = 1031;
    EXPECT_EQ(app.ChooseLocale(Sxi::Locale()), Sxi::Locale(1031));
    EXPECT_EQ(app.ChooseLocale(Sxi::Locale(3082)), Sxi::Locale(3082));
}

TEST_F(ApplicationRun, WithoutLanguageFoldersTheProgramStops) {
    std::filesystem::remove_all(machine->disk().Resolve(std::string(kResources) + "\\lcid").host);
    Folder("abc");
    EXPECT_EQ(app.Execute(""), kFail);
    EXPECT_TRUE(app.Calls().empty());
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 No usable locales found!"}));
}

TEST_F(ApplicationRun, DocumentsOpenWhenPresentAndTheirFoldersFollowTheLanguage) {
    app.realDocuments = true;
    app.UseLocale(3082);
    EXPECT_EQ(app.NormalizeLcid(), 1034);
    EXPECT_EQ(Utf8(app.GetEulaFile()), "C:\\Program Files\\X\\Documentation\\Legal\\Eula\\1034\\eula.html");
    EXPECT_EQ(Utf8(app.GetLocaleResourceFile("Strings.sus")), std::string(kResources) + "\\lcid\\3082\\Strings.sus")
        << "resources keep the locale's own number";

    app.OpenFaq("Wiring");
    app.OpenEula();
    app.OpenAdditionalLicense();
    app.OpenDisableThirdPartyWireless();
    EXPECT_TRUE(app.Calls().empty());
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(),
        {"0 FAQ document not found at C:\\Program Files\\X\\Documentation\\Help\\1034\\FAQ.html",
         "0 Eula document not found at C:\\Program Files\\X\\Documentation\\Legal\\Eula\\1034\\eula.html",
         "0 Additional license document not found at C:\\Program Files\\X\\Documentation\\Legal\\license.notice.html",
         "0 Disable 3rd Party Wireless document not found at "
         "C:\\Program Files\\X\\Documentation\\Help\\1034\\Disable3rdPartyWireless.pdf"}));

    app.UseLocale(1033);
    for (const char* file : {"Help\\1033\\FAQ.html", "Legal\\Eula\\1033\\eula.html", "Legal\\license.notice.html",
                             "Help\\1033\\Disable3rdPartyWireless.pdf"})
        machine->disk().WriteFile(std::string("C:\\Program Files\\X\\Documentation\\") + file, "doc");
    app.OpenFaq("Wiring");
    app.OpenEula();
    app.OpenAdditionalLicense();
    app.OpenDisableThirdPartyWireless();
    app.OpenSupportSite();
    EXPECT_EQ(app.Calls(),
              (Strings{"LaunchWebBrowser(file:///C:/Program Files/X/Documentation/Help/1033/FAQ.html#Wiring)",
                       "LaunchWebBrowser(C:\\Program Files\\X\\Documentation\\Legal\\Eula\\1033\\eula.html)",
                       "LaunchWebBrowser(C:\\Program Files\\X\\Documentation\\Legal\\license.notice.html)",
                       "OpenPdf(C:\\Program Files\\X\\Documentation\\Help\\1033\\Disable3rdPartyWireless.pdf,)",
                       "LaunchWebBrowser(https://www.corvane.com/support/C7000?lcid=1033)"}));
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(),
        {"0 Launching FAQ at file:///C:/Program Files/X/Documentation/Help/1033/FAQ.html#Wiring with topic Wiring",
         "2 Opening Eula document at C:\\Program Files\\X\\Documentation\\Legal\\Eula\\1033\\eula.html...",
         "2 Opening support site at https://www.corvane.com/support/C7000?lcid=1033..."}));
}

TEST_F(ApplicationRun, ModelNameErrorTextsAndTheRedirectDomain) {
    EXPECT_EQ(Utf8(app.ReadModelName()), "CVR1900");
    machine->disk().WriteFile(std::string(kResources) + "\\model.txt", "");
    EXPECT_EQ(Utf8(app.ReadModelName()), "");
    std::filesystem::remove(machine->disk().Resolve(std::string(kResources) + "\\model.txt").host);
    EXPECT_EQ(Utf8(app.ReadModelName()), "");
    EXPECT_EQ(Utf8(app.GetErrorText(S_E_NO_SSIDS_FOUND)), "text of IDS_S_E_NO_SSIDS_FOUND");
    EXPECT_EQ(Utf8(app.GetErrorText(static_cast<int32_t>(0x80004005u))), "text of IDS_80004005");

    EXPECT_EQ(Utf8(GetRedirDomain()), "redir.corvane.com");
    machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine, kDebugKey, "RedirDomainOverride",
                                              "127.2.0.1:8443");
    EXPECT_EQ(Utf8(GetRedirDomain()), "127.2.0.1:8443") << "read straight from the debug key";
    EXPECT_EQ(Utf8(app.GetDebugString("RedirDomainOverride")), "") << "the debug getters do not read the key";
    ASSERT_NE(app.Settings(), nullptr);
    EXPECT_TRUE(app.Settings()->WriteNumber("Language", 1031));
    EXPECT_EQ(machine->State<sim::Registry>().GetDword(sim::Registry::Root::LocalMachine,
                                                       "Software\\Corvane\\Corvane Connect Setup", "Language"),
              1031u);
}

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
    for (const std::string& line : lines) EXPECT_EQ(line.find("verbose"), std::string::npos) << line;
    EXPECT_EQ(QUILL_ClientLog_GetHook()->callback, nullptr) << "the hooks go with the log";
    EXPECT_EQ(QUILL_Log_GetHook()->callback, nullptr);

    machine->clock().Advance(2000);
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

TEST_F(ApplicationRun, TheMetricsStoreTakesTheRunsValuesWhileTheUiRuns) {
    SetupMetrics* before = &SetupMetrics::Instance();
    app.ui = [] {
        EXPECT_EQ(&SetupMetrics::Instance(), &Metrics::Instance());
        SetupMetrics::Instance().SetWanType(1);
        return 0;
    };
    EXPECT_EQ(app.Execute(""), 0);
    EXPECT_EQ(machine->State<sim::Registry>().GetString(sim::Registry::Root::LocalMachine,
                                                        "Software\\Corvane\\Corvane Connect Setup\\Metrics", "wt"),
              "DHCP");
    EXPECT_EQ(&SetupMetrics::Instance(), before) << "what was installed before comes back";
}

TEST_F(ApplicationRun, ResourceFoldersAndTheBrowser) {
    app.UseLocale(1031);
    EXPECT_EQ(Utf8(app.GetImagesFolder()), std::string(kResources) + "\\images");
    EXPECT_EQ(Utf8(app.GetLocaleResourceFile("Setup.sui")), std::string(kResources) + "\\lcid\\1031\\Setup.sui");

    // The base's own browser: the system's shell opens the address.
    app.ApplicationBase::LaunchWebBrowser("https://skyport.corvane.com/");
    machine->failures().Fail("ShellExecuteW", 5, 1);
    app.ApplicationBase::LaunchWebBrowser("https://www.corvane.com/support/");
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Launching web browser: https://skyport.corvane.com/",
                                                 "2 Launching web browser: https://www.corvane.com/support/",
                                                 "0 Web browser could not be launched - https://www.corvane.com/support/"}));
#if SXI_PLATFORM_WIN
    const auto opened = hostwin::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, "https://skyport.corvane.com/");
#endif
}

}  // namespace
