#pragma once
// What the Mac application's tests share.
#include <string>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace mactest {

// The user application folder of the scenario machines' user, anna.
inline constexpr char kAppFolder[] = "/Users/anna/Library/Application Support/Corvane/Corvane Connect Setup";

inline std::string U8(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

inline Sxi::String S(const std::string& text) { return Sxi::String::FromUtf8(text.c_str()); }

}  // namespace mactest
