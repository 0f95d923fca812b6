/*
 * Holds the tables by which the QUILL runtime reads and writes the WLAN service's profile
 * documents, handed out as one QUILL_Schema. kNames gives each element id its namespace and name,
 * kRows lays out the tree by parent row, and kEnumLists gives the text of each enum type. The
 * struct classes' WriteXml and ParseXml pass kSchema to the runtime.
 */
#include "sxi/core/net/WLanProfileSchema.h"

namespace QUILL::Microsoft_networking_WLAN_profile_v1 {

const char kOneXNamespace[] = "http://www.microsoft.com/networking/OneX/v1/";
const char kProfileNamespace[] = "http://www.microsoft.com/networking/WLAN/profile/v1/";
const char kOneXNamespaceInDocuments[] = "http://www.microsoft.com/networking/OneX/v1";
const char kProfileNamespaceInDocuments[] = "http://www.microsoft.com/networking/WLAN/profile/v1";

namespace {

// Index 0 is the OneX namespace and index 1 the profile namespace, matching the first field of
// each kNames entry.
const char* const kNamespaces[] = {kOneXNamespace, kProfileNamespace};

// An entry's position is its id in the Element enum, so inserting a name shifts every later id;
// this table and the enum must change together and stay sorted, with uppercase names before
// lowercase ones.
const QUILL_SchemaName kNames[] = {
    {0, "OneX"},           {1, "AuthEncryption"}, {1, "EmptyStruct"},  {1, "FIPSMode"},        {1, "IHV"},
    {1, "MSM"},            {1, "PMKCacheMode"},   {1, "PMKCacheSize"}, {1, "PMKCacheTTL"},     {1, "SSID"},
    {1, "SSIDConfig"},     {1, "Security"},       {1, "SharedKey"},    {1, "WLANProfile"},     {1, "authEncryption"},
    {1, "authentication"}, {1, "autoSwitch"},     {1, "connectionMode"}, {1, "connectionType"}, {1, "connectivity"},
    {1, "encryption"},     {1, "hex"},            {1, "keyIndex"},     {1, "keyMaterial"},     {1, "keyType"},
    {1, "name"},           {1, "nonBroadcast"},   {1, "preAuthMode"},  {1, "preAuthThrottle"}, {1, "protected"},
    {1, "security"},       {1, "sharedKey"},      {1, "string"},       {1, "useOneX"},
};
static_assert(sizeof kNames / sizeof kNames[0] == 34);

const char* const kAuthentications[] = {"open", "shared", "WPA", "WPAPSK", "WPA2", "WPA2PSK", nullptr};
const char* const kConnectionModes[] = {"auto", "manual", nullptr};
const char* const kConnectionTypes[] = {"IBSS", "ESS", nullptr};
const char* const kEnabled[] = {"disabled", "enabled", nullptr};
const char* const kEncryptions[] = {"none", "WEP", "TKIP", "AES", nullptr};
const char* const kKeyTypes[] = {"networkKey", "passPhrase", nullptr};
const char* const kPhys[] = {"a", "b", "g", "n", nullptr};
// Schema type -N reads list N counting from one: kEncryptionType (-5) picks kEncryptions, where
// value 3 (Encryption_AES) is the text "AES". Each list ends with nullptr, and its order must
// match the value enum.
const char* const* const kEnumLists[] = {kAuthentications, kConnectionModes, kConnectionTypes, kEnabled,
                                         kEncryptions,     kKeyTypes,        kPhys};

constexpr int32_t kOptional = QUILL_ROW_OPTIONAL;
// Optional and unbounded together allow zero or more items, as for the phy strings and the
// authEncryption items.
constexpr int32_t kRepeated = QUILL_ROW_OPTIONAL | QUILL_ROW_UNBOUNDED;
// IHV and OneX use this and have no rows under them, so all their content counts as unknown and is
// passed over.
constexpr int32_t kSkipped = QUILL_ROW_OPTIONAL | QUILL_ROW_SKIP_UNKNOWN;
// Structures whose unknown children are passed over: documents other programs stored (or later
// versions of the schema) carry elements that are not modelled here, and those must not make the
// elements that are unreadable.
constexpr int32_t kLenient = QUILL_ROW_SKIP_UNKNOWN;
constexpr int32_t kLenientOptional = QUILL_ROW_OPTIONAL | QUILL_ROW_SKIP_UNKNOWN;
constexpr int32_t kLenientRepeated = QUILL_ROW_OPTIONAL | QUILL_ROW_UNBOUNDED | QUILL_ROW_SKIP_UNKNOWN;

// The first field is the index of the parent row, with the root naming itself, so each parent
// comes before its children: SSID (row 8) sits under SSIDConfig (row 2), and hex and name (rows 12
// and 13) under SSID. Rows with flags 0 carry none of the optional bits.
const QUILL_SchemaRow kRows[] = {
    {0, WLANProfile, QUILL_TYPE_STRUCT, kLenient},      // 0
    {0, name, QUILL_TYPE_STRING, 0},                    // 1
    {0, SSIDConfig, QUILL_TYPE_STRUCT, kLenient},       // 2
    {0, connectionType, kConnectionTypeType, 0},        // 3
    {0, connectionMode, kConnectionModeType, 0},        // 4
    {0, autoSwitch, QUILL_TYPE_BOOL, kOptional},        // 5
    {0, MSM, QUILL_TYPE_STRUCT, kLenientOptional},      // 6
    {0, IHV, QUILL_TYPE_STRUCT, kSkipped},              // 7
    {2, SSID, QUILL_TYPE_STRUCT, kLenient},             // 8
    {2, nonBroadcast, QUILL_TYPE_BOOL, kOptional},      // 9
    {6, connectivity, QUILL_TYPE_STRUCT, kLenientOptional}, // 10
    {6, security, QUILL_TYPE_STRUCT, kLenientOptional}, // 11
    {8, hex, QUILL_TYPE_STRING, kOptional},             // 12
    {8, name, QUILL_TYPE_STRING, kOptional},            // 13
    {10, string, kPhyType, kRepeated},                  // 14
    {11, authEncryption, QUILL_TYPE_STRUCT, kLenientRepeated}, // 15
    {11, sharedKey, QUILL_TYPE_STRUCT, kLenientOptional}, // 16
    {11, keyIndex, QUILL_TYPE_INT, kOptional},          // 17
    {11, PMKCacheMode, kEnabledType, kOptional},        // 18
    {11, PMKCacheTTL, QUILL_TYPE_INT, kOptional},       // 19
    {11, PMKCacheSize, QUILL_TYPE_INT, kOptional},      // 20
    {11, preAuthMode, kEnabledType, kOptional},         // 21
    {11, preAuthThrottle, QUILL_TYPE_INT, kOptional},   // 22
    {11, OneX, QUILL_TYPE_STRUCT, kSkipped},            // 23
    {15, authentication, kAuthenticationType, 0},       // 24
    {15, encryption, kEncryptionType, 0},               // 25
    {15, useOneX, QUILL_TYPE_BOOL, kOptional},          // 26
    {15, FIPSMode, QUILL_TYPE_BOOL, kOptional},         // 27
    {16, keyType, kKeyTypeType, 0},                     // 28
    {16, protected_, QUILL_TYPE_BOOL, 0},               // 29
    {16, keyMaterial, QUILL_TYPE_STRING, 0},            // 30
};
static_assert(sizeof kRows / sizeof kRows[0] == 31);

// The counts 34 and 31 are the sizes the two static_asserts check.
const QUILL_Schema kSchema = {2, kNamespaces, 34, kNames, 31, kRows, kEnumLists};

}  // namespace

const QUILL_Schema* ProfileSchema() { return &kSchema; }

bool WLANProfileStruct::WriteXml(std::string* out) const { return Struct::WriteXml(&kSchema, out, 0, 0); }

bool WLANProfileStruct::ParseXml(const char* data, uint32_t length, int parseFlags) {
    return Struct::ParseXml(&kSchema, data, length, 0, parseFlags);
}

}  // namespace QUILL::Microsoft_networking_WLAN_profile_v1
