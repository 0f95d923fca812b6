#pragma once
// The software-update service's side without sockets: the SOAP query GetSoftwareByTypeRequest (the
// reply offers the configured version with the archive's address and CRC-32), the archive made on
// the fly (Setup.exe as a simulated executable image carrying the offered file version, and the
// resources folder beside it; for the Mac the bundle "Setup.app", whose Info.plist carries the
// offered version), its detached SHA-256-with-RSA signature, and the request log. The
// offered address carries a query ("?sig=<token>"), as a download network's signed address does;
// the store ignores it.
//
// Faults change what is offered or served; each text below may be given several times:
//   no-update      the reply offers nothing          no-checksum   the offer lacks its CRC
//   bad-crc        the offered CRC is wrong          wrong-key     signed with another key
//   truncate       the archive stops halfway         status=N      the archive answers HTTP N
//   delay=MS       every reply waits MS first        redirect-http the file redirect goes to http:
//   http-uri       the offer's address is http:      older         Setup.exe is not newer
//   entry=NAME     one more entry of that name       no-setup-exe  the archive lacks Setup.exe
//   oversize       the archive streams on past 64 MiB, or the configured oversizeBytes
//                  (no length announced)
//   malformed      the query's reply is broken XML
//   md5-signature  the right key signs, but with MD5 (the form the program no longer accepts)
//   symlink=NAME   one more entry of that name, a symbolic link (to "/bin/sh")
// For the Mac archive "no-setup-exe" leaves out the bundle's executable (Contents/MacOS/Setup) and
// "older" writes the older version into its Info.plist.
// "clear" removes every fault.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace updatesim {

// Where the query is answered and where the files are served.
constexpr const char* kQueryPath = "/redir/update/ferrel/quenbar/";
constexpr const char* kFilesPath = "/files/";
// The archive and its signature are served below this path; /files/NAME redirects there.
constexpr const char* kStorePath = "/files/store/";
// What "oversize" streams by default: one byte more than the largest archive the program accepts.
constexpr uint64_t kOversizeBytes = 64ull * 1024 * 1024 + 1;

struct Faults {
    bool noUpdate = false;
    bool noChecksum = false;
    bool badCrc = false;
    bool wrongKey = false;
    bool truncate = false;
    bool redirectHttp = false;
    bool httpUri = false;
    bool older = false;
    bool noSetupExe = false;
    bool oversize = false;
    bool malformed = false;
    bool md5Signature = false;
    int status = 0;
    int delayMilliseconds = 0;
    std::vector<std::string> extraEntries;
    std::vector<std::string> linkEntries;
    // The offered archive's file name in place of "Setup-<version>.zip".
    std::string archiveName;
    // Small files added to the archive ("filler/00001.txt" ...), as an archive of very many entries.
    int fillerEntries = 0;
};

// Which program the archive holds.
enum class Platform { Windows, Mac };
// "windows" or "mac"; false for any other text.
bool ParsePlatform(const std::string& text, Platform* platform);

// Applies one fault text to the set; false with a message for an unknown or malformed text.
bool ApplyFault(Faults& faults, const std::string& text, std::string* error);

struct ServiceConfig {
    std::string offerVersion = "2.0.0.7";
    // The model named in the archive's model.txt.
    std::string modelName = "CVR1900";
    // The resources' language folders.
    std::vector<uint32_t> locales{1033, 1031};
    // A host folder whose files the archive holds beside Setup.exe, at their paths below it (a
    // program's whole shipped tree); empty: the small stand-in resources. Read with each archive.
    std::string shippedTree;
    // PKCS #1 PEM of the RSA key that signs the archive (empty: the development key).
    std::string signingKeyPem;
    // Base of the offer's address ("https://host:port"); empty: the serving server's own.
    std::string filesBaseUrl;
    // The value of the offered address's query "sig" (a secret of the address, never to be logged).
    std::string downloadToken = "b2f1c0de5ec2e7a9d41";
    // How much "oversize" streams at least: one byte past the limit of the client under test. A
    // client whose limit was lowered gets a smaller stream, which still only ends past its limit.
    uint64_t oversizeBytes = kOversizeBytes;
    Faults faults;
    // Windows: Setup.exe; Mac: the bundle "Setup.app".
    Platform platform = Platform::Windows;
    // Mac: a host folder holding the bundle's content (its "Contents" folder) that the archive
    // carries as "Setup.app", its Info.plist given the offered version; symbolic links in it are
    // left out. Empty: a small bundle made up here (Info.plist, MacOS/Setup, the Daemon files
    // SetupDaemon, InstallTool and daemoninstaller.sh, and the Resources).
    std::string bundleFolder;
};

struct Reply {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::string location;     // a redirect's target
    bool truncate = false;    // send half of the body, then drop the connection
    bool endless = false;     // stream zeros without a length (oversize)...
    uint64_t endlessBytes = 0;  // ...until at least this many are out
    int delayMilliseconds = 0;
};

// One request handled, for tests and /sim/requests.
struct RequestRecord {
    std::string method;
    std::string target;  // path and query as received
    std::string kind;    // "query", "archive", "signature", "redirect", "control" or "unknown"
    int status = 0;
    // For a query: the members the client sent (InstalledSoftwareVersion, InstalledSoftwareType,
    // OSName, LanguageCode, CountryCode, MacAddress).
    std::map<std::string, std::string> fields;

    std::string Line() const;
};

class UpdateService {
public:
    explicit UpdateService(ServiceConfig config = ServiceConfig());
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    // baseUrl: "https://host:port" of the server that received the request.
    Reply HandleQuery(const std::string& target, const std::string& soapAction, const std::string& body,
                      const std::string& baseUrl);
    Reply HandleFile(const std::string& target, const std::string& baseUrl);
    void RecordControl(const std::string& method, const std::string& target, int status);

    bool AddFault(const std::string& text, std::string* error);
    void ClearFaults();
    ServiceConfig Config() const;

    // "Setup-2.0.0.7.zip" (or the name the fault "archive-name" gives).
    std::string ArchiveName() const;
    // The archive as served now (faults that change its content applied), its signature, and
    // the address offered for it.
    std::string Archive() const;
    std::string Signature() const;
    std::string DownloadUri(const std::string& baseUrl) const;

    std::vector<RequestRecord> Requests() const;
    int Count(const std::string& kind) const;
    // Called with each query, archive or signature request as it arrives, before it is answered
    // (on the server's thread): tests act at a known point of the client's download.
    void OnRequest(std::function<void(const RequestRecord&)> listener);

private:
    void Record(RequestRecord record);
    std::string ArchiveNameLocked() const;
    std::string ArchiveLocked() const;
    std::string MacArchiveLocked() const;

    mutable std::mutex mutex_;
    ServiceConfig config_;
    std::string lastReportedVersion_;
    std::vector<RequestRecord> requests_;
    // The Mac archive last made, and what it was made of.
    mutable std::string macArchiveKey_;
    mutable std::string macArchive_;
    std::function<void(const RequestRecord&)> listener_;
};

}  // namespace updatesim
