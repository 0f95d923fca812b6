#pragma once
// The view of a bulleted list: it draws as SNView, then a bullet beside each shown row (each
// subview that is not hidden): bullet i for the i-th shown row, the last bullet for every row past
// the bullets. The bullet's top is level with the row's top (the view is not flipped); it stands at
// x 0 under left-to-right layout and 5 points right of the row under right-to-left layout. Bullets
// are laid out in the view's own text system without line-fragment padding and in a container
// wide enough for any bullet, so that a wide number never wraps.
#include "host/mac/CFArray.h"
#include "host/mac/NSAttributedString.h"
#include "host/mac/NSLayoutManager.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/SNView.h"

class SUIBulletedListView : public SNView {
public:
    // [[SUIBulletedListView alloc] initWithFrame:]: one reference, the caller's.
    explicit SUIBulletedListView(NSRect frame);
    // An array of attributed strings (retained).
    void setBullets(const NSArray* bullets);
    const NSArray* bullets() const { return bullets_.get(); }
    void setLayoutDirection(int direction) { layoutDirection_ = direction; }
    int layoutDirection() const { return layoutDirection_; }
    void drawRect(NSRect rect) override;
    // Draws the bullet beside the row's view; anything but an attributed string fails an assertion
    // and draws nothing.
    virtual void drawBulletNextToView(const NSObject* bullet, NSView* row);
    // Where drawBulletNextToView puts the bullet: its rectangle in the view.
    NSRect rectOfBulletNextToView(const NSAttributedString* bullet, NSView* row);

    // The size a bullet takes (its used rectangle when laid out alone).
    static NSSize sizeOfBullet(const NSAttributedString* bullet);

protected:
    ~SUIBulletedListView() override;

private:
    // Lays the bullet out; answers its used rectangle.
    NSRect LayOut(const NSAttributedString* bullet);

    SUIRef<NSArray> bullets_;
    NSTextStorage* textStorage_;      // retained
    NSLayoutManager* layoutManager_;  // retained
    NSTextContainer* textContainer_;  // retained
    int layoutDirection_ = 0;
};
