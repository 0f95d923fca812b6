/*
 * Implements the sliders: a position from 0 to the maximum, changed by mouse, keys and property.
 * Measure sizes the slider from its thumb and track parts (image frames, TrackBar theme parts or
 * fixed least sizes) and from the tick spacing per position. Paint draws the track, the tick marks
 * on both outer sides, the thumb and the focus rectangle. Dragging the thumb maps the pointer onto
 * the range. Pressing the track steps by the line size and repeats on a timer while the pointer
 * stays on that part. A horizontal slider in right to left runs its value from right to left.
 */
#include "sui/win/elements/Sliders.h"

#include <algorithm>
#include <climits>
#include <new>

#include "host/win/gdi.draw.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/Theme.h"
#include "sui/win/elements/ElementFont.h"
#include "sui/win/elements/ScrollBarEngine.h"

SUI_DEFINE_ELEMENT_TYPE(Slider, Element, u"Slider")
SUI_DEFINE_ELEMENT_TYPE(HorizontalSlider, Slider, u"HorizontalSlider")
SUI_DEFINE_ELEMENT_TYPE(VerticalSlider, Slider, u"VerticalSlider")

namespace {

// The frames sit side by side in one image, so one frame is the image width divided by the count,
// in the order given.
constexpr int kThumbFrames = 5;  // normal, hot, pressed, disabled, focused
constexpr int kTrackFrames = 2;  // normal, disabled
constexpr UINT kSliderFirstRepeatMs = 500;
constexpr UINT kSliderRepeatMs = 50;

const PropertyTable<Slider>& SliderProperties() {
    using S = Slider;
    static const PropertyRow<Slider> rows[] = {
        Property<TextValue, S, &S::SetThumbImageId, &S::GetThumbImageId>(u"ThumbImageId"),
        Property<TextValue, S, &S::SetTrackImageId, &S::GetTrackImageId>(u"TrackImageId"),
        Property<ColorValue, S, &S::SetTickMarkColor, &S::GetTickMarkColor>(u"TickMarkColor"),
        Property<ColorValue, S, &S::SetDisabledTickMarkColor, &S::GetDisabledTickMarkColor>(u"DisabledTickMarkColor"),
        Property<LengthValue, S, &S::SetPaddingBetweenTickMarks, &S::GetPaddingBetweenTickMarks>(u"PaddingBetweenTickMarks"),
        Property<LengthValue, S, &S::SetTickMarkThumbPadding, &S::GetTickMarkThumbPadding>(u"TickMarkThumbPadding"),
        Property<LengthValue, S, &S::SetTickMarkLength, &S::GetTickMarkLength>(u"TickMarkLength"),
        Property<NonNegativeIntValue, S, &S::SetPosition, &S::GetPosition>(u"Position"),
        Property<NonNegativeIntValue, S, &S::SetMaxPosition, &S::GetMaxPosition>(u"MaxPosition"),
        Property<NonNegativeIntValue, S, &S::SetLineSize, &S::GetLineSize>(u"LineSize"),
        Property<NonNegativeIntValue, S, &S::SetPageSize, &S::GetPageSize>(u"PageSize"),
    };
    static const PropertyTable<Slider> table(rows);
    return table;
}

// Rectangles in along/across terms: a horizontal slider's axis is x.
Rect SliderRect(bool horizontal, int64_t alongStart, int64_t alongEnd, int64_t acrossStart, int64_t acrossEnd) {
    // A vertical slider swaps the axes. Every coordinate is saturated from 64 bits.
    return horizontal ? Rect{SaturatePixels(alongStart), SaturatePixels(acrossStart), SaturatePixels(alongEnd), SaturatePixels(acrossEnd)}
                      : Rect{SaturatePixels(acrossStart), SaturatePixels(alongStart), SaturatePixels(acrossEnd), SaturatePixels(alongEnd)};
}

}  // namespace

Slider::Slider(bool horizontal) : horizontal_(horizontal) {
    SetIsTabStop(true);
    // Both tick colors start from the same theme color; the disabled one can be set on its own.
    ParseColorValue(u"ThemeSliderTickMark", tickColor_);
    ParseColorValue(u"ThemeSliderTickMark", disabledTickColor_);
}

Element* HorizontalSlider::Create() { return new (std::nothrow) HorizontalSlider; }
Element* VerticalSlider::Create() { return new (std::nothrow) VerticalSlider; }

int Slider::SetProperty(const WCHAR* name, const WCHAR* value) {
    return SliderProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int Slider::EnumeratePropertyNames(NameList& names) {
    SliderProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool Slider::GetProperty(const WCHAR* name, SuiString& value) {
    return SliderProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

int Slider::SetPosition(int32_t position) {
    // Clamping comes before the comparison, so an out-of-range value that clamps to the current
    // position raises no event.
    position = std::clamp(position, 0, maxPosition_);
    if (position == position_) return kSuiOk;
    position_ = position;
    RaiseSliderValueChanged(this);
    RequestCursorUpdate();
    Invalidate(nullptr);
    return kSuiOk;
}

void Slider::MoveBy(int64_t delta) {
    // The sum is taken in 64 bits, so a large delta is clamped instead of wrapping around in 32
    // bits.
    SetPosition(static_cast<int32_t>(std::clamp<int64_t>(int64_t{position_} + delta, 0, maxPosition_)));
}

int Slider::SetMaxPosition(int32_t value) {
    // Zero and negative values are rejected, so this setter never makes the maximum a zero divisor
    // for ThumbSpan, TickPositions or DragTo.
    if (value <= 0) return kSuiInvalidValue;
    if (value == maxPosition_) return kSuiOk;
    maxPosition_ = value;
    // A position above the new maximum is lowered. The value-changed event is raised only in that
    // case, after the repaint is requested.
    const bool lowered = position_ > maxPosition_;
    if (lowered) position_ = maxPosition_;
    Invalidate(nullptr);
    if (lowered) {
        RaiseSliderValueChanged(this);
        RequestCursorUpdate();
    }
    return kSuiOk;
}

int Slider::SetStep(int32_t& field, int32_t value) {
    // Zero and negative steps are rejected; the field is not touched then.
    if (value <= 0) return kSuiInvalidValue;
    field = value;
    return kSuiOk;
}

int Slider::SetPaintColor(Color& field, Color value) {
    // Colors do not affect the size, so only a repaint is needed.
    if (ColorsEqual(field, value)) return kSuiOk;
    field = value;
    Invalidate(nullptr);
    return kSuiOk;
}

int Slider::SetLayoutLength(Length& field, Length value) {
    if (field == value) return kSuiOk;
    // Tick lengths feed Measure, so the layout is invalidated.
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

int Slider::SetImage(ImageReference& image, const WCHAR* id) {
    // A null id counts as empty. Images set the part sizes, so a change invalidates the layout; a
    // failed Set reports out of memory.
    if (SuiString(image.GetText()).Equals(id ? id : u"")) return kSuiOk;
    if (!image.Set(id ? id : u"")) return kSuiOutOfMemory;
    InvalidateLayout();
    return kSuiOk;
}

BitmapRef* Slider::Bitmap(ImageReference& image) {
    // An empty id, an unresolved image or a bitmap without a handle all count as no image, which
    // leads to the theme or classic look.
    if (!*image.GetText()) return nullptr;
    BitmapRef* bitmap = image.Resolve(this);
    return bitmap && bitmap->GetHandle() ? bitmap : nullptr;
}

void Slider::UpdatePartSizes() {
    if (IsEffectivelyCollapsed()) {
        thumbSize_ = trackSize_ = Size{};
        return;
    }
    BitmapRef* thumb = Bitmap(thumbImage_);
    BitmapRef* track = Bitmap(trackImage_);
    ThemeHandle theme;
    // The theme is opened only when at least one of the two parts has no image.
    const bool themed = (!thumb || !track) && AreThemesActive() && theme.Open(GetHostHwnd(), u"TrackBar");
    MeasuringDc dc(GetHostHwnd());
    if (thumb) {
        // A 55×21 thumb image gives an 11×21 thumb.
        thumbSize_ = Size{thumb->GetSize().width / kThumbFrames, thumb->GetSize().height};
    } else {
        // Without an image, the thumb takes the theme's size, but never less than these least
        // sizes.
        const Size least = horizontal_ ? Size{11, 21} : Size{21, 11};
        thumbSize_ = least;
        SIZE part{};
        if (themed && SUCCEEDED(theme.GetPartSize(dc.Get(), horizontal_ ? 3 : 6, 1, nullptr, TS_TRUE, &part)))
            thumbSize_ = Size{std::max<int32_t>(part.cx, least.width), std::max<int32_t>(part.cy, least.height)};
    }
    if (track) {
        trackSize_ = Size{track->GetSize().width / kTrackFrames, track->GetSize().height};
    } else {
        // The default track is 3 pixels thick across the axis and 0 along it. A themed track keeps
        // its size, but is never thinner than 3 across.
        trackSize_ = horizontal_ ? Size{0, 3} : Size{3, 0};
        SIZE part{};
        if (themed && SUCCEEDED(theme.GetPartSize(dc.Get(), horizontal_ ? 1 : 2, 1, nullptr, TS_TRUE, &part))) {
            trackSize_ = Size{part.cx, part.cy};
            if (horizontal_)
                trackSize_.height = std::max(trackSize_.height, 3);
            else
                trackSize_.width = std::max(trackSize_.width, 3);
        }
    }
}

void Slider::Measure(Size) {
    UpdatePartSizes();
    if (MeasureCollapsed()) return;
    const int64_t thumbAlong = horizontal_ ? thumbSize_.width : thumbSize_.height;
    const int64_t trackAlong = horizontal_ ? trackSize_.width : trackSize_.height;
    const int64_t thumbAcross = horizontal_ ? thumbSize_.height : thumbSize_.width;
    const int64_t trackAcross = horizontal_ ? trackSize_.height : trackSize_.width;
    // Saturated: a large range must not wrap the desired size around.
    const int64_t along = std::max(trackAlong, thumbAlong) + std::max<int64_t>(1, LengthToPixels(tickSpacing_)) * maxPosition_ + 2;
    // Both sides hold a tick and its padding. Example: thumb 21, padding 2, tick 3 gives 21 +
    // 2×(2+3) + 2 = 33.
    const int64_t across = std::max(trackAcross, thumbAcross) + 2 * (int64_t{LengthToPixels(tickThumbPadding_)} + LengthToPixels(tickLength_)) + 2;
    const int32_t a = std::max(0, SaturatePixels(along));
    const int32_t c = std::max(0, SaturatePixels(across));
    SetDesiredSize(ConstrainDesiredSize(horizontal_ ? Size{a, c} : Size{c, a}));
}

void Slider::ThumbSpan(const Rect& band, int32_t* offset, int32_t* length) const {
    const int32_t l = horizontal_ ? band.Width() : band.Height();
    // The thumb is never longer than the band.
    const int32_t t = std::min(horizontal_ ? thumbSize_.width : thumbSize_.height, l);
    // The thumb moves over l − t pixels in proportion to the position, rounded. Example: l 100, t
    // 11, position 5 of 10 gives 89×5/10 = 44.5, rounded to 45. In right to left it is mirrored to
    // 100 − 45 − 11 = 44.
    int32_t o = ScrollMulDiv(l - t, position_, maxPosition_);
    if (horizontal_ && IsRightToLeft()) o = l - o - t;
    *offset = o;
    *length = t;
}

Rect Slider::Band() {
    Rect r = GetBorderRect();
    r.Deflate(1, 1, 1, 1);
    r.Normalize();
    if (horizontal_) {
        // The band is narrowed across the axis to the thumb's thickness and centred. With height
        // 34 and thumb 21, m is 6, so 22 pixels remain.
        const int32_t m = std::max(0, (r.Height() - thumbSize_.height) / 2);
        r.top += m;
        r.bottom -= m;
    } else {
        const int32_t m = std::max(0, (r.Width() - thumbSize_.width) / 2);
        r.left += m;
        r.right -= m;
    }
    r.Normalize();
    return r;
}

void Slider::TickPositions(const Rect& area, int32_t thumbLength, int32_t* out, int* count, int capacity) const {
    *count = 0;
    // Ticks run from the thumb's centre at position 0 to its centre at the maximum, so each end is
    // inset by half a thumb.
    const int64_t start = (horizontal_ ? area.left : area.top) + thumbLength / 2;
    const int64_t end = (horizontal_ ? area.right : area.bottom) - thumbLength / 2;
    const int64_t span = std::max<int64_t>(0, end - start);
    // One tick per position, but never more than one per pixel.
    const int64_t ticks = std::min<int64_t>(int64_t{maxPosition_}, span) + 1;
    int64_t previous = INT64_MIN;
    for (int64_t i = 0; i < ticks && *count < capacity; ++i) {
        // When every position fits, tick i is position i. Otherwise the positions are spread
        // evenly: maximum 1000 over a span of 200 gives 201 ticks at positions 0, 5, 10 and so on.
        const int64_t position = ticks - 1 == maxPosition_ ? i : ScrollMulDiv(maxPosition_, i, ticks - 1);
        // Positions that round to the same pixel as the one before are skipped. The INT64_MIN
        // start makes sure the first tick is always kept.
        const int64_t at = start + ScrollMulDiv(span, position, maxPosition_);
        if (at == previous) continue;
        previous = at;
        out[(*count)++] = SaturatePixels(at);
    }
}

void Slider::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || !GetBounds().Intersects(clip)) return;
    Rect r = GetBorderRect();
    r.Deflate(1, 1, 1, 1);
    r.Normalize();
    int32_t offset = 0, t = 0;
    // Paint uses the whole inset rectangle rather than Band, but Band only narrows across the
    // axis, so the thumb span along the axis matches hit testing.
    ThumbSpan(r, &offset, &t);
    const bool h = horizontal_;
    const int64_t alongStart = h ? r.left : r.top, alongEnd = h ? r.right : r.bottom;
    const int64_t acrossStart = h ? r.top : r.left, acrossEnd = h ? r.bottom : r.right;
    const int64_t crossLength = acrossEnd - acrossStart;
    // m is the margin from the outer edge to the thumb across the axis; the ticks must fit inside
    // it.
    const int64_t m = std::max<int64_t>(0, (crossLength - (h ? thumbSize_.height : thumbSize_.width)) / 2);
    // The tick length is limited to the margin minus the padding. It can go below 1, and then no
    // ticks are drawn.
    const int64_t tickLength = std::min<int64_t>(LengthToPixels(tickLength_), m - LengthToPixels(tickThumbPadding_));
    // n insets the tick area so the ticks end exactly the padding away from the thumb. Example:
    // cross 33, thumb 21, padding 2, tick 3 gives m 6 and n 1. The top tick covers 1..4 and the
    // thumb starts at 6.
    const int64_t n = std::max<int64_t>(0, m - tickLength - LengthToPixels(tickThumbPadding_));
    const Rect ticks = SliderRect(h, alongStart, alongEnd, acrossStart + n, acrossEnd - n);
    const Rect thumb = SliderRect(h, alongStart + offset, alongStart + offset + t, acrossStart + m, acrossEnd - m);
    const int64_t bandCross = crossLength - 2 * m;
    // The track is centred across the thumb's band.
    const int64_t trackInset = std::max<int64_t>(0, bandCross - (h ? trackSize_.height : trackSize_.width)) / 2;
    const Rect track = SliderRect(h, alongStart, alongEnd, acrossStart + m + trackInset, acrossEnd - m - trackInset);
    const bool disabled = IsEffectivelyDisabled();

    ThemeHandle theme;
    BitmapRef* thumbImage = Bitmap(thumbImage_);
    BitmapRef* trackImage = Bitmap(trackImage_);
    const bool themed = (!thumbImage || !trackImage) && AreThemesActive() && theme.Open(GetHostHwnd(), u"TrackBar");
    if (trackImage) {
        const Size size = trackImage->GetSize();
        // Frame 1 is the disabled look. The image stretches as a nine-grid along the axis and by
        // its centre across it.
        const int frame = disabled ? 1 : 0, width = size.width / kTrackFrames;
        trackImage->DrawPart(dc, track, Rect{frame * width, 0, (frame + 1) * width, size.height}, h ? kStretchNineGrid : kStretchCenter,
                             h ? kStretchCenter : kStretchNineGrid, 255);
    } else {
        RECT box = ToRECT(track);
        // Without a theme, or when the theme fails to draw, the track is filled with the
        // Sys3dLight color.
        if (!themed || FAILED(theme.DrawBackground(dc, h ? 1 : 2, 1, &box, nullptr))) {
            Color light;
            ParseColorValue(u"Sys3dLight", light);
            FillSolidRect(dc, track, light);
        }
    }
    const Color tickColor = disabled ? disabledTickColor_ : tickColor_;
    if (tickLength >= 1 && !tickColor.IsTransparent()) {
        constexpr int kMaxTicks = 8192;
        // The buffer belongs to each thread and holds up to 8192 ticks; further ticks are not
        // drawn.
        static thread_local int32_t positions[kMaxTicks];
        int count = 0;
        TickPositions(ticks, t, positions, &count, kMaxTicks);
        const auto k = static_cast<int32_t>(tickLength);
        for (int i = 0; i < count; ++i) {
            if (h) {
                // Each tick is drawn twice, once at each outer edge of the tick area.
                DrawVerticalLine(dc, positions[i], ticks.top, k, tickColor);
                DrawVerticalLine(dc, positions[i], SubtractPixels(ticks.bottom, k), k, tickColor);
            } else {
                DrawHorizontalLine(dc, ticks.left, positions[i], k, tickColor);
                DrawHorizontalLine(dc, SubtractPixels(ticks.right, k), positions[i], k, tickColor);
            }
        }
    }
    const bool focused = IsFocused();
    if (thumbImage) {
        const Size size = thumbImage->GetSize();
        const int width = size.width / kThumbFrames;
        // The frame is chosen in this order: disabled, pressed, hot (only while nothing is
        // pressed), focused, normal.
        const int frame = disabled                                            ? 3
                          : pressedPart_ == kThumb                           ? 2
                          : hoverPart_ == kThumb && pressedPart_ == kNoPart ? 1
                          : focused                                          ? 4
                                                                             : 0;
        thumbImage->DrawPart(dc, thumb, Rect{frame * width, 0, (frame + 1) * width, size.height}, kStretchCenter, kStretchCenter, 255);
    } else {
        const int state = disabled ? 5 : pressedPart_ == kThumb ? 3 : hoverPart_ == kThumb ? 2 : focused ? 4 : 1;
        RECT box = ToRECT(thumb);
        // The classic look draws a push button, shown inactive when disabled.
        if (!themed || FAILED(theme.DrawBackground(dc, h ? 3 : 6, state, &box, nullptr)))
            DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (disabled ? DFCS_INACTIVE : 0));
    }
    // The focus rectangle wraps the whole border rectangle, and is drawn only when the window is
    // set to show focus rectangles.
    if (focused && ShouldShowFocusRects(GetHostHwnd())) DrawFocusRectangle(dc, GetBorderRect());
}

void Slider::GetAccessibleValue(SuiString& value) {
    // A failed format leaves the value empty.
    if (!value.Format(u"%1!d!", position_)) value.Empty();
}

Rect Slider::ToScreen(Rect r) {
    POINT origin{0, 0};
    // Mouse points arrive in screen coordinates, so the band is shifted by the client origin's
    // screen position.
    ClientToScreen(origin);
    r.Offset(origin.x, origin.y);
    return r;
}

int Slider::HitTestPart(POINT screenPoint) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return kNoPart;
    // Only the band counts, so a press on the tick margins misses the slider's parts.
    const Rect band = ToScreen(Band());
    if (!band.Contains(screenPoint)) return kNoPart;
    int32_t offset = 0, t = 0;
    ThumbSpan(band, &offset, &t);
    const int64_t v = horizontal_ ? int64_t{screenPoint.x} - band.left : int64_t{screenPoint.y} - band.top;
    // "Before" means before the thumb along the axis. StepPage turns this into a direction for
    // right-to-left sliders.
    if (v < offset) return kTrackBefore;
    if (v - offset < t) return kThumb;
    return kTrackAfter;
}

void Slider::OnMouseLeave() {
    hoverPart_ = kNoPart;
    if (IsEffectivelyVisible()) Invalidate(nullptr);
}

void Slider::OnMouseMove(POINT screenPoint, Element*) {
    const int part = HitTestPart(screenPoint);
    if (part != hoverPart_) {
        hoverPart_ = part;
        Invalidate(nullptr);
    }
    // Moving the pointer drags only while the thumb is pressed.
    if (pressedPart_ == kThumb) DragTo(screenPoint);
}

bool Slider::OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) {
    // Only a left-button press on an enabled slider is handled here; anything else goes to the
    // base class.
    if (IsEffectivelyDisabled() || button.mask != 1) return Element::OnMouseDown(button, screenPoint, source);
    // A second press while one is in progress is swallowed.
    if (pressedPart_ != kNoPart) return false;
    const int part = HitTestPart(screenPoint);
    if (part == kNoPart) return Element::OnMouseDown(button, screenPoint, source);
    hoverPart_ = pressedPart_ = part;
    SetFocus();
    // If capture cannot be taken, the press is undone and passed on.
    if (!SetCapture()) {
        pressedPart_ = kNoPart;
        return Element::OnMouseDown(button, screenPoint, source);
    }
    if (part == kThumb) {
        const Rect band = ToScreen(Band());
        int32_t offset = 0, t = 0;
        ThumbSpan(band, &offset, &t);
        const int32_t along = horizontal_ ? screenPoint.x : screenPoint.y;
        // The grab point's distance from the thumb's centre. Example: band left 10, offset 45, t
        // 11, x 60 gives 60 − 5 − 45 − 10 = 0.
        dragOffset_ = SaturatePixels(int64_t{along} - t / 2 - offset - (horizontal_ ? band.left : band.top));
        dragStartPosition_ = position_;
        timer_.Stop();
        Invalidate(nullptr);
        // Painting right away shows the pressed thumb at once.
        if (HWND window = GetHostHwnd()) UpdateWindow(window);
    } else {
        // The first repeat comes after 500 ms; the press itself steps immediately.
        timer_.Start(kSliderFirstRepeatMs, &Slider::OnTimer, this);
        StepPage();
    }
    return false;
}

bool Slider::OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) {
    if (button.mask == 1 && pressedPart_ != kNoPart) {
        EndPress();
        return false;
    }
    return Element::OnMouseUp(button, screenPoint, source);
}

void Slider::EndPress() {
    if (pressedPart_ == kNoPart) return;
    hoverPart_ = pressedPart_ = kNoPart;
    timer_.Stop();
    ReleaseCapture();
    Invalidate(nullptr);
    RequestCursorUpdate();
}

void Slider::StepPage() {
    Invalidate(nullptr);
    // Track presses step by LineSize; PageSize is the keyboard's.
    const bool reversed = horizontal_ && IsRightToLeft();
    // TrackBefore steps back. In right to left the sign flips, so a press left of the thumb still
    // moves the thumb left.
    const int64_t step = pressedPart_ == kTrackBefore ? -lineSize_ : lineSize_;
    MoveBy(reversed ? -step : step);
    if (HWND window = GetHostHwnd()) UpdateWindow(window);
}

void Slider::DragTo(POINT screenPoint) {
    const Rect band = ToScreen(Band());
    int32_t offset = 0, t = 0;
    ThumbSpan(band, &offset, &t);
    const int64_t length = horizontal_ ? band.Width() : band.Height();
    int64_t numerator = 0;
    if (length > 0) {
        if (!horizontal_)
            numerator = int64_t{screenPoint.y} - dragOffset_ - t / 2 - band.top;
        else if (IsRightToLeft())
            numerator = int64_t{band.right} + dragOffset_ - screenPoint.x - t / 2;
        else
            numerator = int64_t{screenPoint.x} - dragOffset_ - t / 2 - band.left;
    }
    // A band with no length sets the position to 0.
    SetPosition(length > 0 ? ScrollMulDiv(maxPosition_, numerator, length) : 0);
    if (HWND window = GetHostHwnd()) UpdateWindow(window);
}

void Slider::OnTimer(UiTimer*, void* context) {
    auto* self = static_cast<Slider*>(context);
    POINT cursor{};
    GetCursorPos(&cursor);
    const int part = self->HitTestPart(cursor);
    // Each tick arms the next one at the 50 ms rate.
    self->timer_.Start(kSliderRepeatMs, &Slider::OnTimer, self);
    // Stepping continues only while the pointer stays on the pressed part. Once the thumb reaches
    // the pointer, only the hover highlight is updated.
    if (part == self->pressedPart_) {
        self->StepPage();
    } else if (part != self->hoverPart_) {
        self->hoverPart_ = part;
        self->Invalidate(nullptr);
    }
}

bool Slider::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    switch (key) {
    // The page keys step by PageSize. Left and Up always lower the position, also in right to
    // left.
    case VK_PRIOR: MoveBy(-int64_t{pageSize_}); return false;
    case VK_NEXT: MoveBy(pageSize_); return false;
    case VK_END: SetPosition(maxPosition_); return false;
    case VK_HOME: SetPosition(0); return false;
    case VK_LEFT:
    case VK_UP: MoveBy(-int64_t{lineSize_}); return false;
    case VK_RIGHT:
    case VK_DOWN: MoveBy(lineSize_); return false;
    default: return Element::OnKeyDown(key, modifiers, source);
    }
}

void Slider::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    // Any change to the effective visibility, enablement or collapse ends a press in progress.
    EndPress();
}

void Slider::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    EndPress();
}

void Slider::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    EndPress();
}

void Slider::UpdateEffectiveRightToLeft(bool rightToLeft) {
    Element::UpdateEffectiveRightToLeft(rightToLeft);
    // Direction has no effect on a vertical slider.
    if (!horizontal_) return;
    EndPress();
    // The thumb is mirrored, so a press in progress ends and the slider repaints.
    Invalidate(nullptr);
}
