#pragma once
// A text in one of the two forms the router protocol's C strings take, alive as long as the holder:
// UTF-8, or one byte per UTF-16 unit (the router reads Wi-Fi names and keys, the host name, the
// device name, the time-zone id and the administrator password that way).
#include <utility>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

class ProtocolText {
public:
    static ProtocolText Utf8(const Sxi::String& text) { return ProtocolText(text.ToUtf8Default()); }
    static ProtocolText Latin1(const Sxi::String& text) { return ProtocolText(text.ToLatin1Default()); }

    // NUL-terminated; never null.
    const char* c_str() const { return bytes_.Data() ? reinterpret_cast<const char*>(bytes_.Data()) : ""; }

private:
    explicit ProtocolText(Sxi::ByteArray bytes) : bytes_(std::move(bytes)) {}

    Sxi::ByteArray bytes_;
};
