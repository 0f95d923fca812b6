#pragma once
// Sxi::Networking::WLanConnectionProfile: what the setup asks an adapter to join or store: the
// network name (also the name the system stores the profile under), the key, the security and
// the connection mode. A plain value.
#include <cstdint>

#include "sxi/core/String.h"
#include "sxi/core/net/WLanSecurity.h"

namespace Sxi::Networking {

class WLanConnectionProfile {
public:
    static constexpr int32_t kModeAutomatic = 0;  // the system may connect by itself
    static constexpr int32_t kModeManual = 1;     // connect only on request

    // Empty SSID and key, WLanSecurity::Unknown, automatic mode.
    WLanConnectionProfile() = default;
    WLanConnectionProfile(const String& ssid, const String& key, int32_t authentication, int32_t unicastEncryption,
                          int32_t groupEncryption);
    WLanConnectionProfile(const String& ssid, const String& key, int32_t authentication, int32_t unicastEncryption,
                          int32_t groupEncryption, int32_t mode);

    const String& GetSsid() const { return ssid_; }
    const String& GetKey() const { return key_; }
    const WLanSecurity& GetSecurity() const { return security_; }
    int32_t GetMode() const { return mode_; }
    void SetSsid(const String& ssid) { ssid_ = ssid; }
    void SetKey(const String& key) { key_ = key; }
    void SetSecurity(const WLanSecurity& security) { security_ = security; }
    void SetMode(int32_t mode) { mode_ = mode; }

    // SSID and key empty and the security unknown (the mode is not looked at).
    bool IsEmpty() const;
    // A name of 1 to 32 units and a key that fits the security: none for an open network, a WEP
    // key for WEP, a passphrase or a 64-digit key for WPA-PSK or WPA2-PSK with TKIP or AES
    // ciphers. Every other security (enterprise, unknown, mixed open and WPA) is not valid.
    bool IsValid() const;

    // The profile as a document of the WLAN service's profile schema; empty when not valid.
    String ToXml() const;
    // The profile a document describes; the default profile when the document cannot be read. A
    // protected (sealed) key is not read: the key stays empty.
    static WLanConnectionProfile FromXml(const String& document);

private:
    String ssid_;
    String key_;
    WLanSecurity security_ = WLanSecurity::Unknown;
    int32_t mode_ = kModeAutomatic;
};

}  // namespace Sxi::Networking
