// The setup result codes: every name by its value, the text of values without a name, and the
// mappings from the protocol client's results and the router's result values.
#include "setup/engine/ErrorCodes.h"

#include <gtest/gtest.h>

#include <string>

#include "quill/client/Client.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace {

using setuptest::Utf8;

// A code's value beside the name or text ErrorCodeName should give for it.
struct Named {
    uint32_t value;
    const char* name;
};

// The published table of codes, written out independently of the product's tables.
const Named kNamedCodes[] = {
    {0x82BF0100, "S_E_OPERATION_CANCELLED_BY_USER"},
    {0x82BF0101, "S_E_DID_NOT_ELEVATE_UNEXPECTED"},
    {0x82BF0102, "S_E_UPDATE_DOWNLOADED"},
    {0x82BF0103, "S_E_UPDATE_DOWNLOAD_FAILED"},
    {0x82BF0104, "S_E_UPDATE_CRC_FAILED"},
    {0x82BF0105, "S_E_UPDATE_EXTRACT_FAILED"},
    {0x82BF0106, "S_E_NO_USABLE_ADAPTERS_FOUND"},
    {0x82BF0107, "S_E_NATIVE_WIFI_DISABLED"},
    {0x82BF0108, "S_E_AIRPORT_DISABLED"},
    {0x82BF0109, "S_E_WPA_NOT_SUPPORTED"},
    {0x82BF010A, "S_E_CONNECTED_TO_MULTIPLE_NETWORKS"},
    {0x82BF010B, "S_E_COULDNT_GET_MAC_ADDRESS"},
    {0x82BF010C, "S_E_GATEWAY_IS_NOT_HOTSPOT"},
    {0x82BF010D, "S_E_NO_GATEWAY_FOUND"},
    {0x82BF010E, "S_E_NO_SSIDS_FOUND"},
    {0x82BF010F, "S_E_NO_FACTORY_RESET_SSIDS_FOUND"},
    {0x82BF0110, "S_E_SPECIFIC_SSID_NOT_FOUND"},
    {0x82BF0111, "S_E_ADAPTER_ASSOCIATION_TIMEOUT"},
    {0x82BF0112, "S_E_ADAPTER_NO_IP_TIMEOUT"},
    {0x82BF0113, "S_E_WRONG_ROUTER_PASSWORD"},
    {0x82BF0114, "S_E_WRONG_MODEL_NAME"},
    {0x82BF0115, "S_E_WRONG_SERIAL_NUMBER"},
    {0x82BF0116, "S_E_CANNOT_CONFIGURE_WAN"},
    {0x82BF0117, "S_E_WAN_CONNECTION_UNKNOWN"},
    {0x82BF0118, "S_E_WAN_CABLE_UNPLUGGED"},
    {0x82BF0119, "S_E_USER_CLICKED_BACK"},
    {0x82BF0200, "S_E_QUILLCLIENT_REQUEST_INVALID"},
    {0x82BF0201, "S_E_QUILLCLIENT_RESPONSE_INVALID"},
    {0x82BF0202, "S_E_QUILLCLIENT_SOAP_FAULT"},
    {0x82BF0203, "S_E_QUILLCLIENT_XML_PARSE"},
    {0x82BF0204, "S_E_QUILLCLIENT_HTTP_AUTH"},
    {0x82BF0205, "S_E_QUILLCLIENT_HTTP_UNKNOWN"},
    {0x82BF0206, "S_E_QUILLCLIENT_CONNECTION"},
    {0x82BF0207, "S_E_QUILLCLIENT_OUT_OF_MEMORY"},
    {0x82BF0208, "S_E_QUILLCLIENT_INVALID_ARG"},
    {0x82BF0209, "S_E_QUILLCLIENT_UNKNOWN"},
    {0x82BF020A, "S_E_QUILLCLIENT_VELA_METHOD"},
    {0x82BF020B, "S_E_QUILLCLIENT_TIMEOUT"},
    {0x82BF020C, "S_E_QUILLCLIENT_UNKNOWNHOST"},
    {0x82BF020D, "S_E_QUILLCLIENT_TLSCONNECTION"},
    {0x82BF0300, "S_E_ORLARESULT_ABORTEDACTION"},
    {0x82BF0301, "S_E_ORLARESULT_INVALIDINPUT"},
    {0x82BF0302, "S_E_ORLARESULT_INVALIDOUTPUT"},
    {0x82BF0303, "S_E_ORLARESULT_NOTREADY"},
    {0x82BF0304, "S_E_ORLARESULT_SESSIONVERIFICATION"},
    {0x82BF0305, "S_E_ORLARESULT_UNAUTHORIZED"},
    {0x82BF0306, "S_E_ORLARESULT_UNEXPECTED"},
    {0x82BF0307, "S_E_ORLARESULT_UNKNOWNACTION"},
    {0x82BF0308, "S_E_ORLARESULT_UNKNOWNSESSION"},
};

// Each listed value, cast to the signed result type, gives its exact name.
TEST(ErrorCodeName, NamesEveryListedCode) {
    for (const Named& code : kNamedCodes)
        EXPECT_EQ(Utf8(ErrorCodeName(static_cast<int32_t>(code.value))), code.name) << std::hex << code.value;
}

// Checks the first and last constant of each range under 0x82BF: 0x0100 to 0x0119, 0x0200 to
// 0x020D and 0x0300 to 0x0308.
TEST(ErrorCodeName, TheConstantsHoldTheListedValues) {
    EXPECT_EQ(static_cast<uint32_t>(S_E_OPERATION_CANCELLED_BY_USER), 0x82BF0100u);
    EXPECT_EQ(static_cast<uint32_t>(S_E_USER_CLICKED_BACK), 0x82BF0119u);
    EXPECT_EQ(static_cast<uint32_t>(S_E_QUILLCLIENT_REQUEST_INVALID), 0x82BF0200u);
    EXPECT_EQ(static_cast<uint32_t>(S_E_QUILLCLIENT_TLSCONNECTION), 0x82BF020Du);
    EXPECT_EQ(static_cast<uint32_t>(S_E_ORLARESULT_ABORTEDACTION), 0x82BF0300u);
    EXPECT_EQ(static_cast<uint32_t>(S_E_ORLARESULT_UNKNOWNSESSION), 0x82BF0308u);
}

// Values outside the named ones, including the gaps between and after the three ranges, give eight
// uppercase hex digits with leading zeros, as 1 gives "00000001".
TEST(ErrorCodeName, UnnamedValuesGiveTheirEightHexDigits) {
    const Named unnamed[] = {
        {0, "00000000"},          {1, "00000001"},
        {0x7FFFFFFF, "7FFFFFFF"}, {0x80004005, "80004005"},  // a system HRESULT
        {0x80070057, "80070057"}, {0x82BF00FF, "82BF00FF"},  // just below the setup range
        {0x82BF011A, "82BF011A"},                            // the value after S_E_USER_CLICKED_BACK
        {0x82BF01FF, "82BF01FF"}, {0x82BF020E, "82BF020E"},  // after the client range
        {0x82BF02FF, "82BF02FF"}, {0x82BF0309, "82BF0309"},  // after the router range
        {0x82BF0400, "82BF0400"}, {0x82C00100, "82C00100"},
        {0xFFFFFFFF, "FFFFFFFF"}, {0xDEADBEEF, "DEADBEEF"},
    };
    for (const Named& code : unnamed)
        EXPECT_EQ(Utf8(ErrorCodeName(static_cast<int32_t>(code.value))), code.name) << std::hex << code.value;
}

// Client results 1 to 10 map in order to 0x82BF0200 to 0x82BF0209. Results 11 to 13 skip
// 0x82BF020A and land on 0x82BF020B to 0x82BF020D. 0x8000 takes 0x82BF020A, and 0 stays 0. Every
// other value, negative or large, becomes 0x82BF0209.
TEST(ProtocolClientErrorToHresult, MapsEveryClientResult) {
    const struct {
        int32_t client;
        uint32_t setup;
    } table[] = {
        {0, 0},           {1, 0x82BF0200},  {2, 0x82BF0201},      {3, 0x82BF0202},      {4, 0x82BF0203},
        {5, 0x82BF0204},  {6, 0x82BF0205},  {7, 0x82BF0206},      {8, 0x82BF0207},      {9, 0x82BF0208},
        {10, 0x82BF0209}, {11, 0x82BF020B}, {12, 0x82BF020C},     {13, 0x82BF020D},     {0x8000, 0x82BF020A},
        {14, 0x82BF0209}, {-1, 0x82BF0209}, {0x7FFF, 0x82BF0209}, {0x8001, 0x82BF0209},
    };
    for (const auto& row : table)
        EXPECT_EQ(static_cast<uint32_t>(ProtocolClientErrorToHresult(row.client)), row.setup) << row.client;
}

// The protocol client names its own results; each error maps onto the setup code of the same name.
TEST(ProtocolClientErrorToHresult, AgreesWithTheClientsOwnNames) {
    // Success maps to 0 rather than to a setup code.
    EXPECT_EQ(ProtocolClientErrorToHresult(QUILL_CLIENT_OK), 0);
    // Walks the contiguous range of client errors. Each client name, minus its "QUILL_CLIENT_"
    // prefix, must follow "S_E_QUILLCLIENT_" in the setup name.
    for (int result = QUILL_CLIENT_REQUEST_INVALID; result <= QUILL_CLIENT_TLSCONNECTION; ++result) {
        const std::string client = QUILL_Client_ResultName(result);
        ASSERT_EQ(client.rfind("QUILL_CLIENT_", 0), 0u) << result;
        EXPECT_EQ(Utf8(ErrorCodeName(ProtocolClientErrorToHresult(result))),
                  "S_E_QUILLCLIENT_" + client.substr(std::string("QUILL_CLIENT_").size()))
            << result;
    }
    // The not-OK result lies outside that range and is checked by itself. It maps to the
    // VELA_METHOD code, whose name does not match its own.
    EXPECT_EQ(std::string(QUILL_Client_ResultName(QUILL_CLIENT_RESULT_NOT_OK)), "QUILL_CLIENT_RESULT_NOT_OK");
    EXPECT_EQ(ProtocolClientErrorToHresult(QUILL_CLIENT_RESULT_NOT_OK), S_E_QUILLCLIENT_VELA_METHOD);
}

// Only the nine listed values, matched exactly and with case, get their own codes. Anything else,
// including a lowercase spelling, empty text and null, gets the "unexpected" code.
TEST(OrlaResultToHresult, MapsTheSharedErrorValuesByName) {
    const struct {
        const char* value;
        uint32_t setup;
    } table[] = {
        {"_ErrorAbortedAction", 0x82BF0300},
        {"_ErrorInvalidInput", 0x82BF0301},
        {"_ErrorInvalidOutput", 0x82BF0302},
        {"_ErrorNotReady", 0x82BF0303},
        {"_ErrorSessionVerification", 0x82BF0304},
        {"_ErrorUnauthorized", 0x82BF0305},
        {"_ErrorUnexpected", 0x82BF0306},
        {"_ErrorUnknownAction", 0x82BF0307},
        {"_ErrorUnknownSession", 0x82BF0308},
        // Every other error value is "unexpected".
        {"Error", 0x82BF0306},
        {"ErrorInvalidAdminPassword", 0x82BF0306},
        {"_ErrorDisallowedAction", 0x82BF0306},
        {"_errornotready", 0x82BF0306},
        {"", 0x82BF0306},
        {nullptr, 0x82BF0306},
    };
    // A null value is printed as "null", since a null char pointer cannot be streamed.
    for (const auto& row : table)
        EXPECT_EQ(static_cast<uint32_t>(OrlaResultToHresult(row.value)), row.setup) << (row.value ? row.value : "null");
}

}  // namespace
