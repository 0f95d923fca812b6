#pragma once
// The QUILL schema of the WLAN service's profile documents (version 1 of the profile schema, with
// the 802.1X part only as a place to skip) and the typed structure classes over it, in the form
// the protocol generator gives its modules. Only what an open or pre-shared-key network needs is
// modelled; IHV and OneX content, and any element the schema does not know, is skipped when read.
#include <cstdint>
#include <string>

#include "quill/client/Array.h"
#include "quill/client/Struct.h"
#include "quill/runtime/Schema.h"

namespace QUILL::Microsoft_networking_WLAN_profile_v1 {

// The namespaces as the schema stores them (with a trailing "/"), and as documents write them.
extern const char kOneXNamespace[];
extern const char kProfileNamespace[];
extern const char kOneXNamespaceInDocuments[];
extern const char kProfileNamespaceInDocuments[];

// Element ids: the position in the name table (namespace, then name, in strcmp order).
enum Element : int32_t {
    OneX = 0,
    AuthEncryption = 1,
    EmptyStruct = 2,
    FIPSMode = 3,
    IHV = 4,
    MSM = 5,
    PMKCacheMode = 6,
    PMKCacheSize = 7,
    PMKCacheTTL = 8,
    SSID = 9,
    SSIDConfig = 10,
    Security = 11,
    SharedKey = 12,
    WLANProfile = 13,
    authEncryption = 14,
    authentication = 15,
    autoSwitch = 16,
    connectionMode = 17,
    connectionType = 18,
    connectivity = 19,
    encryption = 20,
    hex = 21,
    keyIndex = 22,
    keyMaterial = 23,
    keyType = 24,
    name = 25,
    nonBroadcast = 26,
    preAuthMode = 27,
    preAuthThrottle = 28,
    protected_ = 29,
    security = 30,
    sharedKey = 31,
    string = 32,
    useOneX = 33,
};

// Enum types (schema type -N uses list N) and their values (the index in the list).
enum EnumType : int32_t {
    kAuthenticationType = -1,
    kConnectionModeType = -2,
    kConnectionTypeType = -3,
    kEnabledType = -4,
    kEncryptionType = -5,
    kKeyTypeType = -6,
    kPhyType = -7,
};
enum AuthenticationValue : int32_t { Auth_open, Auth_shared, Auth_WPA, Auth_WPAPSK, Auth_WPA2, Auth_WPA2PSK };
enum ConnectionModeValue : int32_t { Mode_auto, Mode_manual };
enum ConnectionTypeValue : int32_t { Type_IBSS, Type_ESS };
enum EncryptionValue : int32_t { Encryption_none, Encryption_WEP, Encryption_TKIP, Encryption_AES };
enum KeyTypeValue : int32_t { Key_networkKey, Key_passPhrase };

const QUILL_Schema* ProfileSchema();

class SSIDStruct : public Struct {
public:
    SSIDStruct() : Struct(SSID) {}
    explicit SSIDStruct(QUILL_Member* node) : Struct(node) {}
    const char* GetName() const { return QUILL_XML_Get_String(node_, name); }
    bool SetName(const char* value) { return QUILL_XML_Set_String(node_, name, value) != nullptr; }
    const char* GetHex() const { return QUILL_XML_Get_String(node_, hex); }
    bool SetHex(const char* value) { return QUILL_XML_Set_String(node_, hex, value) != nullptr; }
};

class SSIDConfigStruct : public Struct {
public:
    SSIDConfigStruct() : Struct(SSIDConfig) {}
    explicit SSIDConfigStruct(QUILL_Member* node) : Struct(node) {}
    // A view; of null when absent.
    SSIDStruct GetSSID() const { return SSIDStruct(QUILL_XML_Get_Struct(node_, SSID)); }
    SSIDStruct SetSSID(const SSIDStruct& value) { return SSIDStruct(SetStructMember(SSID, value.Get())); }
};

class AuthEncryptionStruct : public Struct {
public:
    AuthEncryptionStruct() : Struct(AuthEncryption) {}
    explicit AuthEncryptionStruct(QUILL_Member* node) : Struct(node) {}
    // -1 for a text outside the list (and when absent).
    int32_t GetAuthentication() const { return QUILL_XML_Get_Enum(node_, authentication, kAuthenticationType, -1); }
    bool SetAuthentication(int32_t value) {
        return QUILL_XML_Set_Enum(node_, authentication, kAuthenticationType, value) != nullptr;
    }
    int32_t GetEncryption() const { return QUILL_XML_Get_Enum(node_, encryption, kEncryptionType, -1); }
    bool SetEncryption(int32_t value) { return QUILL_XML_Set_Enum(node_, encryption, kEncryptionType, value) != nullptr; }
};

class SharedKeyStruct : public Struct {
public:
    SharedKeyStruct() : Struct(SharedKey) {}
    explicit SharedKeyStruct(QUILL_Member* node) : Struct(node) {}
    int32_t GetKeyType() const { return QUILL_XML_Get_Enum(node_, keyType, kKeyTypeType, -1); }
    bool SetKeyType(int32_t value) { return QUILL_XML_Set_Enum(node_, keyType, kKeyTypeType, value) != nullptr; }
    bool GetProtected() const { return QUILL_XML_Get_Bool(node_, protected_, 0) != 0; }
    bool SetProtected(bool value) { return QUILL_XML_Set_Bool(node_, protected_, value ? 1 : 0) != nullptr; }
    const char* GetKeyMaterial() const { return QUILL_XML_Get_String(node_, keyMaterial); }
    bool SetKeyMaterial(const char* value) { return QUILL_XML_Set_String(node_, keyMaterial, value) != nullptr; }
};

// Only views: the security element is made through its MSM.
class SecurityStruct : public Struct {
public:
    explicit SecurityStruct(QUILL_Member* node) : Struct(node) {}
    // The authEncryption items, which are direct children of the security element.
    StructArray<AuthEncryptionStruct, authEncryption> GetAuthEncryption() const {
        return StructArray<AuthEncryptionStruct, authEncryption>(node_);
    }
    bool HasAuthEncryption() const { return QUILL_XML_Get_Struct(node_, authEncryption) != nullptr; }
    SharedKeyStruct GetSharedKey() const { return SharedKeyStruct(QUILL_XML_Get_Struct(node_, sharedKey)); }
    SharedKeyStruct SetSharedKey(const SharedKeyStruct& value) {
        return SharedKeyStruct(SetStructMember(sharedKey, value.Get()));
    }
};

class MSMStruct : public Struct {
public:
    MSMStruct() : Struct(MSM) {}
    explicit MSMStruct(QUILL_Member* node) : Struct(node) {}
    // Reading: a view (of null when absent). Writing: the existing security, or a new empty one.
    SecurityStruct GetSecurity() const { return SecurityStruct(QUILL_XML_Get_Struct(node_, security)); }
    SecurityStruct GetOrCreateSecurity() {
        QUILL_Member* found = QUILL_XML_Get_Struct(node_, security);
        return SecurityStruct(found ? found : ResetStructMember(security));
    }
};

class WLANProfileStruct : public Struct {
public:
    WLANProfileStruct() : Struct(WLANProfile) {}
    explicit WLANProfileStruct(QUILL_Member* node) : Struct(node) {}

    const char* GetName() const { return QUILL_XML_Get_String(node_, name); }
    bool SetName(const char* value) { return QUILL_XML_Set_String(node_, name, value) != nullptr; }
    int32_t GetConnectionType() const { return QUILL_XML_Get_Enum(node_, connectionType, kConnectionTypeType, -1); }
    bool SetConnectionType(int32_t value) {
        return QUILL_XML_Set_Enum(node_, connectionType, kConnectionTypeType, value) != nullptr;
    }
    int32_t GetConnectionMode() const { return QUILL_XML_Get_Enum(node_, connectionMode, kConnectionModeType, -1); }
    bool SetConnectionMode(int32_t value) {
        return QUILL_XML_Set_Enum(node_, connectionMode, kConnectionModeType, value) != nullptr;
    }
    bool GetAutoSwitch() const { return QUILL_XML_Get_Bool(node_, autoSwitch, 0) != 0; }
    bool SetAutoSwitch(bool value) { return QUILL_XML_Set_Bool(node_, autoSwitch, value ? 1 : 0) != nullptr; }
    SSIDConfigStruct GetSSIDConfig() const { return SSIDConfigStruct(QUILL_XML_Get_Struct(node_, SSIDConfig)); }
    SSIDConfigStruct SetSSIDConfig(const SSIDConfigStruct& value) {
        return SSIDConfigStruct(SetStructMember(SSIDConfig, value.Get()));
    }
    MSMStruct GetMSM() const { return MSMStruct(QUILL_XML_Get_Struct(node_, MSM)); }
    MSMStruct SetMSM(const MSMStruct& value) { return MSMStruct(SetStructMember(MSM, value.Get())); }

    // The document (the declaration, then the profile); false when it cannot be written.
    bool WriteXml(std::string* out) const;
    // Reads one document into this struct; parseFlags are the reader's creation flags.
    bool ParseXml(const char* data, uint32_t length, int parseFlags);
};

}  // namespace QUILL::Microsoft_networking_WLAN_profile_v1
