#pragma once
// The grid panels' view: the helper's background and border, then the grid's one-pixel border
// lines, each a path stroked in its colour at the default width of 1.
#include <vector>

#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

// One border line of a grid: a path from one point to another, and its colour.
class GridBorder : public NSObject {
public:
    // Autoreleased.
    static GridBorder* borderFromPoint(NSPoint from, NSPoint to, NSColor* colour);
    NSBezierPath* path() const { return path_.get(); }
    NSColor* color() const { return colour_.get(); }
    NSPoint from() const { return from_; }
    NSPoint to() const { return to_; }

private:
    GridBorder() = default;
    SUIRef<NSBezierPath> path_;
    SUIRef<NSColor> colour_;
    NSPoint from_{}, to_{};
};

class SUIGridView : public NSView, public SUIView {
public:
    // One reference, the caller's.
    explicit SUIGridView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return helper_; }
    void setBorders(std::vector<SUIRef<GridBorder>> borders);
    const std::vector<SUIRef<GridBorder>>& borders() const { return borders_; }
    void drawRect(NSRect rect) override;
    void drawBordersInRect(NSRect rect);
    void resetCursorRects() override { helper_->resetCursorRects(); }

protected:
    ~SUIGridView() override;

private:
    SUIViewHelper* helper_;  // retained
    std::vector<SUIRef<GridBorder>> borders_;
};
