#pragma once
// Panels that place their children one after another: HorizontalPanel from left to right,
// VerticalPanel from top to bottom, PaddingBetweenChildren apart. Each child gets its desired
// length along the panel (later children only what the earlier ones left); children that fill take
// equal shares of the spare length (the remainder to the later ones), and while none fills the
// panel's alignment places the whole row. Across the panel each child is aligned on its own unless
// it fills. Collapsed children take no room and no gap. In a right-to-left panel every child's
// rectangle is mirrored inside the panel, so the first child is at the right edge.
#include "sui/win/core/Panels.h"

class StackPanel : public MultiChildPanel {
public:
    explicit StackPanel(bool horizontal) : horizontal_(horizontal) {}
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;

    int SetPaddingBetweenChildren(Length gap);
    Length GetPaddingBetweenChildren() const { return gap_; }

private:
    bool horizontal_;
    Length gap_ = 0;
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
