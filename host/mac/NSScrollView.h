#pragma once
// NSScrollView, NSClipView and NSScroller: a document view seen through a clip view, with
// scrollers beside it.
// Kept from the platform: the clip view shows the part of the document view that
// documentVisibleRect names and is flipped when the document view is; scrollToPoint moves that
// part (kept inside the document: a document smaller than the clip view stays at its origin,
// which is the top for flipped documents and the bottom for others); the scroll view tiles its
// clip view and its scrollers (15 points wide, along the right and bottom edges, inside a
// border of 1 point for a line or bezel border) whenever its size, its scrollers or the
// document's frame change; autohidden scrollers show only while the document is larger than the
// clip view; a scroller's value runs from 0 (top or left) to 1 and its knob proportion is the
// visible share; the wheel scrolls by lines of 10 points; scroller styles exist from Mac OS X 10.7
// on (hasScrollerStyles), legacy by default.
// Not kept: bounds origins (the clip view moves its document view's frame instead, so the
// document's own coordinates are the platform's), rulers, elastic scrolling, dragging the knob,
// page scrolling, copy-on-scroll.
#include "host/mac/types.h"

#include "host/mac/NSView.h"

enum NSBorderType : NSUInteger { NSNoBorder = 0, NSLineBorder = 1, NSBezelBorder = 2, NSGrooveBorder = 3 };
enum NSScrollerStyle : NSInteger { NSScrollerStyleLegacy = 0, NSScrollerStyleOverlay = 1 };

class NSScroller : public NSView {
public:
    static CGFloat scrollerWidth() { return 15; }
    explicit NSScroller(NSRect frame) : NSView(frame) {}
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    CGFloat knobProportion() const { return proportion_; }
    void setKnobProportion(CGFloat proportion);
    bool isVertical() const { return frame().size.height >= frame().size.width; }
    void drawRect(NSRect dirtyRect) override;

private:
    double value_ = 0;
    CGFloat proportion_ = 1;
};

class NSClipView : public NSView {
public:
    explicit NSClipView(NSRect frame) : NSView(frame) {}
    NSView* documentView() const { return document_; }
    void setDocumentView(NSView* view);
    bool isFlipped() const override { return document_ && document_->isFlipped(); }
    // The visible part in the document view's coordinates.
    NSRect documentVisibleRect() const;
    // Moves the visible part's origin to a point of the document view (kept inside it).
    void scrollToPoint(NSPoint point);
    void setBackgroundColor(const class NSColor* colour);
    void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
    void drawRect(NSRect dirtyRect) override;
    void resizeSubviewsWithOldSize(NSSize oldSize) override;

protected:
    ~NSClipView() override;

private:
    friend class NSScrollView;
    void DocumentMoved();
    NSPoint Constrained(NSPoint point) const;

    NSView* document_ = nullptr;  // a subview
    const NSColor* background_ = nullptr;
    bool drawsBackground_ = true;
    class NSScrollView* scrollView_ = nullptr;
};

class NSScrollView : public NSView {
public:
    explicit NSScrollView(NSRect frame);
    static bool hasScrollerStyles();
    // The frame size whose clip view has the content size, with the scrollers and border given.
    static NSSize frameSizeForContentSize(NSSize contentSize, bool hasHorizontalScroller, bool hasVerticalScroller,
                                          NSBorderType borderType);

    NSClipView* contentView() const { return clip_; }
    NSView* documentView() const { return clip_->documentView(); }
    void setDocumentView(NSView* view) { clip_->setDocumentView(view); }
    NSRect documentVisibleRect() const { return clip_->documentVisibleRect(); }
    NSSize contentSize() const { return clip_->frame().size; }

    bool hasVerticalScroller() const { return hasVertical_; }
    void setHasVerticalScroller(bool has);
    bool hasHorizontalScroller() const { return hasHorizontal_; }
    void setHasHorizontalScroller(bool has);
    bool autohidesScrollers() const { return autohides_; }
    void setAutohidesScrollers(bool autohides);
    NSScroller* verticalScroller() const { return vertical_; }
    NSScroller* horizontalScroller() const { return horizontal_; }
    NSBorderType borderType() const { return border_; }
    void setBorderType(NSBorderType type);
    NSScrollerStyle scrollerStyle() const { return style_; }
    void setScrollerStyle(NSScrollerStyle style) { style_ = style; }

    void tile();
    void reflectScrolledClipView(NSClipView* clip);
    void scrollWheel(NSEvent* event) override;
    void drawRect(NSRect dirtyRect) override;
    void resizeSubviewsWithOldSize(NSSize oldSize) override;

protected:
    ~NSScrollView() override;

private:
    NSClipView* clip_;
    NSScroller* vertical_;
    NSScroller* horizontal_;
    bool hasVertical_ = false, hasHorizontal_ = false, autohides_ = false;
    NSBorderType border_ = NSNoBorder;
    NSScrollerStyle style_ = NSScrollerStyleLegacy;
};
