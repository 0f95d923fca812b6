/*
 * Builds profiles from their parts and decides whether one is complete enough to store or join,
 * matching the security against whole values first and only then by its parts.
 */
#include "sxi/core/net/WLanConnectionProfile.h"

#include "sxi/core/net/WirelessKeys.h"

namespace Sxi::Networking {

namespace {

bool IsWpaCipher(int32_t encryption) { return encryption == WLanEncryptionTkip || encryption == WLanEncryptionAes; }

}  // namespace

// Delegates with kModeAutomatic, so both constructors set the fields the same way.
WLanConnectionProfile::WLanConnectionProfile(const String& ssid, const String& key, int32_t authentication,
                                             int32_t unicastEncryption, int32_t groupEncryption)
    : WLanConnectionProfile(ssid, key, authentication, unicastEncryption, groupEncryption, kModeAutomatic) {}

WLanConnectionProfile::WLanConnectionProfile(const String& ssid, const String& key, int32_t authentication,
                                             int32_t unicastEncryption, int32_t groupEncryption, int32_t mode)
    : ssid_(ssid), key_(key), security_(authentication, unicastEncryption, groupEncryption), mode_(mode) {}

bool WLanConnectionProfile::IsEmpty() const {
    return ssid_.Length() == 0 && key_.Length() == 0 && security_ == WLanSecurity::Unknown;
}

bool WLanConnectionProfile::IsValid() const {
    if (ssid_.Length() == 0 || ssid_.Length() > 32) return false;
    // An open profile is valid only with an empty key: Open with key "abc" is refused.
    if (security_ == WLanSecurity::Open) return key_.Length() == 0;
    if (security_ == WLanSecurity::Wep) return IsValidWepKey(key_);
    bool personal = security_.authentication == WLanAuthenticationWpaPsk ||
                    security_.authentication == WLanAuthenticationWpa2Psk;
    // Both ciphers only need to be TKIP or AES, so mixed pairs such as WPA2-PSK with AES unicast
    // and TKIP group pass.
    if (personal && IsWpaCipher(security_.groupEncryption) && IsWpaCipher(security_.unicastEncryption))
        return IsValidPassphrase(key_) || IsValidPreSharedKey(key_);
    return false;
}

}  // namespace Sxi::Networking
