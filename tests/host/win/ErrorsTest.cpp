/*
 * Checks that the last error is kept per thread, and how HRESULT_FROM_WIN32 maps codes: zero stays
 * zero, and other codes keep their low 16 bits under 0x8007.
 */
#include "host/win/types.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(WinErrors, LastErrorIsPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    std::thread other([] {
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        SetLastError(ERROR_FILE_NOT_FOUND);
    });
    other.join();
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(WinErrors, HresultFromSystemCode) {
    EXPECT_EQ(HRESULT_FROM_WIN32(0), 0);
    EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), 0x80070005u);
    // 0x12345 keeps only 0x2345.
    EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(0x12345)), 0x80072345u);
    EXPECT_EQ(HRESULT_FROM_WIN32(0x80004005u), E_FAIL) << "negative values pass unchanged";
}

}  // namespace
