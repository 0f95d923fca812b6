// Any bytes through DecodeImage: nothing may crash or read outside the bytes; a bitmap that comes
// back is a 24- or 32-bit section within the size limits, with a frame strip that fits it, and
// nothing else is left behind (the GDI objects count back).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/ImageDecoding.h"

using fuzzsupport::Check;

namespace {

// The pixels a GIF's logical screen or a PNG's header declares (0 when neither is read).
int64_t DeclaredPixels(const uint8_t* data, size_t size) {
    if (size >= 10 && data[0] == 'G') return int64_t{data[6] | (data[7] << 8)} * (data[8] | (data[9] << 8));
    auto big = [&](size_t at) { return (uint32_t{data[at]} << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) | data[at + 3]; };
    if (size >= 24 && data[0] == 0x89) return int64_t{std::min(big(16), 1u << 20)} * std::min(big(20), 1u << 20);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool started = SuiInitialize(false);
    (void)machine;
    (void)started;
    // Images up to the decoders' limit of 64 megapixels take seconds to fill and copy under the
    // sanitizers; the code they run is the same as for a megapixel, which the run explores faster.
    if (size > (1 << 20) || DeclaredPixels(data, size) > (int64_t{1} << 20)) return 0;
    const int before = hostwin::CountGdiObjects().total;
    DecodedImageFacts facts;
    HBITMAP bitmap = DecodeImage(data, data + size, facts);
    if (bitmap) {
        DIBSECTION section{};
        Check(GetObjectW(bitmap, sizeof section, &section) == static_cast<int>(sizeof section));
        const BITMAP& b = section.dsBm;
        Check(b.bmBitsPixel == 24 || b.bmBitsPixel == 32);
        Check(b.bmBitsPixel == 32 || !facts.hasAlpha);
        Check(b.bmWidth >= 1 && b.bmWidth <= kMaxImageSide && b.bmHeight >= 1 && b.bmHeight <= kMaxImageSide);
        Check(facts.frameCount >= 1 && facts.frameCount <= b.bmWidth);
        Check(facts.frameTimeMs >= 0);
        DeleteObject(bitmap);
    }
    Check(hostwin::CountGdiObjects().total == before);
    return 0;
}
