/*
 * Runs a scroll bar drawn inside a host element. Layout turns rect_, page_, maximum_ and position_
 * into five lengths along the bar in parts_: first arrow, track before, thumb, track after, second
 * arrow. HitTestPart walks those lengths to find the part under the pointer, and Paint turns them
 * into rectangles. Presses capture the mouse through the host element. A timer repeats arrow and
 * track actions, and thumb drags map the pointer back to a position. Every position change goes
 * through SetPosition, which lays out again and calls the host's OnScroll. CancelPress ends any
 * press and releases capture.
 */
#include "sui/win/elements/ScrollBarEngine.h"

#include <algorithm>
#include <climits>

#include "host/win/gdi.draw.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/uxtheme.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/Theme.h"

namespace {

// The visual style's scroll-bar parts.
constexpr int kThemeArrow = 1;
constexpr int kThemeThumbHorz = 2, kThemeThumbVert = 3;
constexpr int kThemeLowerTrackHorz = 4, kThemeUpperTrackHorz = 5;
constexpr int kThemeLowerTrackVert = 6, kThemeUpperTrackVert = 7;
constexpr int kThemeGripperHorz = 8, kThemeGripperVert = 9;

}  // namespace

// Computes a*b/c, rounded half away from zero and saturated to pixels; a zero c gives -1. For
// example 7*1/2 gives (7+1)/2 = 4, and -7*1/2 gives -4.
int32_t ScrollMulDiv(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return -1;
    // 32-bit operands: the product fits in 64 bits; round half away from zero.
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (product < 0 ? -product : product), divisor = c < 0 ? -c : c;
    const int64_t rounded = (magnitude + divisor / 2) / divisor;
    return SaturatePixels(negative ? -rounded : rounded);
}

// Both orientations use the vertical scroll bar's width as their thickness.
int32_t ScrollBarEngine::Thickness() { return GetSystemMetrics(SM_CXVSCROLL); }

ScrollBarEngine::ScrollBarEngine(IScrollBarHost* host, bool horizontal) : host_(host), horizontal_(horizontal) {}

// Gives each arrow one thickness only when the bar is longer than two arrows; otherwise the two
// arrows split the length and the track is empty. The track n is then shared in proportion: with
// length 100, thickness 17, page 10, maximum 20 and position 5, n = 66, the thumb is 66*10/30 =
// 22, track before 11 and track after 33.
void ScrollBarEngine::Layout() {
    const int32_t a = Thickness();
    int64_t n = Length(rect_);
    std::fill(std::begin(parts_), std::end(parts_), 0);
    if (2LL * a < n) {
        parts_[0] = parts_[4] = a;
        n -= 2LL * a;
        if (IsScrollable()) {
            // The total is added in 64 bits, so maximum_ plus page_ cannot overflow.
            const int64_t total = static_cast<int64_t>(maximum_) + page_;
            parts_[2] = ScrollMulDiv(n, page_, total);
            parts_[1] = ScrollMulDiv(n, position_, total);
            // Both rounded halves up can overshoot by one: the track after never goes negative.
            parts_[3] = SaturatePixels(std::max<int64_t>(0, n - parts_[1] - parts_[2]));
            // When reversed, the two track lengths swap, so hit testing and painting both measure
            // position from the far end.
            if (reversed_) std::swap(parts_[1], parts_[3]);
        } else {
            // Without scrolling there is no thumb, and an odd pixel goes to the track after.
            parts_[1] = SaturatePixels(n / 2);
            parts_[3] = SaturatePixels(n - n / 2);
        }
    } else {
        parts_[0] = SaturatePixels(n / 2);
        parts_[4] = SaturatePixels(n - n / 2);
    }
}

void ScrollBarEngine::Repaint() {
    if (Element* element = host_->GetHostElement()) element->Invalidate(&rect_);
}

void ScrollBarEngine::UpdateHostWindow() {
    Element* element = host_->GetHostElement();
    if (HWND window = element ? element->GetHostHwnd() : nullptr) UpdateWindow(window);
}

Rect ScrollBarEngine::ScreenRect() {
    POINT origin{0, 0};
    if (Element* element = host_->GetHostElement()) element->ClientToScreen(origin);
    Rect screen = rect_;
    screen.Offset(origin.x, origin.y);
    return screen;
}

void ScrollBarEngine::SetRect(const Rect& rect) {
    if (rect == rect_) return;
    rect_ = rect;
    Layout();
}

// Negative values count as 0, and an unchanged range does nothing. When the new maximum is below
// the position, the position drops to it, the host is told, and the hot part is taken again
// because the thumb moved under the cursor.
void ScrollBarEngine::SetRange(int32_t page, int32_t maximum) {
    page = std::max(page, 0);
    maximum = std::max(maximum, 0);
    if (page == page_ && maximum == maximum_) return;
    page_ = page;
    maximum_ = maximum;
    const bool lowered = position_ > maximum_;
    if (lowered) position_ = maximum_;
    Layout();
    Repaint();
    if (lowered) {
        host_->OnScroll(this);
        UpdateHotFromCursor();
    }
}

// Converts a total into a maximum: total 100 with page 30 gives maximum 70, and page 150 is cut to
// 100, giving maximum 0.
void ScrollBarEngine::SetRangeTotal(int32_t page, int32_t total) {
    total = std::max(total, 0);
    page = std::clamp(page, 0, total);
    SetRange(page, total - page);
}

// Layout runs before OnScroll, so the host already sees the thumb at its new place.
void ScrollBarEngine::SetPosition(int32_t position) {
    position = std::clamp(position, 0, maximum_);
    if (position == position_) return;
    position_ = position;
    Layout();
    host_->OnScroll(this);
    UpdateHotFromCursor();
    Repaint();
}

// The sum is formed in 64 bits and saturated, so a large delta cannot wrap around before
// SetPosition clamps it.
void ScrollBarEngine::ScrollBy(int32_t delta) { SetPosition(SaturatePixels(static_cast<int64_t>(position_) + delta)); }

void ScrollBarEngine::SetVisible(bool visible) {
    if (visible == visible_) return;
    // Any press in progress ends first, which stops the timer and releases capture before the bar
    // changes state.
    CancelPress();
    visible_ = visible;
    Repaint();
}

void ScrollBarEngine::SetDisabled(bool disabled) {
    if (disabled == disabled_) return;
    CancelPress();
    disabled_ = disabled;
    Repaint();
}

void ScrollBarEngine::SetCollapsed(bool collapsed) {
    if (collapsed == collapsed_) return;
    CancelPress();
    collapsed_ = collapsed;
    Layout();
    Repaint();
}

void ScrollBarEngine::SetReversed(bool reversed) {
    if (reversed == reversed_) return;
    CancelPress();
    reversed_ = reversed;
    Layout();
    Repaint();
}

// There is no early return, so each call repaints.
void ScrollBarEngine::SetHideWhenNotScrollable(bool hide) {
    hideWhenNotScrollable_ = hide;
    Repaint();
}

// Returns kNone off the bar or when it is not shown, and kBar on a disabled or unscrollable bar.
// Otherwise kFirstArrow + i names the i-th entry of parts_: with parts {17, 11, 22, 33, 17} and
// offset 30, it passes 17 and 11 and lands in the thumb.
int ScrollBarEngine::HitTestPart(POINT screenPoint) {
    if (!IsShown()) return kNone;
    const Rect screen = ScreenRect();
    if (!screen.Contains(screenPoint)) return kNone;
    if (disabled_ || !IsScrollable()) return kBar;
    int64_t offset = Along(screenPoint) - Start(screen);
    for (int i = 0; i < 5; ++i) {
        if (offset < parts_[i]) return kFirstArrow + i;
        offset -= parts_[i];
    }
    // An offset past the sum of the parts (rounding can leave a pixel) hits nothing.
    return kNone;
}

void ScrollBarEngine::UpdateHotFromCursor() {
    POINT cursor{};
    GetCursorPos(&cursor);
    const int hot = HitTestPart(cursor);
    if (hot == hot_) return;
    hot_ = hot;
    Repaint();
}

void ScrollBarEngine::MouseMove(POINT screenPoint) {
    const int hot = HitTestPart(screenPoint);
    if (hot != hot_) {
        hot_ = hot;
        Repaint();
    }
    // Only a thumb press turns motion into a drag; arrow and track presses repeat through the
    // timer instead.
    if (pressed_ == kThumb) DragTo(screenPoint);
}

// Inside a zone around the bar, grown by multiples of its thickness, the pointer (less
// dragOffset_) marks the thumb's centre. With track start 17, track length 66, thumb 22, total 30
// and centre 50, the position is 30*(50-11-17)/66 = 10. Outside the zone the thumb goes back to
// where the drag began.
void ScrollBarEngine::DragTo(POINT screenPoint) {
    const Rect screen = ScreenRect();
    const int32_t t = horizontal_ ? screen.Height() : screen.Width();
    Rect zone = screen;
    if (horizontal_)
        zone.Inflate(2 * t, 5 * t, 2 * t, 5 * t);
    else
        zone.Inflate(5 * t, 2 * t, 5 * t, 2 * t);
    int32_t position = dragStartPosition_;
    if (zone.Contains(screenPoint)) {
        const int64_t trackStart = static_cast<int64_t>(Start(screen)) + parts_[0];
        const int64_t trackLength = static_cast<int64_t>(Length(screen)) - parts_[0] - parts_[4];
        const int64_t c = static_cast<int64_t>(Along(screenPoint)) - dragOffset_;
        const int64_t total = static_cast<int64_t>(maximum_) + page_;
        if (trackLength > 0)
            position = reversed_ ? ScrollMulDiv(total, trackStart + trackLength - parts_[2] / 2 - c, trackLength)
                                 : ScrollMulDiv(total, c - parts_[2] / 2 - trackStart, trackLength);
        else
            position = 0;
    }
    SetPosition(position);
    // Paints at once, so the thumb follows the pointer without waiting for the message queue.
    UpdateHostWindow();
}

void ScrollBarEngine::MouseLeave() {
    hot_ = kNone;
    if (IsShown()) Repaint();
}

// Acts only on the left button alone, on a part from kFirstArrow up, and when nothing is already
// pressed. Without capture the press is undone. Any point on the bar returns true, including a
// disabled bar's kBar.
bool ScrollBarEngine::MouseDown(MouseButtons button, POINT screenPoint) {
    const int part = HitTestPart(screenPoint);
    if (button.mask == 1 && part >= kFirstArrow && pressed_ == kNone) {
        hot_ = pressed_ = part;
        Element* element = host_->GetHostElement();
        if (!element || !element->SetCapture()) {
            hot_ = pressed_ = kNone;
            return part != kNone;
        }
        if (part == kThumb) {
            const Rect screen = ScreenRect();
            // Keeps the pointer's distance from the thumb's centre: with the thumb at 28 and 22
            // long, the centre is 39, so a press at 45 stores 6 and the grip point stays under the
            // pointer.
            dragOffset_ = Along(screenPoint) - (Start(screen) + parts_[0] + parts_[1] + parts_[2] / 2);
            dragStartPosition_ = position_;
            timer_.Stop();
            Repaint();
            UpdateHostWindow();
        } else {
            // The first action happens right away, and repeats start after kFirstRepeatMs.
            timer_.Start(kFirstRepeatMs, &ScrollBarEngine::OnTimer, this);
            PerformAction();
        }
    }
    return part != kNone;
}

bool ScrollBarEngine::MouseUp(MouseButtons button, POINT screenPoint) {
    const int part = HitTestPart(screenPoint);
    if (button.mask == 1) CancelPress();
    return part != kNone;
}

// Does nothing without a press. Otherwise it stops the timer and releases capture, then takes the
// hot part from where the cursor really is.
void ScrollBarEngine::CancelPress() {
    if (pressed_ == kNone) return;
    hot_ = pressed_ = kNone;
    timer_.Stop();
    if (Element* element = host_->GetHostElement()) element->ReleaseCapture();
    Repaint();
    UpdateHotFromCursor();
}

// On a reversed bar the first arrow and the track before move forward. A press with no action,
// such as none, stops the timer.
void ScrollBarEngine::PerformAction() {
    Repaint();
    switch (pressed_) {
    case kFirstArrow: reversed_ ? LineForward() : LineBack(); break;
    case kTrackBefore: reversed_ ? PageForward() : PageBack(); break;
    case kTrackAfter: reversed_ ? PageBack() : PageForward(); break;
    case kSecondArrow: reversed_ ? LineBack() : LineForward(); break;
    default: timer_.Stop(); break;
    }
    UpdateHostWindow();
}

// Re-arms with kRepeatMs on each tick and acts only while the cursor stays over the pressed part.
// Once paging brings the thumb under the cursor, the part differs and paging pauses.
void ScrollBarEngine::OnTimer(UiTimer*, void* context) {
    auto* self = static_cast<ScrollBarEngine*>(context);
    POINT cursor{};
    GetCursorPos(&cursor);
    self->timer_.Start(kRepeatMs, &ScrollBarEngine::OnTimer, self);
    const int part = self->HitTestPart(cursor);
    if (part == self->pressed_) {
        self->PerformAction();
    } else if (part != self->hot_) {
        self->hot_ = part;
        self->Repaint();
    }
}

void ScrollBarEngine::Paint(HDC dc) {
    if (!IsShown()) return;
    // The five rectangles along the bar: first arrow, track before (under the first arrow's
    // beginning), thumb, track after, second arrow.
    Rect rects[5];
    auto span = [&](int64_t from, int64_t to) {
        Rect r = rect_;
        if (horizontal_) {
            r.left = SaturatePixels(from);
            r.right = SaturatePixels(to);
        } else {
            r.top = SaturatePixels(from);
            r.bottom = SaturatePixels(to);
        }
        return r;
    };
    const int64_t start = Start(rect_);
    const int64_t thumbStart = start + parts_[0] + parts_[1];
    rects[0] = span(start, start + parts_[0]);
    rects[1] = span(start, thumbStart);
    rects[2] = span(thumbStart, thumbStart + parts_[2]);
    rects[3] = span(thumbStart + parts_[2], thumbStart + parts_[2] + parts_[3]);
    rects[4] = span(thumbStart + parts_[2] + parts_[3], thumbStart + parts_[2] + parts_[3] + parts_[4]);
    const bool disabledLook = disabled_ || !IsScrollable();
    // Falls back to the classic look when the theme cannot be opened or any themed draw fails.
    if (AreThemesActive() && PaintThemed(dc, rects, disabledLook)) return;
    PaintClassic(dc, rects, disabledLook);
}

// State 1 is normal, 2 hot, 3 pressed (only while the pointer is still over the pressed part) and
// 4 disabled. An arrow's state is its base plus state minus 1: a hot vertical second arrow is
// 5+2-1 = 6.
bool ScrollBarEngine::PaintThemed(HDC dc, const Rect* rects, bool disabledLook) {
    Element* element = host_->GetHostElement();
    ThemeHandle theme;
    if (!element || !theme.Open(element->GetHostHwnd(), u"ScrollBar")) return false;
    auto partState = [&](int part) {
        if (disabledLook) return 4;
        if (pressed_ == part && hot_ == part) return 3;
        if (hot_ == part && pressed_ == kNone) return 2;
        return 1;
    };
    auto draw = [&](int themePart, int state, const Rect& r) {
        RECT box = ToRECT(r);
        return SUCCEEDED(theme.DrawBackground(dc, themePart, state, &box, nullptr));
    };
    const int firstArrowBase = horizontal_ ? 9 : 1, secondArrowBase = horizontal_ ? 13 : 5;
    // Tracks are drawn first, so the arrows cover the beginning of rects[1], which reaches under
    // the first arrow.
    bool ok = draw(horizontal_ ? kThemeUpperTrackHorz : kThemeUpperTrackVert, partState(kTrackBefore), rects[1]) &&
              draw(horizontal_ ? kThemeLowerTrackHorz : kThemeLowerTrackVert, partState(kTrackAfter), rects[3]) &&
              draw(kThemeArrow, firstArrowBase + partState(kFirstArrow) - 1, rects[0]) &&
              draw(kThemeArrow, secondArrowBase + partState(kSecondArrow) - 1, rects[4]);
    if (ok && IsScrollable()) {
        // A pressed thumb keeps its pressed look while the pointer leaves it during a drag.
        const int thumbState = disabledLook ? 4 : pressed_ == kThumb ? 3 : partState(kThumb);
        ok = draw(horizontal_ ? kThemeThumbHorz : kThemeThumbVert, thumbState, rects[2]);
        if (ok && !disabledLook) {
            // The gripper only when it fits on the thumb with room to spare.
            const int gripperPart = horizontal_ ? kThemeGripperHorz : kThemeGripperVert;
            SIZE size{};
            if (SUCCEEDED(theme.GetPartSize(dc, gripperPart, 0, nullptr, TS_TRUE, &size)) &&
                size.cx + 6 <= rects[2].Width() && size.cy + 6 <= rects[2].Height()) {
                // Centres the gripper on the thumb: an 8-by-8 gripper on a 17-wide thumb starts 4
                // pixels in.
                Rect gripper{rects[2].left + (rects[2].Width() - size.cx) / 2, rects[2].top + (rects[2].Height() - size.cy) / 2, 0, 0};
                gripper.right = gripper.left + size.cx;
                gripper.bottom = gripper.top + size.cy;
                ok = draw(gripperPart, 0, gripper);
            }
        }
    }
    return ok;
}

// Fills the tracks in the light colour, and the pressed track under the pointer in the frame
// colour. Arrows come from DrawFrameControl, and the thumb is drawn as a push button only while
// the bar can scroll.
void ScrollBarEngine::PaintClassic(HDC dc, const Rect* rects, bool disabledLook) {
    const Color light = Color::System(COLOR_3DLIGHT), frame = Color::System(COLOR_WINDOWFRAME);
    for (int index : {1, 3}) {
        const int part = index == 1 ? kTrackBefore : kTrackAfter;
        FillSolidRect(dc, rects[index], pressed_ == part && hot_ == part ? frame : light);
    }
    auto arrowState = [&](int part) -> UINT {
        if (disabledLook) return DFCS_INACTIVE;
        if (pressed_ == part && hot_ == part) return DFCS_PUSHED | DFCS_FLAT;
        if (hot_ == part) return DFCS_HOT;
        return 0;
    };
    RECT first = ToRECT(rects[0]), second = ToRECT(rects[4]);
    DrawFrameControl(dc, &first, DFC_SCROLL, (horizontal_ ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | arrowState(kFirstArrow));
    DrawFrameControl(dc, &second, DFC_SCROLL, (horizontal_ ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | arrowState(kSecondArrow));
    if (IsScrollable()) {
        RECT thumb = ToRECT(rects[2]);
        DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH | (disabledLook ? DFCS_INACTIVE : 0));
    }
}
