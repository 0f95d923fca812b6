/*
 * Turns setup result codes into their names, and maps the protocol client's results and the router
 * protocol's result names onto setup codes. Each of the three name tables follows one code range
 * in code order, so a code's name is the entry at its offset from the range's first code. Lookup
 * answers null for an offset outside its table, and ErrorCodeName then falls back to the code's
 * hexadecimal digits. Router result names are matched by text against kOrlaResultValues, and the
 * matching index is added to the range's first code.
 */
#include "setup/engine/ErrorCodes.h"

#include <cstring>
#include <iterator>

#include "quill/client/Client.h"

namespace {

// Entry i names S_E_OPERATION_CANCELLED_BY_USER + i, so the order must match the header's values:
// S_E_USER_CLICKED_BACK is 0x82BF0119, offset 0x19 = 25, the last of the 26 entries.
const char* const kSetupNames[] = {
    "S_E_OPERATION_CANCELLED_BY_USER",
    "S_E_DID_NOT_ELEVATE_UNEXPECTED",
    "S_E_UPDATE_DOWNLOADED",
    "S_E_UPDATE_DOWNLOAD_FAILED",
    "S_E_UPDATE_CRC_FAILED",
    "S_E_UPDATE_EXTRACT_FAILED",
    "S_E_NO_USABLE_ADAPTERS_FOUND",
    "S_E_NATIVE_WIFI_DISABLED",
    "S_E_AIRPORT_DISABLED",
    "S_E_WPA_NOT_SUPPORTED",
    "S_E_CONNECTED_TO_MULTIPLE_NETWORKS",
    "S_E_COULDNT_GET_MAC_ADDRESS",
    "S_E_GATEWAY_IS_NOT_HOTSPOT",
    "S_E_NO_GATEWAY_FOUND",
    "S_E_NO_SSIDS_FOUND",
    "S_E_NO_FACTORY_RESET_SSIDS_FOUND",
    "S_E_SPECIFIC_SSID_NOT_FOUND",
    "S_E_ADAPTER_ASSOCIATION_TIMEOUT",
    "S_E_ADAPTER_NO_IP_TIMEOUT",
    "S_E_WRONG_ROUTER_PASSWORD",
    "S_E_WRONG_MODEL_NAME",
    "S_E_WRONG_SERIAL_NUMBER",
    "S_E_CANNOT_CONFIGURE_WAN",
    "S_E_WAN_CONNECTION_UNKNOWN",
    "S_E_WAN_CABLE_UNPLUGGED",
    "S_E_USER_CLICKED_BACK",
};

// Offsets 0 to 0xD of the client range; inserting or reordering an entry shifts the name of every
// code after it.
const char* const kClientNames[] = {
    "S_E_QUILLCLIENT_REQUEST_INVALID", "S_E_QUILLCLIENT_RESPONSE_INVALID", "S_E_QUILLCLIENT_SOAP_FAULT",
    "S_E_QUILLCLIENT_XML_PARSE",       "S_E_QUILLCLIENT_HTTP_AUTH",        "S_E_QUILLCLIENT_HTTP_UNKNOWN",
    "S_E_QUILLCLIENT_CONNECTION",      "S_E_QUILLCLIENT_OUT_OF_MEMORY",    "S_E_QUILLCLIENT_INVALID_ARG",
    "S_E_QUILLCLIENT_UNKNOWN",         "S_E_QUILLCLIENT_VELA_METHOD",      "S_E_QUILLCLIENT_TIMEOUT",
    "S_E_QUILLCLIENT_UNKNOWNHOST",     "S_E_QUILLCLIENT_TLSCONNECTION",
};

// The shared error values of the router protocol, in the order of their codes.
const char* const kOrlaResultValues[] = {
    "_ErrorAbortedAction", "_ErrorInvalidInput",        "_ErrorInvalidOutput",
    "_ErrorNotReady",      "_ErrorSessionVerification", "_ErrorUnauthorized",
    "_ErrorUnexpected",    "_ErrorUnknownAction",       "_ErrorUnknownSession",
};

// Parallel to kOrlaResultValues: the same index gives the same code, which keeps ErrorCodeName and
// OrlaResultToHresult in agreement.
const char* const kOrlaNames[] = {
    "S_E_ORLARESULT_ABORTEDACTION", "S_E_ORLARESULT_INVALIDINPUT",        "S_E_ORLARESULT_INVALIDOUTPUT",
    "S_E_ORLARESULT_NOTREADY",      "S_E_ORLARESULT_SESSIONVERIFICATION", "S_E_ORLARESULT_UNAUTHORIZED",
    "S_E_ORLARESULT_UNEXPECTED",    "S_E_ORLARESULT_UNKNOWNACTION",       "S_E_ORLARESULT_UNKNOWNSESSION",
};

template <size_t N>
const char* Lookup(const char* const (&table)[N], int64_t index) {
    // A negative offset (a code below the range's first) or one past the table's end gives null.
    return index >= 0 && index < static_cast<int64_t>(N) ? table[index] : nullptr;
}

}  // namespace

Sxi::String ErrorCodeName(int32_t code) {
    // The codes are negative, so the ranges are compared as signed values; each range begins at its
    // first listed code (below a range's first code lies the previous range).
    const int64_t value = code;
    // Widening to int64 keeps value minus a range's first code from overflowing, whatever the
    // code.
    const char* name = nullptr;
    // Example: 0x82BF0119 is below 0x82BF0200 as a signed value, so it takes the setup table at
    // offset 25. A system code such as 0x80004005 lies below every range and gets a negative
    // offset, so it yields null. 0 and positive values lie above 0x82BF0300, which gives a large
    // offset in the router table, again null.
    if (value < S_E_QUILLCLIENT_REQUEST_INVALID)
        name = Lookup(kSetupNames, value - S_E_OPERATION_CANCELLED_BY_USER);
    else if (value < S_E_ORLARESULT_ABORTEDACTION)
        name = Lookup(kClientNames, value - S_E_QUILLCLIENT_REQUEST_INVALID);
    else
        name = Lookup(kOrlaNames, value - S_E_ORLARESULT_ABORTEDACTION);
    if (name) return Sxi::String(name);
    // The code's bits read as unsigned, in eight digits: 0 gives "00000000".
    return Sxi::String::Hex(static_cast<uint32_t>(code), 8);
}

int32_t ProtocolClientErrorToHresult(int32_t clientResult) {
    switch (clientResult) {
    case QUILL_CLIENT_OK: return 0;
    case QUILL_CLIENT_REQUEST_INVALID: return S_E_QUILLCLIENT_REQUEST_INVALID;
    case QUILL_CLIENT_RESPONSE_INVALID: return S_E_QUILLCLIENT_RESPONSE_INVALID;
    case QUILL_CLIENT_SOAP_FAULT: return S_E_QUILLCLIENT_SOAP_FAULT;
    case QUILL_CLIENT_XML_PARSE: return S_E_QUILLCLIENT_XML_PARSE;
    case QUILL_CLIENT_HTTP_AUTH: return S_E_QUILLCLIENT_HTTP_AUTH;
    case QUILL_CLIENT_HTTP_UNKNOWN: return S_E_QUILLCLIENT_HTTP_UNKNOWN;
    case QUILL_CLIENT_CONNECTION: return S_E_QUILLCLIENT_CONNECTION;
    case QUILL_CLIENT_OUT_OF_MEMORY: return S_E_QUILLCLIENT_OUT_OF_MEMORY;
    case QUILL_CLIENT_INVALID_ARG: return S_E_QUILLCLIENT_INVALID_ARG;
    case QUILL_CLIENT_UNKNOWN: return S_E_QUILLCLIENT_UNKNOWN;
    case QUILL_CLIENT_TIMEOUT: return S_E_QUILLCLIENT_TIMEOUT;
    case QUILL_CLIENT_UNKNOWNHOST: return S_E_QUILLCLIENT_UNKNOWNHOST;
    case QUILL_CLIENT_TLSCONNECTION: return S_E_QUILLCLIENT_TLSCONNECTION;
    // The action layer's answer for a reply whose result is neither the action's OK nor its reboot.
    case QUILL_CLIENT_RESULT_NOT_OK: return S_E_QUILLCLIENT_VELA_METHOD;
    // Every unlisted client value, positive or negative, ends here.
    default: return S_E_QUILLCLIENT_UNKNOWN;
    }
}

int32_t OrlaResultToHresult(const char* resultName) {
    if (resultName) {
        // Linear search; the first exact match decides. "_ErrorNotReady" is at index 3, which
        // gives 0x82BF0303, S_E_ORLARESULT_NOTREADY.
        for (size_t i = 0; i < std::size(kOrlaResultValues); ++i)
            if (std::strcmp(resultName, kOrlaResultValues[i]) == 0)
                return S_E_ORLARESULT_ABORTEDACTION + static_cast<int32_t>(i);
    }
    // A null name and every unmatched name land here.
    return S_E_ORLARESULT_UNEXPECTED;
}
