/*
 * Builds the simulated update service's answers without sockets: the server hands each query or
 * file request to HandleQuery or HandleFile, which read the configuration and faults under one
 * mutex and return a Reply for the server to send. The archive is rebuilt from the current
 * configuration whenever a request needs it (the Mac one is cached by what went into it), so the
 * CRC in the query reply, the archive bytes and the signature match as long as faults stay
 * unchanged between requests. A query stores the client's reported version, which the "older"
 * fault later writes into the archive, so a query must come before the download for that fault to
 * use it. Every request is appended to a log and, unless it is a control request, passed to the
 * listener outside the lock.
 */
#include "tools/updatesim/lib/UpdateService.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "host/sim/PeImage.h"
#include "quill/client/Struct.h"
#include "quill/generated/UpdateService.h"
#include "quill/runtime/ReplyReader.h"
#include "tools/updatesim/lib/ArchiveZip.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/MacBundle.h"

namespace updatesim {

namespace {

// Accepts one to nine decimal digits only, so atoi cannot overflow an int (at most 999999999); a
// sign, a space or any other character fails, and out is left untouched on failure.
bool ParseNumber(const std::string& text, int* out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = std::atoi(text.c_str());
    return true;
}

std::vector<uint16_t> VersionNumbers(const std::string& text) {
    std::vector<uint16_t> numbers;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, '.')) numbers.push_back(static_cast<uint16_t>(std::atoi(part.c_str())));
    numbers.resize(4, 0);
    return numbers;
}

// The simulated Setup.exe is an executable image whose version resource carries these four
// numbers, which is how the "older" fault makes the offered program no newer.
std::string ExecutableImage(const std::string& version) {
    std::vector<uint16_t> n = VersionNumbers(version);
    return sim::MakeExecutableImage(sim::MakeVersionResource({n[0], n[1], n[2], n[3]}));
}

// "filler/00001.txt" and on, one byte each: an archive of very many entries.
void AddFillerEntries(int count, std::vector<ArchiveEntry>& entries) {
    // The buffer holds "filler/" plus at least five digits; ApplyFault caps the count at 100000,
    // so at most six digits are written, e.g. i = 42 gives "filler/00042.txt".
    char name[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(name, sizeof name, "filler/%05d.txt", i);
        entries.push_back({name, "x", kRegularFileMode | 0644, /*stored=*/true});
    }
}

// Every file below the folder (a shipped program tree), at its path below the folder, in name order;
// a model.txt of the tree gives way to the configured model's.
void AddShippedTree(const std::string& folder, std::vector<ArchiveEntry>& entries) {
    // The tree is read into its own list so that its model.txt can be dropped; the caller appends
    // the configured model.txt after it.
    std::vector<ArchiveEntry> tree;
    ReadFolderEntries(folder, tree);
    for (ArchiveEntry& entry : tree)
        if (entry.name != "Setup.app/Contents/Resources/model.txt") entries.push_back(std::move(entry));
}

// Lets unique_ptr release an OpenSSL key with EVP_PKEY_free.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Another RSA key than the development one, made once (for "wrong-key").
EVP_PKEY* StrangerKey() {
    // A function-local static: the 2048-bit key is generated on the first call only and reused
    // afterwards, so repeated "wrong-key" downloads see signatures made by the same foreign key.
    static Pkey key(EVP_RSA_gen(2048));
    return key.get();
}

// The detached SHA-256-with-RSA (PKCS #1 v1.5) signature of the bytes, as `openssl dgst -sha256
// -sign` makes it.
std::string Sign(const std::string& bytes, EVP_PKEY* key, const EVP_MD* digest = EVP_sha256()) {
    std::string signature;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    // Two-pass signing: the first EVP_DigestSignFinal with a null buffer only reports the largest
    // signature length, and the second writes the signature and may lower length, hence the second
    // resize. Any failed step leaves the result empty.
    if (context && EVP_DigestSignInit(context, nullptr, digest, nullptr, key) == 1 &&
        EVP_DigestSignUpdate(context, bytes.data(), bytes.size()) == 1 &&
        EVP_DigestSignFinal(context, nullptr, &length) == 1) {
        signature.resize(length);
        if (EVP_DigestSignFinal(context, reinterpret_cast<unsigned char*>(signature.data()), &length) == 1)
            signature.resize(length);
        else
            signature.clear();
    }
    // Runs on every path; OpenSSL's EVP_MD_CTX_free does nothing when given null, which covers a
    // failed EVP_MD_CTX_new.
    EVP_MD_CTX_free(context);
    return signature;
}

Pkey ReadPrivateKey(const std::string& pem) {
    // A read-only memory BIO over the PEM text; the result is null when the BIO cannot be made or
    // the text holds no private key.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    return key;
}

// Only the three characters that matter inside element text are escaped; the download address goes
// into DownloadURI's text, where a bare '&' would start an entity.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Writer callback for QUILL_Type_Serialize: context is the std::string being filled, the bytes are
// appended, and the whole count is reported as written.
int AppendToString(size_t* written, void* context, const char* bytes, size_t count) {
    static_cast<std::string*>(context)->append(bytes, count);
    if (written) *written = count;
    return 1;
}

// The text of a value member as the protocol writes it (an enum by its name).
std::string MemberText(const QUILL_Schema* schema, const QUILL_Member* member) {
    std::string text;
    // A struct member is left as empty text rather than serialized.
    if (member->type != QUILL_TYPE_STRUCT)
        QUILL_Type_Serialize(member->type, schema->enumLists, nullptr, AppendToString, &text, member, 0);
    return text;
}

// The request struct below the envelope (Body, then GetSoftwareByTypeRequest), or null.
const QUILL_Member* FindRequest(const QUILL_Member* envelope) {
    // Searches two levels deep: each struct child of the envelope is searched for the request
    // element and the first match wins; non-struct children of the envelope are skipped.
    for (const QUILL_Member* body = envelope->value.structValue.first; body; body = body->next) {
        if (body->type != QUILL_TYPE_STRUCT) continue;
        for (const QUILL_Member* child = body->value.structValue.first; child; child = child->next)
            if (child->element == QUILL::Corvane_schemas::Element::k_GetSoftwareByTypeRequest) return child;
    }
    return nullptr;
}

}  // namespace

bool ParsePlatform(const std::string& text, Platform* platform) {
    if (text == "windows") {
        *platform = Platform::Windows;
    } else if (text == "mac") {
        *platform = Platform::Mac;
    } else {
        return false;
    }
    return true;
}

bool ApplyFault(Faults& faults, const std::string& text, std::string* error) {
    // Stores the message only when the caller passed somewhere to put it, and returns false, so
    // each rejection is a single return.
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    // Only the first '=' splits: "entry=a=b" gives name "entry" and value "a=b"; with no '=' the
    // value is empty and hasValue is false.
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    const bool hasValue = equals != std::string::npos;
    // The plain on/off faults, each mapped to the Faults member it sets; they are only ever set
    // here, and only "clear" in AddFault resets them.
    static const std::map<std::string, bool Faults::*> flags = {
        {"no-update", &Faults::noUpdate},   {"no-checksum", &Faults::noChecksum},
        {"bad-crc", &Faults::badCrc},       {"wrong-key", &Faults::wrongKey},
        {"truncate", &Faults::truncate},    {"redirect-http", &Faults::redirectHttp},
        {"http-uri", &Faults::httpUri},     {"older", &Faults::older},
        {"no-setup-exe", &Faults::noSetupExe}, {"oversize", &Faults::oversize},
        {"malformed", &Faults::malformed}, {"md5-signature", &Faults::md5Signature},
    };
    if (auto flag = flags.find(name); flag != flags.end()) {
        // "truncate=" counts as having a value too, because hasValue looks for the '=' itself, not
        // for text after it.
        if (hasValue) return fail("fault '" + name + "' takes no value");
        faults.*(flag->second) = true;
        return true;
    }
    if (name == "status") {
        int status = 0;
        // The status must be a plain number from 100 to 599: "status=503" gives 503, while
        // "status" alone, "status=99" or "status=+5" fail.
        if (!ParseNumber(value, &status) || status < 100 || status > 599) return fail("bad status '" + value + "'");
        faults.status = status;
        return true;
    }
    if (name == "delay") {
        int delay = 0;
        // Any value from 0 to 999999999 ms is taken, and "delay=0" sets it back to no delay.
        if (!ParseNumber(value, &delay)) return fail("bad delay '" + value + "'");
        faults.delayMilliseconds = delay;
        return true;
    }
    if (name == "entry") {
        // Repeats accumulate: each entry=NAME adds one more entry, duplicate names included.
        if (value.empty()) return fail("entry needs a name");
        faults.extraEntries.push_back(value);
        return true;
    }
    if (name == "entries") {
        int count = 0;
        // Unlike entry=NAME, entries replaces the earlier count instead of adding to it, and must
        // be within 1 to 100000.
        if (!ParseNumber(value, &count) || count < 1 || count > 100000) return fail("bad entry count '" + value + "'");
        faults.fillerEntries = count;
        return true;
    }
    if (name == "archive-name") {
        // The name becomes a path segment of the offered address and is compared with the request
        // path after its query is cut off, so '/', '?' and '#' are refused.
        if (value.empty() || value.find_first_of("/?#") != std::string::npos) return fail("bad archive name '" + value + "'");
        faults.archiveName = value;
        return true;
    }
    if (name == "symlink") {
        if (value.empty()) return fail("symlink needs a name");
        faults.linkEntries.push_back(value);
        return true;
    }
    // Also reached by "clear", which only AddFault understands.
    return fail("unknown fault '" + text + "'");
}

std::string RequestRecord::Line() const {
    std::string line = method + " " + target + " " + kind + " " + std::to_string(status);
    for (const auto& [name, value] : fields) line += " " + name + "=" + value;
    return line;
}

UpdateService::UpdateService(ServiceConfig config) : config_(std::move(config)) {
    // An empty key is replaced by the development key, so Signature has a PEM to read.
    if (config_.signingKeyPem.empty()) config_.signingKeyPem = DevelopmentSigningKeyPem();
}

bool UpdateService::AddFault(const std::string& text, std::string* error) {
    std::lock_guard lock(mutex_);
    // "clear" resets every fault at once, including the archive name and the entry counts; any
    // other text is applied on top of the faults already set.
    if (text == "clear") {
        config_.faults = Faults();
        return true;
    }
    return ApplyFault(config_.faults, text, error);
}

void UpdateService::ClearFaults() {
    std::lock_guard lock(mutex_);
    config_.faults = Faults();
}

ServiceConfig UpdateService::Config() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers can read it without holding mutex_ while
    // other threads change the faults.
    return config_;
}

std::string UpdateService::ArchiveName() const {
    std::lock_guard lock(mutex_);
    return ArchiveNameLocked();
}

std::string UpdateService::ArchiveNameLocked() const {
    if (!config_.faults.archiveName.empty()) return config_.faults.archiveName;
    return "Setup-" + config_.offerVersion + ".zip";
}

std::string UpdateService::Archive() const {
    std::lock_guard lock(mutex_);
    return ArchiveLocked();
}

// The caller holds mutex_, which also guards lastReportedVersion_ written by HandleQuery. The
// Windows archive is rebuilt on each call, so its CRC, its bytes and its signature agree only
// while the faults and the reported version stay the same between requests.
std::string UpdateService::ArchiveLocked() const {
    const Faults& faults = config_.faults;
    if (config_.platform == Platform::Mac) return MacArchiveLocked();
    std::vector<ArchiveEntry> entries;
    if (!faults.noSetupExe) {
        // "older" offers a program no newer than the one that asked (or than 1.0.0.0).
        std::string version = config_.offerVersion;
        if (faults.older) version = lastReportedVersion_.empty() ? "1.0.0.0" : lastReportedVersion_;
        entries.push_back({"Setup.exe", ExecutableImage(version)});
    }
    for (const std::string& name : faults.extraEntries) entries.push_back({name, "unexpected entry\n"});
    // Each link entry holds "/bin/sh" as its content and carries the symbolic-link mode.
    for (const std::string& name : faults.linkEntries) entries.push_back({name, "/bin/sh", kSymbolicLinkMode | 0777});
    AddFillerEntries(faults.fillerEntries, entries);
    const std::string resources = "Setup.app/Contents/Resources/";
    // A shipped tree replaces the made-up locale folders entirely; only the configured model.txt
    // is added to it.
    if (!config_.shippedTree.empty()) {
        AddShippedTree(config_.shippedTree, entries);
        entries.push_back({resources + "model.txt", config_.modelName + "\r\n"});
        return MakeZip(entries);
    }
    entries.push_back({resources + "model.txt", config_.modelName + "\r\n"});
    // One Strings.sus per configured locale, e.g. 1033 gives lcid/1033/Strings.sus holding
    // <LocalizableStrings Lcid="1033"/>.
    for (uint32_t lcid : config_.locales) {
        entries.push_back({resources + "lcid/" + std::to_string(lcid) + "/Strings.sus",
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LocalizableStrings Lcid=\"" +
                               std::to_string(lcid) + "\"/>\n"});
    }
    return MakeZip(entries);
}

std::string UpdateService::MacArchiveLocked() const {
    const Faults& faults = config_.faults;
    MacBundleOptions options;
    options.version = config_.offerVersion;
    if (faults.older) options.version = lastReportedVersion_.empty() ? "1.0.0.0" : lastReportedVersion_;
    options.folder = config_.bundleFolder;
    options.modelName = config_.modelName;
    options.locales = config_.locales;
    options.withoutExecutable = faults.noSetupExe;
    // A real bundle is large and every query, download and signature asks for the archive: it is
    // made again only when what goes into it changed.
    std::string key = options.version + (options.withoutExecutable ? "|-" : "|+");
    for (const std::string& name : faults.extraEntries) key += "|e:" + name;
    for (const std::string& name : faults.linkEntries) key += "|l:" + name;
    key += "|f:" + std::to_string(faults.fillerEntries);
    // An empty cached archive is never reused, so the first call builds one.
    if (key == macArchiveKey_ && !macArchive_.empty()) return macArchive_;
    std::vector<ArchiveEntry> entries = MacBundleEntries(options);
    for (const std::string& name : faults.extraEntries)
        entries.push_back({name, "unexpected entry\n", kRegularFileMode | 0644});
    for (const std::string& name : faults.linkEntries) entries.push_back({name, "/bin/sh", kSymbolicLinkMode | 0777});
    AddFillerEntries(faults.fillerEntries, entries);
    // macArchive_ and macArchiveKey_ are mutable so that this const method can cache; callers hold
    // mutex_, which guards them as well.
    macArchive_ = MakeZip(entries);
    macArchiveKey_ = key;
    return macArchive_;
}

std::string UpdateService::Signature() const {
    std::lock_guard lock(mutex_);
    // The archive is built under the same lock as the signature, so both come from one set of
    // faults.
    const std::string archive = ArchiveLocked();
    // wrong-key takes precedence over md5-signature: the foreign key signs with the default
    // SHA-256.
    if (config_.faults.wrongKey) return Sign(archive, StrangerKey());
    Pkey key = ReadPrivateKey(config_.signingKeyPem);
    // An unreadable signing key yields an empty signature, which is then served as an empty .sig
    // body.
    if (!key) return std::string();
    return Sign(archive, key.get(), config_.faults.md5Signature ? EVP_md5() : EVP_sha256());
}

std::string UpdateService::DownloadUri(const std::string& baseUrl) const {
    std::lock_guard lock(mutex_);
    std::string base = config_.filesBaseUrl.empty() ? baseUrl : config_.filesBaseUrl;
    if (config_.faults.httpUri && base.rfind("https:", 0) == 0) base = "http:" + base.substr(6);
    // The token is appended after "?sig=" as it is; the store cuts off the query before matching
    // the name.
    return base + kFilesPath + ArchiveNameLocked() + "?sig=" + config_.downloadToken;
}

Reply UpdateService::HandleQuery(const std::string& target, const std::string& soapAction, const std::string& body,
                                 const std::string& baseUrl) {
    RequestRecord record{"POST", target, "query", 200, {}};
    Reply reply;
    // The input schema of the module's first method describes the SOAP envelope, and the element
    // of its first row is the root that the parser fills.
    const QUILL_Schema* schema = UpdateServiceModule()->methods[0].inputSchema;
    QUILL::Struct envelope(schema->rows[0].element);
    // Stays OUT_OF_MEMORY when the parser cannot be created, which then counts as a rejected query
    // below.
    int status = QUILL_PARSE_OUT_OF_MEMORY;
    if (QUILL_ParseContext* parser = QUILL_Parse_Create(schema, envelope.Get(), 0, 0, 1 << 20)) {
        QUILL_Parse_Feed(parser, body.data(), body.size(), 1);
        status = QUILL_Parse_Free(parser);
    }
    // A failed parse skips the search, so a partly filled envelope is never read.
    const QUILL_Member* request = status == QUILL_PARSE_OK ? FindRequest(envelope.Get()) : nullptr;
    // Both the SOAPAction header and the parsed body must name the request; otherwise a SOAP
    // Client fault is answered with HTTP 500 and logged, without the delay fault.
    if (soapAction.find("GetSoftwareByTypeRequest") == std::string::npos || !request) {
        reply.status = 500;
        reply.contentType = "text/xml; charset=utf-8";
        reply.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/"
                     "soap/envelope/\"><soap:Body><soap:Fault><faultcode>soap:Client</faultcode><faultstring>Not a "
                     "software query</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        record.status = 500;
        Record(record);
        return reply;
    }
    // Only the six members that the log shows are copied, found by each element's schema name;
    // other members are ignored, and a repeated member keeps its last text.
    for (const QUILL_Member* member = request->value.structValue.first; member; member = member->next) {
        const std::string name = schema->names[member->element].name;
        for (const char* wanted : {"InstalledSoftwareVersion", "InstalledSoftwareType", "OSName", "LanguageCode",
                                   "CountryCode", "MacAddress"})
            if (name == wanted) record.fields[name] = MemberText(schema, member);
    }

    // Recorded before the reply is built, so an OnRequest listener can change faults that this
    // reply then uses.
    Record(record);
    // DownloadUri takes mutex_ itself, so it must be called before the lock below; a std::mutex
    // cannot be locked twice by one thread.
    std::string downloadUri = DownloadUri(baseUrl);
    std::lock_guard lock(mutex_);
    // operator[] gives empty text when the client sent no version, and "older" then falls back to
    // 1.0.0.0.
    lastReportedVersion_ = record.fields["InstalledSoftwareVersion"];
    const Faults& faults = config_.faults;
    reply.delayMilliseconds = faults.delayMilliseconds;
    reply.contentType = "text/xml; charset=utf-8";
    std::string offer;
    if (!faults.noUpdate) {
        const std::string archive = ArchiveLocked();
        // zlib's CRC-32 over the whole archive as this call builds it, written into the offer in
        // decimal.
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(archive.data()), static_cast<uInt>(archive.size())));
        // bad-crc flips the lowest bit, e.g. 305419896 becomes 305419897, so the wrong value can
        // never equal the right one.
        if (faults.badCrc) crc ^= 0x00000001;
        // The offered version stays offerVersion even under "older", which changes only what the
        // archive holds.
        offer = "<DownloadURI>" + XmlEscape(downloadUri) + "</DownloadURI><Version>" + config_.offerVersion +
                "</Version>";
        if (!faults.noChecksum) offer += "<Checksum>" + std::to_string(crc) + "</Checksum>";
    }
    reply.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/"
                 "soap/envelope/\"><soap:Body><GetSoftwareByTypeResponse xmlns=\"http://corvane.com/schemas\">" +
                 offer + "</GetSoftwareByTypeResponse></soap:Body></soap:Envelope>\n";
    // malformed keeps the first half of the text and appends "<<&", which no XML parser accepts; a
    // 600-byte reply becomes its first 300 bytes plus those three characters.
    if (faults.malformed) reply.body = reply.body.substr(0, reply.body.size() / 2) + "<<&";
    return reply;
}

Reply UpdateService::HandleFile(const std::string& target, const std::string& baseUrl) {
    // The query is cut off before matching, so /files/store/NAME?sig=... serves NAME.
    const std::string path = target.substr(0, target.find('?'));
    const std::string archiveName = ArchiveName();
    const std::string signatureName = archiveName + ".sig";
    Reply reply;
    RequestRecord record{"GET", target, "unknown", 404, {}};
    // A copy of the faults read once, so this reply's choices come from one consistent set;
    // ArchiveName, Archive and Signature each lock and read again.
    const Faults faults = Config().faults;
    reply.delayMilliseconds = faults.delayMilliseconds;

    // The store prefix begins with the files prefix, so it must be tested first; otherwise every
    // store request would be redirected again.
    if (path.rfind(kStorePath, 0) == 0) {
        const std::string name = path.substr(std::string(kStorePath).size());
        if (name == archiveName) {
            record.kind = "archive";
            if (faults.status) {
                reply.status = faults.status;
                // A status fault replaces only the archive with that code and a short text body;
                // the signature is still served as usual.
                reply.body = "status " + std::to_string(faults.status) + "\n";
            } else {
                reply.contentType = "application/zip";
                // With oversize the body stays empty and the server streams at least oversizeBytes
                // of zeros, so the archive is never built for that reply.
                reply.endless = faults.oversize;
                reply.endlessBytes = Config().oversizeBytes;
                if (!faults.oversize) reply.body = Archive();
                reply.truncate = faults.truncate;
            }
        } else if (name == signatureName) {
            record.kind = "signature";
            reply.contentType = "application/octet-stream";
            reply.body = Signature();
        } else {
            reply.status = 404;
            reply.body = "not found\n";
        }
    } else if (path.rfind(kFilesPath, 0) == 0 && path.size() > std::string(kFilesPath).size()) {
        // Every file is served from the store behind a redirect, as a download network does.
        record.kind = "redirect";
        // redirect-http rewrites only an https: base, as http-uri does for the offered address.
        std::string base = baseUrl;
        if (faults.redirectHttp && base.rfind("https:", 0) == 0) base = "http:" + base.substr(6);
        reply.status = 302;
        // The store is asked with the same query, as a download network's signed address is.
        const size_t query = target.find('?');
        // E.g. /files/Setup-2.0.0.7.zip?sig=T goes to BASE/files/store/Setup-2.0.0.7.zip?sig=T;
        // the name is not checked here, so an unknown name is redirected and then gets 404 from
        // the store.
        reply.location = base + kStorePath + path.substr(std::string(kFilesPath).size()) +
                         (query == std::string::npos ? std::string() : target.substr(query));
    } else {
        // Any other path, including "/files/" with no name after it, is not found.
        reply.status = 404;
        reply.body = "not found\n";
    }
    // The record takes the final status and is made after the reply is built but before the server
    // sends it, so the listener runs at a known point of each download.
    record.status = reply.status;
    Record(std::move(record));
    return reply;
}

void UpdateService::RecordControl(const std::string& method, const std::string& target, int status) {
    // Control requests go into the log but never reach the listener (see Record).
    Record({method, target, "control", status, {}});
}

void UpdateService::Record(RequestRecord record) {
    // The listener is copied under the lock and called after the lock is released, so it may call
    // AddFault, Requests or any other locking method without deadlock; a listener replaced
    // meanwhile still gets this one call.
    std::function<void(const RequestRecord&)> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
        requests_.push_back(record);
    }
    if (listener && record.kind != "control") listener(record);
}

void UpdateService::OnRequest(std::function<void(const RequestRecord&)> listener) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier listener; an empty function stops the calls.
    listener_ = std::move(listener);
}

std::vector<RequestRecord> UpdateService::Requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it while further requests are being logged.
    return requests_;
}

int UpdateService::Count(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    // Counts log entries by exact kind, e.g. Count("archive") is 2 after two archive downloads.
    int count = 0;
    for (const RequestRecord& record : requests_)
        if (record.kind == kind) ++count;
    return count;
}

}  // namespace updatesim
