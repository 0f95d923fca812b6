#pragma once
// The window that shows an element's tooltip: a borderless top-level pop-up that the mouse passes
// through, made on the first hover and shown next to the pointer once it has rested on the element
// for the hover delay (MillisecondsBeforeShow, else the system's double-click time), hidden after
// the display time (MillisecondsBeforeHide, else ten double-click times), when the pointer leaves
// or on a click. After a tip hid itself it stays away until the pointer leaves the element. With
// the system's tool-tip animation on it fades in and out in five 40 ms steps as a layered window;
// with drop shadows on, two layered pop-ups draw a soft shadow to its right and below it.
#include "sui/win/core/BackBuffer.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/UiTimer.h"
#include "sui/win/core/WindowBase.h"
#include "sui/win/elements/ToolTipShadow.h"

class ToolTipWindow : public WindowBase, public ToolTipPresenter {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    enum State : int32_t { kHidden = 0, kWaiting = 1, kFadingIn = 2, kShown = 3, kFadingOut = 4 };

    // The factory installed for the element base: a window for `owner`, hosted by `host`.
    static ToolTipPresenter* Make(Element* owner, HWND host, bool rightToLeft, ToolTip* content);
    ToolTipWindow(Element* owner, HWND host);
    ~ToolTipWindow() override;

    // ---- The element base's entry points ----
    void ShowAt(POINT clientPoint) override;
    void Hide(bool reset) override;
    void SetOwnerWindow(HWND owner) override;
    // A mouse move over the owner, in screen coordinates.
    void OnOwnerMouseMove(POINT screenPoint);
    // The owner is left (`resetShown`), or a button or the wheel was used.
    void OnOwnerMouseLeave(bool resetShown);

    // ---- Element and window overrides ----
    // Only a ToolTip is taken (it stays its owner's); anything else gets the registered result.
    int AddChild(Element* child) override;
    Element* GetChild(int index) override { return index == 0 ? content_ : nullptr; }
    int GetChildCount() override { return content_ ? 1 : 0; }
    Element* RemoveChild(int index) override;
    Element* GetContent() override { return content_; }
    int GetAccessibleRole() override { return 13; }  // a tooltip
    void OnMouseLeave() override;
    void OnHostWindowChanged() override;
    void UpdateLayout() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    static int NotAToolTipResult();

    // What the tip stands at (for tests).
    int32_t GetState() const { return state_; }
    int32_t GetFadeLevel() const { return level_; }
    bool WasShownSinceHover() const { return shownSinceHover_; }
    const ToolTipShadow& GetShadow() const { return shadow_; }

private:
    static void OnTimer(UiTimer* timer, void* popup);
    void Tick();
    void Enter(State state);
    void EnterHidden();
    void EnterWaiting();
    void EnterFadingIn();
    void EnterShown();
    void EnterFadingOut();
    void BeginShowing();
    void BeginHiding();
    void ShowFully();
    void RenderLevel();
    bool FadeAnimationPossible();
    bool PrepareLayered();
    void EndLayered();
    bool EnsurePopup();
    void DestroyPopup();
    void Position();
    int32_t ShowDelay();
    int32_t HideDelay();

    Element* owner_;
    HWND ownerWindow_;
    POINT anchor_{};
    int32_t state_ = kHidden;
    int32_t level_ = 0;
    MemoryDC memory_;
    BackBuffer buffer_{24};
    bool shownSinceHover_ = false;
    ToolTipShadow shadow_;
    ToolTip* content_ = nullptr;
    UiTimer timer_;
};
