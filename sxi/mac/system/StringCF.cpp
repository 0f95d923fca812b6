// The Mac forms of Sxi::String: CFStrings made from a String's block and kept in it, and Strings
// made from CFStrings.
#include "host/mac/CoreFoundation.h"
#include "sxi/core/String.h"

namespace Sxi {

void String::ReleaseCFString(const NSString* text) { CFRelease(text); }

const NSString* String::ToCFString() const {
    if (!block_) return CFSTR("");
    if (const NSString* cached = block_->cf.load(std::memory_order_acquire)) return cached;
    CFStringRef made = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(UnitsOf(block_)),
                                                    Length());
    if (!made) return nullptr;
    // Two threads may make one at the same time: the first to store it wins, the other releases
    // its own and uses the winner's.
    const NSString* expected = nullptr;
    if (block_->cf.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    CFRelease(made);
    return expected;
}

String String::FromCFString(const NSString* text) {
    const CFIndex length = text ? CFStringGetLength(text) : 0;
    if (length <= 0) return String();
    char16_t* units = nullptr;
    String raw = Allocate(static_cast<int32_t>(length), units);
    CFStringGetCharacters(text, CFRange{0, length}, reinterpret_cast<UniChar*>(units));
    // Made well-formed; the source stands for the text only when nothing was replaced.
    String result(raw.Units(), raw.Length());
    if (result.block_ && result == raw) {
        CFRetain(text);
        const NSString* expected = nullptr;
        if (!result.block_->cf.compare_exchange_strong(expected, text, std::memory_order_acq_rel)) CFRelease(text);
    }
    return result;
}

}  // namespace Sxi
