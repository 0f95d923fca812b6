/*
 * Wraps one libcurl easy handle per QUILL_HttpRequest and turns every libcurl failure into a
 * client result code after logging it. QUILL_Http_Reset restores a fixed set of options, the
 * setters add the URL, headers, credentials, TLS files and time-out, and QUILL_Http_Perform
 * installs the body and the callbacks and then runs one transfer for each redirect hop. Redirects
 * are followed here rather than by libcurl: each target is checked with QUILL_DecideRedirect,
 * against the addresses already visited and against a hop limit, and it gets what is left of the
 * overall time-out. The debug callback sends the traffic to the client log hook through the
 * redactors in Redact.cpp.
 */
#include "quill/client/Http.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "quill/client/Client.h"
#include "quill/client/ConnectRedirects.h"
#include "quill/client/Redact.h"
#include "quill/client/RedirectRule.h"
#include "quill/runtime/Buffer.h"
#include "quill/runtime/Log.h"

// The state of one reusable request. The handle, the URL copy, the header list, the credential
// text and the body buffer belong to it and are released by QUILL_Http_Free. The two redactors
// hold streaming state, so a body that libcurl delivers in several pieces is redacted as one text.
struct QUILL_HttpRequest {
    CURL* handle;
    // A malloc'd copy that the handle reads from. It is replaced by SetUrl and by each redirect
    // that is followed. Reset leaves it in place.
    char* url;
    // Filled by AddHeader and by Perform's "Expect:" line, and handed to libcurl only inside
    // Perform. It is freed by Reset and by Free.
    curl_slist* headers;
    // The "user:password" text given to CURLOPT_USERPWD. It is zeroed before its memory is freed.
    char* userPassword;
    // Nonzero selects GET. Zero selects POST with the body buffer as the request body.
    int get;
    QUILL_Buffer body;
    // The limit set by SetTimeout, or 0 when none was set. Perform uses it to work out the time
    // left for each redirect hop.
    long timeoutSeconds;
    QUILL_BodyRedactor sentBody;
    QUILL_BodyRedactor receivedBody;
};

namespace {

// Redirect hops the transport follows before it gives up (libcurl's TOO_MANY_REDIRECTS).
constexpr int kMaxRedirects = 10;

// The pointer is set to null so that a later Reset or Free does not free it a second time.
void FreeText(char** text) {
    free(*text);
    *text = nullptr;
}

// Secrets are overwritten before their memory goes back to the allocator.
void HttpWipeAndFree(char** text) {
    // The volatile writes stop the compiler from dropping the zeroing as a dead store. The wipe
    // stops at the first NUL, and a null pointer is only passed on to free.
    if (*text) {
        volatile char* bytes = *text;
        for (size_t i = 0; bytes[i]; ++i) bytes[i] = 0;
    }
    FreeText(text);
}

// The format takes the handle, the numeric code and libcurl's message, in that order. It returns
// the mapped client code so that callers can return it directly.
int LogSetoptFailure(CURLcode code, const char* format, CURL* handle) {
    QUILL_ClientLog(0, format, static_cast<void*>(handle), static_cast<int>(code), curl_easy_strerror(code));
    return QUILL_Http_MapCurlError(code);
}

// 300, 304 and 305 are not in this set, so replies with those codes are delivered to the caller
// like any other reply.
bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The callbacks of one transfer. The body of a redirect reply is not the reply the caller waits
// for, so it is dropped before it reaches the caller's write function.
struct TransferContext {
    QUILL_HttpRequest* request;
    QUILL_HttpDataFunction headerFunction;
    void* headerContext;
    QUILL_HttpDataFunction writeFunction;
    void* writeContext;
    // Set at the first body chunk of each reply, so the redirect check runs only once per reply.
    // Perform clears both flags before each hop.
    bool bodyChecked;
    bool discardBody;
    bool sawLocation;  // the current reply's header block has a Location line
};

// Each new status line starts a new header block. Clearing the flag there means a Location line
// from an earlier block of the same transfer does not count for the reply that follows. With no
// caller function, every byte is accepted. Otherwise the caller's count is returned, and a short
// count makes libcurl stop the transfer.
size_t HeaderAdapter(char* bytes, size_t size, size_t count, void* user) {
    TransferContext* context = static_cast<TransferContext*>(user);
    size_t total = size * count;
    if (total >= 5 && strncmp(bytes, "HTTP/", 5) == 0) context->sawLocation = false;
    if (total >= 9 && strncasecmp(bytes, "location:", 9) == 0) context->sawLocation = true;
    if (!context->headerFunction) return total;
    return context->headerFunction(context->headerContext, bytes, total);
}

// The headers come before the body, so the response code is already known at the first chunk. A
// redirect reply that carries a Location is reported as fully consumed so that libcurl finishes it
// without error. Such a body is never passed to the caller, because Perform is about to follow or
// refuse that redirect.
size_t WriteAdapter(char* bytes, size_t size, size_t count, void* user) {
    TransferContext* context = static_cast<TransferContext*>(user);
    size_t total = size * count;
    if (!context->bodyChecked) {
        context->bodyChecked = true;
        long status = 0;
        curl_easy_getinfo(context->request->handle, CURLINFO_RESPONSE_CODE, &status);
        context->discardBody = IsRedirectStatus(status) && context->sawLocation;
    }
    if (context->discardBody) return total;
    if (!context->writeFunction) return total;
    return context->writeFunction(context->writeContext, bytes, total);
}

// Adapts libcurl's debug signature. `user` is the request, which Reset stores with
// CURLOPT_DEBUGDATA.
int DebugCallback(CURL* handle, curl_infotype kind, char* bytes, size_t count, void* user) {
    return QUILL_Http_DebugLog(handle, static_cast<int>(kind), bytes, count, user);
}

}  // namespace

// Returns 1 on success and 0 on failure, not a client code. It is meant to run once, before any
// request is created.
int QUILL_Http_GlobalInit() {
    CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_global_init() failed with error %d ('%s')\n", static_cast<int>(code),
                        curl_easy_strerror(code));
        return 0;
    }
    return 1;
}

void QUILL_Http_GlobalCleanup() { curl_global_cleanup(); }

// The `()` value-initializes the struct, so every pointer starts as null. Free and Reset can then
// run on a request that is only partly built. Any failure of Reset is handled by Free, which also
// cleans up the handle.
QUILL_HttpRequest* QUILL_Http_New() {
    QUILL_HttpRequest* request = new (std::nothrow) QUILL_HttpRequest();
    if (!request) return nullptr;
    QUILL_Buffer_Init(&request->body, 0);
    request->handle = curl_easy_init();
    if (!request->handle) {
        QUILL_ClientLog(0, "curl_easy_init() failed\n");
        delete request;
        return nullptr;
    }
    if (QUILL_Http_Reset(request) != QUILL_CLIENT_OK) {
        QUILL_Http_Free(request);
        return nullptr;
    }
    QUILL_ClientLog(3, "Created request %p\n", static_cast<void*>(request->handle));
    return request;
}

// A null request is ignored. The credential text is wiped, while the URL and the header list are
// only freed.
void QUILL_Http_Free(QUILL_HttpRequest* request) {
    if (!request) return;
    QUILL_ClientLog(3, "Destroying request %p\n", static_cast<void*>(request->handle));
    FreeText(&request->url);
    curl_slist_free_all(request->headers);
    request->headers = nullptr;
    if (request->handle) curl_easy_cleanup(request->handle);
    HttpWipeAndFree(&request->userPassword);
    QUILL_Buffer_Free(&request->body);
    delete request;
}

// curl_easy_reset drops every option, including the URL, the callbacks and the header list
// pointer, so the fixed options are applied again below. The stored URL copy survives, but the
// handle no longer refers to it; SetUrl with a null URL sets it again. The body is emptied without
// releasing its memory, so the buffer is reused.
int QUILL_Http_Reset(QUILL_HttpRequest* request) {
    CURL* handle = request->handle;
    curl_easy_reset(handle);
    request->get = 0;
    request->timeoutSeconds = 0;
    curl_slist_free_all(request->headers);
    request->headers = nullptr;
    request->body.length = 0;
    if (request->body.data) request->body.data[0] = '\0';
    HttpWipeAndFree(&request->userPassword);

    // Stops libcurl from using signals for its time-outs, which matters when several threads each
    // use their own request.
    CURLcode code = curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (code != CURLE_OK) return QUILL_Http_MapCurlError(code);
    // Only HTTP and HTTPS may be used, both for the first URL and for any target libcurl itself
    // would follow.
    code = curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    if (code != CURLE_OK) {
        return LogSetoptFailure(
            code, "curl_easy_setopt(%p, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS) failed with error %d ('%s')\n",
            handle);
    }
    code = curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (code != CURLE_OK) {
        return LogSetoptFailure(
            code,
            "curl_easy_setopt(%p, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS) failed with error %d ('%s')\n",
            handle);
    }
    // Redirects are followed by QUILL_Http_Perform itself, which checks every target first.
    code = curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_FOLLOWLOCATION) failed with error %d ('%s')\n",
                                handle);
    }
    code = curl_easy_setopt(handle, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_POSTREDIR) failed with error %d ('%s')\n", handle);
    }
    code = curl_easy_setopt(handle, CURLOPT_SSLCERTTYPE, "PEM");
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_SSLCERTTYPE) failed with error %d ('%s')\n",
                                handle);
    }
    // Verbose mode is what feeds the debug callback. DebugLog then drops everything itself when no
    // log hook is installed.
    code = curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_VERBOSE) failed with error %d ('%s')\n", handle);
    }
    code = curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &DebugCallback);
    // The request pointer gives DebugLog access to this request's body redactors.
    if (code == CURLE_OK) code = curl_easy_setopt(handle, CURLOPT_DEBUGDATA, static_cast<void*>(request));
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_DEBUGFUNCTION) failed with error %d ('%s')\n",
                                handle);
    }
    // The result is treated as a libcurl code, so it is logged and mapped the same way as the
    // setopt failures above.
    code = static_cast<CURLcode>(QUILL_ConnectRedirects_Apply(handle));
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_CONNECT_TO) failed with error %d ('%s')\n", handle);
    }
    return QUILL_CLIENT_OK;
}

// The new URL is copied before the old one is freed, so an allocation failure leaves the previous
// URL in place. A null `url` keeps the stored copy and only sets it and the method again, for
// example after Reset.
int QUILL_Http_SetUrl(QUILL_HttpRequest* request, const char* url, int get) {
    CURL* handle = request->handle;
    request->get = get;
    if (url) {
        char* copy = strdup(url);
        if (!copy) {
            QUILL_ClientLog(0, "failed to allocate memory to copy URL '%s'\n", QUILL_Redact_Url(url).c_str());
            return QUILL_CLIENT_OUT_OF_MEMORY;
        }
        free(request->url);
        request->url = copy;
    }
    CURLcode code = curl_easy_setopt(handle, CURLOPT_URL, request->url);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_URL, %s) failed with error %d ('%s')\n",
                        static_cast<void*>(handle), QUILL_Redact_Url(request->url).c_str(), static_cast<int>(code),
                        curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    // Both CURLOPT_POST and CURLOPT_HTTPGET are set, so a switch in either direction takes effect
    // on a reused handle.
    code = curl_easy_setopt(handle, CURLOPT_POST, get ? 0L : 1L);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_POST, %u) failed with error %d ('%s')\n",
                        static_cast<void*>(handle), get ? 0u : 1u, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    code = curl_easy_setopt(handle, CURLOPT_HTTPGET, get ? 1L : 0L);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_HTTPGET, %u) failed with error %d ('%s')\n",
                        static_cast<void*>(handle), get ? 1u : 0u, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    return QUILL_CLIENT_OK;
}

// The line only joins the list. libcurl receives the list in Perform, so a header added after a
// Perform applies to the next one.
int QUILL_Http_AddHeader(QUILL_HttpRequest* request, const char* line) {
    return QUILL_CurlAppendHeader(&request->headers, line) ? QUILL_CLIENT_OK : QUILL_CLIENT_OUT_OF_MEMORY;
}

// The value is stored only after libcurl accepts it, so Perform's per-hop budget matches what
// libcurl enforces. A value of 0 leaves libcurl without a limit, and Perform then sets no per-hop
// limit either.
int QUILL_Http_SetTimeout(QUILL_HttpRequest* request, unsigned seconds) {
    CURLcode code = curl_easy_setopt(request->handle, CURLOPT_TIMEOUT, static_cast<long>(seconds));
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_TIMEOUT, %u) failed with error %d ('%s')\n",
                        static_cast<void*>(request->handle), seconds, static_cast<int>(code),
                        curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    request->timeoutSeconds = static_cast<long>(seconds);
    return QUILL_CLIENT_OK;
}

// Null parts become empty strings. The buffer holds user, ':', password and a NUL; for example
// "bob" and "pw" give 3 + 1 + 2 + 1 = 7 bytes. The old text is wiped only after libcurl accepts
// the new one. On failure the new text is wiped and the old text stays.
int QUILL_Http_SetUserPassword(QUILL_HttpRequest* request, const char* user, const char* password) {
    CURLcode code = curl_easy_setopt(request->handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    if (code != CURLE_OK) return QUILL_Http_MapCurlError(code);
    const char* userText = user ? user : "";
    const char* passwordText = password ? password : "";
    size_t length = strlen(userText) + 1 + strlen(passwordText) + 1;
    char* text = static_cast<char*>(malloc(length));
    if (!text) return QUILL_CLIENT_OUT_OF_MEMORY;
    snprintf(text, length, "%s:%s", userText, passwordText);
    code = curl_easy_setopt(request->handle, CURLOPT_USERPWD, text);
    if (code != CURLE_OK) {
        // The password never reaches the log.
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_USERPWD, %s:***) failed with error %d ('%s')\n",
                        static_cast<void*>(request->handle), userText, static_cast<int>(code),
                        curl_easy_strerror(code));
        HttpWipeAndFree(&text);
        return QUILL_Http_MapCurlError(code);
    }
    HttpWipeAndFree(&request->userPassword);
    request->userPassword = text;
    return QUILL_CLIENT_OK;
}

// The three options are set in order, and the function returns at the first failure, so a
// certificate that was already set stays set. The key password is set only when one is given;
// without one, the value from an earlier call stays until Reset.
int QUILL_Http_SetClientCertificate(QUILL_HttpRequest* request, const char* certificateFile, const char* keyFile,
                                    const char* keyPassword) {
    CURL* handle = request->handle;
    CURLcode code = curl_easy_setopt(handle, CURLOPT_SSLCERT, certificateFile);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_SSLCERT, %s) failed with error %d ('%s')\n",
                        static_cast<void*>(handle), certificateFile, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    code = curl_easy_setopt(handle, CURLOPT_SSLKEY, keyFile);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_SSLKEY, %s) failed with error %d ('%s')\n",
                        static_cast<void*>(handle), keyFile, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    if (keyPassword) {
        code = curl_easy_setopt(handle, CURLOPT_KEYPASSWD, keyPassword);
        if (code != CURLE_OK) {
            return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_SSLKEYPASSWD) failed with error %d ('%s')\n",
                                    handle);
        }
    }
    return QUILL_CLIENT_OK;
}

int QUILL_Http_SetVerifyPeer(QUILL_HttpRequest* request, int on) {
    CURLcode code = curl_easy_setopt(request->handle, CURLOPT_SSL_VERIFYPEER, on ? 1L : 0L);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_SSL_VERIFYPEER, %d) failed with error %d ('%s')\n",
                        static_cast<void*>(request->handle), on ? 1 : 0, static_cast<int>(code),
                        curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    return QUILL_CLIENT_OK;
}

int QUILL_Http_SetCAFile(QUILL_HttpRequest* request, const char* path) {
    CURLcode code = curl_easy_setopt(request->handle, CURLOPT_CAINFO, path);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_CAINFO, %s) failed with error %d ('%s')\n",
                        static_cast<void*>(request->handle), path, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    return QUILL_CLIENT_OK;
}

// CURL_BLOB_COPY makes libcurl copy the PEM bytes, so `pem` only needs to stay valid during this
// call.
int QUILL_Http_SetCABundle(QUILL_HttpRequest* request, const void* pem, size_t size) {
    curl_blob blob{const_cast<void*>(pem), size, CURL_BLOB_COPY};
    CURLcode code = curl_easy_setopt(request->handle, CURLOPT_CAINFO_BLOB, &blob);
    // Without this libcurl would also trust its built-in certificate folder.
    if (code == CURLE_OK) code = curl_easy_setopt(request->handle, CURLOPT_CAPATH, nullptr);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_CAINFO_BLOB, %zu bytes) failed with error %d ('%s')\n",
                        static_cast<void*>(request->handle), size, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    return QUILL_CLIENT_OK;
}

// Only levels 0, 1 and 2 are accepted. Any other value is refused before libcurl sees it.
int QUILL_Http_SetVerifyHost(QUILL_HttpRequest* request, long level) {
    if (level < 0 || level > 2) return QUILL_CLIENT_INVALID_ARG;
    CURLcode code = curl_easy_setopt(request->handle, CURLOPT_SSL_VERIFYHOST, level);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_SSL_VERIFYHOST, %ld) failed with error %d ('%s')\n",
                        static_cast<void*>(request->handle), level, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    return QUILL_CLIENT_OK;
}

int QUILL_Http_SetCRLFile(QUILL_HttpRequest* request, const char* path) {
    CURLcode code = curl_easy_setopt(request->handle, CURLOPT_CRLFILE, path);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_CRLFILE, %s) failed with error %d ('%s')\n",
                        static_cast<void*>(request->handle), path, static_cast<int>(code), curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }
    return QUILL_CLIENT_OK;
}

// The body grows with each call. Perform sends it only when the request is a POST, and Reset
// empties it.
int QUILL_Http_AppendBody(QUILL_HttpRequest* request, const char* bytes, size_t count) {
    return QUILL_Buffer_Append(nullptr, &request->body, bytes, count);
}

// The first part installs the POST body, the callbacks and the headers. The loop then runs one
// transfer per hop until it gets a reply that is not followed, or until an error occurs.
int QUILL_Http_Perform(long* status, QUILL_HttpRequest* request, QUILL_HttpDataFunction headerFunction,
                       void* headerContext, QUILL_HttpDataFunction writeFunction, void* writeContext) {
    // Cleared first, so every early return reports that no status arrived.
    if (status) *status = 0;
    CURL* handle = request->handle;
    bool post = !request->get;
    CURLcode code;
    if (post) {
        code = curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->body.length));
        if (code != CURLE_OK) {
            QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_POSTFIELDSIZE, %u) failed with error %d ('%s')\n",
                            static_cast<void*>(handle), static_cast<unsigned>(request->body.length),
                            static_cast<int>(code), curl_easy_strerror(code));
            return QUILL_Http_MapCurlError(code);
        }
        // libcurl reads CURLOPT_POSTFIELDS from this pointer during the transfer without copying
        // it, so the body must not change until Perform returns. An empty body still gives a valid
        // pointer with size 0.
        const char* data = request->body.data ? request->body.data : "";
        code = curl_easy_setopt(handle, CURLOPT_POSTFIELDS, data);
        if (code != CURLE_OK) {
            QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_POSTFIELDS, %p) failed with error %d ('%s')\n",
                            static_cast<void*>(handle), static_cast<const void*>(data), static_cast<int>(code),
                            curl_easy_strerror(code));
            return QUILL_Http_MapCurlError(code);
        }
        // No 100-continue round trip: routers answer the body at once.
        if (!QUILL_CurlAppendHeader(&request->headers, "Expect:")) QUILL_ClientLog(0, "failed to disable \"Expect\" header\n");
    }

    // The context lives on this stack frame. The handle keeps pointers to it after Perform
    // returns, and every Perform sets them again before any transfer.
    TransferContext context = {request, headerFunction, headerContext, writeFunction, writeContext, false, false, false};
    code = curl_easy_setopt(handle, CURLOPT_WRITEHEADER, static_cast<void*>(&context));
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_WRITEHEADER) failed with error %d ('%s')\n", handle);
    }
    code = curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HeaderAdapter);
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_HEADERFUNCTION) failed with error %d ('%s')\n",
                                handle);
    }
    code = curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(&context));
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_WRITEDATA) failed with error %d ('%s')\n", handle);
    }
    code = curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteAdapter);
    if (code != CURLE_OK) {
        return LogSetoptFailure(code, "curl_easy_setopt(%p, CURLOPT_WRITEFUNCTION) failed with error %d ('%s')\n",
                                handle);
    }
    // The list is set after the "Expect:" line above, so that line and every header from AddHeader
    // go out together.
    code = curl_easy_setopt(handle, CURLOPT_HTTPHEADER, request->headers);
    if (code != CURLE_OK) {
        QUILL_ClientLog(0, "curl_easy_setopt(%p, CURLOPT_HTTPHEADER, %p) failed with error %d ('%s')\n",
                        static_cast<void*>(handle), static_cast<void*>(request->headers), static_cast<int>(code),
                        curl_easy_strerror(code));
        return QUILL_Http_MapCurlError(code);
    }

    // Measured once for the whole chain, so that redirects cannot stretch the caller's time-out.
    auto start = std::chrono::steady_clock::now();
    long responseCode = 0;
    std::vector<std::string> visited;
    // Each pass is one request and one reply. The per-reply flags and both redactors are cleared
    // so that every reply's body is checked and redacted from its start.
    for (int hops = 0;; ++hops) {
        context.bodyChecked = false;
        context.discardBody = false;
        context.sawLocation = false;
        request->sentBody.Reset();
        request->receivedBody.Reset();
        code = curl_easy_perform(handle);
        // A write error means the write function refused data because the reply reader stopped.
        if (code != CURLE_OK && code != CURLE_WRITE_ERROR) {
            // CURLINFO_OS_ERRNO gives the system error behind a failed connect; the value is
            // logged next to libcurl's code.
            long osError = 0;
            curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
            QUILL_ClientLog(0, "curl_easy_perform(%p) failed with CURL error %d ('%s') and OS error %ld ('%s')\n",
                            static_cast<void*>(handle), static_cast<int>(code), curl_easy_strerror(code), osError,
                            strerror(static_cast<int>(osError)));
            return QUILL_Http_MapCurlError(code);
        }
        code = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
        if (code != CURLE_OK) {
            return LogSetoptFailure(code, "curl_easy_getinfo(%p, CURLINFO_RESPONSE_CODE) failed with error %d ('%s')\n",
                                    handle);
        }
        // A reply that is not a redirect, or a redirect with no target, ends the loop. Its status
        // and body are the final result.
        char* target = nullptr;
        if (!IsRedirectStatus(responseCode) || curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
            !target) {
            break;
        }
        char* current = nullptr;
        curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &current);
        // The effective URL is the one the last hop actually asked. The stored URL is used when
        // libcurl reports none.
        std::string from = current ? current : (request->url ? request->url : "");
        std::string to = target;
        // An unsupported target fails the request. A refused target ends the loop normally, so the
        // caller gets the redirect status itself as the final status.
        QUILL_RedirectDecision decision = QUILL_DecideRedirect(from.c_str(), to.c_str());
        if (decision == QUILL_RedirectDecision::kUnsupported) {
            QUILL_ClientLog(0, "Redirect of request %p to '%s' uses a protocol other than HTTP and HTTPS\n",
                            static_cast<void*>(handle), QUILL_Redact_Url(to.c_str()).c_str());
            return QUILL_CLIENT_UNKNOWN;
        }
        if (decision == QUILL_RedirectDecision::kRefuse) {
            QUILL_ClientLog(0, "Not following redirect of request %p from '%s' to '%s' (another scheme, host or port)\n",
                            static_cast<void*>(handle), QUILL_Redact_Url(from.c_str()).c_str(),
                            QUILL_Redact_Url(to.c_str()).c_str());
            break;
        }
        // A request that comes back to an address it already asked (with the same method) would go
        // round for ever; a chain longer than the limit is treated the same.
        visited.push_back((post ? "POST " : "GET ") + from);
        std::string next = (post && responseCode != 303 ? "POST " : "GET ") + to;
        // For example, POST A gets a 302 to B, so visited is ["POST A"] and next is "POST B". Then
        // B answers with a 302 back to A, visited becomes ["POST A", "POST B"], and "POST A" is
        // found. After a 303 the next entry is "GET A", which is not counted as a loop.
        bool loop = std::find(visited.begin(), visited.end(), next) != visited.end();
        if (loop) {
            QUILL_ClientLog(0, "Request %p was redirected in a loop (back to '%s')\n", static_cast<void*>(handle),
                            QUILL_Redact_Url(to.c_str()).c_str());
            return QUILL_CLIENT_REDIRECT_LOOP;
        }
        // `hops` counts the redirects already followed, starting from 0. The ten redirects seen at
        // hops 0 to 9 are followed, and the one seen at hops 10 fails the request.
        if (hops >= kMaxRedirects) {
            QUILL_ClientLog(0, "Request %p was redirected more than %d times\n", static_cast<void*>(handle),
                            kMaxRedirects);
            return QUILL_CLIENT_REDIRECT_LOOP;
        }
        // request->url is replaced so that the handle reads the new target, and so that the next
        // hop falls back to it when no effective URL is reported.
        char* copy = strdup(to.c_str());
        if (!copy) return QUILL_CLIENT_OUT_OF_MEMORY;
        free(request->url);
        request->url = copy;
        code = curl_easy_setopt(handle, CURLOPT_URL, request->url);
        // Like libcurl's own following: 301 and 302 keep the POST, 303 turns it into a GET.
        if (code == CURLE_OK && responseCode == 303 && post) {
            code = curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            post = false;
        }
        // For example, with a 30-second time-out and 12 500 ms already used, the next hop gets 17
        // 500 ms. Once the budget is spent, the next hop gets 1 ms and times out at once.
        if (code == CURLE_OK && request->timeoutSeconds > 0) {
            long elapsed = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count());
            long remaining = request->timeoutSeconds * 1000 - elapsed;
            code = curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, remaining > 0 ? remaining : 1L);
        }
        if (code != CURLE_OK) return QUILL_Http_MapCurlError(code);
    }

    double seconds = 0;
    char* effectiveUrl = nullptr;
    // The total time is libcurl's figure for the last transfer only, not for the whole redirect
    // chain.
    curl_easy_getinfo(handle, CURLINFO_TOTAL_TIME, &seconds);
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
    QUILL_ClientLog(2, "HTTP request %p for '%s' completed in %f seconds with STATUS %ld\n", static_cast<void*>(handle),
                    QUILL_Redact_Url(effectiveUrl).c_str(), seconds, responseCode);
    // On success this is the status of the last reply, which is a redirect status when a redirect
    // was refused.
    if (status) *status = responseCode;
    return QUILL_CLIENT_OK;
}

// The client code for each libcurl result. Any code not listed maps to QUILL_CLIENT_UNKNOWN.
int QUILL_Http_MapCurlError(int curlCode) {
    // By libcurl's numbers: some names moved between releases (60 is now PEER_FAILED_VERIFICATION).
    switch (curlCode) {
        case 0:
            return QUILL_CLIENT_OK;
        case 3:   // URL_MALFORMAT
        case 43:  // BAD_FUNCTION_ARGUMENT
        case 58:  // SSL_CERTPROBLEM
        case 77:  // SSL_CACERT_BADFILE
        case 82:  // SSL_CRL_BADFILE
            return QUILL_CLIENT_INVALID_ARG;
        case 6:  // COULDNT_RESOLVE_HOST
            return QUILL_CLIENT_UNKNOWNHOST;
        case 7:   // COULDNT_CONNECT
        case 55:  // SEND_ERROR
        case 56:  // RECV_ERROR
            return QUILL_CLIENT_CONNECTION;
        case 18:  // PARTIAL_FILE
            return QUILL_CLIENT_RESPONSE_INVALID;
        case 27:  // OUT_OF_MEMORY
            return QUILL_CLIENT_OUT_OF_MEMORY;
        case 28:  // OPERATION_TIMEDOUT
            return QUILL_CLIENT_TIMEOUT;
        case 35:  // SSL_CONNECT_ERROR
        case 51:  // PEER_FAILED_VERIFICATION (older numbering)
        case 60:  // SSL_CACERT / PEER_FAILED_VERIFICATION
        case 83:  // SSL_ISSUER_ERROR
            return QUILL_CLIENT_TLSCONNECTION;
        default:
            return QUILL_CLIENT_UNKNOWN;
    }
}

int QUILL_Http_DebugLog(void* handle, int kind, char* bytes, size_t count, void* user) {
    (void)handle;
    // Only header and data traffic is logged. libcurl's info text and TLS data are dropped.
    if (kind < CURLINFO_HEADER_IN || kind > CURLINFO_DATA_OUT) return 0;
    QUILL_LogHook* hook = QUILL_ClientLog_GetHook();
    // Checked before any redaction, so nothing is built when no hook is installed.
    if (!QUILL_LogHook_Read(hook).callback) return 0;
    QUILL_HttpRequest* request = static_cast<QUILL_HttpRequest*>(user);
    try {
        std::string text;
        if (kind == CURLINFO_HEADER_IN || kind == CURLINFO_HEADER_OUT) {
            text = QUILL_Redact_Headers(bytes, count);
        } else {
            QUILL_BodyRedactor oneShot;
            QUILL_BodyRedactor* redactor = &oneShot;
            // Each request has one redactor per direction, so state carries across chunks of the
            // same body. Without a request, a fresh redactor handles just this chunk.
            if (request) redactor = kind == CURLINFO_DATA_OUT ? &request->sentBody : &request->receivedBody;
            redactor->Feed(bytes, count, &text);
        }
        // Every logged entry ends with a newline, even an empty one.
        if (text.empty() || text.back() != '\n') text.push_back('\n');
        QUILL_Log_Text(hook, 3, text.c_str());
    } catch (const std::bad_alloc&) {
        // A line that cannot be built is not logged.
    }
    // libcurl requires the debug callback to return 0.
    return 0;
}

// The parameter is `void*` so the header needs no libcurl types. curl_slist_append leaves the old
// list intact when it fails, so the list pointer is replaced only on success.
bool QUILL_CurlAppendHeader(void* list, const char* line) {
    curl_slist** headers = static_cast<curl_slist**>(list);
    curl_slist* extended = curl_slist_append(*headers, line);
    if (!extended) return false;
    *headers = extended;
    return true;
}
