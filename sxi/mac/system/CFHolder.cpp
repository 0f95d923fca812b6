/*
 * Implements CFHolder's reference counting and the String conversions to and from CFString and
 * CFData, each copying the characters or bytes out.
 */
#include "sxi/mac/system/CFHolder.h"

#include <vector>

namespace Sxi::MacOsX {

CFHolder& CFHolder::operator=(const CFHolder& other) {
    // Assigning a holder of the same reference keeps the count as it is, instead of releasing and
    // retaining it.
    if (this == &other || ref_ == other.ref_) return *this;
    // Retain first: the old reference may be the last one keeping the new alive.
    CFTypeRef kept = other.ref_ ? CFRetain(other.ref_) : nullptr;
    Reset();
    ref_ = kept;
    return *this;
}

CFHolder CFHolder::Adopt(CFTypeRef owned) {
    CFHolder holder;
    // There is no retain: the holder's single release in Reset balances the reference the caller
    // owned.
    holder.ref_ = owned;
    return holder;
}

void CFHolder::Reset() {
    if (ref_) CFRelease(ref_);
    ref_ = nullptr;
}

String FromCFString(CFStringRef text) {
    if (!text) return String();
    CFIndex length = CFStringGetLength(text);
    // A zero length returns early, so an empty vector's data pointer is never passed to
    // CFStringGetCharacters.
    if (length <= 0) return String();
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(text, CFRangeMake(0, length), units.data());
    return String(reinterpret_cast<const char16_t*>(units.data()), static_cast<int32_t>(length));
}

CFStringRef CreateCFString(const String& text) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.Units()),
                                        text.Length());
}

CFHolder CFStringOf(const String& text) { return CFHolder::Adopt(CreateCFString(text)); }

std::string Utf8(const String& text) {
    ByteArray bytes = text.ToUtf8(EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

ByteArray FromCFData(CFDataRef data) {
    if (!data) return ByteArray();
    return ByteArray(CFDataGetBytePtr(data), static_cast<int32_t>(CFDataGetLength(data)));
}

}  // namespace Sxi::MacOsX
