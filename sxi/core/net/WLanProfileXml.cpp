// WLanConnectionProfile::ToXml and FromXml: the profile as a document of the WLAN service's
// profile schema, through the QUILL classes of that schema.
#include <string>

#include "quill/runtime/ReplyReader.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/Unicode.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanProfileSchema.h"
#include "sxi/core/net/WLanSsid.h"

namespace Sxi::Networking {

namespace P = QUILL::Microsoft_networking_WLAN_profile_v1;

namespace {

std::string Utf8(const String& text) {
    ByteArray bytes = text.ToUtf8(EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

String FromUtf8(const char* text) { return text ? String::FromUtf8(text) : String(); }

std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The name from the hex element: 1 to 32 bytes as pairs of digits (white space around allowed);
// false for anything else, and the caller falls back to the name element.
bool SsidFromHex(const char* text, String& ssid) {
    if (!text) return false;
    std::string digits(text);
    size_t first = digits.find_first_not_of(" \t\r\n");
    size_t last = digits.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return false;
    digits = digits.substr(first, last - first + 1);
    if (digits.size() % 2 != 0 || digits.size() > 64) return false;
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        int high = HexValue(digits[i]), low = HexValue(digits[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    ssid = SsidFromBytes(bytes);
    return true;
}

bool IsHex64(const String& key) {
    if (key.Length() != 64) return false;
    for (int32_t i = 0; i < key.Length(); ++i) {
        char16_t unit = key[i];
        if (unit > 0x7f || HexValue(static_cast<char>(unit)) < 0) return false;
    }
    return true;
}

int32_t AuthenticationFromDocument(int32_t value) {
    switch (value) {
    case P::Auth_open: return WLanAuthenticationOpen;
    case P::Auth_shared: return WLanAuthenticationSharedKey;
    case P::Auth_WPA: return WLanAuthenticationWpa;
    case P::Auth_WPAPSK: return WLanAuthenticationWpaPsk;
    case P::Auth_WPA2: return WLanAuthenticationWpa2;
    case P::Auth_WPA2PSK: return WLanAuthenticationWpa2Psk;
    default: return WLanAuthenticationUnknown;
    }
}

int32_t EncryptionFromDocument(int32_t value) {
    switch (value) {
    case P::Encryption_none: return WLanEncryptionNone;
    case P::Encryption_WEP: return WLanEncryptionWep;
    case P::Encryption_TKIP: return WLanEncryptionTkip;
    case P::Encryption_AES: return WLanEncryptionAes;
    default: return WLanEncryptionUnknown;
    }
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// Skips blank bytes and processing instructions (the declaration may name an encoding that the
// bytes handed to the reader no longer have).
size_t PrologEnd(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (Unicode::IsWhiteSpace(byte)) {
            ++at;
        } else if (bytes.compare(at, 2, "<?") == 0) {
            size_t end = bytes.find("?>", at + 2);
            at = end == std::string::npos ? bytes.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

}  // namespace

String WLanConnectionProfile::ToXml() const {
    if (!IsValid()) return String();
    // The name is what XML carries of the SSID; when that is not all of it (or the SSID is not
    // text), the hex element gives its exact bytes.
    String storedName = ProfileNameOfSsid(ssid_);
    std::string name = Utf8(storedName);

    P::SSIDStruct ssidStruct;
    if (storedName != ssid_) ssidStruct.SetHex(HexOf(SsidBytes(ssid_)).c_str());
    ssidStruct.SetName(name.c_str());
    P::SSIDConfigStruct ssidConfig;
    ssidConfig.SetSSID(ssidStruct);

    P::AuthEncryptionStruct authEncryption;
    if (security_ == WLanSecurity::Open) {
        authEncryption.SetAuthentication(P::Auth_open);
        authEncryption.SetEncryption(P::Encryption_none);
    } else if (security_ == WLanSecurity::Wep) {
        authEncryption.SetAuthentication(P::Auth_open);
        authEncryption.SetEncryption(P::Encryption_WEP);
    } else {
        // A valid profile that is neither open nor WEP is WPA-PSK or WPA2-PSK with TKIP or AES.
        authEncryption.SetAuthentication(security_.authentication == WLanAuthenticationWpaPsk ? P::Auth_WPAPSK
                                                                                              : P::Auth_WPA2PSK);
        authEncryption.SetEncryption(security_.unicastEncryption == WLanEncryptionTkip ? P::Encryption_TKIP
                                                                                       : P::Encryption_AES);
    }

    P::MSMStruct msm;
    P::SecurityStruct security = msm.GetOrCreateSecurity();
    security.GetAuthEncryption().Append(authEncryption);
    if (security_ != WLanSecurity::Open) {
        P::SharedKeyStruct sharedKey;
        bool networkKey = security_ == WLanSecurity::Wep || IsHex64(key_);
        sharedKey.SetKeyType(networkKey ? P::Key_networkKey : P::Key_passPhrase);
        sharedKey.SetProtected(false);
        sharedKey.SetKeyMaterial(Utf8(key_).c_str());
        security.SetSharedKey(sharedKey);
    }

    P::WLANProfileStruct profile;
    profile.SetName(name.c_str());
    profile.SetSSIDConfig(ssidConfig);
    profile.SetConnectionType(P::Type_ESS);
    profile.SetConnectionMode(mode_ == kModeManual ? P::Mode_manual : P::Mode_auto);
    profile.SetAutoSwitch(true);
    profile.SetMSM(msm);

    std::string document;
    if (!profile.WriteXml(&document)) return String();
    // The service names its namespace without the schema table's trailing "/".
    document = ReplaceAll(document, Quoted(P::kProfileNamespace), Quoted(P::kProfileNamespaceInDocuments));
    return String::FromUtf8(document.data(), static_cast<int32_t>(document.size()));
}

WLanConnectionProfile WLanConnectionProfile::FromXml(const String& document) {
    std::string bytes = Utf8(document);
    bytes = ReplaceAll(bytes, Quoted(P::kProfileNamespaceInDocuments), Quoted(P::kProfileNamespace));
    bytes = ReplaceAll(bytes, Quoted(P::kOneXNamespaceInDocuments), Quoted(P::kOneXNamespace));
    size_t start = PrologEnd(bytes);

    P::WLANProfileStruct profile;
    // Quiet: a refused document must not reach the log with its key around the error.
    if (!profile.ParseXml(bytes.data() + start, static_cast<uint32_t>(bytes.size() - start), QUILL_PARSE_QUIET)) {
        return WLanConnectionProfile();
    }

    WLanConnectionProfile result;
    P::SSIDStruct ssid = profile.GetSSIDConfig().GetSSID();
    if (ssid.Get()) {
        String name;
        // Without the hex element the name's UTF-8 bytes are the SSID's, as for the service.
        const char* text = ssid.GetName();
        result.ssid_ = SsidFromHex(ssid.GetHex(), name) ? name : SsidFromBytes(std::string(text ? text : ""));
    }
    result.mode_ = profile.GetConnectionMode() == P::Mode_manual ? kModeManual : kModeAutomatic;

    P::SecurityStruct security = profile.GetMSM().GetSecurity();
    auto items = security.GetAuthEncryption();
    if (security.Get() && items.Begin() != items.End()) {
        P::AuthEncryptionStruct first = *items.Begin();
        int32_t cipher = EncryptionFromDocument(first.GetEncryption());
        result.security_ = WLanSecurity(AuthenticationFromDocument(first.GetAuthentication()), cipher, cipher);
    } else {
        result.security_ = WLanSecurity::Open;
    }
    if (result.security_ != WLanSecurity::Open) {
        P::SharedKeyStruct sharedKey = security.GetSharedKey();
        // A protected key is the service's sealed form: it cannot be used here.
        if (sharedKey.Get() && !sharedKey.GetProtected()) result.key_ = FromUtf8(sharedKey.GetKeyMaterial());
    }
    return result;
}

}  // namespace Sxi::Networking
