// The metrics store: its key table and the two stores, the request's address, the send to the
// simulated internet's metrics service (delivered, redirected, refused, unanswered, nobody
// listening), the error counts, and whole runs that report (or fail to report) their completion.
#include "setup/engine/Metrics.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/PeImage.h"
#include "host/sim/Processes.h"
#include "host/sim/Registry.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/SystemDate.h"
#include "setup/engine/WebText.h"
#include "sxi/core/Guid.h"
#include "sxi/core/System.h"
#include "tools/routersim/lib/InternetServer.h"
#include "tests/setup/engine/support/EngineFixture.h"
#include "tests/support/Platform.h"
#if SXI_PLATFORM_MAC
#include "host/sim/MacIdentity.h"
#include "setup/mac/MacSetupPlatform.h"
#endif

namespace {

using setuptest::ContainsInOrder;
using setuptest::Utf8;
using MetricsStrings = std::vector<std::string>;
using Root = sim::Registry::Root;
using routersim::MetricsAnswer;

// LocalMachine key that holds one run's metric values, read through Stored. A delivered complete
// event deletes it.
constexpr char kMetricsKey[] = "Software\\Corvane\\Corvane Connect Setup\\Metrics";
// Key under ClassesRoot that keeps the machine identifier cpuid. It survives deleting the metrics
// key, so later runs send the same value.
constexpr char kStoreKey[] = "Corvane.CorvaneConnectSetup.Store";
// Its RedirDomainOverride value points the metrics requests at a test service's host.
constexpr char kMetricsDebugKey[] = "Software\\Corvane\\Corvane Connect Setup Debug";
// Every metrics request, redirected or not, goes first to this path on the service's host.
constexpr char kMetricsPath[] = "/redir/metrics/ferrel/ferrelsetup";
// Default loopback address. Other tests pass their own addresses so several servers can listen at
// once.
constexpr char kAddress[] = "127.1.29.1";

// The simulated internet on a loopback address of these tests, its metrics service answering as
// told; the test fails when it cannot listen.
std::unique_ptr<routersim::InternetServer> Internet(MetricsAnswer answer, const char* address = kAddress) {
    // Port 0 lets the system choose a free port. A failed start is only an EXPECT, so the server
    // is still returned with its BindError reported.
    routersim::InternetConfig config;
    config.address = address;
    config.port = 0;
    config.metricsAnswer = answer;
    auto server = std::make_unique<routersim::InternetServer>(config);
    EXPECT_TRUE(server->Start()) << server->BindError();
    return server;
}

// The pieces of an address's query (or of a query), in order ("a=1&b=2" gives {"a=1", "b=2"}).
MetricsStrings QueryPieces(const std::string& text) {
    // With no '?' the whole text is taken as the query.
    MetricsStrings pieces;
    const size_t question = text.find('?');
    const std::string query = question == std::string::npos ? text : text.substr(question + 1);
    size_t start = 0;
    // The <= keeps a final empty piece: "a=1&" gives {"a=1", ""} and "" gives {""}. When no '&'
    // remains, start becomes size + 1 and the loop ends.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        pieces.push_back(query.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The query's values as libcurl decodes them.
std::map<std::string, std::string> DecodedQuery(const std::string& query) {
    // A later piece with the same name replaces an earlier one in the map.
    std::map<std::string, std::string> values;
    for (const std::string& piece : QueryPieces(query)) {
        // A piece without '=' keeps its whole text as the name, because substr with npos takes
        // everything, and gets an empty value.
        const size_t equals = piece.find('=');
        const std::string value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
        // curl_easy_unescape writes the decoded length here, so decoded zero bytes are kept in the
        // string.
        int length = 0;
        char* decoded = curl_easy_unescape(nullptr, value.c_str(), static_cast<int>(value.size()), &length);
        // A value libcurl cannot decode is stored as "<bad>", so a comparison fails visibly
        // instead of matching an empty text.
        values[piece.substr(0, equals)] = decoded ? std::string(decoded, static_cast<size_t>(length)) : "<bad>";
        curl_free(decoded);
    }
    return values;
}

#if SXI_PLATFORM_MAC
// The Mac program's platform binding, for the length of a scope.
struct MacPlatformInstalled {
    // While installed, the metrics read the Mac's own values. The destructor uninstalls it so
    // later tests run without a platform binding.
    MacPlatformInstalled() { SetupPlatform::Install(&MacSetupPlatform::Instance()); }
    ~MacPlatformInstalled() { SetupPlatform::Install(nullptr); }
};
#endif

class MetricsStore : public ::testing::Test {
protected:
    MetricsStore() {
        Sxi::System::ResetCachedFacts();
        machine->disk().WriteFile("C:\\Program Files\\Corvane\\Setup.exe",
                                  sim::MakeExecutableImage(sim::MakeVersionResource({1, 5, 0, 12})));
        machine->State<sim::Processes>().SetOwnPath("C:\\Program Files\\Corvane\\Setup.exe");
    }
    ~MetricsStore() override { Sxi::System::ResetCachedFacts(); }

    sim::Registry& Registry() { return machine->State<sim::Registry>(); }
    // Reads a text value from the metrics key; an absent value gives nullopt.
    std::optional<std::string> Stored(const char* name) { return Registry().GetString(Root::LocalMachine, kMetricsKey, name); }
    void UseService(const std::string& domain) {
        Registry().SetString(Root::LocalMachine, kMetricsDebugKey, "RedirDomainOverride", domain);
    }
    // The values of a finished run, as the steps write them.
    void WriteRunValues() {
        // The values a finished run leaves. Wan type 1 is stored as DHCP, and SetupTime 95 is the
        // only number.
        metrics.SetString(MetricKey::NetworkId, "45678");
        metrics.SetString(MetricKey::SerialNumber, "45678");
        metrics.SetString(MetricKey::FirmwareVersion, "1.0.2.120");
        metrics.SetWanType(1);
        metrics.SetBool(MetricKey::InternetWorked, true);
        metrics.SetString(MetricKey::UiLanguage, "1033");
        metrics.SetString(MetricKey::ModelNumber, "CVR1900");
        metrics.SetNumber(MetricKey::SetupTime, 95);
    }

    // Declared first, so the simulated machine exists before app and metrics are built, and is
    // destroyed after them.
    platform::ScopedMachine machine;
    setuptest::TestApplication app;
    Metrics metrics;
};

// 17 keys numbered 0 to 17 with no 14. Only st is a number kind, shown as " #". This order is the
// order of the values in a complete event's address.
TEST(MetricKeys, TheTableHoldsSeventeenKeysInRequestOrderWithoutKey14) {
    MetricsStrings rows;
    for (const MetricKeyEntry& entry : MetricKeyTable())
        rows.push_back(std::to_string(entry.key) + " " + entry.name + (entry.kind == MetricKind::Number ? " #" : ""));
    EXPECT_EQ(rows, (MetricsStrings{"0 bt", "1 cpuid", "2 ef", "3 en", "4 fv", "5 lcid", "6 swlcid", "7 mn", "8 netid", "9 osv1",
                             "10 osv2", "11 osarch", "12 sn", "13 sv", "15 wt", "16 swi", "17 st #"}));
}

TEST_F(MetricsStore, ValuesAreKeptByKindInTheMetricsKey) {
    metrics.SetString(MetricKey::FirmwareVersion, "1.0.2.120");
    // A value of the wrong kind for its key is dropped: a number for the text key fv, a text for
    // the number key st, and anything for the absent key 14.
    metrics.SetNumber(MetricKey::FirmwareVersion, 7);  // a string key takes no number
    metrics.SetString(MetricKey::SetupTime, "95");      // and the number key no text
    metrics.SetString(14, "nothing");                   // there is no key 14
    // An absent number counts from 0, so two increments store 2. Incrementing the text key wt
    // writes nothing, which is why only fv and st exist afterwards.
    metrics.IncrementNumber(MetricKey::SetupTime);
    metrics.IncrementNumber(MetricKey::SetupTime);
    metrics.IncrementNumber(MetricKey::WanType);
    EXPECT_EQ(Stored("fv"), "1.0.2.120");
    EXPECT_EQ(Registry().GetDword(Root::LocalMachine, kMetricsKey, "st"), 2u) << "an absent number counts from 0";
    EXPECT_EQ(Registry().ValueNames(Root::LocalMachine, kMetricsKey), (MetricsStrings{"fv", "st"}));
    EXPECT_EQ(Utf8(metrics.GetString(MetricKey::FirmwareVersion)), "1.0.2.120");
    EXPECT_EQ(Utf8(metrics.GetString(MetricKey::SetupTime)), "") << "a number key has no text";

    // SetWanType stores a name rather than the number. 2 gives PPPoE, 1 DHCP (see WriteRunValues)
    // and 0 Unknown. 3 has no name and leaves the previous value in place.
    metrics.SetWanType(2);
    EXPECT_EQ(Stored("wt"), "PPPoE");
    metrics.SetWanType(3);
    EXPECT_EQ(Stored("wt"), "PPPoE") << "an unknown type changes nothing";
    metrics.SetWanType(0);
    EXPECT_EQ(Stored("wt"), "Unknown");

    // An absent value reads as false. Only the stored text "true" reads as true, so "TRUE" is
    // false.
    EXPECT_FALSE(metrics.GetBool(MetricKey::InternetWorked));
    metrics.SetBool(MetricKey::InternetWorked, true);
    EXPECT_EQ(Stored("swi"), "true");
    EXPECT_TRUE(metrics.GetBool(MetricKey::InternetWorked));
    metrics.SetString(MetricKey::InternetWorked, "TRUE");
    EXPECT_FALSE(metrics.GetBool(MetricKey::InternetWorked)) << "only the exact text";

    // The phase is stored as lower-case text. An absent value or any other text, including
    // "Complete" with a capital, reads as Start.
    EXPECT_EQ(metrics.GetPhase(), MetricEvent::Start) << "absent";
    metrics.SetPhase(MetricEvent::Uninstall);
    EXPECT_EQ(Stored("phase"), "uninstall");
    EXPECT_EQ(metrics.GetPhase(), MetricEvent::Uninstall);
    Registry().SetString(Root::LocalMachine, kMetricsKey, "phase", "Complete");
    EXPECT_EQ(metrics.GetPhase(), MetricEvent::Start) << "another text reads as the start";
}

TEST_F(MetricsStore, ErrorNamesAndCountsStayInStep) {
    // With a record, the test logs that error and checks both lists afterwards. With a null
    // record, it first stores the two lists directly to set up a state.
    struct Step {
        const char* record;   // null: set the stored texts below first
        const char* names;    // stored before, when record is null; expected after otherwise
        const char* counts;
    };
    // en and ef are parallel lists. A known name adds 1 at its own position, and a new one is
    // appended with 1. Names compare exactly, so the lower-case name is new. "4,x" becomes "4,1"
    // because x counts from 0. "A,B" with "1" differ in length, so recording A deletes both, and
    // the next A starts over at "1".
    const Step steps[] = {
        {"S_E_NO_SSIDS_FOUND", "S_E_NO_SSIDS_FOUND", "1"},  // absent lists start empty
        {"S_E_WRONG_SERIAL_NUMBER", "S_E_NO_SSIDS_FOUND,S_E_WRONG_SERIAL_NUMBER", "1,1"},
        {"S_E_NO_SSIDS_FOUND", "S_E_NO_SSIDS_FOUND,S_E_WRONG_SERIAL_NUMBER", "2,1"},
        {"s_e_no_ssids_found", "S_E_NO_SSIDS_FOUND,S_E_WRONG_SERIAL_NUMBER,s_e_no_ssids_found", "2,1,1"},  // exact
        {nullptr, "A,B", "4,x"},
        {"B", "A,B", "4,1"},  // a count that is no number counts from 0
        {nullptr, "A,B", "1"},
        {"A", nullptr, nullptr},  // lists of different lengths are both deleted
        {"A", "A", "1"},
    };
    for (const Step& step : steps) {
        if (!step.record) {
            metrics.SetString(MetricKey::ErrorNames, step.names);
            metrics.SetString(MetricKey::ErrorCounts, step.counts);
            continue;
        }
        metrics.RecordError(step.record);
        // A null expectation means the value must be absent.
        EXPECT_EQ(Stored("en"), step.names ? std::optional<std::string>(step.names) : std::nullopt) << step.record;
        EXPECT_EQ(Stored("ef"), step.counts ? std::optional<std::string>(step.counts) : std::nullopt) << step.record;
    }
}

TEST_F(MetricsStore, TheMachineIdentifierIsMadeOnceAndOutlivesTheMetricsKey) {
    UseService("metrics.example");
    // The identifier is made the first time an address is built, not when the store is created.
    const std::string first = Utf8(metrics.BuildMetricsUrl(MetricEvent::Complete));
    const std::optional<std::string> id = Registry().GetString(Root::ClassesRoot, kStoreKey, "cpuid");
    ASSERT_TRUE(id.has_value());
    // 36 characters is a GUID without braces. Parsing it and printing it back unchanged shows the
    // upper-case form.
    EXPECT_EQ(id->size(), 36u) << "no braces";
    EXPECT_EQ(Utf8(Sxi::Guid::Parse(Sxi::String::FromUtf8(id->c_str())).ToString()), *id) << "a GUID in upper case";
    // cpuid sits between other pieces, so it is bounded by '&' on both sides.
    EXPECT_NE(first.find("&cpuid=" + Utf8(UrlEncode(Sxi::String::FromUtf8(id->c_str()))) + "&"), std::string::npos);

    // A deleted metrics key and a new Metrics object stand for a later run. The identifier under
    // ClassesRoot is read back, not made again.
    Registry().DeleteTree(Root::LocalMachine, kMetricsKey);
    Metrics nextRun;
    const std::string second = Utf8(nextRun.BuildMetricsUrl(MetricEvent::Complete));
    EXPECT_EQ(Registry().GetString(Root::ClassesRoot, kStoreKey, "cpuid"), id) << "a second run sends the same identifier";
    EXPECT_NE(second.find(Utf8(UrlEncode(Sxi::String::FromUtf8(id->c_str())))), std::string::npos);

    Registry().DeleteValue(Root::ClassesRoot, kStoreKey, "cpuid");
    // With the GUID generator failing once, the address carries an empty cpuid and nothing is
    // written to the store.
    platform::Fail(*machine, platform::kNewGuidFails, 1);
    EXPECT_NE(Utf8(nextRun.BuildMetricsUrl(MetricEvent::Complete)).find("&cpuid=&"), std::string::npos)
        << "without a generator no identifier, and none is kept";
    EXPECT_FALSE(Registry().GetString(Root::ClassesRoot, kStoreKey, "cpuid").has_value());
}

TEST_F(MetricsStore, TheCompleteEventListsThePresentValuesInTableOrder) {
    UseService("127.1.29.9:8080");
    // Events other than Complete carry only appid and phase. An event number that builds nothing
    // gives an empty text.
    EXPECT_EQ(Utf8(metrics.BuildMetricsUrl(MetricEvent::Start)),
              "http://127.1.29.9:8080/redir/metrics/ferrel/ferrelsetup?appid=ferrelsetup&phase=start")
        << "other events carry no values";
    // An unknown event number builds no address at all.
    EXPECT_EQ(Utf8(metrics.BuildMetricsUrl(4)), "");

    // The system's language 1031 is sent as lcid, apart from swlcid, the program's own interface
    // language.
    machine->locale.systemLcid = 1031;
#if SXI_PLATFORM_MAC
    // The Mac program's own values: the release's name and maintenance number, the processor.
    MacPlatformInstalled mac;
    const std::string osv1 = "osv1=snowleopard", osv2 = "osv2=8", osarch = "osarch=intel";
#else
    const std::string osv1 = "osv1=win7", osv2 = "osv2=1", osarch = "osarch=amd64";
#endif
    // The system's language and the program's version are the platform half's (the Mac's from its
    // own locale and bundle): on the Mac only their place is checked here.
    auto platformPieces = [](MetricsStrings pieces) {
#if SXI_PLATFORM_MAC
        // On the Mac, lcid and sv become "<mac>" on both sides, so only their position in the list
        // is compared.
        for (std::string& piece : pieces)
            if (piece.rfind("lcid=", 0) == 0 || piece.rfind("sv=", 0) == 0) piece = piece.substr(0, piece.find('=') + 1) + "<mac>";
#endif
        return pieces;
    };
    MetricsStrings pieces = platformPieces(QueryPieces(Utf8(metrics.BuildMetricsUrl(MetricEvent::Complete))));
    // Ten pieces: appid, phase, bt, cpuid, lcid, three system values, sv and st. Text keys that
    // were never written are left out, while st appears as 0.
    ASSERT_EQ(pieces.size(), 10u);
    // cpuid differs each run, so index 3 is overwritten before the lists are compared.
    pieces[3] = "cpuid=<id>";
    EXPECT_EQ(pieces, platformPieces(MetricsStrings{"appid=ferrelsetup", "phase=complete", "bt=shp", "cpuid=<id>", "lcid=1031",
                                                    osv1, osv2, osarch, "sv=1%2E5%2E0%2E12", "st=0"}))
        << "nothing written: no wt, en, ef; st as 0";

    WriteRunValues();
    metrics.RecordError("S_E_NO_SSIDS_FOUND");
    pieces = platformPieces(QueryPieces(Utf8(metrics.BuildMetricsUrl(MetricEvent::Complete))));
    ASSERT_EQ(pieces.size(), 19u);
    pieces[3] = "cpuid=<id>";
    EXPECT_EQ(pieces, platformPieces(MetricsStrings{"appid=ferrelsetup", "phase=complete", "bt=shp", "cpuid=<id>", "ef=1",
                                                    "en=S%5FE%5FNO%5FSSIDS%5FFOUND", "fv=1%2E0%2E2%2E120", "lcid=1031",
                                                    "swlcid=1033", "mn=CVR1900", "netid=45678", osv1, osv2, osarch,
                                                    "sn=45678", "sv=1%2E5%2E0%2E12", "wt=DHCP", "swi=true", "st=95"}));
}

#if SXI_PLATFORM_MAC
TEST_F(MetricsStore, TheSystemsOwnValuesFollowTheMachine) {
    MacPlatformInstalled mac;
    struct System {
        uint32_t major, minor, build;
        int32_t architecture;  // Gestalt's 'sysa'
        const char* expected;  // osv1, osv2, osarch
    };
    // The release name comes from major.minor. 10.9 and later become "osx10.<minor>", sent as
    // osx10%2E9. The build goes into osv2. An architecture with no name gives an osarch that is
    // present but empty.
    const System systems[] = {
        {10, 4, 11, 2, "tiger 11 ppc"},  {10, 5, 8, 10, "leopard 8 intel"},        {10, 6, 8, 10, "snowleopard 8 intel"},
        {10, 7, 5, 10, "lion 5 intel"},  {10, 8, 2, 10, "mountainlion 2 intel"},   {10, 9, 5, 10, "osx10%2E9 5 intel"},
        {10, 11, 6, 7, "osx10%2E11 6 "},  // an architecture of no name: present and empty
    };
    for (const System& system : systems) {
        machine->os.major = system.major;
        machine->os.minor = system.minor;
        machine->os.build = system.build;
        machine->State<sim::MacIdentity>().architecture = system.architecture;
        std::map<std::string, std::string> values;
        for (const std::string& piece : QueryPieces(Utf8(metrics.BuildMetricsUrl(MetricEvent::Complete))))
            values[piece.substr(0, piece.find('='))] = piece.substr(piece.find('=') + 1);
        EXPECT_EQ(values["osv1"] + " " + values["osv2"] + " " + values["osarch"], system.expected);
        EXPECT_EQ(values["bt"], "shp");
    }
    // Without Gestalt's answer there is no architecture.
    machine->failures().Fail("Gestalt", static_cast<uint32_t>(-5551), 1, 3);  // after osv1 and osv2
    const std::string url = Utf8(metrics.BuildMetricsUrl(MetricEvent::Complete));
    // When the architecture cannot be read, osarch is left out entirely, unlike the nameless
    // architecture above, where it is present and empty.
    EXPECT_EQ(url.find("osarch="), std::string::npos) << url;
}
#else
TEST_F(MetricsStore, TheSystemsOwnValuesFollowTheMachine) {
    struct System {
        uint32_t major, minor, productType, servicePack;
        bool is64Bit;
        const char* expected;  // osv1, osv2, osarch
    };
    // 5.1 and 5.2 give xp whatever the product type, 6.0 vista, 6.1 win7 and 6.2 win8. 6.3 and 5.0
    // give an empty osv1, while the service pack still fills osv2. is64Bit chooses amd64 or x86.
    const System systems[] = {
        {5, 1, 1, 3, false, "xp 3 x86"},      {5, 2, 3, 2, true, "xp 2 amd64"},  // Server 2003 counts as XP
        {6, 0, 1, 2, true, "vista 2 amd64"},  {6, 0, 3, 1, false, "vista 1 x86"},  // and Server 2008 as Vista
        {6, 1, 1, 1, true, "win7 1 amd64"},   {6, 2, 1, 0, true, "win8 0 amd64"},
        {6, 3, 1, 0, true, " 0 amd64"},  // a release after this build's kinds
        {5, 0, 1, 4, false, " 4 x86"},   // Windows 2000
    };
    for (const System& system : systems) {
        machine->os.major = system.major;
        machine->os.minor = system.minor;
        machine->os.productType = system.productType;
        machine->os.servicePackMajor = system.servicePack;
        machine->os.is64Bit = system.is64Bit;
        // The OS facts are cached, so each changed machine needs a reset before the next address
        // is built.
        Sxi::System::ResetCachedFacts();
        std::map<std::string, std::string> values;
        for (const std::string& piece : QueryPieces(Utf8(metrics.BuildMetricsUrl(MetricEvent::Complete))))
            values[piece.substr(0, piece.find('='))] = piece.substr(piece.find('=') + 1);
        EXPECT_EQ(values["osv1"] + " " + values["osv2"] + " " + values["osarch"], system.expected);
    }
    // Releases without a name are also logged as unsupported.
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 GetOsMajorVersionMetric: unsupported OS version detected!"}));
}
#endif

TEST_F(MetricsStore, ADeliveredCompleteEventDeletesTheRunsValues) {
    auto internet = Internet(MetricsAnswer::kOk);
    UseService(internet->Host());
    WriteRunValues();
    // A 200 answer makes SendEvent return true.
    EXPECT_TRUE(metrics.SendEvent(MetricEvent::Complete));

    const auto requests = internet->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, kMetricsPath);
    EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.5; Win32)");
    // Both headers are sent even though the request is a GET with no body.
    EXPECT_EQ(requests[0].Header("Content-Type"), "text/xml; charset=\"utf-8\"");
    // libcurl's own decoding gives the values back.
    const auto values = DecodedQuery(requests[0].query);
    EXPECT_EQ(values.at("fv"), "1.0.2.120");
    EXPECT_EQ(values.at("wt"), "DHCP");
    EXPECT_EQ(values.at("swi"), "true");
    EXPECT_EQ(values.at("phase"), "complete");

    // Delivery deletes the whole metrics key, and later setters do not create it again until
    // Close. The identifier under ClassesRoot is kept.
    EXPECT_FALSE(Registry().KeyExists(Root::LocalMachine, kMetricsKey)) << "no value of the run remains";
    EXPECT_TRUE(Registry().GetString(Root::ClassesRoot, kStoreKey, "cpuid").has_value());
    metrics.SetString(MetricKey::WanType, "PPPoE");
    EXPECT_FALSE(Registry().KeyExists(Root::LocalMachine, kMetricsKey)) << "the key stays closed";
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 SendMetricsHttp : Metrics sent successfully: \"" + internet->Url() +
                                                 kMetricsPath + "?" + requests[0].query + "\""}));

    // After Close the store writes again. A Start event sends only appid and phase and records
    // MetricsLastSent as the 10-character date text.
    metrics.Close();
    EXPECT_TRUE(metrics.SendEvent(MetricEvent::Start));
    EXPECT_EQ(QueryPieces(internet->Requests().back().query), (MetricsStrings{"appid=ferrelsetup", "phase=start"}));
    EXPECT_EQ(Stored("MetricsLastSent"), Utf8(GetSystemTimeDateOnlyText())) << "reopened after Close";
    EXPECT_EQ(Stored("MetricsLastSent")->size(), 10u);
}

TEST_F(MetricsStore, ARedirectToA200CountsAsDelivered) {
    auto internet = Internet(MetricsAnswer::kRedirectThenOk);
    UseService(internet->Host());
    WriteRunValues();
    EXPECT_TRUE(metrics.SendEvent(MetricEvent::Complete));
    const auto requests = internet->Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The first answer is a 302, and the followed request reaches the accepted path with a 200.
    // That counts as delivered, so the run's key is deleted as after a direct 200.
    EXPECT_EQ(requests[0].status, 302);
    EXPECT_EQ(requests[1].path, routersim::kMetricsAcceptedPath);
    EXPECT_FALSE(Registry().KeyExists(Root::LocalMachine, kMetricsKey));
}

TEST_F(MetricsStore, AnUndeliveredCompleteEventIsCachedAndNeverResent) {
    auto refusing = Internet(MetricsAnswer::kNotFound);
    auto silent = Internet(MetricsAnswer::kTimeOut, "127.1.29.2");
    auto gone = Internet(MetricsAnswer::kOk, "127.1.29.3");
    const std::string goneHost = gone->Host();
    gone->Stop();
    // A short limit keeps the silent server's case fast. It ends in libcurl's timeout error 28,
    // while the stopped server gives error 7, a refused connection.
    metrics.SetRequestTimeoutMs(300);

    struct Failure {
        std::string domain;
        std::string logged;
    };
    const Failure failures[] = {
        {refusing->Host(), "failed with HTTP status 404."},
        {silent->Host(), "failed with curl error 28 ("},
        {goneHost, "failed with curl error 7 ("},
    };
    for (const Failure& failure : failures) {
        // Each failure starts from an empty key, so the values and cached address are this
        // failure's own.
        Registry().DeleteTree(Root::LocalMachine, kMetricsKey);
        UseService(failure.domain);
        WriteRunValues();
        const std::string url = Utf8(metrics.BuildMetricsUrl(MetricEvent::Complete));
        EXPECT_FALSE(metrics.SendEvent(MetricEvent::Complete)) << failure.domain;
        // The unsent complete address is kept as MetricsCached, exactly as built. The run's values
        // stay, and no send date is written.
        EXPECT_EQ(Stored("MetricsCached"), url) << failure.domain;
        EXPECT_EQ(Stored("wt"), "DHCP") << "the run's values stay";
        EXPECT_FALSE(Stored("MetricsLastSent").has_value());
        bool logged = false;
        for (const std::string& line : app.LogLines())
            logged = logged || (line.rfind("0 SendMetricsHttp : \"" + url + "\" ", 0) == 0 &&
                                line.find(failure.logged) != std::string::npos);
        EXPECT_TRUE(logged) << failure.logged;
    }
    // The refusing server saw exactly one request, so a failed send is not retried.
    EXPECT_EQ(refusing->Requests().size(), 1u) << "no retry";

    Registry().DeleteTree(Root::LocalMachine, kMetricsKey);
    UseService(refusing->Host());
    // A failed Start event fails the same way but is not cached.
    EXPECT_FALSE(metrics.SendEvent(MetricEvent::Start));
    EXPECT_FALSE(Stored("MetricsCached").has_value()) << "only the complete event is cached";
}

// Whole runs with the real store: the scripted steps write what the real ones write.
class MetricsRun : public setuptest::EngineTest {
protected:
    MetricsRun() {
        // The test's own store becomes the instance the steps write to. The destructor uninstalls
        // it before store is destroyed.
        SetupMetrics::Install(&store);
        steps.Set(SetupStep::ConfigureWan, [](setuptest::StepContext&) {
            // As the real WAN step does, the scripted one writes wan type 1 (DHCP) and the
            // firmware version.
            SetupMetrics::Instance().SetWanType(1);
            SetupMetrics::Instance().SetString(MetricKey::FirmwareVersion, "1.0.2.120");
            return 0;
        });
        steps.Set(SetupStep::FinalizeSetup, [](setuptest::StepContext& step) {
            SetupMetrics::Instance().SetBool(MetricKey::InternetWorked, true);
            ShowPageRequest request{SetupPage::Success, false, 0};
            // A nonzero answer to the page request ends the step with that code. Otherwise cancel
            // or back decide the step's result.
            if (const int32_t failed = step.thread.NotifyForegroundThread(SetupNotification::ShowPage, &request))
                return failed;
            return CheckCancelOrBack(step.thread);
        });
        steps.AcceptClose(SetupStep::FinalizeSetup);
        host.OnPage(SetupPage::Eula, [this] {
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
    }
    ~MetricsRun() override { SetupMetrics::Install(nullptr); }

    int32_t Run(const std::string& domain) {
        machine->State<sim::Registry>().SetString(Root::LocalMachine, kMetricsDebugKey, "RedirDomainOverride", domain);
        host.Initialize();
        host.Start();
        EXPECT_TRUE(host.RunUntilDone()) << "the run hung";
        // Without a run thread there is no result to read, so -1 is returned.
        if (!host.Thread()) return -1;
        // The threads are stopped before the result is read, so the run has settled.
        host.StopThreads();
        return host.Thread()->RunResult();
    }
    std::optional<std::string> Stored(const char* name) {
        return machine->State<sim::Registry>().GetString(Root::LocalMachine, kMetricsKey, name);
    }

    Metrics store;
};

TEST_F(MetricsRun, ASuccessfulRunReportsItsCompletionAndLeavesNoValues) {
    auto internet = Internet(MetricsAnswer::kOk);
    EXPECT_EQ(Run(internet->Host()), 0);
    const auto requests = internet->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const MetricsStrings pieces = QueryPieces(requests[0].query);
    // The model number is C7000 here, set up by the run, unlike the CVR1900 the store tests write
    // themselves.
    for (const char* wanted : {"wt=DHCP", "swi=true", "fv=1%2E0%2E2%2E120", "swlcid=1033", "mn=C7000"})
        EXPECT_NE(std::find(pieces.begin(), pieces.end(), wanted), pieces.end()) << wanted;
    EXPECT_FALSE(machine->State<sim::Registry>().KeyExists(Root::LocalMachine, kMetricsKey));
}

TEST_F(MetricsRun, AReportThatFailsLeavesTheRunASuccess) {
    auto internet = Internet(MetricsAnswer::kNotFound);
    // A 404 from the metrics service fails only the report. The run still returns 0 and logs
    // success, and the complete address, with the run's values, stays cached.
    EXPECT_EQ(Run(internet->Host()), 0);
    EXPECT_EQ(internet->Requests().size(), 1u);
    ASSERT_TRUE(Stored("MetricsCached").has_value());
    EXPECT_NE(Stored("MetricsCached")->find("&wt=DHCP&swi=true&"), std::string::npos);
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Setup completed successfully."}));
}

}  // namespace
