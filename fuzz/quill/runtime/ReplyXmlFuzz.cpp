// The reply reader over XML: a SOAP envelope around the sample reply, or the sample schema's own rows.
#include "fuzz/quill/runtime/ReplyFuzz.h"
#include "tests/quill/runtime/SampleSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Bit 0x80 of the option byte chooses the schema.
    if (data[0] & 0x80) {
        quillfuzz::Run(&sample::kReply, 0, sample::rDevice, data, size, false);
    } else {
        quillfuzz::Run(&sample::kEnvelopeSchema, 0, sample::eResponse, data, size, false);
    }
    return 0;
}
