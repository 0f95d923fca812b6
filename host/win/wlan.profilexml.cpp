// Profile documents of the WLAN service, read with expat and written by hand.
#include "host/win/wlan.profilexml.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "host/win/wide.h"
#include "host/win/wlanapi.h"

namespace hostwin::wlan {

// The root element and every child that OnlyKnown accepts must carry this namespace URI, compared
// exactly as expat reports it.
const char kProfileNamespace[] = "http://www.microsoft.com/networking/WLAN/profile/v1";
const char kOneXNamespace[] = "http://www.microsoft.com/networking/OneX/v1";

namespace {

// Far above any profile; stops a caller's runaway document before expat sees it.
constexpr size_t kMaxDocumentBytes = 256 * 1024;
// Start stops the parse as soon as more than this many elements are open at once.
constexpr int kWlanProfilexmlMaxDepth = 24;

// One element of the parsed tree. ns and name are the two halves of expat's namespaced name, and
// ns is empty when the element has no namespace. text gathers all of the element's own character
// data untrimmed. children are owned by the node, and parent is a back pointer that End uses to
// climb.
struct WlanProfilexmlNode {
    std::string ns, name, text;
    std::vector<std::unique_ptr<WlanProfilexmlNode>> children;
    WlanProfilexmlNode* parent = nullptr;

    // Returns the first child with that local name, whatever its namespace; any later duplicates
    // are never looked at.
    const WlanProfilexmlNode* Child(std::string_view wanted) const {
        for (auto& child : children)
            if (child->name == wanted) return child.get();
        return nullptr;
    }
};

// Parse state the expat callbacks share through the user-data pointer. current is the innermost
// open element and is null before the root opens and after it closes. depth counts open elements,
// and failed records a stop that a callback asked for.
struct WlanProfilexmlReader {
    std::unique_ptr<WlanProfilexmlNode> root;
    WlanProfilexmlNode* current = nullptr;
    int depth = 0;
    bool failed = false;
    XML_Parser parser = nullptr;
};

// Marks the reader failed and stops expat without the option to resume, so XML_Parse returns an
// error.
void Stop(WlanProfilexmlReader& reader) {
    reader.failed = true;
    XML_StopParser(reader.parser, XML_FALSE);
}

void XMLCALL Start(void* data, const XML_Char* qualified, const XML_Char**) {
    auto& reader = *static_cast<WlanProfilexmlReader*>(data);
    // The depth counts even the element that causes the stop, so a 25th nested level ends the
    // parse.
    if (++reader.depth > kWlanProfilexmlMaxDepth) return Stop(reader);
    auto node = std::make_unique<WlanProfilexmlNode>();
    std::string_view name(qualified);
    // With XML_ParserCreateNS and a space separator, a namespaced name arrives as "uri local", for
    // example the profile URI, a space, then "name". A name without a space has no namespace.
    size_t split = name.find(' ');
    if (split != std::string_view::npos) {
        node->ns = std::string(name.substr(0, split));
        node->name = std::string(name.substr(split + 1));
    } else {
        node->name = std::string(name);
    }
    WlanProfilexmlNode* made = node.get();
    if (!reader.current) {
        // A second element at top level stops the parse, so only one root is ever kept.
        if (reader.root) return Stop(reader);
        reader.root = std::move(node);
    } else {
        node->parent = reader.current;
        reader.current->children.push_back(std::move(node));
    }
    // The raw pointer stays valid after the move, because the node is now owned by root or by its
    // parent's children.
    reader.current = made;
}

void XMLCALL End(void* data, const XML_Char*) {
    auto& reader = *static_cast<WlanProfilexmlReader*>(data);
    --reader.depth;
    // Closing the root leaves current null; if another element follows, Start then treats it as a
    // second root.
    if (reader.current) reader.current = reader.current->parent;
}

void XMLCALL Characters(void* data, const XML_Char* text, int length) {
    auto& reader = *static_cast<WlanProfilexmlReader*>(data);
    // expat may deliver one element's text in several pieces, so the pieces are appended. Text
    // between child elements is gathered into the parent as well.
    if (reader.current) reader.current->text.append(text, static_cast<size_t>(length));
}

// Documents with a DTD are refused: the service's schema has none, and entities could expand.
void XMLCALL Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Stop(*static_cast<WlanProfilexmlReader*>(data));
}

std::unique_ptr<WlanProfilexmlNode> Parse(const std::string& utf8) {
    WlanProfilexmlReader reader;
    // The space separator is what Start splits on; if no parser can be made, the whole read fails.
    reader.parser = XML_ParserCreateNS("UTF-8", ' ');
    if (!reader.parser) return nullptr;
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, Start, End);
    XML_SetCharacterDataHandler(reader.parser, Characters);
    XML_SetStartDoctypeDeclHandler(reader.parser, Doctype);
    // The whole document goes to expat in one final call, and the parser is freed before either
    // result is checked.
    bool ok = XML_Parse(reader.parser, utf8.data(), static_cast<int>(utf8.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(reader.parser);
    // Either an expat error or a stop from a callback yields no tree.
    if (!ok || reader.failed) return nullptr;
    return std::move(reader.root);
}

std::string Trim(std::string_view text) {
    // For empty or all-whitespace text both searches give npos, so the result is an empty string.
    size_t start = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
    return start == std::string_view::npos ? std::string() : std::string(text.substr(start, end - start + 1));
}

std::optional<bool> Boolean(const WlanProfilexmlNode* node) {
    std::string value = Trim(node->text);
    // Only these four exact spellings count, after trimming. "True" or "yes" give nullopt, which
    // the callers turn into a rejection.
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    return std::nullopt;
}

bool IsHex(std::string_view text) {
    // An empty text counts as hex, so callers check the length themselves.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool OneOf(const std::string& value, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return value == word; });
}

// Every child of an element is one the service knows there (and in the profile namespace).
bool OnlyKnown(const WlanProfilexmlNode& node, std::initializer_list<const char*> names) {
    return std::all_of(node.children.begin(), node.children.end(), [&](const std::unique_ptr<WlanProfilexmlNode>& child) {
        if (child->name == "OneX") return child->ns == kOneXNamespace;  // its inside is 802.1X business
        // A child in any other namespace, or with a name not in the list, makes the whole element
        // fail.
        return child->ns == kProfileNamespace && OneOf(child->name, names);
    });
}

// Thrown by Require to carry a WLAN_REASON_CODE out of Judge; ReadProfileXml catches it.
struct Rejection {
    DWORD reason;
};

void Require(bool condition, DWORD reason) {
    if (!condition) throw Rejection{reason};
}

std::string SsidFrom(const WlanProfilexmlNode& ssid) {
    // The hexadecimal form is the exact one (a name may not survive XML); it is read first.
    if (const WlanProfilexmlNode* hex = ssid.Child("hex")) {
        std::string digits = Trim(hex->text);
        // Two hex digits per byte and at most 64 digits, so the SSID is 1 to 32 bytes. "4142"
        // gives two bytes, while "414" and "41G2" are rejected.
        Require(!digits.empty() && digits.size() % 2 == 0 && digits.size() <= 64 && IsHex(digits),
                WLAN_REASON_CODE_PROFILE_SSID_INVALID);
        std::string bytes;
        // Each pair is read in base 16; IsHex has already checked every digit, so stoi always has
        // a number to read.
        for (size_t i = 0; i < digits.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        return bytes;
    }
    const WlanProfilexmlNode* name = ssid.Child("name");
    // Without hex, the name is used exactly as written, untrimmed, and must be 1 to 32 bytes of
    // UTF-8.
    Require(name && !name->text.empty() && name->text.size() <= 32, WLAN_REASON_CODE_PROFILE_SSID_INVALID);
    return name->text;
}

// Tells whether the key fits the encryption and keyType that Judge has already accepted.
bool ValidKey(const sim::WlanProfile& profile) {
    const std::string& key = profile.key;
    // WEP takes a networkKey of either 10 or 26 hex digits, or 5 or 13 characters of any kind.
    if (profile.encryption == "WEP")
        return profile.keyType == "networkKey" && (((key.size() == 10 || key.size() == 26) && IsHex(key)) ||
                                                   key.size() == 5 || key.size() == 13);
    // For other ciphers, a passPhrase is 8 to 63 printable ASCII characters; any other keyType
    // must be networkKey with exactly 64 hex digits.
    bool printable = std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (profile.keyType == "passPhrase") return key.size() >= 8 && key.size() <= 63 && printable;
    return profile.keyType == "networkKey" && key.size() == 64 && IsHex(key);
}

// Checks the tree in a fixed order and throws a Rejection at the first problem, so the reason code
// names the earliest step that failed. The MSM part and the shared key are optional, and any
// profile fields that are not reached keep their defaults.
sim::WlanProfile Judge(const WlanProfilexmlNode& root, sim::Wlan& service) {
    Require(root.ns == kProfileNamespace && root.name == "WLANProfile", WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
    Require(OnlyKnown(root, {"name", "SSIDConfig", "connectionType", "connectionMode", "autoSwitch", "MSM", "IHV"}),
            WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
    sim::WlanProfile profile;
    const WlanProfilexmlNode* name = root.Child("name");
    // The name's length is limited in UTF-16 units so it fits the API's name arrays with a
    // terminator; the name is stored untrimmed.
    Require(name && !name->text.empty() && FromUtf8(name->text).size() < WLAN_MAX_NAME_LENGTH,
            WLAN_REASON_CODE_INVALID_PROFILE_NAME);
    profile.name = name->text;

    const WlanProfilexmlNode* config = root.Child("SSIDConfig");
    Require(config && OnlyKnown(*config, {"SSID", "nonBroadcast"}), WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
    const WlanProfilexmlNode* ssid = config->Child("SSID");
    // A bad SSID element reports the SSID reason code, not the schema one.
    Require(ssid && OnlyKnown(*ssid, {"hex", "name"}), WLAN_REASON_CODE_PROFILE_SSID_INVALID);
    profile.ssid = SsidFrom(*ssid);
    if (const WlanProfilexmlNode* hidden = config->Child("nonBroadcast")) {
        auto value = Boolean(hidden);
        Require(value.has_value(), WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
        profile.nonBroadcast = *value;
    }
    const WlanProfilexmlNode* type = root.Child("connectionType");
    Require(type && Trim(type->text) == "ESS", WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
    if (const WlanProfilexmlNode* mode = root.Child("connectionMode")) {
        std::string value = Trim(mode->text);
        Require(value == "auto" || value == "manual", WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
        profile.manual = value == "manual";
    }
    // autoSwitch must hold a valid boolean, but its value is not kept.
    if (const WlanProfilexmlNode* autoSwitch = root.Child("autoSwitch")) Require(Boolean(autoSwitch).has_value(), WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);

    const WlanProfilexmlNode* msm = root.Child("MSM");
    const WlanProfilexmlNode* security = msm ? msm->Child("security") : nullptr;
    if (msm) Require(OnlyKnown(*msm, {"connectivity", "security"}), WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
    // With no MSM element, or no security element inside it, the profile is returned as an open
    // network.
    if (!security) return profile;  // an open network
    Require(OnlyKnown(*security, {"authEncryption", "sharedKey", "keyIndex", "PMKCacheMode", "PMKCacheTTL", "PMKCacheSize",
                                  "preAuthMode", "preAuthThrottle"}),
            WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
    const WlanProfilexmlNode* pair = security->Child("authEncryption");
    Require(pair && OnlyKnown(*pair, {"authentication", "encryption", "useOneX", "FIPSMode"}),
            WLAN_REASON_CODE_SECURITY_PROFILE_INVALID);
    const WlanProfilexmlNode* authentication = pair->Child("authentication");
    const WlanProfilexmlNode* encryption = pair->Child("encryption");
    Require(authentication && encryption, WLAN_REASON_CODE_SECURITY_PROFILE_INVALID);
    profile.authentication = Trim(authentication->text);
    profile.encryption = Trim(encryption->text);
    if (const WlanProfilexmlNode* oneX = pair->Child("useOneX")) {
        auto value = Boolean(oneX);
        Require(value.has_value(), WLAN_REASON_CODE_SECURITY_PROFILE_INVALID);
        profile.oneX = *value;
    }
    const std::string& auth = profile.authentication;
    const std::string& cipher = profile.encryption;
    // The accepted pairs are: open with none or WEP; shared with WEP; WPAPSK or WPA2PSK with TKIP
    // or AES and no 802.1X; and WPA or WPA2 with TKIP or AES, only when useOneX is true. For
    // example, WPA2PSK with AES and useOneX true is rejected.
    bool allowed = (auth == "open" && (cipher == "none" || cipher == "WEP")) || (auth == "shared" && cipher == "WEP") ||
                   (OneOf(auth, {"WPAPSK", "WPA2PSK"}) && OneOf(cipher, {"TKIP", "AES"}) && !profile.oneX) ||
                   (OneOf(auth, {"WPA", "WPA2"}) && OneOf(cipher, {"TKIP", "AES"}) && profile.oneX);
    Require(allowed, WLAN_REASON_CODE_SECURITY_PROFILE_INVALID);

    const WlanProfilexmlNode* shared = security->Child("sharedKey");
    bool needsKey = cipher == "WEP" || OneOf(auth, {"WPAPSK", "WPA2PSK"});
    // A sharedKey must be present exactly when the pair needs one: WPA2 over 802.1X must have
    // none, and WPA2PSK must have one.
    Require(needsKey == (shared != nullptr), WLAN_REASON_CODE_SECURITY_PROFILE_INVALID);
    if (!shared) return profile;
    Require(OnlyKnown(*shared, {"keyType", "protected", "keyMaterial"}), WLAN_REASON_CODE_SECURITY_PROFILE_INVALID);
    const WlanProfilexmlNode* keyType = shared->Child("keyType");
    const WlanProfilexmlNode* isProtected = shared->Child("protected");
    const WlanProfilexmlNode* material = shared->Child("keyMaterial");
    Require(keyType && isProtected && material && Boolean(isProtected).has_value(), WLAN_REASON_CODE_SECURITY_PROFILE_INVALID);
    profile.keyType = Trim(keyType->text);
    // The Require above has already shown that protected holds a valid boolean.
    if (*Boolean(isProtected)) {
        // A protected key is trimmed and handed to the service to unprotect; if that fails, the
        // reason is WLAN_REASON_CODE_PROTECTED_KEY_UNREADABLE.
        auto key = service.UnprotectKey(Trim(material->text));
        Require(key.has_value(), WLAN_REASON_CODE_PROTECTED_KEY_UNREADABLE);
        profile.key = *key;
    } else {
        // A plain key is kept exactly as written, spaces included.
        profile.key = material->text;
    }
    Require(ValidKey(profile), WLAN_REASON_CODE_PROFILE_KEY_INVALID);
    return profile;
}

std::string Escape(std::string_view text) {
    // Works in UTF-16 so that each character is judged as one unit before the text is converted
    // back.
    std::u16string wide = FromUtf8(text);
    std::u16string out;
    for (char16_t c : wide) {
        switch (c) {
            // Escapes the four markup characters, so "a<b" becomes "a&lt;b"; an apostrophe is left
            // as it is.
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            default:
                // Characters XML cannot carry become U+FFFD; the SSID's hex element keeps the truth.
                out.push_back(c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' ? char16_t(0xFFFD) : c);
        }
    }
    return ToUtf8(out);
}

std::string Hex(std::string_view bytes) {
    // Uppercase digits with the high nibble first, so a byte of 255 becomes "FF".
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

}  // namespace

std::optional<sim::WlanProfile> ReadProfileXml(std::u16string_view document, sim::Wlan& service, DWORD* reason) {
    *reason = WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA;
    std::string utf8 = ToUtf8(document);
    // The limit applies to the UTF-8 form, which can be longer than the UTF-16 input.
    if (utf8.size() > kMaxDocumentBytes) return std::nullopt;
    std::unique_ptr<WlanProfilexmlNode> root = Parse(utf8);
    if (!root) return std::nullopt;
    try {
        sim::WlanProfile profile = Judge(*root, service);
        *reason = WLAN_REASON_CODE_SUCCESS;
        return profile;
    } catch (const Rejection& rejection) {
        *reason = rejection.reason;
        return std::nullopt;
    }
}

// Builds the document in UTF-8 with tab indents and CRLF line ends, and converts it to UTF-16 only
// at the end.
std::u16string WriteProfileXml(const sim::WlanProfile& profile, bool plainKey, sim::Wlan& service) {
    std::string xml = "<?xml version=\"1.0\"?>\r\n<WLANProfile xmlns=\"" + std::string(kProfileNamespace) + "\">\r\n";
    xml += "\t<name>" + Escape(profile.name) + "</name>\r\n";
    // The SSID is written both as hex and as an escaped name. ReadProfileXml reads the hex first,
    // so a written document reads back the exact bytes.
    xml += "\t<SSIDConfig>\r\n\t\t<SSID>\r\n\t\t\t<hex>" + Hex(profile.ssid) + "</hex>\r\n\t\t\t<name>" + Escape(profile.ssid) +
           "</name>\r\n\t\t</SSID>\r\n";
    // nonBroadcast appears only when it is true, while connectionMode and the MSM security block
    // are always written, even for an open profile.
    if (profile.nonBroadcast) xml += "\t\t<nonBroadcast>true</nonBroadcast>\r\n";
    xml += "\t</SSIDConfig>\r\n\t<connectionType>ESS</connectionType>\r\n";
    xml += std::string("\t<connectionMode>") + (profile.manual ? "manual" : "auto") + "</connectionMode>\r\n";
    xml += "\t<MSM>\r\n\t\t<security>\r\n\t\t\t<authEncryption>\r\n";
    xml += "\t\t\t\t<authentication>" + profile.authentication + "</authentication>\r\n";
    xml += "\t\t\t\t<encryption>" + profile.encryption + "</encryption>\r\n";
    xml += std::string("\t\t\t\t<useOneX>") + (profile.oneX ? "true" : "false") + "</useOneX>\r\n";
    xml += "\t\t\t</authEncryption>\r\n";
    // A sharedKey element is written only for a profile with a keyType; protected is false exactly
    // when the key goes out as plain text.
    if (!profile.keyType.empty()) {
        xml += "\t\t\t<sharedKey>\r\n\t\t\t\t<keyType>" + profile.keyType + "</keyType>\r\n";
        xml += std::string("\t\t\t\t<protected>") + (plainKey ? "false" : "true") + "</protected>\r\n";
        xml += "\t\t\t\t<keyMaterial>" + (plainKey ? Escape(profile.key) : service.ProtectKey(profile.key)) + "</keyMaterial>\r\n";
        xml += "\t\t\t</sharedKey>\r\n";
    }
    if (profile.oneX)
        xml += "\t\t\t<OneX xmlns=\"" + std::string(kOneXNamespace) + "\">\r\n\t\t\t\t<authMode>machineOrUser</authMode>\r\n\t\t\t</OneX>\r\n";
    // foreignXml is inserted verbatim just before the closing root tag.
    xml += "\t\t</security>\r\n\t</MSM>\r\n" + profile.foreignXml + "</WLANProfile>";
    return FromUtf8(xml);
}

}  // namespace hostwin::wlan
