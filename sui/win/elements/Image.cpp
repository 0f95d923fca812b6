/*
 * Shows one frame of a picture that may hold frames side by side, and animates them on a UiTimer.
 * step_ indexes the sequence, which is either the script's entries or the frames in order.
 * playState_ and NextAnimationStep decide what follows each tick. Every change that affects
 * whether or how long to wait calls RestartTimer; Restart also rewinds to the first step playing
 * forward. Tick advances the step, stores the new state, rearms the timer, repaints at once, and
 * raises the finished event when play stops.
 */
#include "sui/win/elements/Image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "host/win/time.h"
#include "host/win/user.paint.h"
#include "sui/core/EnumTables.h"

// Registers Image as an element type derived from Element, under the name given.
SUI_DEFINE_ELEMENT_TYPE(Image, Element, u"Image")

namespace {

const PropertyTable<Image>& ImageProperties() {
    using I = Image;
    static const PropertyRow<Image> rows[] = {
        Property<TextValue, I, &I::SetImageId, &I::GetImageId>(u"ImageId"),
        Property<EnumValue<kStretchModeNames>, I, &I::SetHorizontalStretchMode, &I::GetHorizontalStretchMode>(
            u"HorizontalStretchMode"),
        Property<EnumValue<kStretchModeNames>, I, &I::SetVerticalStretchMode, &I::GetVerticalStretchMode>(
            u"VerticalStretchMode"),
        Property<ByteValue, I, &I::SetOpacity, &I::GetOpacity>(u"Opacity"),
        Property<ByteValue, I, &I::SetDisabledOpacity, &I::GetDisabledOpacity>(u"DisabledOpacity"),
        Property<EnumValue<kAnimationModeNames>, I, &I::SetAnimationMode, &I::GetAnimationMode>(u"AnimationMode"),
        Property<NonNegativeIntValue, I, &I::SetAnimationFrames, &I::GetAnimationFrames>(u"AnimationFrames"),
        Property<NonNegativeIntValue, I, &I::SetMillisecondsPerFrame, &I::GetMillisecondsPerFrame>(
            u"MillisecondsPerFrame"),
        Property<NonNegativeIntValue, I, &I::SetMillisecondsBeforeRepeat, &I::GetMillisecondsBeforeRepeat>(
            u"MillisecondsBeforeRepeat"),
        Property<BooleanValue, I, &I::SetAnimationPaused, &I::GetAnimationPaused>(u"AnimationPaused"),
        Property<TextValue, I, &I::SetAnimationScript, &I::GetAnimationScript>(u"AnimationScript"),
    };
    static const PropertyTable<Image> table(rows);
    return table;
}

// The C library's generator, seeded once per process for random play.
int NextRandom() {
    static bool seeded = false;
    if (!seeded) {
        std::srand(static_cast<unsigned>(GetTickCount()));
        seeded = true;
    }
    return std::rand();
}

}  // namespace

Element* Image::Create() { return new (std::nothrow) Image; }

// Stops the timer before the element goes away, since its callback carries this element's pointer.
Image::~Image() { timer_.Stop(); }

int Image::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ImageProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int Image::EnumeratePropertyNames(NameList& names) {
    ImageProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool Image::GetProperty(const WCHAR* name, SuiString& value) {
    return ImageProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// ---- Properties --------------------------------------------------------------------------------

int Image::SetImageId(const WCHAR* id) {
    SuiString trimmed;
    // Null counts as empty. A failure to copy or trim is reported as out of memory.
    if (!trimmed.Assign(id ? id : u"") || !trimmed.Trim()) return kSuiOutOfMemory;
    // The comparison is made after trimming, so padded and unpadded ids count as equal.
    if (imageId_.Equals(trimmed.c_str())) return kSuiOk;
    if (!image_.Set(trimmed.c_str())) return kSuiOutOfMemory;
    // The id is replaced only after the picture has accepted the new one.
    imageId_ = std::move(trimmed);
    step_ = 0;
    RestartTimer();
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}

// Shared by both stretch modes; they change only how the frame is drawn, so no layout is redone.
int Image::SetPainted(int32_t& field, int32_t value) {
    if (field == value) return kSuiOk;
    field = value;
    Invalidate(nullptr);
    return kSuiOk;
}

int Image::SetOpacity(uint8_t opacity) {
    if (opacity_ == opacity) return kSuiOk;
    opacity_ = opacity;
    Invalidate(nullptr);
    return kSuiOk;
}

int Image::SetDisabledOpacity(uint8_t opacity) {
    if (disabledOpacity_ == opacity) return kSuiOk;
    disabledOpacity_ = opacity;
    Invalidate(nullptr);
    return kSuiOk;
}

int Image::SetAnimationMode(int32_t mode) {
    if (animationMode_ == mode) return kSuiOk;
    animationMode_ = mode;
    Restart();
    return kSuiOk;
}

// The frame count sets each frame's width, so layout is redone as well as the restart.
int Image::SetAnimationFrames(int32_t frames) {
    if (animationFrames_ == frames) return kSuiOk;
    animationFrames_ = frames;
    Restart();
    InvalidateLayout();
    return kSuiOk;
}

// Rearms the timer so the new delay takes effect on the current step.
int Image::SetMillisecondsPerFrame(int32_t milliseconds) {
    if (millisecondsPerFrame_ == milliseconds) return kSuiOk;
    millisecondsPerFrame_ = milliseconds;
    RestartTimer();
    Invalidate(nullptr);
    return kSuiOk;
}

int Image::SetMillisecondsBeforeRepeat(int32_t milliseconds) {
    if (millisecondsBeforeRepeat_ == milliseconds) return kSuiOk;
    millisecondsBeforeRepeat_ = milliseconds;
    RestartTimer();
    Invalidate(nullptr);
    return kSuiOk;
}

// Only the timer changes; the step and play state are kept, so play resumes where it stopped.
int Image::SetAnimationPaused(bool paused) {
    if (paused_ == paused) return kSuiOk;
    paused_ = paused;
    RestartTimer();
    return kSuiOk;
}

int Image::SetAnimationScript(const WCHAR* script) {
    if (scriptText_.Equals(script ? script : u"")) return kSuiOk;
    std::vector<AnimationScriptEntry> entries;
    // An empty text removes the script.
    if (script && *script) {
        // Parsed into a local vector, so a failure returns before anything stored changes.
        int result = ParseAnimationScript(script, entries);
        if (result != kSuiOk) return result;
    }
    SuiString text;
    if (!text.Assign(script ? script : u"")) return kSuiOutOfMemory;
    scriptText_ = std::move(text);
    script_ = std::move(entries);
    Restart();
    return kSuiOk;
}

// ---- Derived values ----------------------------------------------------------------------------

BitmapRef* Image::Bitmap() {
    BitmapRef* bitmap = image_.Resolve(this);
    // A bitmap without a handle counts as no image.
    return bitmap && bitmap->GetHandle() ? bitmap : nullptr;
}

int32_t Image::GetFrameCount() {
    BitmapRef* bitmap = Bitmap();
    int32_t count = animationFrames_ > 0 ? animationFrames_ : bitmap ? bitmap->GetFrameCount() : 1;
    int32_t width = bitmap ? bitmap->GetSize().width : 1;
    // Example: 10 frames asked of an 8-pixel-wide image gives 8; no bitmap gives a width of 1, so
    // the count is 1.
    return std::clamp(count, int32_t{1}, std::max(width, int32_t{1}));
}

int32_t Image::GetFrameTime() {
    if (millisecondsPerFrame_ > 0) return millisecondsPerFrame_;
    BitmapRef* bitmap = Bitmap();
    return bitmap ? bitmap->GetFrameTime() : 0;
}

int32_t Image::SequenceLength() { return script_.empty() ? GetFrameCount() : static_cast<int32_t>(script_.size()); }

// Keeps step_ in range when the sequence has shrunk: step 7 of a 5-long sequence reads as 4.
int32_t Image::CurrentStep() { return std::max(std::min(step_, SequenceLength() - 1), int32_t{0}); }

int32_t Image::GetCurrentFrame() {
    int32_t step = CurrentStep();
    if (script_.empty()) return step;
    // A script frame past the end shows the last frame.
    return std::min(script_[static_cast<size_t>(step)].frame, GetFrameCount() - 1);
}

int32_t Image::CurrentDelay() {
    if (!script_.empty()) {
        int32_t milliseconds = script_[static_cast<size_t>(CurrentStep())].milliseconds;
        // A step's own duration applies only when positive; otherwise the frame time is used.
        if (milliseconds > 0) return milliseconds;
    }
    return GetFrameTime();
}

Size Image::FrameSize() {
    BitmapRef* bitmap = Bitmap();
    if (!bitmap) return Size{};
    Size size = bitmap->GetSize();
    // Integer division: 100 pixels in 3 frames gives frames 33 wide.
    return Size{size.width / GetFrameCount(), size.height};
}

// ---- Layout and painting -----------------------------------------------------------------------

void Image::Measure(Size) {
    if (MeasureCollapsed()) return;
    Size content;
    if (GetMinWidth() != GetMaxWidth() || GetMinHeight() != GetMaxHeight()) content = FrameSize();
    SetDesiredSize(ConstrainDesiredSize(content));
}

void Image::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    Rect area = GetBorderRect();
    if (!area.Intersects(clip)) return;
    BitmapRef* bitmap = Bitmap();
    if (!bitmap) return;
    Size frame = FrameSize();
    // Frame 2 of 33-wide frames reads x 66 to 99.
    Rect source{GetCurrentFrame() * frame.width, 0, (GetCurrentFrame() + 1) * frame.width, frame.height};
    bitmap->DrawPart(dc, area, source, horizontalMode_, verticalMode_, IsEffectivelyDisabled() ? disabledOpacity_ : opacity_);
}

// ---- Animation ---------------------------------------------------------------------------------

void Image::UpdateInheritedState() {
    Element::UpdateInheritedState();
    RestartTimer();
}

void Image::OnHostWindowChanged() { RestartTimer(); }

void Image::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    // Showing or hiding rewinds to the first step.
    step_ = 0;
    RestartTimer();
}

void Image::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    step_ = 0;
    RestartTimer();
}

void Image::Restart() {
    playState_ = kPlayForward;
    step_ = 0;
    RestartTimer();
    Invalidate(nullptr);
}

void Image::RestartTimer() {
    // Both times may be as large as an int32: the wrap's sum is taken wide and held at the largest.
    int64_t delay = 0;
    // Playing needs a host window, visibility, no pause, and at least two frames and two steps.
    // Otherwise, or when stopped, the delay stays 0 and the timer is stopped.
    if (GetHostHwnd() && IsEffectivelyVisible() && !IsEffectivelyCollapsed() && !paused_ && GetFrameCount() >= 2 &&
        SequenceLength() >= 2) {
        if (playState_ == kPlayForward || playState_ == kPlayBackward) delay = CurrentDelay();
        else if (playState_ == kPlayWrapped) delay = int64_t{CurrentDelay()} + millisecondsBeforeRepeat_;
    }
    if (delay > 0)
        timer_.Start(static_cast<UINT>(std::min<int64_t>(delay, INT32_MAX)), &OnTick, this);
    else
        timer_.Stop();
}

// Trampoline for the timer; the context pointer is the Image passed to Start.
void Image::OnTick(UiTimer*, void* image) { static_cast<Image*>(image)->Tick(); }

void Image::Tick() {
    if (GetFrameCount() < 2) return;
    const int32_t length = SequenceLength();
    // A random value is drawn only in random mode, so other modes leave the generator untouched.
    AnimationStep next = NextAnimationStep(animationMode_, CurrentStep(), playState_, length,
                                           animationMode_ == kAnimateRandom ? NextRandom() : 0);
    // True only on the tick that moves into stopped, so the event is raised once per run.
    const bool completed = playState_ != kPlayStopped && next.state == kPlayStopped;
    step_ = next.step;
    playState_ = next.state;
    // Rearmed after the new step and state are stored, so the delay is that of the step now shown.
    RestartTimer();
    if (HWND window = GetHostHwnd(); window && IsEffectivelyVisible() && !IsEffectivelyCollapsed()) {
        Invalidate(nullptr);
        // Paints at once rather than waiting for the next paint pass.
        UpdateWindow(window);
    }
    if (completed) RaiseImageAnimationFinished(this);
}
