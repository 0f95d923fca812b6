#pragma once
// A panel that shows its one child through a viewport, with a horizontal and a vertical scroll bar
// that appear only while the content does not fit. The content is laid out once at its full size
// in a frame of its own; scrolling only moves the offset used to paint it, hit-test it and map its
// points, so nothing is laid out again while scrolling. The wheel (15 pixels a notch, sideways
// with Ctrl), the arrows, Page Up/Down and Home/End scroll; a focused descendant is brought into
// view.
#include "sui/win/core/Panels.h"
#include "sui/win/elements/ScrollBarEngine.h"

class ScrollPanel : public SingleChildPanel, public IScrollBarHost {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static constexpr int32_t kLineSize = 15;
    enum Bars { kNoBars = 0, kHorizontalBar = 1, kVerticalBar = 2, kBothBars = 3 };

    ScrollPanel();
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void Invalidate(const Rect* rect) override;
    Element* HitTest(POINT point) override;
    void MapPointFromChild(POINT& point) override;
    Rect GetContentRect() override { return Viewport(); }
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnMouseLeave() override;
    void OnMouseMove(POINT screenPoint, Element* source) override;
    bool OnMouseWheel(int delta, POINT screenPoint, Element* source) override;
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source) override;
    void OnCaptureLost() override;
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    void OnDescendantFocused(Element* element) override;
    virtual void OnScrolled() {}

    Element* GetHostElement() override { return this; }
    void OnScroll(ScrollBarEngine* engine) override;

    int SetScrollBars(int32_t bars);
    int32_t GetScrollBars() const { return scrollBars_; }
    void SetScrollPosition(bool horizontal, int32_t value) { (horizontal ? horizontal_ : vertical_).SetPosition(value); }
    ScrollBarEngine& HorizontalEngine() { return horizontal_; }
    ScrollBarEngine& VerticalEngine() { return vertical_; }
    // The panel's rectangles, in its own coordinates.
    Rect ContentArea() const;
    Rect Viewport() const;
    POINT ContentOffset();

private:
    // Narrows the view by the bars the content needs; bit 1 horizontal, bit 2 vertical.
    int DecideScrollBars(Size content, Size& view) const;
    Element* VisibleContent();

    int32_t scrollBars_ = kBothBars;
    ScrollBarEngine horizontal_;
    ScrollBarEngine vertical_;
    Size contentSize_;
};
