#include "quill/client/RedirectRule.h"

#include <cctype>
#include <curl/curl.h>
#include <string>

namespace {

// One part of a parsed URL as a connection tells it apart: the scheme and host in lower case, the
// port with its scheme's default when none is written; empty when it has none.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    unsigned flags = part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::string();
    std::string value(text);
    curl_free(text);
    if (part == CURLUPART_SCHEME || part == CURLUPART_HOST)
        for (char& c : value) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return value;
}

}  // namespace

QUILL_RedirectDecision QUILL_DecideRedirect(const char* from, const char* to) {
    QUILL_RedirectDecision decision = QUILL_RedirectDecision::kRefuse;
    CURLU* source = curl_url();
    CURLU* target = curl_url();
    if (source && target && curl_url_set(target, CURLUPART_URL, to, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        std::string scheme = UrlPart(target, CURLUPART_SCHEME);
        if (scheme != "http" && scheme != "https") {
            decision = QUILL_RedirectDecision::kUnsupported;
        } else if (curl_url_set(source, CURLUPART_URL, from, 0) == CURLUE_OK &&
                   UrlPart(source, CURLUPART_SCHEME) == scheme &&
                   UrlPart(source, CURLUPART_HOST) == UrlPart(target, CURLUPART_HOST) &&
                   // The same link-local address on another interface is another host.
                   UrlPart(source, CURLUPART_ZONEID) == UrlPart(target, CURLUPART_ZONEID) &&
                   UrlPart(source, CURLUPART_PORT) == UrlPart(target, CURLUPART_PORT)) {
            decision = QUILL_RedirectDecision::kFollow;
        }
    }
    curl_url_cleanup(source);
    curl_url_cleanup(target);
    return decision;
}
