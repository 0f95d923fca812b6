#pragma once
// The list view of a ListBox (the document view of its scroll view) and the view of a list item.
// The list view is flipped: row i starts at i x the row height. It draws the list's background,
// the selected row's fill (not while disabled) and a separator line on top of every row but the
// first, and turns the mouse and the Up and Down arrows into a selected row, sending its action
// each time (a plain click sends it three times: at the press and twice at the release; a drag
// once per move) and its double action at the release of a double click. A Command-click on the
// selected row clears the selection. A row under the pointer beyond the last row is the last row,
// and without rows there is no hit.
#include "host/mac/NSColor.h"
#include "host/mac/NSControl.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SUIBaseElement;

class SUIListBoxView : public NSView, public SUIView {
public:
    // One reference, the caller's.
    explicit SUIListBoxView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return m_helper; }
    bool isFlipped() const override { return true; }

    void setDisabled(bool disabled) { m_disabled = disabled; }
    void setItemCount(int count) { m_itemCount = count; }
    int itemCount() const { return m_itemCount; }
    void setItemHeight(CGFloat height) { m_itemHeight = height; }
    CGFloat itemHeight() const { return m_itemHeight; }
    void setAction(SEL action) { m_action = action; }
    void setDoubleAction(SEL action) { m_doubleAction = action; }
    void setTarget(SUIBaseElement* target) { m_target = target; }
    void setBackgroundColor(NSColor* colour) { m_backgroundColor = SUIRef<NSColor>(colour); }
    void setHighlightedBackgroundColor(NSColor* colour) { m_highlightedBackgroundColor = SUIRef<NSColor>(colour); }
    void setSeparatorColor(NSColor* colour) { m_separatorColor = SUIRef<NSColor>(colour); }

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    NSRect itemFrame(int index) const;
    void scrollItemToVisible(int index);
    void scrollSelectedItemToVisible();
    // The row under a point of the view; -1 without rows.
    int itemUnderPoint(NSPoint point) const;

    bool acceptsFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void invalidateFocusRing();
    void drawRect(NSRect rect) override;
    void drawBackgroundInRect(NSRect rect);
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;
    void keyDown(NSEvent* event) override;
    void moveUp() override;
    void moveDown() override;
    void resetCursorRects() override;

    void startTrackingAt(NSPoint point) { continueTrackingAt(point); }
    void continueTrackingAt(NSPoint point);
    void finishedTrackingAt(NSPoint point);
    void sendAction();
    void sendDoubleAction();

protected:
    ~SUIListBoxView() override;

private:
    NSPoint PointOf(NSEvent* event) const;

    SUIViewHelper* m_helper;  // retained
    bool m_disabled = false;
    SUIRef<NSColor> m_backgroundColor, m_highlightedBackgroundColor, m_separatorColor;
    int m_itemCount = 0;
    CGFloat m_itemHeight = 0;
    int m_selectedIndex = -1;
    bool m_deselecting = false;
    SEL m_action = nullptr;
    SEL m_doubleAction = nullptr;
    SUIBaseElement* m_target = nullptr;  // not retained
};

class SUIListBoxItemView : public NSView, public SUIView {
public:
    // One reference, the caller's.
    explicit SUIListBoxItemView(NSRect frame) : NSView(frame), m_helper(new SUIViewHelper(this)) {}
    SUIViewHelper* viewHelper() const override { return m_helper; }
    void drawRect(NSRect rect) override {
        m_helper->drawRect(rect);
        NSView::drawRect(rect);
    }
    void resetCursorRects() override {
        m_helper->resetCursorRects();
        NSView::resetCursorRects();
    }

protected:
    ~SUIListBoxItemView() override { m_helper->release(); }

private:
    SUIViewHelper* m_helper;  // retained
};
