#pragma once
// A panel that splits its area into equal columns, one per child, left to right: a fixed layout for
// tests that aim input at known points of each child.
#include "sui/win/core/Panels.h"

namespace suitest {

class SideBySide : public MultiChildPanel {
public:
    void Measure(Size available) override {
        SetDesiredSize(available);
        const int count = GetChildCount();
        for (int i = 0; i < count; ++i) GetChild(i)->Measure(Size{available.width / count, available.height});
    }
    void Arrange(const Rect& rect) override {
        Element::Arrange(rect);
        const int count = GetChildCount();
        if (count == 0) return;
        const int width = (rect.right - rect.left) / count;
        for (int i = 0; i < count; ++i)
            GetChild(i)->Arrange(Rect{rect.left + i * width, rect.top, rect.left + (i + 1) * width, rect.bottom});
    }
};

}  // namespace suitest
