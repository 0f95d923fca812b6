#pragma once
// Overlap panels that show one child at a time and blend between children on a timer.
//
// CrossFadePanel holds at most two children: paused on either one, or alternating between them,
// each held for MillisecondsBeforeFade and blended into the other in five 60 ms steps (the second
// child's weight 0, 51, 102, 153, 204, then 255). It drives its children's Visible itself.
// SlideShowPanel holds any number and shows them in turn: each for MillisecondsPerFrame, then
// blended into the next in the same steps, raising OnSlideChanged when the shown child changes.
// The blend paints each child into an off-screen buffer over a copy of what lies below and puts
// it back with a constant alpha. A child taken out before the shown one keeps the shown one shown.
#include "sui/win/core/Panels.h"
#include "sui/win/core/UiTimer.h"
#include "sui/win/elements/DibSection.h"

// The blend step every 60 ms, and its step of weight.
constexpr UINT kCrossFadeStepMs = 60;
constexpr int kCrossFadeAlphaStep = 51;

class CrossFadePanel : public OverlapPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    enum Phase : int32_t { kFadingToSecond = 0, kFadingToFirst = 1, kHoldingFirst = 2, kHoldingSecond = 3 };
    enum Mode : int32_t { kPausedOnFirstChild = 0, kPausedOnSecondChild = 1, kAlternating = 2 };

    static Element* Create();
    ~CrossFadePanel() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    Element* HitTest(POINT point) override;
    void UpdateInheritedState() override;
    void OnHostWindowChanged() override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    // A third child is refused with the registered result of TooManyChildrenResult.
    int InsertChild(Element* child, int index) override;
    Element* RemoveChild(int index) override;

    int SetFadeMode(int32_t mode);
    int32_t GetFadeMode() const { return mode_; }
    int SetMillisecondsBeforeFade(int32_t milliseconds);
    int32_t GetMillisecondsBeforeFade() const { return holdMs_; }

    int32_t GetPhase() const { return phase_; }
    uint8_t GetAlpha() const { return alpha_; }
    bool IsTimerRunning() const { return timer_.IsActive(); }
    static int TooManyChildrenResult();

private:
    static void OnTick(UiTimer* timer, void* panel);
    void Tick();
    void Update();
    void Reset();
    bool IsShowing();

    UiTimer timer_;
    int32_t phase_ = kHoldingFirst;
    uint8_t alpha_ = 0;
    DibSection buffer_{24};
    int32_t mode_ = kAlternating;
    int32_t holdMs_ = 3000;
};

class SlideShowPanel : public OverlapPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    ~SlideShowPanel() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    Element* HitTest(POINT point) override;
    void UpdateInheritedState() override;
    void OnHostWindowChanged() override;
    int InsertChild(Element* child, int index) override;
    Element* RemoveChild(int index) override;

    int SetSlideShowPaused(bool paused);
    bool GetSlideShowPaused() const { return paused_; }
    int SetMillisecondsPerFrame(int32_t milliseconds);
    int32_t GetMillisecondsPerFrame() const { return frameMs_; }

    // An index outside the children is 4; the same index does nothing.
    int ShowSlide(int index);
    int ShowNextSlide() { return ShowSlide(NextIndex()); }
    int ShowPreviousSlide() { return ShowSlide(PreviousIndex()); }
    int GetCurrentIndex() const { return current_; }
    uint8_t GetAlpha() const { return alpha_; }
    bool IsTimerRunning() const { return timer_.IsActive(); }

private:
    static void OnTick(UiTimer* timer, void* panel);
    void Tick();
    void Restart();
    int NextIndex();
    int PreviousIndex();
    bool IsShowing();

    UiTimer timer_;
    int32_t current_ = 0;
    uint8_t alpha_ = 0;
    DibSection buffer_{24};
    bool paused_ = false;
    int32_t frameMs_ = 3000;
};
