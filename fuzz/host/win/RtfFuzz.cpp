// Any bytes as an RTF document for the rich-edit control: runs of text or an error, never a read
// past the input; the runs are never empty and neighbours differ in format.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "host/win/rtfreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    hostwin::RtfResult result = hostwin::ReadRtf(input, hostwin::RichFormat{});
    size_t characters = 0;
    for (size_t i = 0; i < result.runs.size(); ++i) {
        fuzzsupport::Check(!result.runs[i].text.empty());
        if (i) fuzzsupport::Check(!(result.runs[i].format == result.runs[i - 1].format));
        characters += result.runs[i].text.size();
    }
    // Every character comes from at least one byte of input.
    fuzzsupport::Check(characters <= size);
    return 0;
}
