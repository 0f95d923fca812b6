#pragma once
// Sxi::String as UTF-8 for readable test expectations.
#include <string>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace testsupport {

inline std::string Utf8(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

}  // namespace testsupport
