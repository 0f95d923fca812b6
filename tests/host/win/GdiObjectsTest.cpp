/*
 * Tests the simulated GDI object table from the outside: stock objects, selection into device
 * contexts, deletion, stale handles, DIB sections, saved context states, the object quota and
 * device capabilities. Each test runs in the WinGdiObjects fixture. The fixture counts live GDI
 * objects when it is built and expects the same count at teardown, so a test must delete every
 * object and device context it creates. Where a failing call is checked together with
 * GetLastError, the code is first cleared with SetLastError(0), so a stale value cannot pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.regions.h"
#include "host/win/gdi.text.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

class WinGdiObjects : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(hostwin::CountGdiObjects(), start) << "every object made was deleted"; }
    // Members are initialised in declaration order, so the machine exists before start takes its
    // count.
    sim::ScopedMachine machine;
    hostwin::GdiCounts start = hostwin::CountGdiObjects();
};

TEST_F(WinGdiObjects, StockObjectsStaySelectedOnesStayAndStaleHandlesAreRefused) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    // Deleting a stock object is accepted but has no effect: the handle still reports a brush
    // afterwards.
    EXPECT_TRUE(DeleteObject(white)) << "answers TRUE";
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH) << "and keeps it";
    EXPECT_EQ(hostwin::CountGdiObjects().total, 0) << "stock objects are not counted";

    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // SelectObject returns what it replaced, which shows that a fresh context starts with the
    // stock white brush.
    EXPECT_EQ(SelectObject(dc, brush), white) << "a new device context holds the white brush";
    // A selected object cannot be deleted, so the brush must be swapped back out before the
    // DeleteObject that follows succeeds.
    EXPECT_FALSE(DeleteObject(brush)) << "selected";
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    LOGBRUSH record{};
    // GetObjectW returns the number of bytes it wrote, here the whole LOGBRUSH.
    EXPECT_EQ(GetObjectW(brush, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.lbColor, RGB(1, 2, 3));
    SelectObject(dc, white);
    EXPECT_TRUE(DeleteObject(brush));
    // Cleared so that the ERROR_INVALID_HANDLE checked next can only come from the second delete.
    SetLastError(0);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SelectObject(dc, brush), nullptr) << "a stale handle selects nothing";
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), white);
    // A handle value that no call in this test returned is treated like a deleted one: nothing is
    // written and 0 is returned.
    EXPECT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(0x1234), 0, nullptr), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // A second DeleteDC on the same handle fails, like a second DeleteObject.
    EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(WinGdiObjects, ANewMemoryContextHoldsAOneByOneMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAP bitmap{};
    // With no display context given, the context starts with a 1x1, 1-bit bitmap selected.
    ASSERT_EQ(GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof bitmap, &bitmap), static_cast<int>(sizeof bitmap));
    EXPECT_EQ(bitmap.bmWidth, 1);
    EXPECT_EQ(bitmap.bmHeight, 1);
    EXPECT_EQ(bitmap.bmBitsPixel, 1);
    // The old pitfall: a bitmap compatible with that context is monochrome too.
    HBITMAP compatible = CreateCompatibleBitmap(dc, 10, 10);
    ASSERT_EQ(GetObjectW(compatible, sizeof bitmap, &bitmap), static_cast<int>(sizeof bitmap));
    EXPECT_EQ(bitmap.bmBitsPixel, 1);
    DeleteObject(compatible);
    HDC screen = CreateCompatibleDC(nullptr);
    DeleteDC(screen);
    DeleteDC(dc);
}

TEST_F(WinGdiObjects, SectionsGiveTheirPixelsInTheRowOrderAsked) {
    for (bool topDown : {true, false}) {
        DibCanvas canvas(4, 3, 32, topDown);
        ASSERT_NE(canvas.memory(), nullptr);
        SetPixelV(canvas.dc(), 1, 0, RGB(10, 20, 30));
        // Pixel (1, 0) is 4 bytes into its row at 32 bits. In a bottom-up section of height 3, row
        // 0 is the last row in memory, at 2 strides; in a top-down section it is the first. Byte 2
        // of a pixel is its red component in BGRA order.
        const uint8_t* expected = canvas.memory() + (topDown ? 0 : 2 * canvas.Stride()) + 4;
        EXPECT_EQ(expected[2], 10) << "row 0 is the top row: first in memory only when top-down";
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(canvas.bitmap(), sizeof section, &section), static_cast<int>(sizeof section));
        EXPECT_EQ(section.dsBm.bmBits, canvas.memory());
        // A negative biHeight marks the section as top-down.
        EXPECT_EQ(section.dsBmih.biHeight, topDown ? -3 : 3);
        // Each row is 4 pixels of 4 bytes.
        EXPECT_EQ(section.dsBm.bmWidthBytes, 16);
    }
    // An 8-bit section keeps its colour table.
    std::vector<uint8_t> storage(sizeof(BITMAPINFOHEADER) + 3 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    // Describes a 5x2 top-down section at 8 bits per pixel that uses 3 colour-table entries.
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, -2, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info->bmiColors[1] = RGBQUAD{0, 0, 255, 0};
    info->bmiColors[2] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP indexed = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(indexed, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, indexed);
    RGBQUAD table[8]{};
    // Eight entries are asked for, but only the 3 the section has are returned.
    EXPECT_EQ(GetDIBColorTable(dc, 0, 8, table), 3u);
    EXPECT_EQ(table[1].rgbRed, 255);
    SetPixelV(dc, 2, 1, RGB(250, 5, 5));
    // A 5-byte row is padded to a 4-byte multiple, so the stride is 8 and pixel (2, 1) is byte 8 +
    // 2. RGBQUAD is stored blue, green, red, so entry 1 is pure red, which is the closest entry to
    // RGB(250, 5, 5).
    EXPECT_EQ(static_cast<uint8_t*>(bits)[8 + 2], 1) << "the nearest entry's index";
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(indexed);
}

TEST_F(WinGdiObjects, BadSectionsAreRefusedWithoutTouchingAnything) {
    // A non-null value is placed in bits so the test can see the call overwrite it with null.
    void* const poison = reinterpret_cast<void*>(0xdeadbeef);
    struct Case {
        LONG width, height;
        WORD bits;
        DWORD compression;
    };
    // The cases cover zero width, zero height, an oversized width, an oversized negative height,
    // 16-bit and 4-bit depths, and bit-field compression. Each one must be refused.
    const Case cases[] = {{0, 10, 32, BI_RGB},        {10, 0, 32, BI_RGB},  {32768, 1, 32, BI_RGB},
                          {1, -32768, 24, BI_RGB},    {10, 10, 16, BI_RGB}, {10, 10, 4, BI_RGB},
                          {10, 10, 32, 3 /* bit fields */}};
    for (const Case& c : cases) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
        void* bits = poison;
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(bits, nullptr) << "set to null on failure";
    }
    // None of the refused calls may leave an object behind.
    EXPECT_EQ(hostwin::CountGdiObjects(), start);
}

TEST_F(WinGdiObjects, SaveAndRestoreKeepTheStateOfAContext) {
    DibCanvas canvas(4, 4);
    HDC dc = canvas.dc();
    SetTextColor(dc, RGB(1, 1, 1));
    SetViewportOrgEx(dc, 1, 1, nullptr);
    // SaveDC returns the new depth of the save stack, starting at 1.
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    HBRUSH brush = CreateSolidBrush(0);
    SelectObject(dc, brush);
    SetTextColor(dc, RGB(2, 2, 2));
    OffsetViewportOrgEx(dc, 5, 5, nullptr);
    IntersectClipRect(dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(dc), 2);
    // A negative level is relative to the top of the stack. From depth 2, -2 goes back to the
    // first save, which undoes the brush, text colour, viewport and clip changes made after it.
    EXPECT_TRUE(RestoreDC(dc, -2)) << "back to the first save";
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 1);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // The clip box is reported in logical units. With the viewport origin at 1, device columns
    // 0..4 of the 4x4 bitmap become logical -1..3.
    EXPECT_EQ(box.right, 3) << "the whole bitmap again, in logical units";
    // Restoring to level 1 removed that save as well, so the level can no longer be restored.
    EXPECT_FALSE(RestoreDC(dc, 1)) << "that level is gone";
    // The restored state holds the brush that was selected before, so this brush is free to
    // delete.
    EXPECT_TRUE(DeleteObject(brush)) << "no longer selected";
}

TEST_F(WinGdiObjects, PastTheQuotaCreationFailsAndDeletingMakesRoom) {
    std::vector<HGDIOBJ> made;
    // The bound of quota + 5 keeps the loop finite even if creation never fails; the loop is
    // expected to stop at the first refused brush.
    while (made.size() < static_cast<size_t>(hostwin::kGdiQuota) + 5) {
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
        if (!brush) break;
        made.push_back(brush);
    }
    EXPECT_EQ(made.size(), static_cast<size_t>(hostwin::kGdiQuota));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr) << "device contexts count too";
    EXPECT_NE(GetStockObject(GRAY_BRUSH), nullptr) << "stock objects do not";
    // Freeing any one object makes room for one object of any kind, here a region.
    DeleteObject(made.back());
    made.pop_back();
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    EXPECT_NE(region, nullptr);
    made.push_back(region);
    for (HGDIOBJ object : made) DeleteObject(object);
}

TEST_F(WinGdiObjects, DeviceCapabilitiesFollowTheDisplay) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.bitsPerPixel = 8;
        s.dpi = 120;
    });
    // The display change is seen by a context that already exists, so capabilities are read from
    // the current settings.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), 8) << "a palette display";
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 120);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1280);
    DeleteDC(dc);
    // A deleted context answers 0 for every capability asked here.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 0);
}

}  // namespace
