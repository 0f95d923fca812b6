#pragma once
// Small hand-made schemas in the shape of the router protocol's tables: a device-list reply (JSON
// body, with arrays, every value type, an attribute and a member in a second namespace), a SOAP
// envelope around a reply (XML, skipping unknown header content) and a deep chain for the nesting
// limit. Shared by the runtime's tests, fuzz targets and benchmarks.
#include "quill/runtime/Schema.h"

namespace sample {

inline const char* const kNamespaces[] = {
    "http://schemas.xmlsoap.org/soap/envelope/",
    "urn:corvane:test:devices",
    "urn:corvane:test:other",
};

// Element ids: the position in this table (sorted by namespace index, then name).
enum Element {
    kBody, kEnvelope, kHeader,
    kDevice, kGetDevicesResponse, kMACAddress, kDeviceID, kDevices, kError, kFirmwareDate, kFriendlyName, kIcon, kId,
    kIpAddress, kIpv6Address, kIsAuthority, kKind, kKnownMACAddresses, kLastChangeRevision, kMacAddress, kOutput,
    kResult, kRevision, kSideEffects, kString,
    kNote,
    kElementCount
};

inline const QUILL_SchemaName kNames[] = {
    {0, "Body"}, {0, "Envelope"}, {0, "Header"},
    {1, "Device"}, {1, "GetDevicesResponse"}, {1, "MACAddress"}, {1, "deviceID"}, {1, "devices"}, {1, "error"},
    {1, "firmwareDate"}, {1, "friendlyName"}, {1, "icon"}, {1, "id"}, {1, "ipAddress"}, {1, "ipv6Address"},
    {1, "isAuthority"}, {1, "kind"}, {1, "knownMACAddresses"}, {1, "lastChangeRevision"}, {1, "macAddress"},
    {1, "output"}, {1, "result"}, {1, "revision"}, {1, "sideEffects"}, {1, "string"},
    {2, "note"},
};

inline const char* const kResultTexts[] = {"OK", "Error", "_ErrorUnexpected", nullptr};
inline const char* const kKindTexts[] = {"Router", "Computer", "Phone", nullptr};
inline const char* const* const kEnumLists[] = {kResultTexts, kKindTexts};
enum { kResultEnum = -1, kKindEnum = -2 };

// Rows of the device-list reply.
enum Row {
    rResponse, rResult, rError, rSideEffects, rOutput,
    rSideEffect,
    rRevision, rDevices, rNote,
    rDevice,
    rDeviceId, rAttributeId, rLastChange, rFriendlyName, rIsAuthority, rIpAddress, rMacAddress, rIpv6Address,
    rFirmwareDate, rKnownMacs, rKind, rIcon,
    rKnownMac,
    rRowCount
};

inline const QUILL_SchemaRow kReplyRows[] = {
    {0, kGetDevicesResponse, QUILL_TYPE_STRUCT, QUILL_ROW_REQUIRED},
    {0, kResult, kResultEnum, QUILL_ROW_REQUIRED},
    {0, kError, QUILL_TYPE_STRING, QUILL_ROW_REQUIRED | QUILL_ROW_OPTIONAL},
    {0, kSideEffects, QUILL_TYPE_STRUCT, QUILL_ROW_OPTIONAL},
    {0, kOutput, QUILL_TYPE_STRUCT, 0},
    {rSideEffects, kString, QUILL_TYPE_STRING, QUILL_ROW_OPTIONAL | QUILL_ROW_UNBOUNDED},
    {rOutput, kRevision, QUILL_TYPE_INT, 0},
    {rOutput, kDevices, QUILL_TYPE_STRUCT, QUILL_ROW_OPTIONAL},
    {rOutput, kNote, QUILL_TYPE_STRING, QUILL_ROW_OPTIONAL},
    {rDevices, kDevice, QUILL_TYPE_STRUCT, QUILL_ROW_OPTIONAL | QUILL_ROW_UNBOUNDED},
    {rDevice, kDeviceID, QUILL_TYPE_UUID, 0},
    {rDevice, kId, QUILL_TYPE_INT, QUILL_ROW_OPTIONAL | QUILL_ROW_ATTRIBUTE},
    {rDevice, kLastChangeRevision, QUILL_TYPE_LONG, 0},
    {rDevice, kFriendlyName, QUILL_TYPE_STRING, QUILL_ROW_OPTIONAL},
    {rDevice, kIsAuthority, QUILL_TYPE_BOOL, 0},
    {rDevice, kIpAddress, QUILL_TYPE_IPADDRESS, QUILL_ROW_OPTIONAL},
    {rDevice, kMacAddress, QUILL_TYPE_MACADDRESS, QUILL_ROW_OPTIONAL},
    {rDevice, kIpv6Address, QUILL_TYPE_IPV6ADDRESS, QUILL_ROW_OPTIONAL},
    {rDevice, kFirmwareDate, QUILL_TYPE_DATETIME, QUILL_ROW_OPTIONAL},
    {rDevice, kKnownMACAddresses, QUILL_TYPE_STRUCT, QUILL_ROW_OPTIONAL},
    {rDevice, kKind, kKindEnum, QUILL_ROW_OPTIONAL | QUILL_ROW_STRICT},
    {rDevice, kIcon, QUILL_TYPE_BLOB, QUILL_ROW_OPTIONAL},
    {rKnownMacs, kMACAddress, QUILL_TYPE_MACADDRESS, QUILL_ROW_OPTIONAL | QUILL_ROW_UNBOUNDED},
};
static_assert(sizeof kReplyRows / sizeof kReplyRows[0] == rRowCount);

inline const QUILL_Schema kReply = {3, kNamespaces, kElementCount, kNames, rRowCount, kReplyRows, kEnumLists};

// The same reply inside a SOAP envelope whose header may hold anything.
enum EnvelopeRow { eEnvelope, eHeader, eBody, eResponse, eResult, eOutput, eRevision, eNote, eRowCount };

inline const QUILL_SchemaRow kEnvelopeRows[] = {
    {0, kEnvelope, QUILL_TYPE_STRUCT, QUILL_ROW_SKIP_UNKNOWN},
    {eEnvelope, kHeader, QUILL_TYPE_STRUCT, QUILL_ROW_OPTIONAL | QUILL_ROW_SKIP_UNKNOWN},
    {eEnvelope, kBody, QUILL_TYPE_STRUCT, 0},
    {eBody, kGetDevicesResponse, QUILL_TYPE_STRUCT, QUILL_ROW_REQUIRED},
    {eResponse, kResult, kResultEnum, QUILL_ROW_REQUIRED},
    {eResponse, kOutput, QUILL_TYPE_STRUCT, QUILL_ROW_OPTIONAL},
    {eOutput, kRevision, QUILL_TYPE_INT, 0},
    {eOutput, kNote, QUILL_TYPE_STRING, QUILL_ROW_OPTIONAL},
};
static_assert(sizeof kEnvelopeRows / sizeof kEnvelopeRows[0] == eRowCount);

inline const QUILL_Schema kEnvelopeSchema = {3, kNamespaces, kElementCount, kNames, eRowCount, kEnvelopeRows, kEnumLists};

// A chain of "node" structs, each optional in the one above, with an optional Int "leaf" at every level.
inline const char* const kDeepNamespaces[] = {"urn:corvane:test:deep"};
inline const QUILL_SchemaName kDeepNames[] = {{0, "leaf"}, {0, "node"}};
enum { kLeaf, kNode };
enum { kDeepLevels = 20 };
struct DeepRows {
    QUILL_SchemaRow rows[2 * kDeepLevels + 1];
    constexpr DeepRows() : rows() {
        rows[0] = {0, kNode, QUILL_TYPE_STRUCT, 0};
        // Node level k (row 2k-1) and a leaf (row 2k) below node level k-1, so rows stay sorted by parent.
        for (int k = 1; k <= kDeepLevels; ++k) {
            int parent = k == 1 ? 0 : 2 * k - 3;
            rows[2 * k - 1] = {parent, kNode, QUILL_TYPE_STRUCT, QUILL_ROW_OPTIONAL};
            rows[2 * k] = {parent, kLeaf, QUILL_TYPE_INT, QUILL_ROW_OPTIONAL};
        }
    }
};
inline constexpr DeepRows kDeepRowTable;
inline const QUILL_Schema kDeep = {1, kDeepNamespaces, 2, kDeepNames, 2 * kDeepLevels + 1, kDeepRowTable.rows, nullptr};

}  // namespace sample
