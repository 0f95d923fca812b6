#pragma once
// Sxi::Guid: a 128-bit identifier (adapters and wireless interfaces are known by one; named system
// objects are named after one). Its bytes are in text order: the first eight hexadecimal digits
// are bytes 0-3, and so on (the Windows GUID form is converted by sxi/win/system/Conversions.h).
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi {

class Guid {
public:
    // The null Guid.
    Guid() = default;
    // A read-only copy of 16 bytes in text order (a null pointer gives the null Guid).
    explicit Guid(const uint8_t* bytes);
    // The constructor from bytes when the pointer is not null and the length is 16; else null.
    static Guid FromBytes(const void* bytes, int32_t length);
    // A new identifier from the system; the null Guid when the system fails.
    static Guid Create();
    // The 36-unit form or the 38-unit braced form, digits in either case; anything else
    // (missing hyphens, white space, one brace) gives the null Guid.
    static Guid Parse(const String& text);

    // Upper-case text, 36 units, or 38 with braces when flag bit 0 is set.
    String ToString(uint32_t flags = 0) const;
    // No bytes, or 16 zero bytes.
    bool IsNull() const { return bytes_.IsNull() || bytes_.AllBytesEqual(0); }
    bool Equals(const Guid& other) const;
    friend bool operator==(const Guid& a, const Guid& b) { return a.Equals(b); }
    friend bool operator!=(const Guid& a, const Guid& b) { return !a.Equals(b); }
    // The 16 bytes in text order (empty for a Guid made without bytes).
    const ByteArray& Bytes() const { return bytes_; }
    // Gives a Guid without bytes 16 zero bytes; answers a copy of itself.
    Guid EnsureBytes();

private:
    ByteArray bytes_;  // empty, or 16 read-only bytes
};

}  // namespace Sxi
