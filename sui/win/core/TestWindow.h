#pragma once
// A window element without a native window, for tests of element trees: it records what the
// elements ask of their window (layout requests, repainted rectangles, focus, capture, mouse
// refreshes, drag detection) and lays its content out on request. Its handle is a real hidden
// window of the stand-in, so that the tree has a host window.
#include <vector>

#include "sui/win/core/WindowBase.h"

class TestWindow : public WindowBase {
public:
    // `screenOrigin` is where the client area's (0, 0) lies on the screen.
    explicit TestWindow(POINT screenOrigin = POINT{0, 0});
    ~TestWindow() override;

    void ScheduleLayout() override { ++layoutRequests; }
    void InvalidateClientRect(const Rect* rect) override;
    void SetFocusedElement(Element* element) override;
    void SetCaptureGuarded() override { ++captureCalls; }
    void ReleaseCaptureGuarded() override { ++releaseCaptureCalls; }
    void PostFakeMouseMove() override { ++fakeMouseMoves; }
    void RequestDragDetection(Element* element, MouseButtons button) override;
    DWORD DoDragDrop(IUnknown* data, MouseButtons button, DWORD allowedEffects) override;
    void ClientToScreen(POINT& point) override;
    void OnSystemSettingsChanged() override {
        ++settingsChanges;
        WindowBase::OnSystemSettingsChanged();
    }

    // Measures the content with the client size and arranges it at (0, 0).
    void LayOut(Size client);
    // Forgets what was recorded.
    void ClearRecords();

    int layoutRequests = 0;
    std::vector<Rect> invalidated;  // {0, 0, 0, 0} stands for the whole client area
    int captureCalls = 0;
    int releaseCaptureCalls = 0;
    int fakeMouseMoves = 0;
    int settingsChanges = 0;
    std::vector<std::pair<Element*, int>> dragDetections;

private:
    POINT screenOrigin_;
};
