/*
 * Draws a bar that fills in proportion to Progress over ProgressRange or, while the range is 0,
 * runs a marquee: a band up to eight chunk widths long that a timer moves across the bar. Painting
 * tries an image skin first (left half the track, right half the fill), then the visual-styles
 * Progress theme, then a classic block drawing; all three take their span from GetFillSpan, and
 * FilledPart mirrors it for right-to-left. RestartMarquee runs the timer only while there is a
 * host window, the bar shows and the range is 0, and is called whenever one of those can change.
 */
#include "sui/win/elements/ProgressBar.h"

#include <algorithm>
#include <new>
#include <string>

#include "host/win/syscolor.h"
#include "host/win/user.paint.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/Theme.h"
#include "sui/win/elements/ElementFont.h"

SUI_DEFINE_ELEMENT_TYPE(ProgressBar, Element, u"ProgressBar")

namespace {

// The marquee advances one chunk every 50 ms.
constexpr UINT kMarqueeIntervalMs = 50;
constexpr int kMarqueeChunks = 8;
constexpr int kThemedBarPart = 1, kThemedChunkPart = 3;
// Classic blocks are 8 pixels wide at a 10-pixel pitch, leaving 2-pixel gaps.
constexpr int kClassicBlockWidth = 8, kClassicBlockStep = 10;

const PropertyTable<ProgressBar>& ProgressBarProperties() {
    using P = ProgressBar;
    static const PropertyRow<ProgressBar> rows[] = {
        Property<NonNegativeIntValue, P, &P::SetProgress, &P::GetProgress>(u"Progress"),
        Property<NonNegativeIntValue, P, &P::SetProgressRange, &P::GetProgressRange>(u"ProgressRange"),
        Property<TextValue, P, &P::SetProgressImageId, &P::GetProgressImageId>(u"ProgressImageId"),
    };
    static const PropertyTable<ProgressBar> table(rows);
    return table;
}

// width × numerator / denominator rounded to the nearest, in 64 bits: a Progress above 21 million
// times a bar's width does not fit 32.
int64_t ScaleRounded(int64_t width, int64_t numerator, int64_t denominator) {
    // Rounds half up: width 200, Progress 1, range 3 gives (200 + 1) / 3 = 67.
    return (width * numerator + denominator / 2) / denominator;
}

Rect MirroredInside(const Rect& inner, const Rect& outer) {
    // Reflects the inner rectangle across the outer one: 10..30 inside 0..100 becomes 70..90.
    return Rect{outer.left + outer.right - inner.right, inner.top, outer.left + outer.right - inner.left, inner.bottom};
}

}  // namespace

Element* ProgressBar::Create() { return new (std::nothrow) ProgressBar; }

ProgressBar::~ProgressBar() { timer_.Stop(); }

int ProgressBar::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ProgressBarProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int ProgressBar::EnumeratePropertyNames(NameList& names) {
    ProgressBarProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool ProgressBar::GetProperty(const WCHAR* name, SuiString& value) {
    return ProgressBarProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// ---- Properties --------------------------------------------------------------------------------

int ProgressBar::SetProgress(int32_t progress) {
    // Negative values are refused; an unchanged value returns OK without notifying or repainting.
    if (progress < 0) return kSuiInvalidValue;
    if (progress_ == progress) return kSuiOk;
    progress_ = progress;
    NotifyAccessibleValueChange();
    Invalidate(nullptr);
    return kSuiOk;
}

int ProgressBar::SetProgressRange(int32_t range) {
    if (range < 0) return kSuiInvalidValue;
    if (range_ == range) return kSuiOk;
    range_ = range;
    NotifyAccessibleValueChange();
    // A change to or from 0 switches between fill and marquee, so the timer is started or stopped
    // here.
    RestartMarquee();
    Invalidate(nullptr);
    return kSuiOk;
}

int ProgressBar::SetProgressImageId(const WCHAR* id) {
    // A null id is treated as empty.
    if (imageId_.Equals(id ? id : u"")) return kSuiOk;
    SuiString text;
    // If the image reference cannot take the id, imageId_ keeps its old value and out-of-memory is
    // reported.
    if (!text.Assign(id ? id : u"") || !image_.Set(text.c_str())) return kSuiOutOfMemory;
    imageId_ = std::move(text);
    Invalidate(nullptr);
    return kSuiOk;
}

void ProgressBar::GetAccessibleValue(SuiString& value) {
    value.Empty();
    // No percentage while the range is 0. The quotient is taken in 64 bits and truncated: 1 of 3
    // gives "33%".
    if (range_ <= 0) return;
    const std::string digits = std::to_string(int64_t{progress_} * 100 / range_) + "%";
    std::u16string text(digits.begin(), digits.end());
    value.Assign(text.c_str());
}

// ---- Layout and painting -----------------------------------------------------------------------

BitmapRef* ProgressBar::Skin() {
    BitmapRef* bitmap = image_.Resolve(this);
    // The skin is split into two halves, so an image under 2 pixels wide is ignored.
    return bitmap && bitmap->GetHandle() && bitmap->GetSize().width >= 2 ? bitmap : nullptr;
}

void ProgressBar::Measure(Size) {
    // Reset before the collapsed check, so the chunk width stays 10 unless the theme supplies one.
    chunkWidth_ = 10;
    if (MeasureCollapsed()) return;
    Size content{100, 13};
    if (BitmapRef* skin = Skin()) {
        const Size image = skin->GetSize();
        // The content is at least 100 by 13, else half the image width and its full height.
        content = Size{std::max(100, image.width / 2), std::max(13, image.height)};
    } else {
        ThemeHandle theme;
        if (AreThemesActive() && theme.Open(GetHostHwnd(), u"Progress")) {
            MeasuringDc dc(GetHostHwnd());
            SIZE part{};
            if (dc.Get() && SUCCEEDED(theme.GetPartSize(dc.Get(), kThemedBarPart, 0, nullptr, TS_TRUE, &part)))
                content.height = part.cy;
            // The theme's chunk width is taken only when it is at least 2.
            if (dc.Get() && SUCCEEDED(theme.GetPartSize(dc.Get(), kThemedChunkPart, 0, nullptr, TS_TRUE, &part)) &&
                part.cx >= 2)
                chunkWidth_ = part.cx;
        }
    }
    SetDesiredSize(ConstrainDesiredSize(content));
}

void ProgressBar::GetFillSpan(const Rect& rect, int& left, int& right) const {
    int64_t from = rect.left, to = rect.left;
    if (range_ > 0) {
        // Clamped to the right edge, so a Progress above the range does not spill past the bar.
        to = std::min<int64_t>(rect.right, rect.left + ScaleRounded(rect.Width(), progress_, range_));
    } else {
        // The head sits marqueePosition_ chunks from the left and the tail eight chunks behind:
        // with chunk 10, position 3 gives left..left+30 and position 12 gives left+40..left+120.
        const int64_t head = rect.left + int64_t{marqueePosition_} * chunkWidth_;
        from = std::max<int64_t>(rect.left, head - int64_t{kMarqueeChunks} * chunkWidth_);
        to = std::min<int64_t>(rect.right, head);
    }
    left = static_cast<int>(from);
    // right is never left of left, so an empty span has zero width.
    right = static_cast<int>(std::max(from, to));
}

Rect ProgressBar::FilledPart(const Rect& rect) const {
    Rect fill = rect;
    GetFillSpan(rect, fill.left, fill.right);
    return IsRightToLeft() ? MirroredInside(fill, rect) : fill;
}

void ProgressBar::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    const Rect rect = GetBorderRect();
    if (!rect.Intersects(clip)) return;
    // The classic drawing is used only when both the skin and the theme decline.
    if (PaintSkin(dc, rect) || PaintThemed(dc, rect)) return;
    PaintClassic(dc, rect);
}

bool ProgressBar::PaintSkin(HDC dc, const Rect& rect) {
    BitmapRef* skin = Skin();
    if (!skin) return false;
    const Size image = skin->GetSize();
    const int half = image.width / 2;
    skin->DrawPart(dc, rect, Rect{0, 0, half, image.height}, kStretchNineGrid, kStretchNineGrid, 255);
    const Rect fill = FilledPart(rect);
    if (!fill.IsEmpty())
        skin->DrawPart(dc, fill, Rect{half, 0, half + half, image.height}, kStretchNineGrid, kStretchNineGrid, 255);
    return true;
}

bool ProgressBar::PaintThemed(HDC dc, const Rect& rect) {
    ThemeHandle theme;
    if (!AreThemesActive() || !theme.Open(GetHostHwnd(), u"Progress")) return false;
    RECT bar = ToRECT(rect);
    // A failed background returns false so Paint falls back to the classic drawing.
    if (FAILED(theme.DrawBackground(dc, kThemedBarPart, 0, &bar, nullptr))) return false;
    Rect inner = rect;
    // The chunk is inset 4 pixels at the sides and 2 at top and bottom.
    inner.Deflate(4, 2, 4, 2);
    if (inner.Width() <= 0) return true;
    const Rect fill = FilledPart(inner);
    if (fill.IsEmpty()) return true;
    RECT chunk = ToRECT(fill);
    return SUCCEEDED(theme.DrawBackground(dc, kThemedChunkPart, 0, &chunk, nullptr));
}

void ProgressBar::PaintClassic(HDC dc, const Rect& rect) {
    FillSolidRect(dc, rect, Color::System(COLOR_BTNFACE));
    Rect inner = rect;
    inner.Deflate(2, 2, 2, 2);
    if (inner.Width() > 0 && inner.Height() > 0) {
        ClipScope clipped(dc, ToRECT(inner));
        int from = 0, to = 0;
        GetFillSpan(inner, from, to);
        // Adding 5 rounds the block count: a 25-pixel span gives 3 blocks ending at 28 pixels; the
        // clip keeps every block inside inner.
        const int blocks = (to - from + 5) / kClassicBlockStep;
        for (int i = 0; i < blocks; ++i) {
            Rect block{from + i * kClassicBlockStep, inner.top, from + i * kClassicBlockStep + kClassicBlockWidth, inner.bottom};
            FillSolidRect(dc, IsRightToLeft() ? MirroredInside(block, inner) : block, Color::System(COLOR_HIGHLIGHT));
        }
    }
    // The frame is drawn last, over the outer edge of the face.
    DrawFrameRect(dc, rect, Color::System(COLOR_BTNSHADOW));
}

// ---- The marquee -------------------------------------------------------------------------------

void ProgressBar::OnHostWindowChanged() { RestartMarquee(); }

void ProgressBar::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    RestartMarquee();
}

void ProgressBar::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    RestartMarquee();
}

void ProgressBar::RestartMarquee() {
    if (GetHostHwnd() && IsEffectivelyVisible() && !IsEffectivelyCollapsed() && range_ == 0) {
        timer_.Start(kMarqueeIntervalMs, &OnTick, this);
        return;
    }
    // Stopping resets the position, so the next marquee starts from the left edge.
    marqueePosition_ = 0;
    timer_.Stop();
}

// bar is the ProgressBar passed to timer_.Start.
void ProgressBar::OnTick(UiTimer*, void* bar) { static_cast<ProgressBar*>(bar)->Tick(); }

void ProgressBar::Tick() {
    // Ignores a tick that arrives after the range became non-zero.
    if (range_ != 0) return;
    ++marqueePosition_;
    const Rect rect = GetBorderRect();
    // Wraps once the tail passes the right edge: left 0, right 100, chunk 10 resets at position
    // 18, since (18 − 8) × 10 = 100.
    if (int64_t{rect.left} + int64_t{marqueePosition_ - kMarqueeChunks} * chunkWidth_ >= rect.right) marqueePosition_ = 0;
    if (HWND window = GetHostHwnd(); window && IsEffectivelyVisible() && !IsEffectivelyCollapsed()) {
        Invalidate(nullptr);
        // Paints now rather than waiting for the next paint message, so each step shows.
        UpdateWindow(window);
    }
}
