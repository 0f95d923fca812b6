/*
 * Stores each Device setting as its own heap copy made by QUILL_StrReplace, and zeroes the
 * password and key password before freeing them. Call turns the settings into a URL and a
 * QUILL_TlsOptions that borrows the device's own strings, creates the client on first use and
 * hands everything to QUILL_Client_Request.
 */
#include "quill/client/Device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool QUILL_StrReplace(char** field, const char* text) {
    // Copying a text onto itself is skipped: realloc could move or free the source before memcpy
    // reads it.
    if (text && text == *field) return true;
    if (!text) {
        free(*field);
        *field = nullptr;
        return true;
    }
    size_t length = strlen(text);
    // realloc reuses the old buffer when it can; with a null field it simply allocates.
    char* resized = static_cast<char*>(realloc(*field, length + 1));
    if (!resized) {
        free(*field);
        *field = nullptr;
        return false;
    }
    memcpy(resized, text, length + 1);
    *field = resized;
    return true;
}

namespace QUILL {

namespace {

// Overwrites a secret before its memory goes back to the allocator.
void WipeAndFree(char** text) {
    if (*text) {
        // Writing through volatile keeps the compiler from dropping the zeroing of memory that is
        // about to be freed.
        volatile char* bytes = *text;
        for (size_t i = 0; bytes[i]; ++i) bytes[i] = 0;
    }
    free(*text);
    *text = nullptr;
}

}  // namespace

Device::Device()
    : client_(nullptr),
      userName_(nullptr),
      password_(nullptr),
      url_(nullptr),
      host_(nullptr),
      port_(0),
      https_(false),
      tlsFlags_(0),
      certificate_(nullptr),
      privateKey_(nullptr),
      keyPassword_(nullptr),
      caFile_(nullptr),
      crlFile_(nullptr),
      caBundle_(nullptr),
      caBundleSize_(0) {}

// The secrets are zeroed rather than only freed; the client, made only by Call, is freed last.
Device::~Device() {
    free(userName_);
    WipeAndFree(&password_);
    free(url_);
    free(host_);
    free(certificate_);
    free(privateKey_);
    WipeAndFree(&keyPassword_);
    free(caFile_);
    free(crlFile_);
    free(caBundle_);
    if (client_) QUILL_Client_Free(client_);
}

bool Device::SetUsername(const char* text) { return QUILL_StrReplace(&userName_, text); }

bool Device::SetPassword(const char* text) {
    // The old password is wiped before the new one takes its place.
    if (text == password_) return true;
    // Freeing first makes QUILL_StrReplace allocate a new buffer, so realloc never releases the
    // old password without its bytes being zeroed.
    WipeAndFree(&password_);
    return QUILL_StrReplace(&password_, text);
}

bool Device::SetUrl(const char* text) { return QUILL_StrReplace(&url_, text); }

bool Device::SetHostAddress(const IPAddressValue& address) {
    ClearUrl();
    char* host = static_cast<char*>(realloc(host_, 16));
    if (!host) {
        free(host_);
        host_ = nullptr;
        return false;
    }
    host_ = host;
    // True only when ToText answers non-null for the 16-byte buffer.
    return address.ToText(host_, 16) != nullptr;
}

void Device::SetPort(uint16_t port) {
    ClearUrl();
    port_ = port;
}

void Device::SetHttps(bool https) {
    ClearUrl();
    https_ = https;
}

void Device::SetTlsFlags(int32_t flags) { tlsFlags_ = flags; }

bool Device::SetCaBundle(const void* pem, size_t size) {
    free(caBundle_);
    caBundle_ = nullptr;
    caBundleSize_ = 0;
    // Any earlier bundle is already gone here, so a failed copy below also leaves the device with
    // no bundle.
    if (!pem || size == 0) return true;
    caBundle_ = static_cast<char*>(malloc(size));
    if (!caBundle_) return false;
    memcpy(caBundle_, pem, size);
    caBundleSize_ = size;
    return true;
}

void Device::ClearUrl() {
    free(url_);
    url_ = nullptr;
}

char* Device::BuildUrl() const {
    if (url_) return strdup(url_);
    const char* host = host_ ? host_ : "";
    size_t size = strlen(host) + 15;
    char* url = static_cast<char*>(malloc(size));
    if (!url) return nullptr;
    snprintf(url, size, "http%s://%s:%u", https_ ? "s" : "", host, static_cast<unsigned>(port_));
    return url;
}

int Device::Call(int timeoutSeconds, const QUILL_Module* module, int methodIndex, QUILL_Member* input,
                 QUILL_Member* output) {
    char* url = BuildUrl();
    if (!url) return QUILL_CLIENT_OUT_OF_MEMORY;
    // The options point into the device's own fields, which stay as they are for the whole
    // synchronous request.
    QUILL_TlsOptions tls = {tlsFlags_, certificate_, privateKey_, keyPassword_, caFile_, crlFile_, caBundle_, caBundleSize_};
    // Created once and kept for later calls; a null result is passed on to QUILL_Client_Request as
    // it is.
    if (!client_) client_ = QUILL_Client_New();
    int result = QUILL_Client_Request(client_, url, userName_, password_, &tls, timeoutSeconds, module, methodIndex,
                                      input, output);
    free(url);
    return result;
}

}  // namespace QUILL
