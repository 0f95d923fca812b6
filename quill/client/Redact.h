#pragma once
// Keeps secrets out of the log. The transport logs the traffic at the verbose level; before a line
// reaches the log hook, authorization headers lose their value, URLs (in messages, request lines and
// Location headers) lose their user information and their query, and the values of secret members
// of JSON bodies (passwords, Wi-Fi keys, session tokens, PINs) are replaced by "***", whatever their
// type: a string becomes "***", a number or literal ***, an array or object [***] or {***}. Values
// nested deeper than the scanner can follow are hidden the same way, since their member names cannot
// be told. In XML (SOAP) bodies every URL loses its query, as the URLs of messages do (a download
// address may carry a token there). The scanners keep their state between chunks, so a secret split
// across two network reads is still hidden.
#include <cstddef>
#include <string>

// True for the member names whose values are secrets.
bool QUILL_Redact_IsSecretMember(const char* name, size_t length);

// The redacted form of a block of HTTP header lines.
std::string QUILL_Redact_Headers(const char* bytes, size_t count);

// The URL without the user name and password of its authority part and with "?***" in place of its
// query (a query may carry a token); the fragment is left out.
std::string QUILL_Redact_Url(const char* url);

// A streaming scanner over one JSON body.
class QUILL_JsonRedactor {
public:
    QUILL_JsonRedactor() { Reset(); }
    void Reset();
    // Appends the redacted form of the next chunk to out.
    void Feed(const char* bytes, size_t count, std::string* out);

private:
    enum { kMaxDepth = 64, kMaxKey = 64 };
    bool objectAt_[kMaxDepth];
    int depth_;
    bool expectKey_;
    bool inString_;
    bool escape_;
    bool stringIsKey_;
    bool hiding_;        // inside the string value of a secret member
    bool hidingScalar_;  // inside the number or literal value of a secret member
    int hiddenNesting_;  // open brackets of a hidden array or object (0: none)
    bool secretValue_;   // the next value belongs to a secret member
    char key_[kMaxKey];
    size_t keyLength_;
    bool keyOverflow_;
    bool keyEscaped_;
};

// A streaming scanner over one body of either kind, told apart by its first character that is not
// white space: '<' starts XML, anything else is JSON. In JSON the secret members' values are hidden
// (QUILL_JsonRedactor). In XML the text is read as its reader will see it, with character references
// ("&#47;", "&#x2F;", "&amp;") decoded, so that a URL written with references is found as well; a URL
// (text with "://") loses the user name and password of its authority ("***@host") and its query,
// which becomes "?***" with the rest of the URL (fragment included) left out, up to where the markup
// itself ends it: in element text a '<' or white space; in a CDATA section or comment white space or
// the section's own end ("]]>", "-->"); in an attribute value only that value's own quote. A quote
// of the other kind, or one in text, is part of the URL. What is shown keeps the body's own spelling.
class QUILL_BodyRedactor {
public:
    QUILL_BodyRedactor() { Reset(); }
    void Reset();
    // Appends the redacted form of the next chunk to out. An authority is held back until it is
    // known whether it carries user information: one still open when the body ends is not shown.
    void Feed(const char* bytes, size_t count, std::string* out);

private:
    enum class Kind { Unknown, Json, Xml };
    // Where the XML scanner stands in the markup, which decides what ends a URL.
    enum class Markup { Text, TagOpening, Tag, Attribute, Section };
    // Where the XML scanner stands in a run of text.
    enum class Url { Text, Authority, HiddenAuthority, Path, HiddenQuery };
    // Longer references are no character references; a longer authority is hidden whole.
    enum { kMaxReference = 10, kMaxAuthority = 256 };

    void FeedXml(const char* bytes, size_t count, std::string* out);
    // One character as the reader sees it (`raw`: written as itself, not as a reference), with the
    // text it was written as.
    void Scan(char c, bool raw, const char* text, size_t length, std::string* out);
    // The reference read so far turned out to be none: its characters are text.
    void ScanReferenceAsText(std::string* out);
    void EndAuthority(std::string* out);
    // Whether the markup's own character `c` ends a URL where the scanner stands, and the markup's
    // state after it.
    bool EndsUrl(char c) const;
    void StepMarkup(char c);

    Kind kind_;
    QUILL_JsonRedactor json_;
    std::string reference_;  // a character reference being read, from its '&' (leading zeros left out)
    Markup markup_;
    char quote_;              // the quote of the attribute value being read
    std::string opening_;     // what followed a '<', while it may still open a CDATA section or comment
    const char* sectionEnd_;  // "]]>" or "-->"
    char lastRaw_[2];         // the last two characters written as themselves ('\0': a reference)
    Url url_;
    int schemeSeen_;        // how much of "://" the current run of text has shown
    std::string authority_;  // the authority of the URL being read, as written
    size_t hostStart_;       // where its host begins, after the last '@' (0: no user information)
};
