#pragma once
// The text element's view: a flipped view with a text system of its own (one storage, one layout
// manager, one container without line-fragment padding) that measures its attributed string for a
// width and draws it aligned in its bounds, at least MinLines and at most MaxLines lines high.
// Right-to-left layout mirrors the horizontal placement: the paragraph style right-aligns the
// lines inside the container, and the block's offset changes sign.
#include "host/mac/CFNumber.h"
#include "host/mac/NSLayoutManager.h"
#include "host/mac/NSView.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/SUIView.h"
#include "sui/mac/lib/views/SUIViewHelper.h"

class SNTextView : public NSView, public SUIView {
public:
    // [[SNTextView alloc] initWithFrame:]: one reference, the caller's.
    explicit SNTextView(NSRect frame);
    SUIViewHelper* viewHelper() const override { return helper_; }
    bool isFlipped() const override { return true; }

    void setAttributedString(const NSAttributedString* text);
    void setVerticalAlignment(int alignment) { verticalAlignment_ = alignment; }
    void setHorizontalAlignment(int alignment) { horizontalAlignment_ = alignment; }
    void setLayoutDirection(int direction) { layoutDirection_ = direction; }
    void setMaxLines(NSNumber* lines) { maxLines_ = lines; }
    void setMinLines(NSNumber* lines) { minLines_ = lines; }

    // The used size of the whole text laid out in that width (of unlimited height).
    NSSize textSizeForWidth(CGFloat width);
    // The line fragments of the glyphs laid out in the manager's container.
    static NSUInteger calculateNumberOfLinesForWordWrap(NSLayoutManager* manager);

    void drawRect(NSRect rect) override;
    void drawTextInRect(NSRect rect);
    void resetCursorRects() override;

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
};
