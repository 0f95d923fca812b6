/*
 * Tests how the simulated window manager schedules and performs painting: invalid areas gather
 * into one update region, WM_PAINT comes only once the queue has nothing posted, and default
 * processing or BeginPaint erases and validates. The fixture's Pump stands in for a message loop;
 * its limit ends the loop when an unvalidated window keeps producing WM_PAINT. TearDown compares
 * GDI object counts with those taken when the fixture was built, so each test must delete its
 * regions and brushes and release its device contexts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.regions.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/win/user.timers.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::WindowRecorder;

class WinUserPaint : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }
    void TearDown() override { EXPECT_EQ(hostwin::CountGdiObjects(), start); }

    // Takes and dispatches what the queue has, as a message loop would, up to a limit.
    std::vector<UINT> Pump(int limit = 20) {
        std::vector<UINT> taken;
        MSG message;
        while (limit-- > 0 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(message.message);
            DispatchMessageW(&message);
        }
        return taken;
    }

    sim::ScopedMachine machine;
    hostwin::GdiCounts start = hostwin::CountGdiObjects();
};

TEST_F(WinUserPaint, TwoInvalidatedRectanglesMakeOneWmPaintWithBothInItsRegion) {
    WindowRecorder recorder;
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 10, 10, 100, 80);
    Pump();  // the first painting
    recorder.Take();
    std::vector<RECT> rects;
    int kind = 0;
    recorder.answer = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        kind = GetUpdateRgn(w, region, FALSE);
        // A first call with size 0 returns the bytes needed; the second fills the buffer, whose
        // rectangles follow the header.
        std::vector<char> buffer(GetRegionData(region, 0, nullptr));
        auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
        GetRegionData(region, static_cast<DWORD>(buffer.size()), data);
        rects.assign(reinterpret_cast<RECT*>(data->Buffer), reinterpret_cast<RECT*>(data->Buffer) + data->rdh.nCount);
        DeleteObject(region);
        return std::nullopt;  // DefWindowProcW paints (and validates)
    };
    RECT a{5, 5, 20, 15}, b{50, 40, 70, 60};
    InvalidateRect(window, &a, FALSE);
    InvalidateRect(window, &b, FALSE);
    PostMessageW(window, WM_USER, 0, 0);
    // The posted WM_USER comes out first, and both invalidated rectangles arrive in one WM_PAINT.
    EXPECT_EQ(Pump(), (std::vector<UINT>{WM_USER, WM_PAINT})) << "posted messages first, then one WM_PAINT";
    // The rectangles don't touch, so the region keeps both and is complex.
    EXPECT_EQ(kind, COMPLEXREGION);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].left, 5);
    EXPECT_EQ(rects[1].bottom, 60);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "validated by the default processing";
}

TEST_F(WinUserPaint, WmPaintComesBeforeTimersAndAgainUntilValidated) {
    WindowRecorder recorder;
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Pump();
    bool validate = false;
    recorder.answer = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        if (validate) ValidateRect(w, nullptr);
        return 0;  // handled without painting
    };
    // The clock passes the 100 interval before the invalidation, yet WM_PAINT still comes first.
    SetTimer(window, 7, 100, nullptr);
    machine->clock().Advance(150);
    InvalidateRect(window, nullptr, TRUE);
    // The handler answers 0 without validating, so the update region stays and each pump takes
    // WM_PAINT again until the limit of 3.
    EXPECT_EQ(Pump(3), (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_PAINT})) << "not validated: WM_PAINT again";
    validate = true;
    EXPECT_EQ(Pump(3), (std::vector<UINT>{WM_PAINT, WM_TIMER}));
    KillTimer(window, 7);
}

TEST_F(WinUserPaint, BeginPaintErasesWithTheClassBrushInsideTheUpdateRegionOnly) {
    HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
    {
        WindowRecorder recorder(0, brush);
        HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
        Pump();
        HDC dc = GetDC(window);
        RECT all{0, 0, 40, 30};
        // Black first, so pixels the brush erases can be told from those it leaves.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(window, dc);
        std::vector<UINT> erased;
        recorder.answer = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_PAINT) return std::nullopt;
            PAINTSTRUCT paint;
            BeginPaint(w, &paint);
            EXPECT_EQ(paint.rcPaint.left, 10);
            EXPECT_FALSE(paint.fErase) << "the background was erased";
            EndPaint(w, &paint);
            return 0;
        };
        RECT part{10, 5, 20, 15};
        InvalidateRect(window, &part, TRUE);
        Pump();
        auto pixels = hostwin::WindowPixels(window);
        ASSERT_TRUE(pixels);
        // Pixels read as 0xRRGGBB, so the brush from RGB(0x20, 0x40, 0x60) reads 0x204060; (12, 7)
        // lies inside the part {10, 5, 20, 15}, (25, 7) outside.
        EXPECT_EQ(pixels->PixelAt(12, 7) & 0xFFFFFF, 0x204060u);
        EXPECT_EQ(pixels->PixelAt(25, 7) & 0xFFFFFF, 0u) << "outside the update region";
    }
    DeleteObject(brush);
}

TEST_F(WinUserPaint, ChildrenShareTheUpdateUnlessTheParentClipsThem) {
    WindowRecorder recorder;
    // Runs without and then with WS_CLIPCHILDREN; (25, 25) lies inside the child, which covers 20
    // to 50 on both axes.
    for (DWORD clip : {0u, static_cast<DWORD>(WS_CLIPCHILDREN)}) {
        HWND parent = recorder.Create(WS_POPUP | WS_VISIBLE | clip, 0, 0, 100, 100);
        HWND child = recorder.Create(WS_CHILD | WS_VISIBLE, 20, 20, 30, 30, parent);
        Pump();
        InvalidateRect(parent, nullptr, FALSE);
        RECT update{};
        EXPECT_EQ(GetUpdateRect(child, &update, FALSE), clip == 0) << "WS_CLIPCHILDREN keeps the child out";
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // Clipping cuts the child's square out of the parent's area, leaving a complex region;
        // without it the region is one rectangle.
        EXPECT_EQ(GetUpdateRgn(parent, region, FALSE), clip ? COMPLEXREGION : SIMPLEREGION);
        EXPECT_EQ(PtInRegion(region, 25, 25), clip == 0);
        DeleteObject(region);
        // A window device context leaves out what it must not draw on.
        HDC dc = GetDC(parent);
        RECT box{};
        GetClipBox(dc, &box);
        // The clip box is a bounding box, so it reaches 100 even with the child cut out.
        EXPECT_EQ(box.right, 100);
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(parent, dc);
        auto pixels = hostwin::WindowPixels(parent);
        EXPECT_EQ(pixels->PixelAt(25, 25) & 0xFFFFFF, clip ? 0u : 0xFFFFFFu);
        Pump();
        DestroyWindow(parent);
    }
}

TEST_F(WinUserPaint, HiddenWindowsGetNoPaintAndUpdateWindowPaintsAtOnce) {
    WindowRecorder recorder;
    HWND window = recorder.Create(WS_POPUP, 0, 0, 20, 20);
    Pump();
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_TRUE(Pump().empty()) << "not visible";
    ShowWindow(window, SW_SHOWNA);
    recorder.Take();
    // UpdateWindow sends WM_PAINT at once, outside the loop; the default processing then sends
    // WM_NCPAINT and WM_ERASEBKGND.
    UpdateWindow(window);
    EXPECT_EQ(recorder.TakeMessages({}), (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}))
        << "sent, without the loop; its default processing paints the frame and the background";
    // That painting validated the window, so nothing is left to pump.
    EXPECT_TRUE(Pump().empty());
}

}  // namespace
