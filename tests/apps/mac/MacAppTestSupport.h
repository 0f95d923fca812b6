#pragma once
// What the Mac application's tests share.
#include <string>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace mactest {

inline std::string U8(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

inline Sxi::String S(const std::string& text) { return Sxi::String::FromUtf8(text.c_str()); }

}  // namespace mactest
