#include "quill/client/Redact.h"

#include <cstring>
#include <strings.h>

namespace {

// Members of the router protocols whose values must never reach a log: the administrator password,
// the Wi-Fi passphrase and WEP keys, the RADIUS shared key, PPPoE/PPTP/Telstra passwords, the guest
// password, the cloud ownership token and the WPS PINs.
const char* const kSecretMembers[] = {
    "adminPassword", "passphrase", "key1", "key2", "key3", "key4", "sharedKey", "password",
    "guestPassword", "ownerSessionToken", "clientPIN", "serverPIN",
};

const char* const kSecretHeaders[] = {"authorization:", "x-orla-authorization:", "proxy-authorization:"};

}  // namespace

bool QUILL_Redact_IsSecretMember(const char* name, size_t length) {
    for (const char* secret : kSecretMembers) {
        if (strlen(secret) == length && memcmp(secret, name, length) == 0) return true;
    }
    return false;
}

std::string QUILL_Redact_Headers(const char* bytes, size_t count) {
    std::string out;
    out.reserve(count);
    size_t start = 0;
    while (start < count) {
        size_t end = start;
        while (end < count && bytes[end] != '\n') ++end;
        size_t lineEnd = end < count ? end + 1 : end;  // the line with its line feed
        const char* line = bytes + start;
        size_t length = lineEnd - start;
        bool secret = false;
        for (const char* header : kSecretHeaders) {
            size_t nameLength = strlen(header);
            if (length >= nameLength && strncasecmp(line, header, nameLength) == 0) {
                out.append(line, nameLength);
                out.append(" ***");
                if (end > start && bytes[end - 1] == '\r') out.push_back('\r');
                if (end < count) out.push_back('\n');
                secret = true;
                break;
            }
        }
        if (!secret) out.append(line, length);
        start = lineEnd;
    }
    return out;
}

std::string QUILL_Redact_Url(const char* url) {
    if (!url) return std::string();
    std::string text(url);
    size_t scheme = text.find("://");
    if (scheme == std::string::npos) return text;
    size_t authority = scheme + 3;
    size_t authorityEnd = text.find_first_of("/?#", authority);
    if (authorityEnd == std::string::npos) authorityEnd = text.size();
    size_t at = text.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authority) return text;
    return text.substr(0, authority) + "***@" + text.substr(at + 1);
}

void QUILL_JsonRedactor::Reset() {
    depth_ = 0;
    expectKey_ = false;
    inString_ = false;
    escape_ = false;
    stringIsKey_ = false;
    hiding_ = false;
    secretValue_ = false;
    keyLength_ = 0;
    keyOverflow_ = false;
    keyEscaped_ = false;
}

void QUILL_JsonRedactor::Feed(const char* bytes, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (inString_) {
            if (escape_) {
                escape_ = false;
            } else if (c == '\\') {
                escape_ = true;
                if (stringIsKey_) keyEscaped_ = true;
            } else if (c == '"') {
                inString_ = false;
                if (hiding_) {
                    out->append("***");
                    hiding_ = false;
                    secretValue_ = false;
                }
                out->push_back(c);
                continue;
            } else if (stringIsKey_) {
                if (keyLength_ < kMaxKey) {
                    key_[keyLength_++] = c;
                } else {
                    keyOverflow_ = true;
                }
            }
            if (!hiding_) out->push_back(c);
            continue;
        }
        out->push_back(c);
        switch (c) {
            case '"':
                inString_ = true;
                stringIsKey_ = depth_ > 0 && depth_ <= kMaxDepth && objectAt_[depth_ - 1] && expectKey_;
                if (stringIsKey_) {
                    keyLength_ = 0;
                    keyOverflow_ = false;
                    keyEscaped_ = false;
                } else {
                    hiding_ = secretValue_;
                }
                break;
            case '{':
            case '[':
                if (depth_ < kMaxDepth) objectAt_[depth_] = c == '{';
                ++depth_;
                expectKey_ = c == '{';
                secretValue_ = false;
                break;
            case '}':
            case ']':
                if (depth_ > 0) --depth_;
                expectKey_ = false;
                secretValue_ = false;
                break;
            case ',':
                expectKey_ = depth_ > 0 && depth_ <= kMaxDepth && objectAt_[depth_ - 1];
                secretValue_ = false;
                break;
            case ':':
                expectKey_ = false;
                // A name written with escapes may spell a secret member; hide its value too.
                secretValue_ = keyEscaped_ || keyOverflow_ || QUILL_Redact_IsSecretMember(key_, keyLength_);
                break;
            default:
                break;
        }
    }
}
