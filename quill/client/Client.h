#pragma once
// The client request: one call of QUILL_Client_Request performs one remote action. It prepares the
// HTTP request from the action's method descriptor, writes the caller's input tree as a JSON body
// (ORLA) or a SOAP envelope (VELA), sends it, parses the reply into a member tree while it arrives,
// checks the HTTP status, the reply's structure and the action's result member, and hands the
// reply's members to the caller's output struct. Every failure is one of the result codes below.
#include <cstddef>
#include <cstdint>

#include "quill/runtime/Buffer.h"
#include "quill/runtime/Member.h"
#include "quill/runtime/Schema.h"

// Client result codes.
enum {
    QUILL_CLIENT_OK = 0,
    QUILL_CLIENT_REQUEST_INVALID = 1,   // no input given, or the input fails validation
    QUILL_CLIENT_RESPONSE_INVALID = 2,  // the reply does not fit the schema, fails validation, arrived cut short
                                        // or is larger than QUILL_CLIENT_MAX_REPLY_BYTES
    QUILL_CLIENT_SOAP_FAULT = 3,        // HTTP status 500
    QUILL_CLIENT_XML_PARSE = 4,         // the reply is malformed (JSON or XML) or a value does not parse
    QUILL_CLIENT_HTTP_AUTH = 5,         // HTTP status 401
    QUILL_CLIENT_HTTP_UNKNOWN = 6,      // any HTTP status other than 200, 401 and 500
    QUILL_CLIENT_CONNECTION = 7,        // connecting, sending or receiving failed
    QUILL_CLIENT_OUT_OF_MEMORY = 8,
    QUILL_CLIENT_INVALID_ARG = 9,       // no client, no output, contradictory TLS flags, bad files or URL, ...
    QUILL_CLIENT_UNKNOWN = 10,
    QUILL_CLIENT_TIMEOUT = 11,
    QUILL_CLIENT_UNKNOWNHOST = 12,
    QUILL_CLIENT_TLSCONNECTION = 13,    // the TLS handshake or the peer verification failed
    QUILL_CLIENT_REDIRECT_LOOP = 14,    // the redirects come back to an address already asked, or go on
                                        // for more than 10 hops
};

// What the action layer returns for a successful exchange whose result member is neither the
// action's OK nor its REBOOT value.
enum { QUILL_CLIENT_RESULT_NOT_OK = 0x8000 };

// The largest reply body the client reads; a longer one stops the transfer (RESPONSE_INVALID).
enum { QUILL_CLIENT_MAX_REPLY_BYTES = 4 * 1024 * 1024 };

// TLS flags.
enum {
    QUILL_TLS_VERIFY_HOST_STRICT = 0x1,
    QUILL_TLS_NO_VERIFY_HOST = 0x2,
    QUILL_TLS_NO_VERIFY_PEER = 0x4,
};

struct QUILL_TlsOptions {
    int32_t flags;
    const char* certificate;  // client certificate file (used only together with the key)
    const char* key;
    const char* keyPassword;
    const char* caFile;
    const char* crlFile;
    // Trusted authorities as PEM text in memory (null: none); they take the place of caFile.
    const void* caBundle = nullptr;
    size_t caBundleSize = 0;
};

struct QUILL_HttpRequest;
typedef QUILL_HttpRequest QUILL_Client;

// libcurl's global init and cleanup (the application does them itself at start-up and shut-down).
int QUILL_Client_Init();
void QUILL_Client_Cleanup();

QUILL_Client* QUILL_Client_New();
void QUILL_Client_Free(QUILL_Client* client);

int QUILL_Client_Request(QUILL_Client* client, const char* url, const char* user, const char* password,
                         const QUILL_TlsOptions* tls, int timeoutSeconds, const QUILL_Module* module,
                         int32_t actionIndex, QUILL_Member* input, QUILL_Member* output);
// The same with a client of its own and "Connection: close".
int QUILL_Client_RequestOnce(const char* url, const char* user, const char* password, const QUILL_TlsOptions* tls,
                             int timeoutSeconds, const QUILL_Module* module, int32_t actionIndex, QUILL_Member* input,
                             QUILL_Member* output);

// 1 when the action has a result element and the output holds it with the OK or REBOOT value.
int QUILL_Client_ResultIsOk(const QUILL_Module* module, int32_t actionIndex, QUILL_Member* output);

// The request writing and the reply reading of QUILL_Client_Request, for other transports.
int QUILL_Client_WriteRequestTo(size_t* written, QUILL_Sink sink, void* context, const QUILL_Module* module,
                                int32_t actionIndex, QUILL_Member* input, int writerFlags);
int QUILL_Client_ReadResponseStream(QUILL_ReadFunction read, void* stream, const QUILL_Module* module,
                                    int32_t actionIndex, QUILL_Member* output, uint32_t contentLength);

// The method descriptor of an action; null when the module or the index is not valid.
const QUILL_MethodInfo* QUILL_Client_Method(const QUILL_Module* module, int32_t actionIndex);
// "QUILL_CLIENT_OK" ... "QUILL_CLIENT_REDIRECT_LOOP", "QUILL_CLIENT_RESULT_NOT_OK"; "" for other values.
const char* QUILL_Client_ResultName(int result);
// The text of an action's result value ("OK", "_ErrorNotReady", ...); null when it has none.
const char* QUILL_Client_ResultText(const QUILL_Module* module, int32_t actionIndex, int32_t value);
