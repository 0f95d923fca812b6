#pragma once
// The framework's own scroll bar: one object holds the state of one bar (range, page, position,
// line step), lays out its five parts along the bar, paints them in the visual style's
// "ScrollBar" parts or as classic frame controls, tests the mouse against them and repeats a held
// arrow or track on UiTimer (after 500 ms, then every 50 ms). Lists, scroll panels and the markup
// scroll bars embed one and answer its IScrollBarHost. Mouse points are screen coordinates; the
// rectangle and painting are in the host element's coordinates.
#include "sui/win/core/Element.h"
#include "sui/win/core/UiTimer.h"

class ScrollBarEngine;

class IScrollBarHost {
public:
    // The element that owns the engine: capture, repaint, coordinates and window go through it.
    virtual Element* GetHostElement() = 0;
    // After the position changed.
    virtual void OnScroll(ScrollBarEngine* engine) = 0;

protected:
    ~IScrollBarHost() = default;
};

class ScrollBarEngine {
public:
    enum Part { kNone = 0, kBar = 1, kFirstArrow = 2, kTrackBefore = 3, kThumb = 4, kTrackAfter = 5, kSecondArrow = 6 };
    static constexpr UINT kFirstRepeatMs = 500;
    static constexpr UINT kRepeatMs = 50;

    ScrollBarEngine(IScrollBarHost* host, bool horizontal);
    ScrollBarEngine(const ScrollBarEngine&) = delete;
    ScrollBarEngine& operator=(const ScrollBarEngine&) = delete;
    ~ScrollBarEngine() = default;

    // The bar's area; recomputes the parts when it differs (no repaint of its own).
    void SetRect(const Rect& rect);
    const Rect& GetRect() const { return rect_; }
    // Negative values count as 0; a position above the new maximum is lowered to it (OnScroll).
    void SetRange(int32_t page, int32_t maximum);
    // The page is cut to the total; the maximum is total − page.
    void SetRangeTotal(int32_t page, int32_t total);
    void SetPosition(int32_t position);
    void ScrollBy(int32_t delta);
    void LineBack() { ScrollBy(-lineSize_); }
    void LineForward() { ScrollBy(lineSize_); }
    void PageBack() { ScrollBy(-page_); }
    void PageForward() { ScrollBy(page_); }
    void ScrollToStart() { SetPosition(0); }
    void ScrollToEnd() { SetPosition(maximum_); }
    void SetLineSize(int32_t size) { lineSize_ = size < 1 ? 1 : size; }

    // The host's effective state; a change cancels a press in progress.
    void SetVisible(bool visible);
    void SetDisabled(bool disabled);
    void SetCollapsed(bool collapsed);
    // Right to left for a horizontal bar: the value runs from right to left.
    void SetReversed(bool reversed);
    void SetHideWhenNotScrollable(bool hide);

    int32_t GetPosition() const { return position_; }
    int32_t GetMaximum() const { return maximum_; }
    int32_t GetLineSize() const { return lineSize_; }
    int32_t GetPageSize() const { return page_; }
    bool IsScrollable() const { return page_ > 0 && maximum_ > 0; }
    bool IsShown() const { return visible_ && !collapsed_ && (IsScrollable() || !hideWhenNotScrollable_); }
    bool IsReversed() const { return reversed_; }
    // The lengths of first arrow, track before, thumb, track after and second arrow.
    const int32_t* GetPartLengths() const { return parts_; }
    int GetHotPart() const { return hot_; }
    int GetPressedPart() const { return pressed_; }

    int HitTestPart(POINT screenPoint);
    void MouseMove(POINT screenPoint);
    void MouseLeave();
    // Both answer whether the point is on the bar (a click on an inactive bar is still taken).
    bool MouseDown(MouseButtons button, POINT screenPoint);
    bool MouseUp(MouseButtons button, POINT screenPoint);
    void CancelPress();
    void Paint(HDC dc);

    // The system's bar thickness, used for both orientations.
    static int32_t Thickness();

private:
    void Layout();
    void Repaint();
    void UpdateHostWindow();
    Rect ScreenRect();
    void UpdateHotFromCursor();
    void PerformAction();
    void DragTo(POINT screenPoint);
    static void OnTimer(UiTimer* timer, void* self);
    bool PaintThemed(HDC dc, const Rect* rects, bool disabledLook);
    void PaintClassic(HDC dc, const Rect* rects, bool disabledLook);
    // Along-axis helpers.
    int32_t Along(POINT p) const { return horizontal_ ? p.x : p.y; }
    int32_t Start(const Rect& r) const { return horizontal_ ? r.left : r.top; }
    int32_t Length(const Rect& r) const { return horizontal_ ? r.Width() : r.Height(); }

    IScrollBarHost* host_;
    bool horizontal_;
    bool hideWhenNotScrollable_ = true;
    Rect rect_;
    int32_t parts_[5] = {};
    bool visible_ = true;
    bool disabled_ = false;
    bool collapsed_ = false;
    bool reversed_ = false;
    int32_t maximum_ = 0;
    int32_t lineSize_ = 1;
    int32_t page_ = 0;
    int32_t position_ = 0;
    int hot_ = kNone;
    int pressed_ = kNone;
    UiTimer timer_;
    int32_t dragOffset_ = 0;
    int32_t dragStartPosition_ = 0;
};

// 64-bit a × b / c rounded to the nearest, halves away from zero; -1 when c is 0.
int32_t ScrollMulDiv(int64_t a, int64_t b, int64_t c);
