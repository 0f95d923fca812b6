#pragma once
// The HTTP transport: a thin layer over libcurl's easy interface. One reusable request object per
// device is reset before every call to a fixed set of options, given a URL, headers, credentials, TLS
// settings and a time-out, and performed with the body taken from its own growable buffer while the
// reply streams to the caller's write function. Every libcurl failure is logged through the client
// log hook and mapped to a client result code (Client.h).
//
// Beyond libcurl's own behaviour the transport never hands credentials to another host: redirects
// are followed by the transport itself, and only to the same host and never from HTTPS to HTTP (a
// redirect it does not follow comes back as the redirect's own HTTP status). The verbose log shows
// the traffic with the authorization headers and the secret members of JSON bodies blanked out.
#include <cstddef>
#include <cstdint>

struct QUILL_HttpRequest;

// (context, bytes, count) -> count accepted; accepting less makes the transfer stop.
typedef size_t (*QUILL_HttpDataFunction)(void* context, const char* bytes, size_t count);

// Nonzero on success. The client's QUILL_Client_Init and QUILL_Client_Cleanup forward here.
int QUILL_Http_GlobalInit();
void QUILL_Http_GlobalCleanup();

QUILL_HttpRequest* QUILL_Http_New();
void QUILL_Http_Free(QUILL_HttpRequest* request);
int QUILL_Http_Reset(QUILL_HttpRequest* request);

int QUILL_Http_SetUrl(QUILL_HttpRequest* request, const char* url, int get);
int QUILL_Http_AddHeader(QUILL_HttpRequest* request, const char* line);
int QUILL_Http_SetTimeout(QUILL_HttpRequest* request, unsigned seconds);
int QUILL_Http_SetUserPassword(QUILL_HttpRequest* request, const char* user, const char* password);
int QUILL_Http_SetClientCertificate(QUILL_HttpRequest* request, const char* certificateFile, const char* keyFile,
                                    const char* keyPassword);
int QUILL_Http_SetVerifyPeer(QUILL_HttpRequest* request, int on);
int QUILL_Http_SetCAFile(QUILL_HttpRequest* request, const char* path);
// The trusted authorities as PEM text in memory (copied); they replace any CA file and folder, so
// only these are trusted.
int QUILL_Http_SetCABundle(QUILL_HttpRequest* request, const void* pem, size_t size);
int QUILL_Http_SetVerifyHost(QUILL_HttpRequest* request, long level);
int QUILL_Http_SetCRLFile(QUILL_HttpRequest* request, const char* path);

// The sink the writers fill; nonzero on success.
int QUILL_Http_AppendBody(QUILL_HttpRequest* request, const char* bytes, size_t count);

// Runs the transfer. The status out is the final HTTP status (0 when none arrived).
int QUILL_Http_Perform(long* status, QUILL_HttpRequest* request, QUILL_HttpDataFunction headerFunction,
                       void* headerContext, QUILL_HttpDataFunction writeFunction, void* writeContext);

// libcurl result -> client result.
int QUILL_Http_MapCurlError(int curlCode);

// libcurl's debug callback (kinds 1 to 4 are logged at level 3, redacted).
int QUILL_Http_DebugLog(void* handle, int kind, char* bytes, size_t count, void* user);

// Appends a line to a libcurl header list (struct curl_slist**): on success the list pointer is
// replaced by the extended list and the result is true; on failure the old list stays.
bool QUILL_CurlAppendHeader(void* list, const char* line);
