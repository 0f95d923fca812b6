/*
 * ScrollBarControlBase is both the element and the engine's host. Mouse, double-click and
 * capture-loss events go straight to the embedded engine. The engine's OnScroll becomes the
 * virtual OnScrolled. The property accessors are thin wrappers over the engine. Setting the page
 * or the maximum resends the other value unchanged through SetRange.
 */
#pragma once
// The markup scroll bars: HorizontalScrollBar and VerticalScrollBar show one ScrollBarEngine
// always (also while it cannot scroll), fill their parent along the bar and are one system bar
// thick across it. They raise no event of their own: a subclass hears OnScrolled.
#include "sui/win/elements/ScrollBarEngine.h"

class ScrollBarControlBase : public Element, public IScrollBarHost {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit ScrollBarControlBase(bool horizontal);
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnMouseLeave() override { engine_.MouseLeave(); }
    void OnMouseMove(POINT screenPoint, Element*) override { engine_.MouseMove(screenPoint); }
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element*) override {
        // The engine answers true when the point is on the bar. Negating it means a press on the
        // bar returns false and a press off it returns true.
        return !engine_.MouseDown(button, screenPoint);
    }
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element*) override { return !engine_.MouseUp(button, screenPoint); }
    bool OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element*) override {
        // A double click counts as a second press, so a quick second click on an arrow or the
        // track steps again.
        return !engine_.MouseDown(button, screenPoint);
    }
    // Losing capture ends a press in progress, so a held arrow stops repeating.
    void OnCaptureLost() override { engine_.CancelPress(); }

    Element* GetHostElement() override { return this; }
    void OnScroll(ScrollBarEngine*) override { OnScrolled(); }
    virtual void OnScrolled() {}

    int SetScrollPosition(int32_t value) {
        engine_.SetPosition(value);
        // The result is always kSuiOk; range handling is left to the engine.
        return kSuiOk;
    }
    int32_t GetScrollPosition() const { return engine_.GetPosition(); }
    int SetMaxScrollPosition(int32_t value) {
        // The current page is kept. SetRange lowers a position above the new maximum and reports
        // it through OnScroll.
        engine_.SetRange(engine_.GetPageSize(), value);
        return kSuiOk;
    }
    int32_t GetMaxScrollPosition() const { return engine_.GetMaximum(); }
    int SetScrollLineSize(int32_t value) {
        engine_.SetLineSize(value);
        return kSuiOk;
    }
    int32_t GetScrollLineSize() const { return engine_.GetLineSize(); }
    int SetScrollPageSize(int32_t value) {
        // The current maximum is kept. Unlike SetRangeTotal, SetRange does not cut the page to a
        // total.
        engine_.SetRange(value, engine_.GetMaximum());
        return kSuiOk;
    }
    int32_t GetScrollPageSize() const { return engine_.GetPageSize(); }
    ScrollBarEngine& Engine() { return engine_; }

private:
    // This field keeps the orientation for Measure and right-to-left handling, because the engine
    // does not expose its own.
    bool horizontal_;
    ScrollBarEngine engine_;
};

class HorizontalScrollBar : public ScrollBarControlBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    HorizontalScrollBar();
    static Element* Create();
};

class VerticalScrollBar : public ScrollBarControlBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    VerticalScrollBar();
    static Element* Create();
};
