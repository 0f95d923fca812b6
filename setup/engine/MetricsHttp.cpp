// The metrics request: one GET with libcurl's easy interface.
#include <curl/curl.h>

#include <cstddef>

#include "quill/client/ConnectRedirects.h"
#include "setup/engine/Metrics.h"
#include "setup/engine/SetupLog.h"
#include "sxi/core/ByteArray.h"

namespace {

// The reply's body is not used. A longer one than this is cut off, which still completes the
// request with the status already read.
constexpr size_t kMaxReplyBytes = 64 * 1024;
// Enough for the service's own redirects; a loop ends here.
constexpr long kMaxRedirects = 5;

size_t DiscardBody(char*, size_t size, size_t count, void* user) {
    size_t& received = *static_cast<size_t*>(user);
    received += size * count;
    return received > kMaxReplyBytes ? 0 : size * count;
}

}  // namespace

bool SendMetricsHttp(const Sxi::String& url, int32_t timeoutMs) {
    const Sxi::ByteArray address = url.ToUtf8Default();
    char errorText[CURL_ERROR_SIZE] = "";
    size_t received = 0;
    long status = 0;
    CURLcode code = CURLE_FAILED_INIT;
    if (CURL* handle = curl_easy_init()) {
        code = CURLE_OK;
        auto set = [&](CURLoption option, auto value) {
            if (code == CURLE_OK) code = curl_easy_setopt(handle, option, value);
        };
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=\"utf-8\"");
        if (!headers) code = CURLE_OUT_OF_MEMORY;
        set(CURLOPT_URL, reinterpret_cast<const char*>(address.Data()));
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, kMaxRedirects);
        // Plain web addresses only, also where a redirect points.
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 5.5; Win32)");
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        set(CURLOPT_ERRORBUFFER, errorText);
        set(CURLOPT_HTTPHEADER, headers);
        set(CURLOPT_HTTPGET, 1L);
        set(CURLOPT_WRITEFUNCTION, &DiscardBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&received));
        if (code == CURLE_OK) code = static_cast<CURLcode>(QUILL_ConnectRedirects_Apply(handle));
        if (code == CURLE_OK) {
            code = curl_easy_perform(handle);
            // A body cut off still completes the request.
            if (code == CURLE_OK || code == CURLE_WRITE_ERROR) {
                code = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            } else {
                SetupLog(LogError, "SendMetricsHttp: curl failed with error \"%1\"",
                         errorText[0] ? errorText : curl_easy_strerror(code));
            }
        }
        curl_easy_cleanup(handle);
        curl_slist_free_all(headers);
    }
    if (code != CURLE_OK) {
        SetupLog(LogError, "SendMetricsHttp : \"%1\" failed with curl error %2 (%3).", url, static_cast<int32_t>(code),
                 curl_easy_strerror(code));
        return false;
    }
    if (status == 200) {
        SetupLog(LogInfo, "SendMetricsHttp : Metrics sent successfully: \"%1\"", url);
        return true;
    }
    SetupLog(LogError, "SendMetricsHttp : \"%1\" failed with HTTP status %2.", url, static_cast<int32_t>(status));
    return false;
}
