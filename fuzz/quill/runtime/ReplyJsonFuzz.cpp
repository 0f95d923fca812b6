// The reply reader over JSON replies of the sample device-list schema.
#include "fuzz/quill/runtime/ReplyFuzz.h"
#include "tests/quill/runtime/SampleSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillfuzz::Run(&sample::kReply, QUILL_PARSE_JSON, sample::rDevice, data, size, true);
    return 0;
}
