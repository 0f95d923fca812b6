#pragma once
// A window element over a real, hidden window of the stand-in, for tests of element trees: its
// window procedure hands every message to the element, its layout pass arranges the content in
// the client area, and it counts the layout requests, repaints and settings changes the elements
// ask of it. The messages the window host posts (fake mouse moves, drag detection) wait in the
// queue for a test to take.
#include <vector>

#include "sui/win/core/WindowBase.h"

namespace suitest {

class HiddenWindow : public WindowBase {
public:
    // `screenOrigin` is where the client area's (0, 0) lies on the screen.
    explicit HiddenWindow(POINT screenOrigin = POINT{0, 0}, Size clientSize = Size{200, 100});
    ~HiddenWindow() override;

    void UpdateLayout() override {
        ++layoutPasses;
        ArrangeContent();
    }
    void ScheduleLayout() override {
        ++layoutRequests;
        WindowBase::ScheduleLayout();
    }
    void Invalidate(const Rect* rect) override {
        invalidated.push_back(rect ? *rect : Rect{});
        WindowBase::Invalidate(rect);
    }
    void OnSystemSettingsChanged() override {
        ++settingsChanges;
        WindowBase::OnSystemSettingsChanged();
    }

    // Sizes the client area, which lays the content out in it.
    void LayOut(Size client);
    // Runs the messages waiting on the thread's queue, then forgets what was recorded.
    void ClearRecords();
    // Takes the waiting messages of one kind; each one's wParam and lParam.
    std::vector<std::pair<WPARAM, LPARAM>> TakePosted(UINT message);

    int layoutRequests = 0;
    int layoutPasses = 0;
    std::vector<Rect> invalidated;  // {0, 0, 0, 0} stands for the whole client area
    int settingsChanges = 0;
};

}  // namespace suitest
