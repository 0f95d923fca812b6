/*
 * Makes the transport log readable without secrets. The header and URL functions rewrite whole
 * texts: the query and fragment of a target are hidden, the user part of an authority is hidden,
 * and the value of an authorization header is replaced by "***". QUILL_JsonRedactor and
 * QUILL_BodyRedactor are streaming scanners whose state lives in members, so a body cut into any
 * number of Feed calls is redacted the same as if it came in one piece. QUILL_BodyRedactor chooses
 * XML or JSON from the first character that is not white space. For XML it decodes character
 * references, follows tags, quoted attributes and CDATA or comment sections, and hides the parts
 * of every URL it finds. JSON goes to a JSON scanner that hides the values of the members listed
 * in kSecretMembers.
 */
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

// Matched as line prefixes without regard to case, colon included, so a header whose name only
// begins with one of these words is not matched.
const char* const kSecretHeaders[] = {"authorization:", "x-orla-authorization:", "proxy-authorization:"};

}  // namespace

// An exact, case-sensitive comparison bounded by `length`, so the name does not need to end in a
// NUL.
bool QUILL_Redact_IsSecretMember(const char* name, size_t length) {
    for (const char* secret : kSecretMembers) {
        if (strlen(secret) == length && memcmp(secret, name, length) == 0) return true;
    }
    return false;
}

namespace {

// The query of a URL or request target (from '?' up to the fragment or the end) as "?***"; the
// fragment is left out.
std::string HideQuery(const std::string& target) {
    // For example, "/a?b=c#f" becomes "/a?***" and "/a#f" becomes "/a". A fragment that comes
    // before any '?' drops everything after it.
    size_t query = target.find_first_of("?#");
    if (query == std::string::npos) return target;
    return target.substr(0, query) + (target[query] == '?' ? "?***" : "");
}

// The length check keeps strncasecmp inside the line, which need not end in a NUL.
bool StartsWithNoCase(const char* line, size_t length, const char* prefix) {
    size_t prefixLength = strlen(prefix);
    return length >= prefixLength && strncasecmp(line, prefix, prefixLength) == 0;
}

// The matching entry is returned so that the caller can copy exactly that many bytes of the name.
const char* SecretHeader(const char* line, size_t length) {
    for (const char* header : kSecretHeaders) {
        if (StartsWithNoCase(line, length, header)) return header;
    }
    return nullptr;
}

// A request line ("POST /ORLA/?a=b HTTP/1.1") with the query of its target hidden; other lines as
// they are.
std::string RedactRequestLine(const std::string& line) {
    // "POST /ORLA/?a=b HTTP/1.1" becomes "POST /ORLA/?*** HTTP/1.1". A status line such as
    // "HTTP/1.1 200 OK" has no " HTTP/" after its first space, so it is returned unchanged.
    size_t target = line.find(' ');
    if (target == std::string::npos || target == 0) return line;
    size_t version = line.find(" HTTP/", target + 1);
    if (version == std::string::npos) return line;
    return line.substr(0, target + 1) + HideQuery(line.substr(target + 1, version - target - 1)) + line.substr(version);
}

}  // namespace

// The bytes are split at '\n', and each line's own ending ("\r\n", "\n" or none for a last
// unterminated line) is copied after the rewritten text, so the line structure stays as it was.
std::string QUILL_Redact_Headers(const char* bytes, size_t count) {
    std::string out;
    out.reserve(count);
    size_t start = 0;
    while (start < count) {
        size_t end = start;
        while (end < count && bytes[end] != '\n') ++end;
        size_t textEnd = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
        std::string text(bytes + start, textEnd - start);
        std::string lineEnd(bytes + textEnd, (end < count ? end + 1 : end) - textEnd);
        const char* line = bytes + start;
        size_t length = textEnd - start;
        if (const char* header = SecretHeader(line, length)) {
            // The name is copied from the input, so its case is kept, and only the value becomes
            // "***".
            out.append(line, strlen(header)).append(" ***");
        } else if (StartsWithNoCase(line, length, "location:")) {
            // Everything up to the first character after the colon that is not a blank is copied
            // as it stands. Only the URL itself goes through QUILL_Redact_Url.
            size_t value = text.find_first_not_of(" \t", 9);
            out.append(text, 0, value == std::string::npos ? text.size() : value);
            if (value != std::string::npos) out.append(QUILL_Redact_Url(text.c_str() + value));
        } else {
            out.append(RedactRequestLine(text));
        }
        out.append(lineEnd);
        start = end < count ? end + 1 : end;
    }
    return out;
}

std::string QUILL_Redact_Url(const char* url) {
    if (!url) return std::string();
    std::string text = HideQuery(url);
    size_t scheme = text.find("://");
    if (scheme == std::string::npos) return text;
    size_t authority = scheme + 3;
    size_t authorityEnd = text.find_first_of("/?#", authority);
    if (authorityEnd == std::string::npos) authorityEnd = text.size();
    // The last '@' before the end of the authority marks the end of the user part. An '@' found
    // before the authority is ignored.
    size_t at = authorityEnd > authority ? text.rfind('@', authorityEnd - 1) : std::string::npos;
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
    hidingScalar_ = false;
    hiddenNesting_ = 0;
    secretValue_ = false;
    keyLength_ = 0;
    keyOverflow_ = false;
    keyEscaped_ = false;
}

// One character at a time, with all state kept in members, so a secret value split across Feed
// calls stays hidden. For example, {"password":"abc","n":1} comes out as {"password":"***","n":1},
// and {"key1":12} as {"key1":***}.
void QUILL_JsonRedactor::Feed(const char* bytes, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        // Only strings and nesting are tracked here, so that the closing bracket that matches the
        // hidden value is found. That bracket is shown, and the member's secret state ends with
        // it.
        if (hiddenNesting_ > 0) {
            // Inside a hidden array or object: nothing is shown until its closing bracket, and
            // brackets inside its strings do not count.
            if (inString_) {
                if (escape_) {
                    escape_ = false;
                } else if (c == '\\') {
                    escape_ = true;
                } else if (c == '"') {
                    inString_ = false;
                }
            } else if (c == '"') {
                inString_ = true;
            } else if (c == '{' || c == '[') {
                ++hiddenNesting_;
            } else if ((c == '}' || c == ']') && --hiddenNesting_ == 0) {
                out->push_back(c);
                expectKey_ = false;
                secretValue_ = false;
            }
            continue;
        }
        // String characters are copied unless the string is a hidden value. Key characters are
        // also collected so that the ':' that follows can test the name.
        if (inString_) {
            if (escape_) {
                escape_ = false;
            } else if (c == '\\') {
                escape_ = true;
                if (stringIsKey_) keyEscaped_ = true;
            } else if (c == '"') {
                inString_ = false;
                // A hidden string is shown as its opening quote, "***" and its closing quote.
                if (hiding_) {
                    out->append("***");
                    hiding_ = false;
                    secretValue_ = false;
                }
                out->push_back(c);
                continue;
            } else if (stringIsKey_) {
                // A key longer than the buffer is marked as overflowing, and the ':' then treats
                // it as secret.
                if (keyLength_ < kMaxKey) {
                    key_[keyLength_++] = c;
                } else {
                    keyOverflow_ = true;
                }
            }
            if (!hiding_) out->push_back(c);
            continue;
        }
        // The rest of a hidden number or literal is skipped until a character that ends it. That
        // character is then handled by the switch below.
        if (hidingScalar_) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ',' && c != '}' && c != ']' && c != '"' &&
                c != '{' && c != '[' && c != ':') {
                continue;
            }
            hidingScalar_ = false;
            secretValue_ = false;
        }
        switch (c) {
            case '"':
                out->push_back(c);
                inString_ = true;
                // A string is a key only directly inside an object, at the place where a name is
                // expected. Any other string is a value and is hidden when the last name was
                // secret.
                stringIsKey_ = depth_ > 0 && objectAt_[depth_ - 1] && expectKey_;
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
                out->push_back(c);
                // A secret's array or object, or one nested deeper than the scanner follows.
                if (secretValue_ || depth_ >= kMaxDepth) {
                    // For example, {"passphrase":{"a":1}} comes out as {"passphrase":{***}}. The
                    // scan then waits for the matching '}'.
                    out->append("***");
                    hiddenNesting_ = 1;
                    break;
                }
                // objectAt_ records, for each open level, whether it is an object, so that ',' and
                // '"' know whether a name comes next.
                objectAt_[depth_++] = c == '{';
                expectKey_ = c == '{';
                break;
            case '}':
            case ']':
                out->push_back(c);
                if (depth_ > 0) --depth_;
                expectKey_ = false;
                secretValue_ = false;
                break;
            case ',':
                out->push_back(c);
                // After a comma inside an object a name comes next; inside an array a value does.
                expectKey_ = depth_ > 0 && objectAt_[depth_ - 1];
                secretValue_ = false;
                break;
            case ':':
                out->push_back(c);
                expectKey_ = false;
                // A name written with escapes may spell a secret member; hide its value too.
                secretValue_ = keyEscaped_ || keyOverflow_ || QUILL_Redact_IsSecretMember(key_, keyLength_);
                break;
            case ' ':
            case '\t':
            case '\r':
            case '\n':
                out->push_back(c);
                break;
            default:
                // The first character of a number or literal.
                if (secretValue_) {
                    out->append("***");
                    hidingScalar_ = true;
                } else {
                    out->push_back(c);
                }
                break;
        }
    }
}

// The format goes back to unknown, so the next body chooses XML or JSON again from its first
// character. Perform calls this before every hop.
void QUILL_BodyRedactor::Reset() {
    kind_ = Kind::Unknown;
    json_.Reset();
    reference_.clear();
    markup_ = Markup::Text;
    quote_ = 0;
    opening_.clear();
    sectionEnd_ = "";
    lastRaw_[0] = lastRaw_[1] = 0;
    url_ = Url::Text;
    schemeSeen_ = 0;
    authority_.clear();
    hostStart_ = 0;
}

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What a '<' may open that reads as text up to its own end.
const struct {
    const char* opening;  // after the '<'
    const char* end;
} kXmlSections[] = {{"![CDATA[", "]]>"}, {"!--", "-->"}};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The character a whole reference ("&#47", "&#x2F", "&amp", without its ';') stands for: its code
// when it is ASCII, 'a' for any other character (nothing a URL's parts are told apart by), 0 when
// the text is no character reference of XML.
char DecodeReference(const std::string& reference) {
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"&amp", '&'}, {"&lt", '<'}, {"&gt", '>'}, {"&quot", '"'}, {"&apos", '\''}};
    for (const auto& entity : kEntities)
        if (reference == entity.name) return entity.c;
    if (reference.size() < 3 || reference[1] != '#') return 0;
    // For example, "&#x2F" is hexadecimal, its digits start at index 3, and its value 47 gives
    // '/'. "&#233" is above 0x7F and gives 'a'.
    const bool hex = reference[2] == 'x';
    const size_t digits = hex ? 3 : 2;
    if (reference.size() == digits) return 0;
    unsigned long value = 0;
    for (size_t i = digits; i < reference.size(); ++i) {
        const char d = reference[i];
        if (hex ? !IsHexDigit(d) : !(d >= '0' && d <= '9')) return 0;
        // In the hexadecimal case `d | 0x20` lowers the case of the letter, so 'F' and 'f' both
        // count as 15.
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
    }
    // Zero and values above the Unicode range are not character references, so they are rejected.
    if (value == 0 || value > 0x10FFFF) return 0;
    return value < 0x80 ? static_cast<char>(value) : 'a';
}

// Whether `c` can continue a reference that has `reference` so far.
bool ContinuesReference(const std::string& reference, char c) {
    // After the '&', a '#' or a lowercase letter may follow. A named reference continues with
    // lowercase letters. A numeric one may take an 'x' right after "&#", and then only hex digits
    // (after 'x') or decimal digits.
    if (reference.size() == 1) return c == '#' || (c >= 'a' && c <= 'z');
    if (reference[1] != '#') return c >= 'a' && c <= 'z';
    if (reference.size() == 2 && c == 'x') return true;
    return reference.size() > 2 && reference[2] == 'x' ? IsHexDigit(c) : c >= '0' && c <= '9';
}

}  // namespace

// While the format is unknown, leading white space is copied as it is. A chunk made only of white
// space leaves the format undecided for the next chunk.
void QUILL_BodyRedactor::Feed(const char* bytes, size_t count, std::string* out) {
    size_t at = 0;
    if (kind_ == Kind::Unknown) {
        while (at < count && IsXmlSpace(bytes[at])) out->push_back(bytes[at++]);
        if (at == count) return;
        kind_ = bytes[at] == '<' ? Kind::Xml : Kind::Json;
    }
    if (kind_ == Kind::Xml)
        FeedXml(bytes + at, count - at, out);
    else
        json_.Feed(bytes + at, count - at, out);
}

// A '&' starts collecting a reference. Every other character goes straight to Scan as markup.
void QUILL_BodyRedactor::FeedXml(const char* bytes, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (!reference_.empty()) {
            if (c == ';') {
                // A reference that decodes is scanned as its decoded character, which drives the
                // URL and markup decisions, while its own text, ';' included, is what gets
                // written.
                const char decoded = DecodeReference(reference_);
                if (decoded) {
                    reference_.push_back(';');
                    const std::string text = reference_;
                    reference_.clear();
                    Scan(decoded, false, text.data(), text.size(), out);
                } else {
                    // A reference that does not decode is scanned as plain characters, and then
                    // its ';' is scanned too.
                    ScanReferenceAsText(out);
                    Scan(c, true, &c, 1, out);
                }
                continue;
            }
            if (ContinuesReference(reference_, c)) {
                // Leading zeros change nothing and are left out, so that no reference outgrows the
                // limit by them.
                const bool leadingZero = c == '0' && reference_.size() >= 2 && reference_[1] == '#' &&
                                         (reference_.size() == 2 || reference_.back() == 'x');
                if (leadingZero) continue;
                // A reference that reaches kMaxReference without its ';' stops being collected. It
                // falls to the flush below, and its next character is handled as ordinary input.
                if (reference_.size() < kMaxReference) {
                    reference_.push_back(c);
                    continue;
                }
            }
            // The pending text goes out as ordinary characters. The current character is then
            // handled below, and may itself start a new reference.
            ScanReferenceAsText(out);
        }
        if (c == '&') {
            reference_ = "&";
            continue;
        }
        Scan(c, true, &c, 1, out);
    }
}

void QUILL_BodyRedactor::ScanReferenceAsText(std::string* out) {
    const std::string text = reference_;
    reference_.clear();
    // Each character is scanned as markup, including the leading '&'.
    for (char c : text) Scan(c, true, &c, 1, out);
}

// The collected authority is written with its user part replaced: "user:pw@host" has hostStart_ 8
// and is written as "***@host". A hidden authority was already written as "***", so nothing is
// added for it.
void QUILL_BodyRedactor::EndAuthority(std::string* out) {
    if (url_ == Url::Authority) {
        if (hostStart_ > 0) out->append("***@").append(authority_, hostStart_, std::string::npos);
        else out->append(authority_);
    }
    authority_.clear();
    hostStart_ = 0;
    url_ = Url::Path;
}

// Which raw characters end a URL depends on where the scanner is: in text, a '<' or white space;
// in an attribute, only its own quote; in a section, white space or the '>' that closes the
// section.
bool QUILL_BodyRedactor::EndsUrl(char c) const {
    switch (markup_) {
        case Markup::Text:
            return c == '<' || IsXmlSpace(c);
        case Markup::Attribute:
            return c == quote_;
        case Markup::Section:
            return IsXmlSpace(c) || (c == '>' && lastRaw_[0] == sectionEnd_[0] && lastRaw_[1] == sectionEnd_[1]);
        case Markup::TagOpening:
        case Markup::Tag:
            break;
    }
    // Names and white space between a tag's values: no URL goes on across them.
    return c == '<' || c == '>' || c == '"' || c == '\'' || IsXmlSpace(c);
}

// A '<' in text opens a tag. The characters after it are collected until they either spell a
// section opening or can no longer become one. A quote inside a tag starts an attribute, which
// only the same quote ends. A section ends at a '>' whose two preceding raw characters match its
// end.
void QUILL_BodyRedactor::StepMarkup(char c) {
    switch (markup_) {
        case Markup::Text:
            if (c == '<') {
                markup_ = Markup::TagOpening;
                opening_.clear();
            }
            break;
        case Markup::TagOpening: {
            opening_.push_back(c);
            bool maySectionStart = false;
            for (const auto& section : kXmlSections) {
                if (opening_ == section.opening) {
                    markup_ = Markup::Section;
                    sectionEnd_ = section.end;
                    lastRaw_[0] = lastRaw_[1] = 0;
                    // The early return leaves lastRaw_ empty, so the opening's own characters
                    // cannot complete the section's end. For example, "<!-->" stays inside the
                    // comment.
                    return;
                }
                maySectionStart =
                    maySectionStart || std::strncmp(section.opening, opening_.data(), opening_.size()) == 0;
            }
            if (maySectionStart) break;
            markup_ = Markup::Tag;
            // The current character is then handled as part of the tag, so the '>' in "<>" ends it
            // at once.
            [[fallthrough]];
        }
        case Markup::Tag:
            if (c == '"' || c == '\'') {
                markup_ = Markup::Attribute;
                quote_ = c;
            } else if (c == '>') {
                markup_ = Markup::Text;
            }
            break;
        case Markup::Attribute:
            if (c == quote_) markup_ = Markup::Tag;
            break;
        case Markup::Section:
            if (c == '>' && lastRaw_[0] == sectionEnd_[0] && lastRaw_[1] == sectionEnd_[1]) markup_ = Markup::Text;
            break;
    }
    // Only raw characters reach this point. This is how the section end sees its two preceding
    // characters.
    lastRaw_[0] = lastRaw_[1];
    lastRaw_[1] = c;
}

void QUILL_BodyRedactor::Scan(char c, bool raw, const char* text, size_t length, std::string* out) {
    // Only the markup's own characters end a run: a quote or '<' written as a reference is text.
    const bool ends = raw && EndsUrl(c);
    const bool closesSection = ends && markup_ == Markup::Section && c == '>';
    if (raw) {
        StepMarkup(c);
    } else {
        // A decoded reference breaks the raw sequence, so "]]&gt;" does not close a CDATA section.
        lastRaw_[0] = lastRaw_[1] = 0;
    }
    if (ends) {
        // A hidden part took the section's "]]" or "--" along: they are markup, shown again.
        if (closesSection && (url_ == Url::HiddenQuery || url_ == Url::HiddenAuthority)) out->append(sectionEnd_, 2);
        if (url_ == Url::Authority || url_ == Url::HiddenAuthority) EndAuthority(out);
        url_ = Url::Text;
        schemeSeen_ = 0;
        out->append(text, length);
        return;
    }
    // Everything up to the end of the run is dropped; the "?***" marker was written when the query
    // began.
    if (url_ == Url::HiddenQuery) return;
    const bool delimiter = c == '/' || c == '?' || c == '#';
    if (url_ == Url::Authority || url_ == Url::HiddenAuthority) {
        if (!delimiter) {
            if (url_ == Url::HiddenAuthority) return;
            authority_.append(text, length);
            // hostStart_ points just after the last '@' seen so far, so only that part of the
            // authority is shown.
            if (c == '@') hostStart_ = authority_.size();
            // An over-long authority is not kept in memory. "***" is written at once, and the rest
            // of it is dropped until a delimiter.
            if (authority_.size() > kMaxAuthority) {
                out->append("***");
                authority_.clear();
                hostStart_ = 0;
                url_ = Url::HiddenAuthority;
            }
            return;
        }
        EndAuthority(out);
    }
    if (url_ == Url::Path && (c == '?' || c == '#')) {
        // The fragment goes with the query, as in the URLs of messages.
        if (c == '?') out->append("?***");
        // A '#' hides the rest without a marker, as HideQuery does.
        url_ = Url::HiddenQuery;
        return;
    }
    out->append(text, length);
    // A URL inside another one's path is read as a URL of its own.
    schemeSeen_ = c == ':' ? 1 : c == '/' && schemeSeen_ > 0 ? schemeSeen_ + 1 : 0;
    if (schemeSeen_ == 3) {
        schemeSeen_ = 0;
        url_ = Url::Authority;
    }
}
