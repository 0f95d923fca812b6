// A server's redirect as the transport meets it: the URL asked (the input's first line) and the
// reply's Location (the rest), resolved against it as libcurl does, then the transport's decision.
// What must hold: a redirect is followed only to the very place the request's connection went
// (scheme, host and its zone, port), as libcurl reads the two URLs when it connects; "unsupported"
// only for a target of another scheme than HTTP and HTTPS.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <curl/curl.h>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "quill/client/RedirectRule.h"

namespace {

using fuzzsupport::Check;

// How an easy handle reads the URL it is given before it connects.
constexpr unsigned kConnectFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;

struct ParsedUrl {
    explicit ParsedUrl(const std::string& text, unsigned flags) : url(curl_url()) {
        ok = url && curl_url_set(url, CURLUPART_URL, text.c_str(), flags) == CURLUE_OK;
    }
    ~ParsedUrl() { curl_url_cleanup(url); }
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;

    // A part as the connection uses it: host and scheme without regard to case, the port with the
    // scheme's default; "-" for a part the URL does not have.
    std::string Part(CURLUPart part) const {
        char* text = nullptr;
        if (curl_url_get(url, part, &text, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) != CURLUE_OK || !text)
            return "-";
        std::string value(text);
        curl_free(text);
        if (part == CURLUPART_HOST || part == CURLUPART_SCHEME)
            for (char& c : value) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return value;
    }

    CURLU* url;
    bool ok = false;
};

// The reply's Location resolved against the URL asked, as libcurl gives it to the transport
// (CURLINFO_REDIRECT_URL); empty when libcurl would give none.
std::string Resolve(const std::string& from, const std::string& location) {
    ParsedUrl base(from, kConnectFlags);
    if (!base.ok || curl_url_set(base.url, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::string();
    char* text = nullptr;
    if (curl_url_get(base.url, CURLUPART_URL, &text, 0) != CURLUE_OK || !text) return std::string();
    std::string resolved(text);
    curl_free(text);
    return resolved;
}

void CheckDecision(const std::string& from, const std::string& to) {
    const QUILL_RedirectDecision decision = QUILL_DecideRedirect(from.c_str(), to.c_str());
    ParsedUrl source(from, kConnectFlags), target(to, kConnectFlags);
    if (decision == QUILL_RedirectDecision::kUnsupported) {
        Check(target.ok);
        const std::string scheme = target.Part(CURLUPART_SCHEME);
        Check(scheme != "http" && scheme != "https");
    }
    if (decision != QUILL_RedirectDecision::kFollow) return;
    Check(source.ok && target.ok);
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_ZONEID, CURLUPART_PORT})
        Check(source.Part(part) == target.Part(part));
    const std::string scheme = target.Part(CURLUPART_SCHEME);
    Check(scheme == "http" || scheme == "https");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string from = line == std::string::npos ? "http://127.1.0.1/orla" : input.substr(0, line);
    const std::string location = line == std::string::npos ? input : input.substr(line + 1);
    if (from.find('\0') != std::string::npos || location.find('\0') != std::string::npos) return 0;
    CheckDecision(from, location);  // a target as written, absolute or not
    const std::string resolved = Resolve(from, location);
    if (!resolved.empty()) CheckDecision(from, resolved);
    return 0;
}
