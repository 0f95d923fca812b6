#pragma once
// What the framework's tests share: a fresh simulated machine and a running framework for each
// test, and readable texts for failure messages.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/gdi.h"
#include "host/win/wide.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/SuiRuntime.h"

namespace suitest {

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SuiInitialize(false)); }
    void TearDown() override { SuiUninitialize(); }

    sim::ScopedMachine machine;
};

// A framework test that ends with the GDI objects it began with.
class GdiCheckedTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        before_ = hostwin::CountGdiObjects();
    }
    void TearDown() override {
        hostwin::GdiCounts after = hostwin::CountGdiObjects();
        EXPECT_EQ(after.total, before_.total) << "GDI objects left: " << after.deviceContexts << " DCs, " << after.bitmaps
                                              << " bitmaps, " << after.brushes << " brushes, " << after.fonts << " fonts, "
                                              << after.regions << " regions, " << after.palettes << " palettes";
        FrameworkTest::TearDown();
    }

private:
    hostwin::GdiCounts before_;
};

inline std::u16string U16Text(const SuiString& s) { return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength())); }
inline std::string Utf8(const std::u16string& s) { return hostwin::ToUtf8(s); }

}  // namespace suitest
