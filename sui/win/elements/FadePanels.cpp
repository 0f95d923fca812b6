/*
 * Two OverlapPanel kinds that show one child at a time and cross-fade between children on a
 * UiTimer. CrossFadePanel takes at most two children; in alternating mode it cycles through
 * holding the first, fading to the second, holding the second and fading back, and switches the
 * children's visibility to match. SlideShowPanel steps through all its children, and each fade
 * ends on the next index. Each tick moves alpha by kCrossFadeAlphaStep and repaints at once. A
 * child at rest is painted directly, and a fade is blended through the panel's off-screen buffer.
 */
#include "sui/win/elements/FadePanels.h"

#include <new>

#include "host/win/user.paint.h"
#include "sui/core/EnumTables.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/elements/ImageDrawing.h"

SUI_DEFINE_ELEMENT_TYPE(CrossFadePanel, OverlapPanel, u"CrossFadePanel")
SUI_DEFINE_ELEMENT_TYPE(SlideShowPanel, OverlapPanel, u"SlideShowPanel")

namespace {

// Built once, on the first call; a name the rows do not hold goes to the OverlapPanel lambda
// passed by the caller.
const PropertyTable<CrossFadePanel>& CrossFadeProperties() {
    using C = CrossFadePanel;
    static const PropertyRow<CrossFadePanel> rows[] = {
        Property<EnumValue<kFadeModeNames>, C, &C::SetFadeMode, &C::GetFadeMode>(u"FadeMode"),
        Property<NonNegativeIntValue, C, &C::SetMillisecondsBeforeFade, &C::GetMillisecondsBeforeFade>(
            u"MillisecondsBeforeFade"),
    };
    static const PropertyTable<CrossFadePanel> table(rows);
    return table;
}

const PropertyTable<SlideShowPanel>& SlideShowProperties() {
    using S = SlideShowPanel;
    static const PropertyRow<SlideShowPanel> rows[] = {
        Property<BooleanValue, S, &S::SetSlideShowPaused, &S::GetSlideShowPaused>(u"SlideShowPaused"),
        Property<NonNegativeIntValue, S, &S::SetMillisecondsPerFrame, &S::GetMillisecondsPerFrame>(
            u"MillisecondsPerFrame"),
    };
    static const PropertyTable<SlideShowPanel> table(rows);
    return table;
}

// A null, hidden or collapsed child adds nothing to a blend.
bool IsShownChild(Element* child) { return child && child->IsEffectivelyVisible() && !child->IsEffectivelyCollapsed(); }

// Paints one child over what the target holds below the rectangle, then puts the result back
// with a constant alpha. `memory` has the buffer selected.
void BlendChildInto(HDC dc, HDC memory, const Rect& r, Element* child, const Rect* clip, int flags, uint8_t alpha) {
    // At alpha 0 the child would add nothing, so the copy and blend are skipped.
    if (!IsShownChild(child) || alpha == 0) return;
    const int width = r.Width(), height = r.Height();
    // The buffer starts as a copy of what the target already shows under the rectangle. Pixels the
    // child does not paint then blend back unchanged.
    BitBlt(memory, 0, 0, width, height, dc, r.left, r.top, SRCCOPY);
    POINT previous{};
    // The child paints in the target's coordinates, so the origin is shifted to put r.left and
    // r.top at the buffer's corner.
    OffsetViewportOrgEx(memory, -r.left, -r.top, &previous);
    child->Paint(memory, clip, flags);
    SetViewportOrgEx(memory, previous.x, previous.y, nullptr);
    // One constant alpha for the whole buffer; no per-pixel alpha is used.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    AlphaBlendSafe(dc, r.left, r.top, width, height, memory, 0, 0, width, height, blend);
}

// The outgoing child at 255 − alpha, then the incoming one at alpha, both through the buffer; a
// buffer or device context that cannot be had skips the blend for this paint.
void PaintBlend(HDC dc, const Rect& r, DibSection& buffer, Element* outgoing, Element* incoming, uint8_t alpha,
                const Rect* clip, int flags) {
    // An empty border rectangle has nothing to blend.
    if (r.IsEmpty()) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    if (buffer.EnsureSize(dc, r.Width(), r.Height())) {
        SelectObjectScope selected(memory, buffer.Get());
        // Clips the child's drawing to the buffer's size. The region is deleted at once because
        // selecting it as the clip copies it.
        HRGN area = CreateRectRgn(0, 0, r.Width(), r.Height());
        if (area) {
            SelectClipRgn(memory, area);
            DeleteObject(area);
        }
        // For example, at alpha 64 the outgoing child goes down at 191, and the incoming one goes
        // over it at 64.
        BlendChildInto(dc, memory, r, outgoing, clip, flags, static_cast<uint8_t>(255 - alpha));
        BlendChildInto(dc, memory, r, incoming, clip, flags, alpha);
        // The clip is cleared while the buffer is still selected; the scope deselects the buffer
        // at the end of this block.
        SelectClipRgn(memory, nullptr);
    }
    DeleteDC(memory);
}

bool IsHostedAndShown(Element& panel) {
    return panel.GetHostHwnd() && panel.IsEffectivelyVisible() && !panel.IsEffectivelyCollapsed();
}

// Invalidates the whole panel and paints it synchronously, so each tick shows without waiting for
// the message queue.
void RepaintNow(Element& panel) {
    if (!IsHostedAndShown(panel)) return;
    panel.Invalidate(nullptr);
    UpdateWindow(panel.GetHostHwnd());
}

}  // namespace

// ---- CrossFadePanel ----------------------------------------------------------------------------

Element* CrossFadePanel::Create() { return new (std::nothrow) CrossFadePanel; }

// The timer callback holds this panel's pointer, so it must stop before the panel goes.
CrossFadePanel::~CrossFadePanel() { timer_.Stop(); }

int CrossFadePanel::SetProperty(const WCHAR* name, const WCHAR* value) {
    return CrossFadeProperties().Set(*this, name, value, [&] { return OverlapPanel::SetProperty(name, value); });
}

int CrossFadePanel::EnumeratePropertyNames(NameList& names) {
    CrossFadeProperties().Enumerate(names);
    return OverlapPanel::EnumeratePropertyNames(names);
}

bool CrossFadePanel::GetProperty(const WCHAR* name, SuiString& value) {
    return CrossFadeProperties().Get(*this, name, value, [&] { return OverlapPanel::GetProperty(name, value); });
}

// The message code is registered on first use and cached. A negative code is set back to 0 at
// framework shutdown, so the next call after that registers the message again.
int CrossFadePanel::TooManyChildrenResult() {
    static int code = 0;
    if (code == 0) {
        code = RegisterSuiResultMessage(u"'CrossFadePanel' elements cannot have more than two children.");
        if (code < 0) SuiAddShutdownCallback([](void*) { code = 0; }, nullptr);
    }
    return code;
}

// Values outside the mode range are refused. A change restarts the cycle: paused on the second
// child shows child 1 fully at alpha 255, and every other mode begins holding the first child at
// alpha 0.
int CrossFadePanel::SetFadeMode(int32_t mode) {
    if (mode < kPausedOnFirstChild || mode > kAlternating) return kSuiInvalidValue;
    if (mode_ == mode) return kSuiOk;
    mode_ = mode;
    alpha_ = mode == kPausedOnSecondChild ? 255 : 0;
    phase_ = mode == kPausedOnSecondChild ? kHoldingSecond : kHoldingFirst;
    Update();
    Invalidate(nullptr);
    return kSuiOk;
}

// A negative hold is refused. Update restarts the timer, so a new hold takes effect from now.
int CrossFadePanel::SetMillisecondsBeforeFade(int32_t milliseconds) {
    if (milliseconds < 0) return kSuiInvalidValue;
    if (holdMs_ == milliseconds) return kSuiOk;
    holdMs_ = milliseconds;
    Update();
    Invalidate(nullptr);
    return kSuiOk;
}

bool CrossFadePanel::IsShowing() { return IsHostedAndShown(*this); }

// Runs the timer only while the panel is hosted, shown and alternating. The interval is the hold
// length while holding and the fade step while fading.
void CrossFadePanel::Update() {
    if (IsShowing() && mode_ == kAlternating) {
        const bool holding = phase_ == kHoldingFirst || phase_ == kHoldingSecond;
        // A hold of 0 would never come back from the timer: the smallest wait stands in for it.
        timer_.Start(holding ? static_cast<UINT>(holdMs_ > 0 ? holdMs_ : 1) : kCrossFadeStepMs, &OnTick, this);
    } else {
        timer_.Stop();
    }
    // With no children there is no visibility to set, though the timer is still started or stopped
    // above.
    if (GetChildCount() == 0) return;
    // Paused first shows only child 0 and paused second shows only child 1. Alternating shows only
    // the held child while holding and both during a fade; for example, fading to the second
    // leaves first true and second true.
    bool first = true, second = false;
    if (mode_ == kPausedOnSecondChild) first = false, second = true;
    if (mode_ == kAlternating) {
        first = phase_ != kHoldingSecond;
        second = phase_ != kHoldingFirst;
    }
    bool changed = false;
    // With one child, GetChild(1) is null and the loop skips it.
    Element* children[] = {GetChild(0), GetChild(1)};
    const bool wanted[] = {first, second};
    for (int i = 0; i < 2; ++i)
        if (children[i] && children[i]->GetVisible() != wanted[i]) {
            children[i]->SetVisible(wanted[i]);
            changed = true;
        }
    // A child shown or hidden can change what lies under the pointer.
    if (changed) RequestCursorUpdate();
}

// Puts alpha and phase back to the start of the current mode, as SetFadeMode does on a change,
// without repainting.
void CrossFadePanel::Reset() {
    alpha_ = mode_ == kPausedOnSecondChild ? 255 : 0;
    phase_ = mode_ == kPausedOnSecondChild ? kHoldingSecond : kHoldingFirst;
    Update();
}

// The void pointer is the panel given to timer_.Start.
void CrossFadePanel::OnTick(UiTimer*, void* panel) { static_cast<CrossFadePanel*>(panel)->Tick(); }

// Ticks are ignored outside alternating mode. A holding phase moves to its fade, and Update
// switches the timer to the step interval. A fade that reaches its end moves to the next hold, and
// Update switches the timer back to the hold.
void CrossFadePanel::Tick() {
    if (mode_ != kAlternating) return;
    switch (phase_) {
    case kHoldingFirst:
        phase_ = kFadingToSecond;
        Update();
        break;
    case kFadingToSecond:
        // The sum is capped as an int before narrowing. With a step of 32, 240 becomes 255 instead
        // of wrapping.
        alpha_ = static_cast<uint8_t>(alpha_ + kCrossFadeAlphaStep > 255 ? 255 : alpha_ + kCrossFadeAlphaStep);
        if (alpha_ == 255) {
            phase_ = kHoldingSecond;
            Update();
        }
        break;
    case kHoldingSecond:
        phase_ = kFadingToFirst;
        Update();
        break;
    default:
        // The fade back to the first child: alpha falls by the step and stops at 0 rather than
        // wrapping below it.
        alpha_ = static_cast<uint8_t>(alpha_ < kCrossFadeAlphaStep ? 0 : alpha_ - kCrossFadeAlphaStep);
        if (alpha_ == 0) {
            phase_ = kHoldingFirst;
            Update();
        }
        break;
    }
    // Repaints after every tick, phase changes included.
    RepaintNow(*this);
}

void CrossFadePanel::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    // When the background does not paint, the children are not painted either.
    if (!PaintBackground(dc, clip)) return;
    // At either end no blend is needed: alpha 0 paints child 0 and alpha 255 paints child 1.
    if (alpha_ == 0 || alpha_ == 255) {
        if (Element* shown = GetChild(alpha_ == 0 ? 0 : 1)) shown->Paint(dc, clip, flags);
        return;
    }
    PaintBlend(dc, GetBorderRect(), buffer_, GetChild(0), GetChild(1), alpha_, clip, flags);
}

// Only a held child receives hits. During a fade neither child does, and the point falls to the
// panel unless it is invisible to the mouse.
Element* CrossFadePanel::HitTest(POINT point) {
    if (!Element::HitTest(point)) return nullptr;
    Element* shown = phase_ == kHoldingFirst ? GetChild(0) : phase_ == kHoldingSecond ? GetChild(1) : nullptr;
    if (Element* hit = shown ? shown->HitTest(point) : nullptr) return hit;
    return GetIsInvisibleToMouse() ? nullptr : this;
}

// A change of inherited state may start or stop the timer.
void CrossFadePanel::UpdateInheritedState() {
    OverlapPanel::UpdateInheritedState();
    Update();
}

void CrossFadePanel::OnHostWindowChanged() {
    OverlapPanel::OnHostWindowChanged();
    Update();
}

// A panel hidden or shown again starts its cycle over.
void CrossFadePanel::UpdateEffectiveVisibility(bool visible) {
    OverlapPanel::UpdateEffectiveVisibility(visible);
    Reset();
}

void CrossFadePanel::UpdateEffectiveCollapsed(bool collapsed) {
    OverlapPanel::UpdateEffectiveCollapsed(collapsed);
    Reset();
}

// A third child is refused with the registered message code; a null child is passed on to
// OverlapPanel.
int CrossFadePanel::InsertChild(Element* child, int index) {
    if (child && GetChildCount() >= 2) return TooManyChildrenResult();
    int result = OverlapPanel::InsertChild(child, index);
    if (result == kSuiOk && child) Reset();
    return result;
}

Element* CrossFadePanel::RemoveChild(int index) {
    Element* removed = OverlapPanel::RemoveChild(index);
    // The second child moves down to the first place: the panel starts over on what is left.
    if (removed) Reset();
    return removed;
}

// ---- SlideShowPanel ----------------------------------------------------------------------------

Element* SlideShowPanel::Create() { return new (std::nothrow) SlideShowPanel; }

SlideShowPanel::~SlideShowPanel() { timer_.Stop(); }

int SlideShowPanel::SetProperty(const WCHAR* name, const WCHAR* value) {
    return SlideShowProperties().Set(*this, name, value, [&] { return OverlapPanel::SetProperty(name, value); });
}

int SlideShowPanel::EnumeratePropertyNames(NameList& names) {
    SlideShowProperties().Enumerate(names);
    return OverlapPanel::EnumeratePropertyNames(names);
}

bool SlideShowPanel::GetProperty(const WCHAR* name, SuiString& value) {
    return SlideShowProperties().Get(*this, name, value, [&] { return OverlapPanel::GetProperty(name, value); });
}

// Wraps to the start: with 3 children and current 2, the next is 0. With no children it is 0.
int SlideShowPanel::NextIndex() {
    const int count = GetChildCount();
    return count > 0 ? (current_ + 1) % count : 0;
}

// Adding count keeps the dividend non-negative: with 3 children and current 0, (0+3-1)%3 gives 2.
int SlideShowPanel::PreviousIndex() {
    const int count = GetChildCount();
    return count > 0 ? (current_ + count - 1) % count : 0;
}

bool SlideShowPanel::IsShowing() { return IsHostedAndShown(*this); }

int SlideShowPanel::SetSlideShowPaused(bool paused) {
    if (paused_ == paused) return kSuiOk;
    paused_ = paused;
    const int before = current_;
    // Paused past the middle of a fade, the show settles on the child that was coming.
    if (paused && alpha_ >= 128) current_ = NextIndex();
    // Both pausing and resuming start from a steady frame with no fade under way.
    alpha_ = 0;
    Restart();
    Invalidate(nullptr);
    // The event is raised only if pausing moved the show onto the incoming child.
    if (current_ != before) RaiseSlideChanged(this);
    return kSuiOk;
}

// A negative time is refused. Zero is taken, and Restart waits 1 ms for it.
int SlideShowPanel::SetMillisecondsPerFrame(int32_t milliseconds) {
    if (milliseconds < 0) return kSuiInvalidValue;
    if (frameMs_ == milliseconds) return kSuiOk;
    frameMs_ = milliseconds;
    Restart();
    Invalidate(nullptr);
    return kSuiOk;
}

// An index outside the children is refused. A jump shows the child at once with no fade and
// restarts the frame wait.
int SlideShowPanel::ShowSlide(int index) {
    if (index < 0 || index >= GetChildCount()) return kSuiInvalidValue;
    if (index == current_) return kSuiOk;
    alpha_ = 0;
    current_ = index;
    Restart();
    Invalidate(nullptr);
    RaiseSlideChanged(this);
    return kSuiOk;
}

// The timer runs only with a host window and while not paused. A nonzero alpha means a fade is
// under way and takes the step interval; otherwise the frame length applies, with 0 waiting 1 ms.
void SlideShowPanel::Restart() {
    if (!GetHostHwnd() || paused_) {
        timer_.Stop();
    } else {
        timer_.Start(alpha_ > 0 ? kCrossFadeStepMs : static_cast<UINT>(frameMs_ > 0 ? frameMs_ : 1), &OnTick, this);
    }
    if (GetChildCount() > 0) RequestCursorUpdate();
}

void SlideShowPanel::OnTick(UiTimer*, void* panel) { static_cast<SlideShowPanel*>(panel)->Tick(); }

void SlideShowPanel::Tick() {
    if (paused_) return;
    const uint8_t before = alpha_;
    bool moved = false;
    // A fade that would reach 255 ends here instead: alpha returns to 0 and the next child becomes
    // current. Since alpha starts each frame at 0, the first tick after a frame's wait begins a
    // fade.
    if (before >= 255 - kCrossFadeAlphaStep) {
        alpha_ = 0;
        const int next = NextIndex();
        // With a single child the next index is the current one, so no slide change is raised.
        moved = next != current_;
        current_ = next;
    } else {
        alpha_ = static_cast<uint8_t>(before + kCrossFadeAlphaStep);
    }
    // Switches the interval: the step while alpha is above 0, and the frame wait once the fade has
    // ended.
    Restart();
    RepaintNow(*this);
    if (moved) RaiseSlideChanged(this);
}

void SlideShowPanel::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    if (!PaintBackground(dc, clip)) return;
    const int next = NextIndex();
    // A single child has nothing to fade to; its next index is itself.
    if (alpha_ == 0 || next == current_) {
        if (Element* shown = GetChild(current_)) shown->Paint(dc, clip, flags);
        return;
    }
    PaintBlend(dc, GetBorderRect(), buffer_, GetChild(current_), GetChild(next), alpha_, clip, flags);
}

Element* SlideShowPanel::HitTest(POINT point) {
    if (!Element::HitTest(point)) return nullptr;
    // Past the middle of a fade, the incoming child takes the hits, which matches the child a
    // pause settles on.
    Element* shown = GetChild(alpha_ >= 128 ? NextIndex() : current_);
    if (Element* hit = shown ? shown->HitTest(point) : nullptr) return hit;
    return GetIsInvisibleToMouse() ? nullptr : this;
}

void SlideShowPanel::UpdateInheritedState() {
    OverlapPanel::UpdateInheritedState();
    Restart();
}

void SlideShowPanel::OnHostWindowChanged() {
    OverlapPanel::OnHostWindowChanged();
    Restart();
}

// An index out of range appends the child.
int SlideShowPanel::InsertChild(Element* child, int index) {
    const int count = GetChildCount();
    if (index < 0 || index > count) index = count;
    int result = OverlapPanel::InsertChild(child, index);
    // The child shown before stays shown: a child put in at or before it pushes it one place on.
    if (result == kSuiOk && child && count > 0 && index <= current_) {
        ++current_;
        RaiseSlideChanged(this);
    }
    return result;
}

Element* SlideShowPanel::RemoveChild(int index) {
    Element* removed = OverlapPanel::RemoveChild(index);
    // When nothing was removed, the index and alpha stay as they are.
    if (!removed) return nullptr;
    const int count = GetChildCount();
    if (index < current_) {
        // The shown child moved down a place with the ones after the removed child.
        --current_;
    } else if (index == current_) {
        if (current_ >= count) current_ = 0;
        RaiseSlideChanged(this);
    }
    // With fewer than two children left there is nothing to fade between.
    if (count < 2) alpha_ = 0;
    return removed;
}
