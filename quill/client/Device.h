#pragma once
// QUILL::ITarget is an endpoint that runs one method of a protocol module; QUILL::Device is its one
// implementation: a router or a web service reached over HTTP or HTTPS. A device holds its address
// (an explicit URL, or host, port and scheme), the credentials and the TLS options, and keeps one
// client handle from its first call to its destruction. A call never changes the settings; the URL
// is built afresh for every call, so a setter takes effect on the next call.
#include <cstdint>

#include "quill/client/Client.h"
#include "quill/client/Values.h"
#include "quill/runtime/Member.h"
#include "quill/runtime/Schema.h"

namespace QUILL {

class ITarget {
public:
    virtual ~ITarget() = default;
    // Runs method methodIndex of the module with the input tree and fills the output tree; returns a
    // client result (Client.h).
    virtual int Call(int timeoutSeconds, const QUILL_Module* module, int methodIndex, QUILL_Member* input,
                     QUILL_Member* output) = 0;
};

class Device : public ITarget {
public:
    Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() override;

    // Each stores a copy (null clears the field and succeeds); false when memory runs out.
    bool SetUsername(const char* text);
    bool SetPassword(const char* text);
    bool SetUrl(const char* text);
    // These three drop an explicit URL.
    bool SetHostAddress(const IPAddressValue& address);
    void SetPort(uint16_t port);
    void SetHttps(bool https);
    void SetTlsFlags(int32_t flags);
    // The authorities trusted for HTTPS, as PEM text kept in memory (copied; null or 0 bytes clears
    // it): only these are trusted then, never a file. False when memory runs out.
    bool SetCaBundle(const void* pem, size_t size);
    void ClearUrl();

    // The explicit URL, or "http[s]://host:port"; a heap text the caller frees, null when memory runs out.
    char* BuildUrl() const;

    int Call(int timeoutSeconds, const QUILL_Module* module, int methodIndex, QUILL_Member* input,
             QUILL_Member* output) override;

private:
    QUILL_Client* client_;
    char* userName_;
    char* password_;
    char* url_;
    char* host_;
    uint16_t port_;
    bool https_;
    int32_t tlsFlags_;
    char* certificate_;
    char* privateKey_;
    char* keyPassword_;
    char* caFile_;
    char* crlFile_;
    char* caBundle_;
    size_t caBundleSize_;
};

}  // namespace QUILL

// Replaces *field by a copy of text (null frees it and succeeds); on failure the old text is freed,
// the field becomes null and the result is false.
bool QUILL_StrReplace(char** field, const char* text);
