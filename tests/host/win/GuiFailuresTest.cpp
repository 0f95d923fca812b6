// Every call of the GUI stand-in that can fail on the platform fails through its switch: once, with
// the armed error, leaving nothing behind; the next call succeeds.
#include <gtest/gtest.h>

#include <functional>

#include "host/sim/Machine.h"
#include "host/win/cursors.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.regions.h"
#include "host/win/gdi.text.h"
#include "host/win/handles.h"
#include "host/win/messages.h"
#include "host/win/sync.h"
#include "host/win/threads.h"
#include "host/win/user.menus.h"
#include "host/win/user.timers.h"
#include "host/win/windows.h"
#include "tests/support/DibCanvas.h"

namespace {

// Window procedure for the class registered below; it passes every message to the default
// handling.
LRESULT CALLBACK Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
// Thread body that returns at once, so the thread can be waited on and closed.
DWORD Nothing(LPVOID) { return 0; }

TEST(WinGuiFailures, EachSwitchFailsItsCallOnceWithTheArmedError) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    testing_support::DibCanvas canvas(4, 4);
    // Counted after the canvas is made, so the canvas's own objects are outside the comparison at
    // the end.
    const hostwin::GdiCounts start = hostwin::CountGdiObjects();
    std::vector<std::function<void()>> cleanups;
    // Queues a release for each non-null handle, so the objects made by the successful second
    // calls are freed at the end. Returns whether the call succeeded.
    auto keep = [&](auto handle, auto release) {
        if (handle) cleanups.push_back([handle, release] { release(handle); });
        return handle != decltype(handle){};
    };
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    LOGFONTW font{};
    font.lfHeight = -12;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
    TRIVERTEX vertices[2] = {{0, 0, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}};
    GRADIENT_RECT mesh{0, 1};
    // Each entry pairs a failure-switch name with a call that returns true on success and frees or
    // queues anything it made.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"CreateDIBSection", [&] { void* bits; return keep(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), &DeleteObject); }},
        {"CreateCompatibleDC", [&] { return keep(CreateCompatibleDC(nullptr), &DeleteDC); }},
        {"CreateCompatibleBitmap", [&] { return keep(CreateCompatibleBitmap(canvas.dc(), 2, 2), &DeleteObject); }},
        {"CreateSolidBrush", [&] { return keep(CreateSolidBrush(0), &DeleteObject); }},
        {"CreateFontIndirectW", [&] { return keep(CreateFontIndirectW(&font), &DeleteObject); }},
        {"CreateRectRgn", [&] { return keep(CreateRectRgn(0, 0, 1, 1), &DeleteObject); }},
        {"BitBlt", [&] { return BitBlt(canvas.dc(), 0, 0, 1, 1, canvas.dc(), 2, 2, SRCCOPY) != FALSE; }},
        {"StretchBlt", [&] { return StretchBlt(canvas.dc(), 0, 0, 2, 2, canvas.dc(), 2, 2, 1, 1, SRCCOPY) != FALSE; }},
        {"AlphaBlend", [&] { return AlphaBlend(canvas.dc(), 0, 0, 1, 1, canvas.dc(), 2, 2, 1, 1, blend) != FALSE; }},
        {"GradientFill", [&] { return GradientFill(canvas.dc(), vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H) != FALSE; }},
        {"CreatePopupMenu", [&] { return keep(CreatePopupMenu(), &DestroyMenu); }},
        {"LoadImageW", [&] { return LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_CURSOR, 0, 0, 0) != nullptr; }},
        {"SetTimer", [&] { UINT_PTR id = SetTimer(nullptr, 0, 10, nullptr); if (id) KillTimer(nullptr, id); return id != 0; }},
        {"CreateWaitableTimerW", [&] { return keep(CreateWaitableTimerW(nullptr, TRUE, nullptr), &CloseHandle); }},
        {"MsgWaitForMultipleObjects", [&] { return MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT) != WAIT_FAILED; }},
        {"CreateThread", [&] {
             HANDLE thread = CreateThread(nullptr, 0, &Nothing, nullptr, 0, nullptr);
             // The thread is waited on before its handle is queued for closing, so it has ended by
             // the time the cleanups run.
             if (thread) WaitForSingleObject(thread, INFINITE);
             return keep(thread, &CloseHandle);
         }},
        {"RegisterClassExW", [&] {
             WNDCLASSEXW c{};
             c.cbSize = sizeof c;
             c.lpfnWndProc = &Plain;
             c.lpszClassName = u"Switched";
             ATOM atom = RegisterClassExW(&c);
             // The class is unregistered straight away, so the second registration under the same
             // name can succeed.
             if (atom) UnregisterClassW(u"Switched", nullptr);
             return atom != 0;
         }},
    };
    for (const auto& [point, call] : calls) {
        // Arms the named switch for a single call with the given error.
        machine->failures().Fail(point, ERROR_NOT_ENOUGH_MEMORY, 1);
        // Cleared so the error checked next can only come from the armed failure.
        SetLastError(0);
        EXPECT_FALSE(call()) << point;
        EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY) << point;
        // The switch is spent after one failure, so the same call now succeeds.
        EXPECT_TRUE(call()) << point << " works again";
    }
    for (auto& cleanup : cleanups) cleanup();
    // Both failed and successful calls across all entries must leave the object count where it
    // started.
    EXPECT_EQ(hostwin::CountGdiObjects(), start);
}

}  // namespace
