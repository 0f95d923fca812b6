// Any bytes through DecodeImage: nothing may crash or read outside the bytes; a bitmap that comes
// back is a 24- or 32-bit section within the size limits, with a frame strip that fits it, and
// nothing else is left behind (the GDI objects count back).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/ImageDecoding.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool started = SuiInitialize(false);
    (void)machine;
    (void)started;
    if (size > (1 << 20)) return 0;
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
