/*
 * Tests GDI+ session bookkeeping, where each startup returns its own token and shutting down
 * counts sessions, and checks a few system colours of the default scheme. Each GDI+ test uses its
 * own simulated machine.
 */
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/win/gdiplus.h"
#include "host/win/syscolor.h"

namespace {

TEST(WinGdiplus, SessionsStartAndEnd) {
    sim::ScopedMachine machine;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&first, &input, nullptr), Gdiplus::Ok);
    ASSERT_EQ(Gdiplus::GdiplusStartup(&second, &input, nullptr), Gdiplus::Ok);
    // Each successful startup returns a distinct token.
    EXPECT_NE(first, second);
    EXPECT_EQ(hostwin::GdiplusSessionCount(), 2);
    Gdiplus::GdiplusShutdown(first);
    Gdiplus::GdiplusShutdown(first);
    // Shutting down the same token twice ends only one session.
    EXPECT_EQ(hostwin::GdiplusSessionCount(), 1);
    Gdiplus::GdiplusShutdown(second);

    input.GdiplusVersion = 4;
    EXPECT_EQ(Gdiplus::GdiplusStartup(&first, &input, nullptr), Gdiplus::UnsupportedGdiplusVersion);
    input.GdiplusVersion = 1;
    input.SuppressBackgroundThread = TRUE;
    // A suppressed background thread is refused when no output structure is passed.
    EXPECT_EQ(Gdiplus::GdiplusStartup(&first, &input, nullptr), Gdiplus::InvalidParameter);
    machine->failures().Fail("GdiplusStartup", Gdiplus::GenericError, 1);
    input.SuppressBackgroundThread = FALSE;
    EXPECT_EQ(Gdiplus::GdiplusStartup(&first, &input, nullptr), Gdiplus::GenericError);
    // None of the refused startups left a session open.
    EXPECT_EQ(hostwin::GdiplusSessionCount(), 0);
}

TEST(WinSysColor, DefaultScheme) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0xFF9933u) << "0x00BBGGRR";
    EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), 0x6D6D6Du);
    // Indexes that the scheme has no colour for answer 0.
    EXPECT_EQ(GetSysColor(31), 0u);
    EXPECT_EQ(GetSysColor(-1), 0u);
}

}  // namespace
