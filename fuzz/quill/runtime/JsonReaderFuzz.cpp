// The JSON reader over arbitrary bytes: never a crash, and the same events, result and error offset
// whether the input comes whole, byte by byte or in chunks of a size taken from the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/quill-json-check/JsonTranscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string whole = quilljson::JsonTranscript(input);
    size_t chunk = size ? 1 + data[0] % 13 : 1;
    if (quilljson::JsonTranscript(input, chunk) != whole) abort();
    if (size < 4096 && quilljson::JsonTranscript(input, 1) != whole) abort();
    return 0;
}
