// Redaction of logged traffic: nothing crashes, the result does not depend on how the body was
// split into network reads, a secret member's value never survives, whatever its type and however
// deep it sits, and neither does the query of a URL in an XML body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quill/client/Redact.h"

namespace {

template <class Redactor = QUILL_JsonRedactor>
std::string RedactWhole(const std::string& body) {
    Redactor redactor;
    std::string out;
    redactor.Feed(body.data(), body.size(), &out);
    return out;
}

template <class Redactor = QUILL_JsonRedactor>
std::string RedactInPieces(const std::string& body, uint8_t step) {
    Redactor redactor;
    std::string out;
    size_t piece = step % 7 + 1;
    for (size_t at = 0; at < body.size(); at += piece) redactor.Feed(body.data() + at, std::min(piece, body.size() - at), &out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t step = data[0];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string whole = RedactWhole(body);
    if (whole != RedactInPieces(body, step)) abort();
    if (RedactWhole<QUILL_BodyRedactor>(body) != RedactInPieces<QUILL_BodyRedactor>(body, step)) abort();

    // A marker value given to a secret member before the fuzzed document must be hidden.
    if (body.find("PLANTEDSECRET") == std::string::npos) {
        for (const char* prefix : {"{\"adminPassword\":\"PLANTEDSECRET\",", "{\"passphrase\": [\"PLANTEDSECRET\"],",
                                   "{\"key1\":{\"v\":\"PLANTEDSECRET\"},", "{\"clientPIN\": PLANTEDSECRET,"}) {
            if (RedactWhole(prefix + body).find("PLANTEDSECRET") != std::string::npos) abort();
        }
        std::string deep = std::string(80, '[') + "{\"x\":\"PLANTEDSECRET\"" + body;
        if (RedactWhole(deep).find("PLANTEDSECRET") != std::string::npos) abort();
        for (const char* prefix : {"<a>https://h/p?PLANTEDSECRET", " <a b=\"http://h/?x=PLANTEDSECRET",
                                   "<a>https://h/p?x='>\"PLANTEDSECRET", "<a b='http://h/?x=\"PLANTEDSECRET",
                                   "<a>https://u'PLANTEDSECRET@", "<a><![CDATA[https://h/?<PLANTEDSECRET",
                                   "{\"adminPassword\":\"PLANTEDSECRET\","}) {
            if (RedactWhole<QUILL_BodyRedactor>(prefix + body).find("PLANTEDSECRET") != std::string::npos) abort();
        }
    }

    QUILL_Redact_Headers(body.data(), body.size());
    std::string url(body.c_str());
    QUILL_Redact_Url(url.c_str());
    return 0;
}
