/*
 * Checks whether the internet is reachable by fetching the check host's root page with libcurl and
 * scanning the body for kInternetAnswer as it arrives. The write callback feeds each piece to an
 * InternetAnswerScanner, and after the transfer only its found flag together with HTTP status 200
 * counts as connected. Debug switches can decide a probe without any network traffic, and the
 * debug store can replace the host. CheckInternetConnection repeats the probe and asks the router
 * object to flush the DNS cache after every failed one.
 */
#include "setup/engine/InternetCheck.h"

#include <curl/curl.h>

#include <cstring>

#include "quill/client/ConnectRedirects.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupRouter.h"
#include "sxi/core/ByteArray.h"

// The text the body must contain; its sizeof, which counts the terminating null, sets how much the
// scanner carries between pieces.
const char kInternetAnswer[] = "The answer is 42";

namespace {

const char kDefaultInternetCheckHost[] = "connectcheck.corvane.com";
// Applies to each whole transfer, so two failed probes take at most about ten seconds plus the DNS
// flushes.
constexpr long kInternetProbeTimeoutSeconds = 5;
// Enough for the check host's own redirects; a loop ends here.
constexpr long kInternetCheckMaxRedirects = 5;
constexpr int kInternetProbes = 2;

// Always claims the whole piece, so curl keeps receiving the body even after the answer has been
// found.
size_t InternetCheckScanBody(char* data, size_t size, size_t count, void* user) {
    static_cast<InternetAnswerScanner*>(user)->Feed(data, size * count);
    return size * count;
}

bool InternetCheckDebugBool(const char* name) {
    ApplicationBase* app = ApplicationBase::Instance();
    // False while no application runs, so no debug switch can act then.
    return app && app->GetDebugBool(name);
}

}  // namespace

void InternetAnswerScanner::Feed(const char* data, size_t length) {
    // Once the text has been found, later pieces are ignored and nothing is copied.
    if (found_ || length == 0) return;
    // "The answer is 42" has 16 characters and a sizeof of 17, so keep is 15. A match split across
    // pieces has at most 15 of its characters in the earlier piece, and carrying those 15 is
    // enough.
    const size_t keep = sizeof(kInternetAnswer) - 2;  // one character short of the whole answer
    std::string window = tail_;
    window.append(data, length);
    if (window.find(kInternetAnswer) != std::string::npos) {
        found_ = true;
        tail_.clear();
        return;
    }
    // Only the last keep characters survive, which bounds the copy however long the body is.
    tail_ = window.size() > keep ? window.substr(window.size() - keep) : window;
}

Sxi::String GetInternetCheckHost() {
    ApplicationBase* app = ApplicationBase::Instance();
    const Sxi::String override = app ? app->ReadDebugKeyString("InternetCheckHostOverride") : Sxi::String();
    return override.IsEmpty() ? Sxi::String(kDefaultInternetCheckHost) : override;
}

bool ProbeInternetOnce() {
    // SkipInternetCheck is checked first, so it wins when both switches are set.
    if (InternetCheckDebugBool("SkipInternetCheck")) return true;
    if (InternetCheckDebugBool("SimulateNoInternetConnection")) return false;

    const Sxi::ByteArray url = (Sxi::String("http://") + GetInternetCheckHost() + Sxi::String("/")).ToUtf8Default();
    InternetAnswerScanner scanner;
    char errorText[CURL_ERROR_SIZE] = "";
    long status = 0;
    CURLcode code = CURLE_FAILED_INIT;
    if (CURL* handle = curl_easy_init()) {
        code = CURLE_OK;
        // Once one option fails, later options are skipped and that first failing code is the one
        // reported.
        auto set = [&](CURLoption option, auto value) {
            if (code == CURLE_OK) code = curl_easy_setopt(handle, option, value);
        };
        set(CURLOPT_URL, reinterpret_cast<const char*>(url.Data()));
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_WRITEFUNCTION, &InternetCheckScanBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&scanner));
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, kInternetCheckMaxRedirects);
        // Web addresses only, also where a redirect points.
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_TIMEOUT, kInternetProbeTimeoutSeconds);
        set(CURLOPT_ERRORBUFFER, errorText);
        // The redirect hook runs only after every option has been set; its result is treated as a
        // CURLcode.
        if (code == CURLE_OK) code = static_cast<CURLcode>(QUILL_ConnectRedirects_Apply(handle));
        if (code == CURLE_OK) {
            code = curl_easy_perform(handle);
            // A write error is handled like a completed transfer, so the response code is still
            // read.
            if (code != CURLE_OK && code != CURLE_WRITE_ERROR) {
                SetupLog(LogError, "Curl failed with error \"%1\"", errorText[0] ? errorText : curl_easy_strerror(code));
            } else {
                // A failed read here also becomes the code checked below.
                code = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            }
        }
        curl_easy_cleanup(handle);
    }
    if (code != CURLE_OK) {
        SetupLog(LogError, "HasInternetConnection : failed with CURL error %1 (%2).", static_cast<int32_t>(code),
                 curl_easy_strerror(code));
        return false;
    }
    // A 200 page without the text also counts as not connected.
    if (status == 200) {
        SetupLog(LogInfo, "HasInternetConnection : Internet Connected = %1", scanner.Found() ? "true" : "false");
        return scanner.Found();
    }
    SetupLog(LogError, "HasInternetConnection : failed with HTTP status %1.", static_cast<int32_t>(status));
    return false;
}

// Answers 0 on the first successful probe and 1 after both probes fail; the DNS cache is flushed
// after each failure, including the last.
int32_t CheckInternetConnection() {
    for (int probe = 0; probe < kInternetProbes; ++probe) {
        if (ProbeInternetOnce()) {
            SetupLog(LogInfo, "HasInternetConnection : internet connection found");
            return 0;
        }
        SetupLog(LogInfo, "HasInternetConnection : Retrying internet check after flushing DNS cache");
        // The router may have handed out a new DNS server; a stale answer must not decide.
        (void)SetupRouter::Instance().FlushDnsCache();
    }
    SetupLog(LogInfo, "HasInternetConnection - internet connection not found");
    return 1;
}
