/*
 * Runs one action over the Http layer. Execute looks up the method entry, and PrepareRequest sets
 * the URL, credentials, action and content headers, timeout and TLS options on the reusable
 * request. WriteInput then streams the validated input tree into the body through BodySink.
 * SendAndParse feeds the reply into a parser that builds a temporary tree. ReadOutput validates
 * that tree and moves the struct at the output path into the caller's output. Methods flagged ORLA
 * use JSON and X-ORLA headers; the others use XML, SOAPAction and HTTP user and password. The
 * writing and reading halves are also exposed separately.
 */
#include "quill/client/Client.h"

#include <cstring>
#include <string>

#include "quill/client/Http.h"
#include "quill/runtime/Log.h"
#include "quill/runtime/ReplyReader.h"
#include "quill/runtime/Writer.h"

namespace {

// Entry i names result code i, and QUILL_Client_ResultName indexes it directly, so the order must
// follow the codes from QUILL_CLIENT_OK upward.
const char* const kResultNames[] = {
    "QUILL_CLIENT_OK",           "QUILL_CLIENT_REQUEST_INVALID", "QUILL_CLIENT_RESPONSE_INVALID",
    "QUILL_CLIENT_SOAP_FAULT",   "QUILL_CLIENT_XML_PARSE",       "QUILL_CLIENT_HTTP_AUTH",
    "QUILL_CLIENT_HTTP_UNKNOWN", "QUILL_CLIENT_CONNECTION",      "QUILL_CLIENT_OUT_OF_MEMORY",
    "QUILL_CLIENT_INVALID_ARG",  "QUILL_CLIENT_UNKNOWN",         "QUILL_CLIENT_TIMEOUT",
    "QUILL_CLIENT_UNKNOWNHOST",  "QUILL_CLIENT_TLSCONNECTION",   "QUILL_CLIENT_REDIRECT_LOOP",
};

bool IsOrla(const QUILL_MethodInfo* method) { return (method->flags & QUILL_METHOD_ORLA) != 0; }

int BodySink(size_t* written, void* context, const char* bytes, size_t count) {
    // Reports the whole chunk as written and passes on whatever QUILL_Http_AppendBody returns.
    if (written) *written = count;
    return QUILL_Http_AppendBody(static_cast<QUILL_HttpRequest*>(context), bytes, count);
}

// Secrets are overwritten before the buffer goes back to the allocator.
void WipeBuffer(QUILL_Buffer* buffer) {
    if (buffer->data) {
        // Writing through a volatile pointer keeps the compiler from dropping the zeroing stores
        // as dead before the free.
        volatile char* bytes = buffer->data;
        for (size_t i = 0; i < buffer->length; ++i) bytes[i] = 0;
    }
    QUILL_Buffer_Free(buffer);
}

// Builds "X-ORLA-Authorization: Basic " followed by Base64 of user:password, with a null user or
// password taken as empty. For example, user "a" and password "b" encode "a:b" as YTpi.
int AddAuthorizationHeader(QUILL_HttpRequest* request, const char* user, const char* password) {
    QUILL_Buffer buffer;
    QUILL_Buffer_Init(&buffer, 128);
    static const char kPrefix[] = "X-ORLA-Authorization: Basic ";
    if (!QUILL_Buffer_Append(nullptr, &buffer, kPrefix, sizeof kPrefix - 1)) return QUILL_CLIENT_OUT_OF_MEMORY;
    const char* userText = user ? user : "";
    const char* passwordText = password ? password : "";
    QUILL_Base64Stream stream = {&QUILL_Buffer_Append, &buffer, 0, 0};
    // The three pieces share one stream, so they are encoded as one continuous text, and EncodeEnd
    // flushes what is left.
    bool encoded = QUILL_Base64_Encode(nullptr, &stream, reinterpret_cast<const uint8_t*>(userText), strlen(userText)) &&
                   QUILL_Base64_Encode(nullptr, &stream, reinterpret_cast<const uint8_t*>(":"), 1) &&
                   QUILL_Base64_Encode(nullptr, &stream, reinterpret_cast<const uint8_t*>(passwordText),
                                       strlen(passwordText)) &&
                   QUILL_Base64_EncodeEnd(nullptr, &stream);
    int result = encoded ? QUILL_Http_AddHeader(request, buffer.data) : QUILL_CLIENT_UNKNOWN;
    // Once encoding has begun, the buffer holding the credentials is wiped whether or not the
    // header was added.
    WipeBuffer(&buffer);
    return result;
}

// The name already ends in ": " and the value is wrapped in quotes, giving for example SOAPAction:
// "urn:x#Act"; the reserve adds 2 for the quotes.
int AddQuotedHeader(QUILL_HttpRequest* request, const char* name, const char* value) {
    std::string line;
    line.reserve(strlen(name) + strlen(value) + 2);
    line.append(name).append("\"").append(value).append("\"");
    return QUILL_Http_AddHeader(request, line.c_str());
}

// The action's path goes at the end of the base URL's own path, before its query; a fragment is
// never sent, so it is left out.
std::string JoinUrl(const char* url, const char* path) {
    std::string base = url ? url : "";
    size_t queryStart = base.find_first_of("?#");
    std::string query;
    if (queryStart != std::string::npos) {
        if (base[queryStart] == '?') query = base.substr(queryStart, base.find('#', queryStart) - queryStart);
        base.erase(queryStart);
    }
    if (path && *path) {
        if (base.empty() || base.back() != '/') base.push_back('/');
        base.append(*path == '/' ? path + 1 : path);
    }
    return base + query;
}

int PrepareRequest(QUILL_HttpRequest* request, const char* url, const char* user, const char* password,
                   const QUILL_TlsOptions* tls, int timeoutSeconds, const QUILL_MethodInfo* method) {
    std::string fullUrl = JoinUrl(url, method->path);
    // Reset comes first, so headers and options from the previous request on this client do not
    // carry over.
    int result = QUILL_Http_Reset(request);
    if (result != QUILL_CLIENT_OK) return result;
    bool get = method->method && strcmp(method->method, "GET") == 0;
    result = QUILL_Http_SetUrl(request, fullUrl.c_str(), get ? 1 : 0);
    if (result != QUILL_CLIENT_OK) return result;
    if (!(method->flags & QUILL_METHOD_NO_AUTHORIZATION)) {
        result = IsOrla(method) ? AddAuthorizationHeader(request, user, password)
                                : QUILL_Http_SetUserPassword(request, user, password);
        if (result != QUILL_CLIENT_OK) return result;
    }
    if (method->actionUri) {
        result = AddQuotedHeader(request, IsOrla(method) ? "X-ORLA-Action: " : "SOAPAction: ", method->actionUri);
        if (result != QUILL_CLIENT_OK) return result;
    }
    if (!(method->flags & QUILL_METHOD_NO_BODY)) {
        result = QUILL_Http_AddHeader(request, IsOrla(method) ? "Content-Type: application/json; charset=\"utf-8\""
                                                              : "Content-Type: text/xml; charset=\"utf-8\"");
        if (result != QUILL_CLIENT_OK) return result;
    }
    // A zero or negative timeout is passed on as 0.
    result = QUILL_Http_SetTimeout(request, timeoutSeconds > 0 ? static_cast<unsigned>(timeoutSeconds) : 0u);
    if (result != QUILL_CLIENT_OK) return result;
    if (tls) {
        // A client certificate is set only when both certificate and key are given; a CA bundle in
        // memory takes precedence over a CA file.
        if (tls->certificate && tls->key) {
            result = QUILL_Http_SetClientCertificate(request, tls->certificate, tls->key, tls->keyPassword);
            if (result != QUILL_CLIENT_OK) return result;
        }
        result = QUILL_Http_SetVerifyPeer(request, (tls->flags & QUILL_TLS_NO_VERIFY_PEER) ? 0 : 1);
        if (result != QUILL_CLIENT_OK) return result;
        if (tls->caBundle) {
            result = QUILL_Http_SetCABundle(request, tls->caBundle, tls->caBundleSize);
            if (result != QUILL_CLIENT_OK) return result;
        } else if (tls->caFile) {
            result = QUILL_Http_SetCAFile(request, tls->caFile);
            if (result != QUILL_CLIENT_OK) return result;
        }
        bool strict = (tls->flags & QUILL_TLS_VERIFY_HOST_STRICT) != 0;
        bool off = (tls->flags & QUILL_TLS_NO_VERIFY_HOST) != 0;
        if (strict && off) return QUILL_CLIENT_INVALID_ARG;
        // Strict gives 2, no-verify gives 0, and neither gives 1. Both together is refused, after
        // the earlier TLS options were already applied.
        result = QUILL_Http_SetVerifyHost(request, strict ? 2 : off ? 0 : 1);
        if (result != QUILL_CLIENT_OK) return result;
        if (tls->crlFile) {
            result = QUILL_Http_SetCRLFile(request, tls->crlFile);
            if (result != QUILL_CLIENT_OK) return result;
        }
    }
    return QUILL_CLIENT_OK;
}

// Lends the caller's input members to the struct at the end of the input path of a temporary tree,
// validates the whole tree strictly, writes it and gives the members back.
int WriteInput(size_t* written, QUILL_Sink sink, void* context, const QUILL_MethodInfo* method, QUILL_Member* input,
               int writerFlags, const void* requestForLog) {
    if (!input) {
        QUILL_ClientLog(0, "Input struct not provided for request %p\n", requestForLog);
        return QUILL_CLIENT_REQUEST_INVALID;
    }
    const QUILL_Schema* schema = method->inputSchema;
    QUILL_Member root;
    QUILL_XML_Struct_Init(&root);
    // The temporary root takes the schema's first row element, and each path step resets or
    // creates the child struct to reach the one that receives the input.
    root.element = schema->rows[0].element;
    QUILL_Member* target = &root;
    for (const int32_t* step = method->inputPath; step && *step != -1; ++step) {
        target = QUILL_XML_Reset_Struct(target, *step);
        if (!target) {
            QUILL_XML_Struct_Free(&root);
            return QUILL_CLIENT_OUT_OF_MEMORY;
        }
    }
    // The target's own member list is set aside while the caller's members are borrowed, so the
    // input is validated and written in place without a copy.
    QUILL_StructValue own = target->value.structValue;
    target->value.structValue = input->value.structValue;
    int result = QUILL_CLIENT_OK;
    if (!QUILL_ValidateEx(schema, &root, 0, 0, nullptr, 0)) {
        QUILL_ClientLog(0, "Failed to validate the input structure for request %p\n", requestForLog);
        result = QUILL_CLIENT_REQUEST_INVALID;
    } else if (!QUILL_XML_WriteDocument(written, sink, context, schema, &root, writerFlags, 0)) {
        result = QUILL_CLIENT_OUT_OF_MEMORY;
    }
    // The members go back to input before root is freed, so freeing the temporary tree releases
    // only its own nodes.
    input->value.structValue = target->value.structValue;
    target->value.structValue = own;
    QUILL_XML_Struct_Free(&root);
    return result;
}

// Both malformed text and bad values count as parse errors; an unexpected element means the reply
// does not fit the schema, and unlisted statuses become QUILL_CLIENT_UNKNOWN.
int MapParseStatus(int status) {
    switch (status) {
        case QUILL_PARSE_OK:
            return QUILL_CLIENT_OK;
        case QUILL_PARSE_OUT_OF_MEMORY:
            return QUILL_CLIENT_OUT_OF_MEMORY;
        case QUILL_PARSE_MALFORMED:
        case QUILL_PARSE_BAD_VALUE:
            return QUILL_CLIENT_XML_PARSE;
        case QUILL_PARSE_UNEXPECTED:
            return QUILL_CLIENT_RESPONSE_INVALID;
        default:
            return QUILL_CLIENT_UNKNOWN;
    }
}

// Shared with FeedReply for the whole transfer: status holds the first chunk failure, received the
// running byte total, and tooLarge whether the limit was crossed.
struct ReplyContext {
    QUILL_ParseContext* parser;
    int status;
    size_t received;
    bool tooLarge;
};

size_t IgnoreHeader(void*, const char*, size_t count) { return count; }

size_t FeedReply(void* context, const char* bytes, size_t count) {
    ReplyContext* reply = static_cast<ReplyContext*>(context);
    // The chunk is counted before the check, so a chunk that crosses the limit is refused whole,
    // and answering 0 instead of count reports that it was not taken.
    reply->received += count;
    if (reply->received > QUILL_CLIENT_MAX_REPLY_BYTES) {
        reply->tooLarge = true;
        return 0;
    }
    int status = QUILL_Parse_FeedChunk(reply->parser, bytes, count);
    if (status != QUILL_PARSE_OK) {
        reply->status = status;
        return 0;
    }
    return count;
}

int SendAndParse(QUILL_HttpRequest* request, const QUILL_MethodInfo* method, QUILL_Member* root) {
    ReplyContext reply = {nullptr, QUILL_PARSE_OK, 0, false};
    reply.parser = QUILL_Parse_Create(method->outputSchema, root, IsOrla(method) ? QUILL_PARSE_JSON : 0, 0, 0);
    if (!reply.parser) return QUILL_CLIENT_OUT_OF_MEMORY;
    long status = 0;
    int result = QUILL_Http_Perform(&status, request, &IgnoreHeader, nullptr, &FeedReply, &reply);
    // The parser is freed before any result is checked, so no path leaks it. A chunk failure
    // recorded during the transfer takes precedence over the status from the final free.
    int finalStatus = QUILL_Parse_Free(reply.parser);
    int parseStatus = reply.status != QUILL_PARSE_OK ? reply.status : finalStatus;
    // The checks run in this order: transport error, then HTTP status, then size, then parse
    // status. So a 500 reply gives SOAP_FAULT even when its body failed to parse.
    if (result != QUILL_CLIENT_OK) return result;
    if (status == 401) return QUILL_CLIENT_HTTP_AUTH;
    if (status == 500) return QUILL_CLIENT_SOAP_FAULT;
    if (status != 200) return QUILL_CLIENT_HTTP_UNKNOWN;
    if (reply.tooLarge) {
        QUILL_ClientLog(0, "The reply to request %p is longer than %u bytes\n", static_cast<void*>(request),
                        static_cast<unsigned>(QUILL_CLIENT_MAX_REPLY_BYTES));
        return QUILL_CLIENT_RESPONSE_INVALID;
    }
    return MapParseStatus(parseStatus);
}

// Validates the reply tree (relaxed when the action's result is an error) and moves the members of
// the struct at the end of the output path into the caller's output.
int ReadOutput(const QUILL_MethodInfo* method, QUILL_Member* root, QUILL_Member* output) {
    QUILL_Member* pathStruct = root;
    // The walk stops at the first missing step and leaves pathStruct null, which is reported only
    // after validation.
    for (const int32_t* step = method->outputPath; pathStruct && step && *step != -1; ++step) {
        pathStruct = QUILL_XML_Get_Struct(pathStruct, *step);
    }
    int relaxed = 0;
    if (pathStruct && method->resultElement != -1) {
        // A missing result element defaults to okValue, which keeps validation strict; an error
        // result relaxes it, since error replies may leave out members.
        int32_t value = QUILL_XML_Get_Enum(pathStruct, method->resultElement, method->resultEnumType, method->okValue);
        relaxed = value != method->okValue && value != method->rebootValue;
    }
    if (!QUILL_ValidateEx(method->outputSchema, root, relaxed, 0, nullptr, 0)) {
        QUILL_ClientLog(0, "Failed to validate the output structure\n");
        return QUILL_CLIENT_RESPONSE_INVALID;
    }
    if (!pathStruct) {
        QUILL_ClientLog(0, "Failed to validate output due to inconsistent element path and schema\n");
        return QUILL_CLIENT_INVALID_ARG;
    }
    if (!output) return QUILL_CLIENT_INVALID_ARG;
    // The caller's old members are freed, then output takes over the path struct's list. Emptying
    // that list keeps the later free of root from releasing the moved members.
    QUILL_XML_Struct_Free(output);
    output->element = pathStruct->element;
    output->value.structValue = pathStruct->value.structValue;
    pathStruct->value.structValue.first = nullptr;
    pathStruct->value.structValue.last = nullptr;
    return QUILL_CLIENT_OK;
}

int Execute(QUILL_HttpRequest* request, const char* url, const char* user, const char* password,
            const QUILL_TlsOptions* tls, int timeoutSeconds, const QUILL_Module* module, int32_t actionIndex,
            QUILL_Member* input, QUILL_Member* output, bool oneShot) {
    // The request, the method entry and the output are all checked before PrepareRequest touches
    // the request.
    if (!request) return QUILL_CLIENT_INVALID_ARG;
    const QUILL_MethodInfo* method = QUILL_Client_Method(module, actionIndex);
    if (!method) {
        QUILL_ClientLog(0, "Action %d is not in the module's method table\n", static_cast<int>(actionIndex));
        return QUILL_CLIENT_INVALID_ARG;
    }
    // Nothing is sent when there is nowhere to put the reply.
    if (!output) {
        QUILL_ClientLog(0, "Output struct not provided for request %p\n", static_cast<void*>(request));
        return QUILL_CLIENT_INVALID_ARG;
    }
    int result = PrepareRequest(request, url, user, password, tls, timeoutSeconds, method);
    // One-shot requests add Connection: close, as their client is freed right after the call.
    if (result == QUILL_CLIENT_OK && oneShot) result = QUILL_Http_AddHeader(request, "Connection: close");
    if (result != QUILL_CLIENT_OK) return result;
    if (!(method->flags & QUILL_METHOD_NO_BODY)) {
        result = WriteInput(nullptr, &BodySink, request, method, input, IsOrla(method) ? QUILL_WRITE_JSON : 0, request);
        if (result != QUILL_CLIENT_OK) return result;
    }
    QUILL_Member root;
    QUILL_XML_Struct_Init(&root);
    result = SendAndParse(request, method, &root);
    // Root is freed on every path after parsing; on success its members have already moved into
    // output.
    if (result == QUILL_CLIENT_OK) result = ReadOutput(method, &root, output);
    QUILL_XML_Struct_Free(&root);
    return result;
}

}  // namespace

// These four calls pass straight through to the Http layer; a QUILL_Client is the Http request
// object itself.
int QUILL_Client_Init() { return QUILL_Http_GlobalInit(); }

void QUILL_Client_Cleanup() { QUILL_Http_GlobalCleanup(); }

QUILL_Client* QUILL_Client_New() { return QUILL_Http_New(); }

void QUILL_Client_Free(QUILL_Client* client) { QUILL_Http_Free(client); }

int QUILL_Client_Request(QUILL_Client* client, const char* url, const char* user, const char* password,
                         const QUILL_TlsOptions* tls, int timeoutSeconds, const QUILL_Module* module,
                         int32_t actionIndex, QUILL_Member* input, QUILL_Member* output) {
    return Execute(client, url, user, password, tls, timeoutSeconds, module, actionIndex, input, output, false);
}

int QUILL_Client_RequestOnce(const char* url, const char* user, const char* password, const QUILL_TlsOptions* tls,
                             int timeoutSeconds, const QUILL_Module* module, int32_t actionIndex, QUILL_Member* input,
                             QUILL_Member* output) {
    QUILL_Client* client = QUILL_Client_New();
    // A fresh client per call, freed before returning, so nothing is kept between calls.
    if (!client) return QUILL_CLIENT_UNKNOWN;
    int result = Execute(client, url, user, password, tls, timeoutSeconds, module, actionIndex, input, output, true);
    QUILL_Client_Free(client);
    return result;
}

int QUILL_Client_ResultIsOk(const QUILL_Module* module, int32_t actionIndex, QUILL_Member* output) {
    const QUILL_MethodInfo* method = QUILL_Client_Method(module, actionIndex);
    // An action without a result element, or a reply missing it, counts as not OK; the REBOOT
    // value counts as OK.
    if (!method || method->resultElement == -1) return 0;
    int32_t* value = QUILL_XML_Find_Enum(output, method->resultElement, method->resultEnumType);
    return value && (*value == method->okValue || *value == method->rebootValue) ? 1 : 0;
}

int QUILL_Client_WriteRequestTo(size_t* written, QUILL_Sink sink, void* context, const QUILL_Module* module,
                                int32_t actionIndex, QUILL_Member* input, int writerFlags) {
    // *written starts at 0, so a body-less action reports 0 bytes; WriteInput gets no request
    // pointer for its log lines.
    if (written) *written = 0;
    const QUILL_MethodInfo* method = QUILL_Client_Method(module, actionIndex);
    if (!method) return QUILL_CLIENT_INVALID_ARG;
    if (method->flags & QUILL_METHOD_NO_BODY) return QUILL_CLIENT_OK;
    return WriteInput(written, sink, context, method, input, writerFlags, nullptr);
}

int QUILL_Client_ReadResponseStream(QUILL_ReadFunction read, void* stream, const QUILL_Module* module,
                                    int32_t actionIndex, QUILL_Member* output, uint32_t contentLength) {
    const QUILL_MethodInfo* method = QUILL_Client_Method(module, actionIndex);
    if (!method || !output) return QUILL_CLIENT_INVALID_ARG;
    QUILL_Member root;
    QUILL_XML_Struct_Init(&root);
    char message[256];
    int status = QUILL_Parse_Stream(read, stream, method->outputSchema, &root, contentLength,
                                    IsOrla(method) ? QUILL_PARSE_JSON : 0, 0, 0, message, sizeof message);
    int result;
    // A failed read or a length different from contentLength means the reply was cut short, so it
    // is reported as an invalid response rather than a parse error.
    if (status == QUILL_PARSE_READ_FAILED || status == QUILL_PARSE_LENGTH_MISMATCH) {
        result = QUILL_CLIENT_RESPONSE_INVALID;  // the reply arrived cut short
    } else {
        result = MapParseStatus(status);
    }
    if (result == QUILL_CLIENT_OK) result = ReadOutput(method, &root, output);
    QUILL_XML_Struct_Free(&root);
    return result;
}

const QUILL_MethodInfo* QUILL_Client_Method(const QUILL_Module* module, int32_t actionIndex) {
    if (!module || !module->methods || actionIndex < 0) return nullptr;
    // The table ends at the first entry with a null method. Every entry up to actionIndex is
    // checked, so an index at or past that end gives null without reading beyond it: with three
    // entries, index 3 stops at the terminator.
    for (int32_t i = 0; i <= actionIndex; ++i) {
        if (!module->methods[i].method) return nullptr;
    }
    const QUILL_MethodInfo* method = &module->methods[actionIndex];
    // Entries lacking either schema cannot be written or parsed, so they are treated as absent.
    return method->inputSchema && method->outputSchema ? method : nullptr;
}

const char* QUILL_Client_ResultName(int result) {
    // Codes 0 to 14 come from the table and RESULT_NOT_OK is named separately; any other code gets
    // the empty text.
    if (result >= 0 && result < static_cast<int>(sizeof kResultNames / sizeof kResultNames[0])) {
        return kResultNames[result];
    }
    if (result == QUILL_CLIENT_RESULT_NOT_OK) return "QUILL_CLIENT_RESULT_NOT_OK";
    return "";
}

const char* QUILL_Client_ResultText(const QUILL_Module* module, int32_t actionIndex, int32_t value) {
    const QUILL_MethodInfo* method = QUILL_Client_Method(module, actionIndex);
    // Only enum-typed results have texts. Type -1 maps to enumLists[0], -2 to enumLists[1], and so
    // on.
    if (!method || method->resultElement == -1 || value < 0 || method->resultEnumType >= 0) return nullptr;
    const char* const* texts = method->outputSchema->enumLists[-method->resultEnumType - 1];
    // The list is null-terminated, so a value past its last entry gives null.
    for (int32_t i = 0; texts[i]; ++i) {
        if (i == value) return texts[i];
    }
    return nullptr;
}
