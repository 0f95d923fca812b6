/*
 * Asks an update service over HTTPS whether a newer build exists, then fetches the offered archive
 * and its signature into memory using libcurl. CheckForSoftwareUpdate sends a request that is
 * mostly empty or zero apart from model, locale, version, OS and an optional MAC. It requires
 * HTTPS for both the query address and the offered address, and it returns the download address
 * and CRC. The two download functions then each run one GET through Get, with a size limit,
 * stoppable by the setup thread's cancel or back. Limits are shared process-wide under a mutex,
 * and addresses reach the log only through RedactUpdateUrl.
 */
#include "setup/engine/SoftwareUpdate.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "quill/client/Client.h"
#include "quill/client/ConnectRedirects.h"
#include "quill/client/CurlTransfer.h"
#include "quill/client/Http.h"
#include "quill/generated/UpdateService.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "sxi/core/System.h"

namespace {

using Sxi::String;
using namespace QUILL::Corvane_schemas;

// Guards g_limits. Readers take a copy under the lock, so SetUpdateLimits affects only reads made
// after it.
std::mutex g_limitsMutex;
UpdateLimits g_limits;

std::string Utf8(const String& text) {
    // No terminator is included, so the std::string's length equals the text's UTF-8 byte count.
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// libcurl's parsed form of an address; null when it does not parse.
class ParsedUrl {
public:
    explicit ParsedUrl(const String& url) : handle_(curl_url()) {
        // When parsing fails, the handle is freed and set to null. After that, IsValid is false,
        // Get returns empty strings and Set does nothing.
        if (handle_ && curl_url_set(handle_, CURLUPART_URL, Utf8(url).c_str(), 0) != CURLUE_OK) {
            curl_url_cleanup(handle_);
            handle_ = nullptr;
        }
    }
    ~ParsedUrl() { curl_url_cleanup(handle_); }
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;

    bool IsValid() const { return handle_ != nullptr; }
    std::string Get(CURLUPart part) const {
        char* text = nullptr;
        std::string value;
        // Returns an empty string on any failure, including a part that is absent, such as a query
        // the address lacks.
        if (handle_ && curl_url_get(handle_, part, &text, 0) == CURLUE_OK && text) value = text;
        curl_free(text);
        return value;
    }
    void Set(CURLUPart part, const char* value) {
        if (handle_) curl_url_set(handle_, part, value, 0);
    }

private:
    CURLU* handle_;
};

// Where a download's body goes, with its byte limit and the thread whose cancel or back stops it.
struct Transfer {
    // Not owned: the caller's buffer, which receives the body.
    std::string* memory = nullptr;
    int64_t limit = 0;
    int64_t received = 0;
    // Set when WriteBody refuses a chunk. Callers use it to tell a size refusal from other write
    // errors.
    bool overLimit = false;
    // May be null, in which case the transfer cannot be cancelled.
    ThreadInterface* thread = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t total = size * count;
    // Counted here as well: a reply without a length announces nothing libcurl could refuse.
    if (transfer.received + static_cast<int64_t>(total) > transfer.limit) {
        transfer.overLimit = true;
        return 0;
    }
    transfer.received += static_cast<int64_t>(total);
    transfer.memory->append(data, total);
    return total;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    ThreadInterface* thread = static_cast<Transfer*>(user)->thread;
    // Applies the same order as CheckCancelOrBack, with suppression first. A non-zero return
    // aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
    if (!thread || thread->IsCancelSuppressed()) return 0;
    return thread->IsCancelled() || thread->IsBackRequested() ? 1 : 0;
}

struct Outcome {
    // Stays CURLE_FAILED_INIT with performed false when no handle could be created.
    CURLcode code = CURLE_FAILED_INIT;
    bool performed = false;
    long status = 0;
    double seconds = 0;
    String effectiveUrl;
    String error;  // libcurl's message of the failure
};

// One GET with the update's rules; nothing logged.
Outcome Get(const String& url, const Sxi::ByteArray& trustedRoots, Transfer& transfer) {
    // The limits are read once, so one transfer uses a single consistent set.
    const UpdateLimits limits = GetUpdateLimits();
    Outcome outcome;
    CURL* handle = curl_easy_init();
    if (!handle) return outcome;
    char errorText[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    CURLcode code = CURLE_OK;
    // The first failing option stops all later setopt calls. Its code becomes the outcome and
    // nothing is performed.
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = curl_easy_setopt(handle, option, value);
    };
    const std::string address = Utf8(url);
    set(CURLOPT_URL, address.c_str());
    set(CURLOPT_TIMEOUT, static_cast<long>(limits.downloadTimeoutSeconds));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTPGET, 1L);
    // "Expect:" with no value stops libcurl from adding its own Expect header.
    for (const char* line : {"Content-Type: text/xml; charset=\"utf-8\"", "Expect:", "Connection: Close"}) {
        if (code == CURLE_OK && !QUILL_CurlAppendHeader(&headers, line)) code = CURLE_OUT_OF_MEMORY;
    }
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // CURL_BLOB_COPY makes libcurl keep its own copy of the roots. The const_cast is needed only
    // because the blob's data field is non-const.
    curl_blob roots{const_cast<uint8_t*>(trustedRoots.Data()), static_cast<size_t>(trustedRoots.Size()),
                    CURL_BLOB_COPY};
    set(CURLOPT_CAINFO_BLOB, &roots);
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit));
    set(CURLOPT_WRITEFUNCTION, &WriteBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &Progress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_ERRORBUFFER, errorText);
    // The result is taken as a CURLcode; anything other than CURLE_OK skips the transfer.
    if (code == CURLE_OK) code = static_cast<CURLcode>(QUILL_ConnectRedirects_Apply(handle));
    if (code == CURLE_OK) {
        code = curl_easy_perform(handle);
        outcome.performed = true;
        // Uses the buffer's detailed text when libcurl filled it, and otherwise the generic
        // message for the code.
        outcome.error = String::FromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        // A write error is included so that a transfer cut off by the size limit still reports its
        // status, time and address for the log.
        if (code == CURLE_OK || code == CURLE_WRITE_ERROR) {
            char* effective = nullptr;
            CURLcode info = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
            if (info == CURLE_OK) info = curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME, &outcome.seconds);
            if (info == CURLE_OK) info = curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
            if (effective) outcome.effectiveUrl = String::FromUtf8(effective);
            // A failed getinfo replaces the code, so the caller sees a failure even after a good
            // transfer.
            if (info != CURLE_OK) code = info;
        }
    }
    outcome.code = code;
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    return outcome;
}

// The service's list of the router models this build supports, in its order.
const char* const kSoftwareTypes[] = {"CVR1200", "CVR1750", "CVR1900", "CVR3200", "CVR4500"};

void SetUtf8(GetSoftwareByTypeRequestStruct& request, bool (GetSoftwareByTypeRequestStruct::*setter)(const char*),
             const String& value) {
    (request.*setter)(Utf8(value).c_str());
}

}  // namespace

UpdateLimits GetUpdateLimits() {
    std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

void SetUpdateLimits(const UpdateLimits& limits) {
    std::lock_guard lock(g_limitsMutex);
    g_limits = limits;
}

// Index into kSoftwareTypes: "CVR1900" gives 2, and an unknown model gives -1. The loop runs to
// InstalledSoftwareType::kCount, which must not exceed that table's five entries.
int32_t SoftwareTypeOfModel(const String& modelName) {
    for (int32_t i = 0; i < InstalledSoftwareType::kCount; ++i)
        if (modelName == String(kSoftwareTypes[i])) return i;
    return -1;
}

// Any other kind of OS gives -1.
int32_t OsNameOfSystem(int osKind) {
    switch (osKind) {
    case Sxi::System::kOsWindowsXP: return OSName::kWINDOWS_XP;
    case Sxi::System::kOsWindowsVista: return OSName::kWINDOWS_VISTA;
    case Sxi::System::kOsWindows7: return OSName::kWINDOWS_7;
    case Sxi::System::kOsWindows8: return OSName::kWINDOWS_8;
    default: return -1;
    }
}

String RedactUpdateUrl(const String& url) {
    ParsedUrl parsed(url);
    // A fixed text replaces an unparseable address, so the raw string is never logged.
    if (!parsed.IsValid()) return String("(an address that does not parse)");
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT})
        parsed.Set(part, nullptr);
    return String::FromUtf8(parsed.Get(CURLUPART_URL).c_str());
}

bool IsHttpsUrl(const String& url) {
    ParsedUrl parsed(url);
    return parsed.IsValid() && parsed.Get(CURLUPART_SCHEME) == "https";
}

String SignatureUrl(const String& archiveUrl) {
    ParsedUrl parsed(archiveUrl);
    if (!parsed.IsValid()) return String();
    // The path "/fw/u.zip" becomes "/fw/u.zip.sig", and the query is kept. An unparseable address
    // gives an empty string.
    parsed.Set(CURLUPART_PATH, (parsed.Get(CURLUPART_PATH) + ".sig").c_str());
    return String::FromUtf8(parsed.Get(CURLUPART_URL).c_str());
}

bool ReadUpdateOffer(const GetSoftwareByTypeRequestResponseStruct& reply, String& downloadUrl, uint32_t& expectedCrc) {
    // Both fields are required. The checksum is reduced to 32 bits.
    if (!reply.HasDownloadURI() || !reply.HasChecksum()) return false;
    downloadUrl = String(reply.GetDownloadURI());
    expectedCrc = static_cast<uint32_t>(reply.GetChecksum());
    return true;
}

bool CheckForSoftwareUpdate(const String& queryUrl, Sxi::Locale locale, const String& modelName,
                            const String& macOverride, const Sxi::ByteArray& trustedRoots, String& downloadUrl,
                            uint32_t& expectedCrc) {
    const String shownQuery = RedactUpdateUrl(queryUrl);
    // The check is refused before anything is sent.
    if (!IsHttpsUrl(queryUrl)) {
        SetupLog(LogError, "Software update check refused: \"%1\" is not an HTTPS address.", shownQuery);
        return false;
    }
    // Without roots the client would fall back on a certificate file of its own.
    if (trustedRoots.Size() == 0) {
        SetupLog(LogError, "Software update check skipped: the system's trusted root certificates could not be read.");
        return false;
    }
    QUILL::Device device;
    device.ClearUrl();
    device.SetHttps(false);
    device.SetTlsFlags(QUILL_TLS_VERIFY_HOST_STRICT);
    if (!device.SetCaBundle(trustedRoots.Data(), static_cast<size_t>(trustedRoots.Size())) ||
        !device.SetUrl(Utf8(queryUrl).c_str())) {
        SetupLog(LogError, "Software update check could not be prepared (out of memory).");
        return false;
    }

    GetSoftwareByTypeRequestStruct request;
    // These text fields go out empty, and the identifiers and addresses below are zero. Only MAC,
    // locale, model, software version and OS carry information.
    for (auto setter : {&GetSoftwareByTypeRequestStruct::SetCPUFamily, &GetSoftwareByTypeRequestStruct::SetCPUName,
                        &GetSoftwareByTypeRequestStruct::SetCPUSpeed, &GetSoftwareByTypeRequestStruct::SetCPUVendor,
                        &GetSoftwareByTypeRequestStruct::SetDescription, &GetSoftwareByTypeRequestStruct::SetHostname,
                        &GetSoftwareByTypeRequestStruct::SetInstalledSoftwareRevision,
                        &GetSoftwareByTypeRequestStruct::SetName, &GetSoftwareByTypeRequestStruct::SetOSServicePack,
                        &GetSoftwareByTypeRequestStruct::SetOSVersion, &GetSoftwareByTypeRequestStruct::SetSerialNumber})
        (request.*setter)("");
    request.SetGUID(QUILL::UUIDValue());
    request.SetInstalledSoftwareUUID(QUILL::UUIDValue());
    QUILL::MACAddressValue zeroMac, mac;
    zeroMac.Parse("00:00:00:00:00:00");
    QUILL::IPAddressValue zeroIp;
    zeroIp.Parse("0.0.0.0");
    request.SetGatewayMacAddress(zeroMac);
    request.SetIPAddress(zeroIp);
    request.SetIPSubnetMask(zeroIp);
    // An empty or unparseable override falls back to the zero MAC. Parse runs only for a non-empty
    // override.
    request.SetMacAddress(!macOverride.IsEmpty() && mac.Parse(Utf8(macOverride).c_str()) ? mac : zeroMac);
    SetUtf8(request, &GetSoftwareByTypeRequestStruct::SetCountryCode, locale.CountryCode());
    SetUtf8(request, &GetSoftwareByTypeRequestStruct::SetLanguageCode, locale.LanguageCode());
    request.SetInstalledSoftwareType(SoftwareTypeOfModel(modelName));
    ApplicationBase* app = ApplicationBase::Instance();
    SetUtf8(request, &GetSoftwareByTypeRequestStruct::SetInstalledSoftwareVersion,
            app ? app->GetSoftwareVersion() : String());
    request.SetOSName(OsNameOfSystem(Sxi::System::OsKind()));

    SetupLog(LogInfo, "Checking for software updates at \"%1\"...", shownQuery);
    GetSoftwareByTypeRequestResponseStruct response;
    // The query timeout is read from the limits at the time of the call.
    const int result = GetSoftwareByTypeRequest(&device, &request, &response, GetUpdateLimits().queryTimeoutSeconds);
    if (result != QUILL_CLIENT_OK) {
        // What arrived is logged, its address as every address is.
        if (response.HasDownloadURI())
            response.SetDownloadURI(Utf8(RedactUpdateUrl(String(response.GetDownloadURI()))).c_str());
        std::string reply;
        response.WriteXml(&reply, 0);
        SetupLog(LogError, "Software update check request failed with QUILL client error %1, response: \n%2", result,
                 reply.c_str());
        return false;
    }
    String offered;
    uint32_t crc = 0;
    if (!ReadUpdateOffer(response, offered, crc)) {
        SetupLog(LogError, "No software update is available.");
        return false;
    }
    // The offered address must also be HTTPS. The outputs are written only on success, so a false
    // return leaves the caller's values unchanged.
    if (!IsHttpsUrl(offered)) {
        SetupLog(LogError, "Software update at \"%1\" refused: only HTTPS addresses are accepted.",
                 RedactUpdateUrl(offered));
        return false;
    }
    downloadUrl = offered;
    expectedCrc = crc;
    SetupLog(LogInfo, "A software update is available at \"%1\".", RedactUpdateUrl(offered));
    return true;
}

bool DownloadSoftwareUpdate(const String& url, const Sxi::ByteArray& trustedRoots, ThreadInterface* thread,
                            Sxi::ByteArray& archive) {
    const String shownUrl = RedactUpdateUrl(url);
    SetupLog(LogInfo, "Attempting to download software update \"%1\"...", shownUrl);
    std::string body;
    Transfer transfer;
    transfer.memory = &body;
    transfer.limit = GetUpdateLimits().maxArchiveBytes;
    transfer.thread = thread;
    const Outcome outcome = Get(url, trustedRoots, transfer);
    // WRITE_ERROR is excluded here because it may be the size refusal, which is reported below.
    if (outcome.performed && outcome.code != CURLE_OK && outcome.code != CURLE_WRITE_ERROR)
        SetupLog(LogError, "Curl failed with error \"%1\"", outcome.error);
    if (outcome.performed && (outcome.code == CURLE_OK || outcome.code == CURLE_WRITE_ERROR)) {
        SetupLog(LogInfo, "Software update download HTTP request to \"%1\" completed in %2 seconds with HTTP status %3.",
                 RedactUpdateUrl(outcome.effectiveUrl), String::FromDouble(outcome.seconds),
                 static_cast<int>(outcome.status));
    }
    // Size refusal is tested before the generic failure, so the log names the limit as the cause.
    if (transfer.overLimit || outcome.code == CURLE_FILESIZE_EXCEEDED) {
        SetupLog(LogError, "Software update \"%1\" is larger than %2 bytes and was refused.", shownUrl,
                 String::Number(static_cast<int32_t>(transfer.limit)));
        return false;
    }
    // Covers every other libcurl failure, including an abort by Progress on cancel or back.
    if (outcome.code != CURLE_OK) {
        SetupLog(LogError, "Downloading software update \"%1\" failed with CURL error %2 (%3).", shownUrl,
                 static_cast<int>(outcome.code), curl_easy_strerror(outcome.code));
        return false;
    }
    // Only status 200 is accepted; redirects have already been followed inside Get.
    if (outcome.status != 200) {
        SetupLog(LogError, "Downloading software update \"%1\" failed with HTTP status %2.", shownUrl,
                 static_cast<int>(outcome.status));
        return false;
    }
    // The archive is assigned only on success.
    archive = Sxi::ByteArray(body.data(), static_cast<int32_t>(body.size()));
    SetupLog(LogInfo, "Software update was successfully downloaded (%1 bytes).", String::Number(archive.Size()));
    return true;
}

bool DownloadUpdateSignature(const String& url, const Sxi::ByteArray& trustedRoots, ThreadInterface* thread,
                             Sxi::ByteArray& signature) {
    std::string body;
    Transfer transfer;
    transfer.memory = &body;
    transfer.limit = GetUpdateLimits().maxSignatureBytes;
    transfer.thread = thread;
    const Outcome outcome = Get(url, trustedRoots, transfer);
    // An empty body also fails. The cause is chosen in this order: size, libcurl error, HTTP
    // status. So an empty reply with status 200 reports "HTTP status 200".
    if (outcome.code != CURLE_OK || outcome.status != 200 || body.empty()) {
        const String cause = transfer.overLimit || outcome.code == CURLE_FILESIZE_EXCEEDED
                                 ? String("it is too large")
                             : outcome.code != CURLE_OK
                                 ? String::Format("CURL error %1 (%2)", String::Number(outcome.code), outcome.error)
                                 : String::Format("HTTP status %1", String::Number(static_cast<int32_t>(outcome.status)));
        SetupLog(LogError, "The signature of the software update could not be downloaded from \"%1\": %2.",
                 RedactUpdateUrl(url), cause);
        return false;
    }
    signature = Sxi::ByteArray(body.data(), static_cast<int32_t>(body.size()));
    return true;
}
