#pragma once
// A picture named by its ImageId (a resource identifier, or "*Name" for a Bitmap resource), drawn
// into the element with a stretch mode per axis and an opacity that drops while the element is
// disabled. An image that holds frames side by side (a frame strip) shows one frame at a time on a
// timer, in one of five play modes, optionally following a script that orders the frames and
// gives each its own duration; an animation that reaches its end raises OnImageAnimationFinished.
// The timer runs only while the image is shown in a window, visible and not paused.
#include <vector>

#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/UiTimer.h"
#include "sui/win/elements/ImageAnimation.h"

class Image : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    ~Image() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    // The frame's size (nothing without an image, and nothing when the minimum and maximum sizes
    // alone decide); the available size is not used: the image never shrinks while measured.
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void UpdateInheritedState() override;
    void OnHostWindowChanged() override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;

    // Trimmed; a different text loads its picture, starts at the first step and lays out again.
    int SetImageId(const WCHAR* id);
    const WCHAR* GetImageId() const { return imageId_.c_str(); }
    int SetHorizontalStretchMode(int32_t mode) { return SetPainted(horizontalMode_, mode); }
    int32_t GetHorizontalStretchMode() const { return horizontalMode_; }
    int SetVerticalStretchMode(int32_t mode) { return SetPainted(verticalMode_, mode); }
    int32_t GetVerticalStretchMode() const { return verticalMode_; }
    int SetOpacity(uint8_t opacity);
    uint8_t GetOpacity() const { return opacity_; }
    int SetDisabledOpacity(uint8_t opacity);
    uint8_t GetDisabledOpacity() const { return disabledOpacity_; }
    int SetAnimationMode(int32_t mode);
    int32_t GetAnimationMode() const { return animationMode_; }
    // 0: the image's own frame count.
    int SetAnimationFrames(int32_t frames);
    int32_t GetAnimationFrames() const { return animationFrames_; }
    // 0: the image's own frame time.
    int SetMillisecondsPerFrame(int32_t milliseconds);
    int32_t GetMillisecondsPerFrame() const { return millisecondsPerFrame_; }
    int SetMillisecondsBeforeRepeat(int32_t milliseconds);
    int32_t GetMillisecondsBeforeRepeat() const { return millisecondsBeforeRepeat_; }
    int SetAnimationPaused(bool paused);
    bool GetAnimationPaused() const { return paused_; }
    // A script that does not parse leaves the old one (4, or 2 without memory).
    int SetAnimationScript(const WCHAR* script);
    const WCHAR* GetAnimationScript() const { return scriptText_.c_str(); }

    // What the animation stands at (for tests and accessibility).
    int32_t GetCurrentFrame();
    int32_t GetPlayState() const { return playState_; }
    bool IsAnimating() const { return timer_.IsActive(); }
    // Frames side by side: AnimationFrames, else the image's, else 1; never more than the image's
    // width (a wider count would leave frames of no width).
    int32_t GetFrameCount();

private:
    static void OnTick(UiTimer* timer, void* image);
    void Tick();
    // Starts the timer with the delay of the current step, or stops it when nothing may play.
    void RestartTimer();
    // Back to the first step, playing forward.
    void Restart();
    int SetPainted(int32_t& field, int32_t value);
    BitmapRef* Bitmap();
    int32_t GetFrameTime();
    int32_t SequenceLength();
    int32_t CurrentStep();
    int32_t CurrentDelay();
    Size FrameSize();

    SuiString imageId_;
    int32_t horizontalMode_ = 0;
    int32_t verticalMode_ = 0;
    uint8_t opacity_ = 255;
    uint8_t disabledOpacity_ = 64;
    int32_t animationMode_ = kAnimateRepeat;
    int32_t animationFrames_ = 0;
    int32_t millisecondsPerFrame_ = 0;
    int32_t millisecondsBeforeRepeat_ = 0;
    ImageReference image_;
    bool paused_ = false;
    SuiString scriptText_;
    std::vector<AnimationScriptEntry> script_;
    int32_t step_ = 0;
    UiTimer timer_;
    int32_t playState_ = kPlayForward;
};
