#pragma once
// Sxi::MacOsX::CFHolder: owns one CoreFoundation reference, or none. A reference from a Create or
// Copy function is adopted as it is; one from a Get function is retained by the constructor.
// Not shared between threads.
//
// The text conversions between Sxi::String and CoreFoundation strings live here too: every Mac
// service passes its texts through them.
#include <string>

#include "host/mac/CoreFoundation.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi::MacOsX {

class CFHolder {
public:
    CFHolder() = default;
    // Retains a borrowed reference (null stays null).
    explicit CFHolder(CFTypeRef borrowed) : ref_(borrowed ? CFRetain(borrowed) : nullptr) {}
    CFHolder(const CFHolder& other) : ref_(other.ref_ ? CFRetain(other.ref_) : nullptr) {}
    CFHolder& operator=(const CFHolder& other);
    ~CFHolder() { Reset(); }

    // Takes over a reference the caller owns, without retaining it.
    static CFHolder Adopt(CFTypeRef owned);

    void Reset();
    bool IsNull() const { return ref_ == nullptr; }
    CFTypeRef Get() const { return ref_; }
    template <class T>
    T As() const {
        return static_cast<T>(ref_);
    }

private:
    CFTypeRef ref_ = nullptr;
};

// The characters of a CFString; a null or empty CFString gives the empty String.
String FromCFString(CFStringRef text);
// A new CFString (one reference) holding the text; the empty String gives an empty CFString.
CFStringRef CreateCFString(const String& text);
// A holder of that new CFString.
CFHolder CFStringOf(const String& text);
// UTF-8 without terminator, for the system's C calls that take text.
std::string Utf8(const String& text);
// The bytes of a CFData (empty for null).
ByteArray FromCFData(CFDataRef data);

}  // namespace Sxi::MacOsX
