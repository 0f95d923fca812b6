// Any bytes as an RTF document for an attributed string: the text or nil, never a read past the
// input; every character comes from at least one byte, every run has a font, and a document that
// reads reads again to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "host/mac/NSAttributedStringRTF.h"
#include "host/mac/NSFont.h"
#include "host/mac/world.h"
#include "host/sim/Machine.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    std::string error;
    NSAttributedString* text = hostmac::ReadRtfDocument(input, &error);
    Check(!text == !error.empty());
    if (text) {
        Check(text->length() <= size);
        for (NSUInteger at = 0; at < text->length();) {
            NSRange run;
            NSDictionary* attributes = text->attributesAtIndex(at, &run);
            Check(run.length > 0 && attributes->objectForKey(NSFontAttributeName) != nullptr);
            at = NSMaxRange(run);
        }
        NSAttributedString* again = hostmac::ReadRtfDocument(input, nullptr);
        Check(again && again->isEqual(text));
        again->release();
        text->release();
    }
    pool->drain();
    return 0;
}
