// The update service simulator against independent clients: OpenSSL checks its certificates and
// the archive's signature, curl downloads, Info-ZIP lists the archive, and the generated query
// reads the offer; every fault shows in what they get.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "quill/client/Client.h"
#include "quill/generated/UpdateService.h"
#include "tests/support/Command.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/UpdateServer.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace {

using testsupport::RunCommand;
using testsupport::TempFile;
using namespace QUILL::Corvane_schemas;

const std::string kAddress = "127.2.0.1";

// What "oversize" streams here: far less than the program's 64 MiB, so that even a slow machine
// gets it all within curl's time limit.
constexpr uint64_t kOversizeBytes = 1024 * 1024 + 1;

// Every fixture and test built from this config streams the smaller oversize body; all other
// fields keep their defaults.
updatesim::ServiceConfig TestConfig() {
    updatesim::ServiceConfig config;
    config.oversizeBytes = kOversizeBytes;
    return config;
}

struct Download {
    int exit = -1;       // curl's exit code
    std::string status;  // the final HTTP status
    std::string body;
};

class UpdateSimTest : public testing::Test {
protected:
    // Port 0 is passed to Start, and every request is then built from server_.BaseUrl() instead of
    // a fixed port.
    void SetUp() override { ASSERT_TRUE(server_.Start(kAddress, 0)); }

    // An ASSERT in a void helper returns only from the helper, so a rejected fault is reported but
    // the calling test keeps running.
    void Fault(const std::string& text) {
        std::string error;
        ASSERT_TRUE(service_.AddFault(text, &error)) << error;
    }

    // curl trusting only the development authority; redirects followed.
    Download Get(const std::string& path, const std::string& extra = "") {
        // curl writes the body to a temporary file so binary archives survive intact. -w prints
        // only the status code to stdout, and RunCommand returns that as result.status. With -L
        // this is the status of the last response after redirects.
        TempFile out("");
        Download result;
        result.status = RunCommand("curl -s -L --max-time 20 --cacert '" + ca_.Path() + "' " + extra + " -o '" +
                                       out.Path() + "' -w '%{http_code}' '" + server_.BaseUrl() + path + "'",
                                   &result.exit);
        // Holds whatever curl wrote before stopping, which is a partial body on exits such as 18.
        result.body = updatesim::ReadTextFile(out.Path());
        return result;
    }

    // The query through the generated call, trusting the development authority.
    int Query(GetSoftwareByTypeRequestResponseStruct* response) {
        QUILL::Device device;
        // The device targets the query path with bt=shp. It checks the host strictly and trusts
        // only the development authority's certificate.
        device.SetUrl((server_.BaseUrl() + updatesim::kQueryPath + "?bt=shp").c_str());
        device.SetTlsFlags(QUILL_TLS_VERIFY_HOST_STRICT);
        const std::string roots = updatesim::DevelopmentAuthority().certificatePem;
        device.SetCaBundle(roots.data(), roots.size());
        GetSoftwareByTypeRequestStruct request;
        // Every one of these string fields is sent, set empty, by calling each setter through a
        // pointer to member.
        for (auto setter : {&GetSoftwareByTypeRequestStruct::SetCPUFamily, &GetSoftwareByTypeRequestStruct::SetCPUName,
                            &GetSoftwareByTypeRequestStruct::SetCPUVendor, &GetSoftwareByTypeRequestStruct::SetCPUSpeed,
                            &GetSoftwareByTypeRequestStruct::SetOSServicePack,
                            &GetSoftwareByTypeRequestStruct::SetOSVersion, &GetSoftwareByTypeRequestStruct::SetHostname,
                            &GetSoftwareByTypeRequestStruct::SetDescription, &GetSoftwareByTypeRequestStruct::SetName,
                            &GetSoftwareByTypeRequestStruct::SetSerialNumber,
                            &GetSoftwareByTypeRequestStruct::SetInstalledSoftwareRevision})
            (request.*setter)("");
        // All-zero MAC and IP addresses and default UUIDs. The MAC shows up as
        // MacAddress=00:00:00:00:00:00 in the recorded query line.
        QUILL::MACAddressValue mac;
        mac.Parse("00:00:00:00:00:00");
        QUILL::IPAddressValue ip;
        ip.Parse("0.0.0.0");
        request.SetGUID(QUILL::UUIDValue());
        request.SetInstalledSoftwareUUID(QUILL::UUIDValue());
        request.SetMacAddress(mac);
        request.SetGatewayMacAddress(mac);
        request.SetIPAddress(ip);
        request.SetIPSubnetMask(ip);
        // These values reappear in the request log line checked in
        // TheOfferPointsAtASignedArchiveWithItsCrc.
        request.SetInstalledSoftwareType(InstalledSoftwareType::kCVR1900);
        request.SetInstalledSoftwareVersion("1.0.0.0");
        request.SetOSName(OSName::kWINDOWS_7);
        request.SetLanguageCode("en");
        request.SetCountryCode("US");
        return GetSoftwareByTypeRequest(&device, &request, response, 5);
    }

    // Entry names of an archive as Info-ZIP lists them.
    static std::string Entries(const std::string& archive) {
        TempFile file(archive, ".zip");
        // -Z1 prints names only, one per line. 2>&1 folds unzip's errors into the result, so an
        // unreadable archive shows up in the comparison.
        return RunCommand("unzip -Z1 '" + file.Path() + "' 2>&1");
    }

    // Same check as the archive signature test: SHA-256 over the archive bytes with the
    // development public key, judged by openssl's exit status.
    static bool Verifies(const std::string& archive, const std::string& signature) {
        TempFile data(archive), sig(signature), key(updatesim::DevelopmentSigningPublicKeyPem(), ".pem");
        int status = -1;
        RunCommand("openssl dgst -sha256 -verify '" + key.Path() + "' -signature '" + sig.Path() + "' '" + data.Path() +
                       "' >/dev/null 2>&1",
                   &status);
        return status == 0;
    }

    // Members are built in declaration order: server_ takes service_ and is declared after it. So
    // the service exists before the server and is destroyed after it.
    TempFile ca_{updatesim::DevelopmentAuthority().certificatePem, ".pem"};
    updatesim::UpdateService service_{TestConfig()};
    updatesim::UpdateServer server_{service_};
};

TEST(UpdateSimCertificates, TheIssuedCertificateVerifiesForItsAddressOnly) {
    const updatesim::Identity authority = updatesim::MakeAuthority("Test Authority");
    const updatesim::Identity server = updatesim::IssueServerCertificate(authority, "127.2.0.9");
    ASSERT_FALSE(server.IsEmpty());
    TempFile ca(authority.certificatePem, ".pem"), leaf(server.certificatePem, ".pem");
    // -purpose sslserver together with -verify_ip requires server usage and a matching IP address,
    // checked against the given CA file alone.
    auto verify = [&](const std::string& ip, const std::string& trusted) {
        int status = -1;
        RunCommand("openssl verify -purpose sslserver -verify_ip " + ip + " -CAfile '" + trusted + "' '" + leaf.Path() +
                       "' >/dev/null 2>&1",
                   &status);
        return status == 0;
    };
    EXPECT_TRUE(verify("127.2.0.9", ca.Path()));
    EXPECT_FALSE(verify("127.2.0.8", ca.Path()));
    TempFile development(updatesim::DevelopmentAuthority().certificatePem, ".pem");
    // The same leaf fails against the development authority, which did not sign it.
    EXPECT_FALSE(verify("127.2.0.9", development.Path())) << "another authority";
    // An authority that does not parse yields an empty Identity.
    EXPECT_TRUE(updatesim::IssueServerCertificate({"garbage", "garbage"}, "127.2.0.9").IsEmpty());
}

TEST_F(UpdateSimTest, TheOfferPointsAtASignedArchiveWithItsCrc) {
    GetSoftwareByTypeRequestResponseStruct offer;
    ASSERT_EQ(Query(&offer), QUILL_CLIENT_OK);
    ASSERT_TRUE(offer.HasDownloadURI());
    EXPECT_EQ(std::string(offer.GetDownloadURI()),
              server_.BaseUrl() + "/files/Setup-2.0.0.7.zip?sig=" + service_.Config().downloadToken);
    EXPECT_STREQ(offer.GetVersion(), "2.0.0.7");

    // The server answers with a 302 to /files/store/..., which curl -L follows. The log lines
    // below show both steps.
    const Download archive = Get("/files/Setup-2.0.0.7.zip?sig=" + service_.Config().downloadToken);
    ASSERT_EQ(archive.status, "200");
    // The offered checksum equals zlib's crc32 over the downloaded bytes, seeded with 0.
    EXPECT_EQ(offer.GetChecksum(),
              crc32(0, reinterpret_cast<const Bytef*>(archive.body.data()), static_cast<uInt>(archive.body.size())));
    // The default, non-Mac archive holds Setup.exe and the resource files, but no bundle
    // executables.
    EXPECT_EQ(Entries(archive.body),
              "Setup.exe\nSetup.app/Contents/Resources/model.txt\nSetup.app/Contents/Resources/lcid/1033/Strings.sus\n"
              "Setup.app/Contents/Resources/lcid/1031/Strings.sus\n");
    // The signature is fetched without the token.
    const Download signature = Get("/files/Setup-2.0.0.7.zip.sig");
    EXPECT_TRUE(Verifies(archive.body, signature.body));
    EXPECT_EQ(Get("/files/other.zip").status, "404");

    std::vector<std::string> lines;
    for (const auto& record : service_.Requests()) lines.push_back(record.Line());
    // The log holds one record per request the server received, in arrival order; only the first
    // three are compared here.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0],
              "POST /redir/update/ferrel/quenbar/?bt=shp query 200 CountryCode=US InstalledSoftwareType=CVR1900 "
              "InstalledSoftwareVersion=1.0.0.0 LanguageCode=en MacAddress=00:00:00:00:00:00 OSName=WINDOWS_7");
    EXPECT_EQ(lines[1], "GET /files/Setup-2.0.0.7.zip?sig=" + service_.Config().downloadToken + " redirect 302");
    EXPECT_EQ(lines[2], "GET /files/store/Setup-2.0.0.7.zip?sig=" + service_.Config().downloadToken + " archive 200")
        << "the redirect keeps the query";
    // Count sums the records of one kind; there was exactly one query.
    EXPECT_EQ(service_.Count("query"), 1);

    // A request that is not the query is a SOAP fault.
    int status = -1;
    // A POST that is not the query gets status 500. grep -q exits 0 only if the printed code
    // contains 500, and that exit status ends up in status.
    RunCommand("curl -s -o /dev/null --cacert '" + ca_.Path() + "' -d '<x/>' -w '%{http_code}' '" + server_.BaseUrl() +
                   updatesim::kQueryPath + "' | grep -q 500",
               &status);
    EXPECT_EQ(status, 0);
}

TEST_F(UpdateSimTest, FaultsOfTheOffer) {
    // Each case gives a fault, the client result it should cause, and whether the offer still
    // carries a download URI and a checksum.
    struct Case {
        const char* fault;
        int result;
        bool uri, checksum;
    } cases[] = {
        {"no-update", QUILL_CLIENT_OK, false, false},
        {"no-checksum", QUILL_CLIENT_OK, true, false},
        {"malformed", QUILL_CLIENT_XML_PARSE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Clears before each case so that faults from earlier cases do not add up.
        service_.ClearFaults();
        Fault(c.fault);
        GetSoftwareByTypeRequestResponseStruct offer;
        EXPECT_EQ(Query(&offer), c.result);
        EXPECT_EQ(offer.HasDownloadURI(), c.uri);
        EXPECT_EQ(offer.HasChecksum(), c.checksum);
    }
    service_.ClearFaults();
    GetSoftwareByTypeRequestResponseStruct good, bad, plain;
    ASSERT_EQ(Query(&good), QUILL_CLIENT_OK);
    // Faults accumulate until cleared, so both of these apply to the same query.
    Fault("bad-crc");
    Fault("http-uri");
    ASSERT_EQ(Query(&bad), QUILL_CLIENT_OK);
    EXPECT_NE(bad.GetChecksum(), good.GetChecksum());
    EXPECT_EQ(std::string(bad.GetDownloadURI()).rfind("http://127.2.0.1:", 0), 0u);
}

TEST_F(UpdateSimTest, FaultsOfTheArchive) {
    // The entry is named ..\x, since the C++ escape is a single backslash. With Setup.exe removed
    // it is listed first, so its 4 characters plus the newline make up the first 5 bytes of the
    // listing.
    Fault("entry=..\\x");
    Fault("no-setup-exe");
    EXPECT_EQ(Entries(Get("/files/Setup-2.0.0.7.zip").body).substr(0, 5), "..\\x\n");
    service_.ClearFaults();
    // The signature no longer verifies against the development public key.
    Fault("wrong-key");
    EXPECT_FALSE(Verifies(Get("/files/Setup-2.0.0.7.zip").body, Get("/files/Setup-2.0.0.7.zip.sig").body));

    service_.ClearFaults();
    Fault("status=500");
    EXPECT_EQ(Get("/files/Setup-2.0.0.7.zip").status, "500");
    // status=500 applies to the archive request only; the signature is still served with 200.
    EXPECT_EQ(Get("/files/Setup-2.0.0.7.zip.sig").status, "200") << "only the archive fails";
    service_.ClearFaults();
    Fault("truncate");
    EXPECT_EQ(Get("/files/Setup-2.0.0.7.zip").exit, 18) << "curl: partial file";
    service_.ClearFaults();
    Fault("redirect-http");
    // --proto-redir =https allows only https redirects, so the fault's http redirect makes curl
    // exit 1.
    EXPECT_EQ(Get("/files/Setup-2.0.0.7.zip", "--proto-redir =https").exit, 1) << "curl: protocol refused";
    service_.ClearFaults();
    Fault("oversize");
    // No length is announced, so only a client that counts what arrives can stop early.
    const Download endless = Get("/files/Setup-2.0.0.7.zip", "--max-filesize 100000");
    // curl exits 0 and keeps at least kOversizeBytes, well past the 100000-byte limit it was
    // given.
    EXPECT_EQ(endless.exit, 0);
    EXPECT_GE(endless.body.size(), kOversizeBytes);
}

TEST_F(UpdateSimTest, OlderOffersTheVersionTheClientHasAndDelaySlowsEveryReply) {
    Fault("older");
    GetSoftwareByTypeRequestResponseStruct offer;
    ASSERT_EQ(Query(&offer), QUILL_CLIENT_OK);
    const std::string archive = Get("/files/Setup-2.0.0.7.zip").body;
    // The version resource holds the file version as UTF-16 text.
    EXPECT_NE(archive.size(), 0u);
    const std::string listing = Entries(archive);
    EXPECT_NE(listing.find("Setup.exe"), std::string::npos);
    TempFile zip(archive, ".zip");
    const std::string exe = RunCommand("unzip -p '" + zip.Path() + "' Setup.exe");
    std::u16string version = u"1.0.0.0";
    EXPECT_NE(exe.find(std::string(reinterpret_cast<const char*>(version.data()), version.size() * 2)), std::string::npos);

    // Every reply waits 300 ms. Get follows the redirect and then fetches the file, so the two
    // replies add up to at least 600 ms.
    Fault("delay=300");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Get("/files/Setup-2.0.0.7.zip").status, "200");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600)) << "redirect and file both wait";
}

TEST_F(UpdateSimTest, TheControlInterface) {
    int status = -1;
    const std::string curl = "curl -s --cacert '" + ca_.Path() + "' ";
    // The control endpoint takes the fault text as the POST body and answers "ok\n" or an error
    // line.
    EXPECT_EQ(RunCommand(curl + "-d no-update " + server_.BaseUrl() + "/sim/fault"), "ok\n");
    EXPECT_TRUE(service_.Config().faults.noUpdate);
    EXPECT_EQ(RunCommand(curl + "-d bogus " + server_.BaseUrl() + "/sim/fault"), "unknown fault 'bogus'\n");
    EXPECT_EQ(RunCommand(curl + "-d clear " + server_.BaseUrl() + "/sim/fault"), "ok\n");
    EXPECT_FALSE(service_.Config().faults.noUpdate);
    // The three control posts are logged with kind control and their statuses, 400 for the unknown
    // fault.
    const std::string requests = RunCommand(curl + server_.BaseUrl() + "/sim/requests", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(requests,
              "POST /sim/fault control 200\nPOST /sim/fault control 400\nPOST /sim/fault control 200\n");

    std::string error;
    updatesim::Faults faults;
    // ApplyFault refuses every one of these inputs and returns false.
    for (const char* bad : {"status=99", "status=abc", "delay=-1", "entry=", "older=1", "nothing"})
        EXPECT_FALSE(updatesim::ApplyFault(faults, bad, &error)) << bad;
}

// With a shipped tree the archive carries every file of it at its place beside Setup.exe, as
// Info-ZIP unpacks it, with the configured model's model.txt in place of the tree's own; it is
// signed like any other.
TEST(UpdateSimShippedTree, TheArchiveHoldsTheWholeTree) {
    const std::filesystem::path tree = std::filesystem::path(testing::TempDir()) / "updatesim-shipped-tree";
    std::filesystem::remove_all(tree);
    const std::string resources = "Setup.app/Contents/Resources/";
    // Iterating a std::map visits names in key order. create_directories makes each file's parent
    // folder before the file is written.
    for (const auto& [name, text] : std::map<std::string, std::string>{{resources + "lcid/1031/Setup.sui", "<Sui/>"},
                                                                        {resources + "model.txt", "OTHER\r\n"},
                                                                        {"Documentation/Help/1033/FAQ.html", "<p>faq</p>"}}) {
        std::filesystem::create_directories((tree / name).parent_path());
        std::ofstream(tree / name, std::ios::binary) << text;
    }
    updatesim::ServiceConfig config;
    config.shippedTree = tree.string();
    config.modelName = "CVR2400";
    updatesim::UpdateService service(config);
    const std::string archive = service.Archive();
    TempFile zip(archive, ".zip");
    const std::string listing = RunCommand("unzip -Z1 '" + zip.Path() + "' 2>&1");
    // Setup.exe comes first, then the tree's files in path order, with Documentation ahead of
    // Setup.app.
    EXPECT_EQ(listing, "Setup.exe\nDocumentation/Help/1033/FAQ.html\n" + resources + "lcid/1031/Setup.sui\n" + resources +
                           "model.txt\n");
    EXPECT_EQ(RunCommand("unzip -p '" + zip.Path() + "' " + resources + "lcid/1031/Setup.sui"), "<Sui/>");
    // The tree's "OTHER\r\n" is replaced by the configured model name, keeping the CRLF ending.
    EXPECT_EQ(RunCommand("unzip -p '" + zip.Path() + "' " + resources + "model.txt"), "CVR2400\r\n");
    TempFile data(archive), sig(service.Signature()), key(updatesim::DevelopmentSigningPublicKeyPem(), ".pem");
    int status = -1;
    // The archive built from the tree is signed with the same key and verifies like any other.
    RunCommand("openssl dgst -sha256 -verify '" + key.Path() + "' -signature '" + sig.Path() + "' '" + data.Path() +
                   "' >/dev/null 2>&1",
               &status);
    EXPECT_EQ(status, 0);
    std::filesystem::remove_all(tree);
}

}  // namespace
