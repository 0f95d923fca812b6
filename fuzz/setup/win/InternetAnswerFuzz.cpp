// The internet check's body scanner against a body split at arbitrary points: it finds the answer
// exactly when the whole body holds it, however the pieces fall. The first byte gives the number
// of cuts, the next bytes their distances; the rest is the body.
#include <cstdint>
#include <algorithm>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "setup/engine/InternetCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t cuts = data[0] % 16;
    size_t at = 1;
    std::string steps;
    while (cuts-- > 0 && at < size) steps.push_back(static_cast<char>(data[at++]));
    const std::string body(reinterpret_cast<const char*>(data) + at, size - at);

    InternetAnswerScanner scanner;
    size_t from = 0;
    for (char step : steps) {
        const size_t length = std::min(body.size() - from, static_cast<size_t>(static_cast<uint8_t>(step)));
        scanner.Feed(body.data() + from, length);
        from += length;
    }
    scanner.Feed(body.data() + from, body.size() - from);
    fuzzsupport::Check(scanner.Found() == (body.find(kInternetAnswer) != std::string::npos));
    return 0;
}
