#pragma once
// The setup's result codes. Every operation of the wizard engine, the router object and the steps
// answers one int32 in the form of an HRESULT: 0 or a positive value is success, a negative value
// is one of the codes below (facility 0x2BF with the failure bit: the upper half is 0x82BF).
// Three ranges: the setup's own outcomes (0x82BF01xx), the protocol client's errors (0x82BF02xx)
// and the router protocol's result values (0x82BF03xx). The log and the error pages show a code by
// its name (ErrorCodeName).
#include <cstdint>

#include "sxi/core/String.h"

namespace SetupCodes {
constexpr int32_t Make(uint32_t value) { return static_cast<int32_t>(value); }
}  // namespace SetupCodes

// The system's "not implemented" code: a step or service this build or process does not have.
constexpr int32_t kNotImplemented = SetupCodes::Make(0x80004001u);

// The setup's own outcomes.
constexpr int32_t S_E_OPERATION_CANCELLED_BY_USER = SetupCodes::Make(0x82BF0100u);
constexpr int32_t S_E_DID_NOT_ELEVATE_UNEXPECTED = SetupCodes::Make(0x82BF0101u);
constexpr int32_t S_E_UPDATE_DOWNLOADED = SetupCodes::Make(0x82BF0102u);
constexpr int32_t S_E_UPDATE_DOWNLOAD_FAILED = SetupCodes::Make(0x82BF0103u);
constexpr int32_t S_E_UPDATE_CRC_FAILED = SetupCodes::Make(0x82BF0104u);
constexpr int32_t S_E_UPDATE_EXTRACT_FAILED = SetupCodes::Make(0x82BF0105u);
constexpr int32_t S_E_NO_USABLE_ADAPTERS_FOUND = SetupCodes::Make(0x82BF0106u);
constexpr int32_t S_E_NATIVE_WIFI_DISABLED = SetupCodes::Make(0x82BF0107u);
constexpr int32_t S_E_AIRPORT_DISABLED = SetupCodes::Make(0x82BF0108u);
constexpr int32_t S_E_WPA_NOT_SUPPORTED = SetupCodes::Make(0x82BF0109u);
constexpr int32_t S_E_CONNECTED_TO_MULTIPLE_NETWORKS = SetupCodes::Make(0x82BF010Au);
constexpr int32_t S_E_COULDNT_GET_MAC_ADDRESS = SetupCodes::Make(0x82BF010Bu);
constexpr int32_t S_E_GATEWAY_IS_NOT_HOTSPOT = SetupCodes::Make(0x82BF010Cu);
constexpr int32_t S_E_NO_GATEWAY_FOUND = SetupCodes::Make(0x82BF010Du);
constexpr int32_t S_E_NO_SSIDS_FOUND = SetupCodes::Make(0x82BF010Eu);
constexpr int32_t S_E_NO_FACTORY_RESET_SSIDS_FOUND = SetupCodes::Make(0x82BF010Fu);
constexpr int32_t S_E_SPECIFIC_SSID_NOT_FOUND = SetupCodes::Make(0x82BF0110u);
constexpr int32_t S_E_ADAPTER_ASSOCIATION_TIMEOUT = SetupCodes::Make(0x82BF0111u);
constexpr int32_t S_E_ADAPTER_NO_IP_TIMEOUT = SetupCodes::Make(0x82BF0112u);
constexpr int32_t S_E_WRONG_ROUTER_PASSWORD = SetupCodes::Make(0x82BF0113u);
constexpr int32_t S_E_WRONG_MODEL_NAME = SetupCodes::Make(0x82BF0114u);
constexpr int32_t S_E_WRONG_SERIAL_NUMBER = SetupCodes::Make(0x82BF0115u);
constexpr int32_t S_E_CANNOT_CONFIGURE_WAN = SetupCodes::Make(0x82BF0116u);
constexpr int32_t S_E_WAN_CONNECTION_UNKNOWN = SetupCodes::Make(0x82BF0117u);
constexpr int32_t S_E_WAN_CABLE_UNPLUGGED = SetupCodes::Make(0x82BF0118u);
constexpr int32_t S_E_USER_CLICKED_BACK = SetupCodes::Make(0x82BF0119u);

// The protocol client's own errors.
constexpr int32_t S_E_QUILLCLIENT_REQUEST_INVALID = SetupCodes::Make(0x82BF0200u);
constexpr int32_t S_E_QUILLCLIENT_RESPONSE_INVALID = SetupCodes::Make(0x82BF0201u);
constexpr int32_t S_E_QUILLCLIENT_SOAP_FAULT = SetupCodes::Make(0x82BF0202u);
constexpr int32_t S_E_QUILLCLIENT_XML_PARSE = SetupCodes::Make(0x82BF0203u);
constexpr int32_t S_E_QUILLCLIENT_HTTP_AUTH = SetupCodes::Make(0x82BF0204u);
constexpr int32_t S_E_QUILLCLIENT_HTTP_UNKNOWN = SetupCodes::Make(0x82BF0205u);
constexpr int32_t S_E_QUILLCLIENT_CONNECTION = SetupCodes::Make(0x82BF0206u);
constexpr int32_t S_E_QUILLCLIENT_OUT_OF_MEMORY = SetupCodes::Make(0x82BF0207u);
constexpr int32_t S_E_QUILLCLIENT_INVALID_ARG = SetupCodes::Make(0x82BF0208u);
constexpr int32_t S_E_QUILLCLIENT_UNKNOWN = SetupCodes::Make(0x82BF0209u);
constexpr int32_t S_E_QUILLCLIENT_VELA_METHOD = SetupCodes::Make(0x82BF020Au);
constexpr int32_t S_E_QUILLCLIENT_TIMEOUT = SetupCodes::Make(0x82BF020Bu);
constexpr int32_t S_E_QUILLCLIENT_UNKNOWNHOST = SetupCodes::Make(0x82BF020Cu);
constexpr int32_t S_E_QUILLCLIENT_TLSCONNECTION = SetupCodes::Make(0x82BF020Du);

// The router protocol's result values other than OK.
constexpr int32_t S_E_ORLARESULT_ABORTEDACTION = SetupCodes::Make(0x82BF0300u);
constexpr int32_t S_E_ORLARESULT_INVALIDINPUT = SetupCodes::Make(0x82BF0301u);
constexpr int32_t S_E_ORLARESULT_INVALIDOUTPUT = SetupCodes::Make(0x82BF0302u);
constexpr int32_t S_E_ORLARESULT_NOTREADY = SetupCodes::Make(0x82BF0303u);
constexpr int32_t S_E_ORLARESULT_SESSIONVERIFICATION = SetupCodes::Make(0x82BF0304u);
constexpr int32_t S_E_ORLARESULT_UNAUTHORIZED = SetupCodes::Make(0x82BF0305u);
constexpr int32_t S_E_ORLARESULT_UNEXPECTED = SetupCodes::Make(0x82BF0306u);
constexpr int32_t S_E_ORLARESULT_UNKNOWNACTION = SetupCodes::Make(0x82BF0307u);
constexpr int32_t S_E_ORLARESULT_UNKNOWNSESSION = SetupCodes::Make(0x82BF0308u);

// The name of a code ("S_E_USER_CLICKED_BACK"); for any value the tables do not name (0, success
// values, system HRESULTs, unlisted codes of the three ranges) its eight upper-case hexadecimal
// digits without a prefix ("80004005").
Sxi::String ErrorCodeName(int32_t code);

// The setup code of a protocol client result: 0 stays 0, the client errors 1..13 map onto the
// 0x82BF02xx range, the action layer's "result neither OK nor reboot" (0x8000) onto
// S_E_QUILLCLIENT_VELA_METHOD, and any other value onto S_E_QUILLCLIENT_UNKNOWN.
int32_t ProtocolClientErrorToHresult(int32_t clientResult);

// The setup code of a router action's result value other than "OK", by the value's name: the nine
// shared "_Error..." values map onto the 0x82BF03xx range; every other error value (the plain
// "Error", an action's own named errors, a missing name) is S_E_ORLARESULT_UNEXPECTED.
int32_t OrlaResultToHresult(const char* resultName);
