#pragma once
// What the shared core's tests share, on either platform: a fresh machine of the platform and a
// running core for each test, and readable texts for failure messages.
#include <gtest/gtest.h>

#include <string>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiString.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "tests/support/Platform.h"

namespace coretest {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SuiCoreStart()); }
    void TearDown() override { SuiCoreStop(); }

    platform::ScopedMachine machine;
};

inline std::u16string Text(const SuiString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }
inline std::string Utf8(const std::u16string& s) {
    Sxi::ByteArray bytes = Sxi::String(s.data(), static_cast<int32_t>(s.size())).ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}
inline std::u16string Wide(const std::string& s) {
    Sxi::String text = Sxi::String::FromUtf8(s.data(), static_cast<int32_t>(s.size()));
    return std::u16string(text.Units(), static_cast<size_t>(text.Length()));
}

}  // namespace coretest
