#pragma once
// The text element's view: a flipped view with a text system of its own (one storage, one layout
// manager, one container without line-fragment padding) that measures its attributed string for a
// width and draws it aligned in its bounds, at least MinLines and at most MaxLines lines high.
// Right-to-left layout mirrors the horizontal placement: the paragraph style right-aligns the
// lines inside the container, and the block's offset changes sign.
#include <map>
#include <utility>
#include <vector>

#include "host/mac/CFNumber.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSLayoutManager.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

// What receives a text view's mouse events with the character under the pointer (the rich-text
// element, for its links); each does nothing unless overridden.
class SNTextEventTarget {
public:
    virtual void mouseUpWithCharacterIndex(NSEvent* event, NSUInteger index) {
        (void)event;
        (void)index;
    }
    virtual void mouseEnteredWithCharacterIndex(NSEvent* event, NSUInteger index) {
        (void)event;
        (void)index;
    }
    virtual void mouseExited(NSEvent* event) { (void)event; }

protected:
    ~SNTextEventTarget() = default;
};

class SNTextView : public NSView, public SUIView {
public:
    // [[SNTextView alloc] initWithFrame:]: one reference, the caller's.
    explicit SNTextView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return helper_; }
    bool isFlipped() const override { return true; }

    void setAttributedString(const NSAttributedString* text);
    // Each marks the view for drawing when the value changes.
    void setVerticalAlignment(int alignment) { SetAndMark(verticalAlignment_, alignment); }
    void setHorizontalAlignment(int alignment) { SetAndMark(horizontalAlignment_, alignment); }
    void setLayoutDirection(int direction) { SetAndMark(layoutDirection_, direction); }
    void setMaxLines(NSNumber* lines);
    void setMinLines(NSNumber* lines);

    // The used size of the whole text laid out in that width (of unlimited height).
    NSSize textSizeForWidth(CGFloat width);
    // The line fragments of the glyphs laid out in the manager's container.
    static NSUInteger calculateNumberOfLinesForWordWrap(NSLayoutManager* manager);

    void drawRect(NSRect rect) override;
    void drawTextInRect(NSRect rect);
    void resetCursorRects() override;

    // Links: the rectangles of each character range (container coordinates, as drawn at the
    // view's origin) become tracking rectangles of the view and cursor rectangles of the range's
    // cursor; the mouse events over them reach the event target with the character under the
    // pointer. The target is not retained.
    void setEventTarget(SNTextEventTarget* target) { eventTarget_ = target; }
    void setTrackRanges(const std::vector<std::pair<NSRange, NSCursor*>>& ranges);
    void mouseUp(NSEvent* event) override;
    void mouseEntered(NSEvent* event) override;
    void mouseExited(NSEvent* event) override;

    NSTextStorage* textStorage() const { return storage_; }
    NSLayoutManager* layoutManager() const { return manager_; }
    NSTextContainer* textContainer() const { return container_; }

protected:
    ~SNTextView() override;

private:
    SUIViewHelper* helper_;  // retained
    NSTextStorage* storage_;
    NSLayoutManager* manager_;
    NSTextContainer* container_;
    int verticalAlignment_ = 0;
    int horizontalAlignment_ = 0;
    int layoutDirection_ = 0;
    SUIRef<NSNumber> maxLines_;
    SUIRef<NSNumber> minLines_;
    std::vector<NSTrackingRectTag> trackingRects_;
    std::vector<std::pair<NSRect, SUIRef<NSCursor>>> cursorRects_;
    SNTextEventTarget* eventTarget_ = nullptr;
    void SetAndMark(int& slot, int value) {
        if (slot == value) return;
        slot = value;
        setNeedsDisplay(true);
    }
    void SetLinesAndMark(SUIRef<NSNumber>& slot, NSNumber* lines);
    // The character under an event's pointer.
    NSUInteger CharacterIndexOf(NSEvent* event);
};
