// Any bytes as an executable image: the version resource reader and the block walk must neither
// crash nor read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/win/versioninfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string image(reinterpret_cast<const char*>(data), size);
    DWORD error = 0;
    std::string block = hostwin::VersionResourceOfImage(image, error);
    // The walk trusts the block's own length, as the system does: only blocks the reader gave out
    // (at least as long as their length field says) are walked.
    auto byte = [&block](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(block[i])); };
    if (block.size() >= 6 && (byte(0) | byte(1) << 8) <= block.size()) {
        LPVOID value = nullptr;
        UINT length = 0;
        for (const char16_t* path : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904B0\\FileVersion"})
            VerQueryValueW(block.data(), path, &value, &length);
    }
    return 0;
}
