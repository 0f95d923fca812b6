#pragma once
// Panels that place their children one after another: HorizontalPanel from the near edge across
// (the far edge first for right-to-left text), VerticalPanel from the top down. Each child gets
// its desired length along the panel and the panel's inner breadth across it (aligned by the
// panel's alignment unless it fills).
#include "sui/win/core/Panels.h"

class StackPanel : public MultiChildPanel {
public:
    explicit StackPanel(bool horizontal) : horizontal_(horizontal) {}
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;

private:
    bool horizontal_;
};

class HorizontalPanel : public StackPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    HorizontalPanel() : StackPanel(true) {}
    static Element* Create();
};

class VerticalPanel : public StackPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    VerticalPanel() : StackPanel(false) {}
    static Element* Create();
};
