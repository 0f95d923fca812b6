#pragma once
// What the framework's tests share: a fresh simulated machine and a running framework for each
// test, and readable texts for failure messages.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/wide.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiString.h"

namespace suitest {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SuiInitialize(false)); }
    void TearDown() override { SuiUninitialize(); }

    sim::ScopedMachine machine;
};

inline std::u16string Text(const SuiString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }
inline std::string Utf8(const std::u16string& s) { return hostwin::ToUtf8(s); }

}  // namespace suitest
