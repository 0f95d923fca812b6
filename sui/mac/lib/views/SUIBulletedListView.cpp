/*
 * Draws a bulleted list's bullets beside its shown rows. drawRect walks the subviews and picks a
 * bullet for each. drawBulletNextToView lays that bullet out in the view's shared text system,
 * places it with rectOfBulletNextToView and draws it flipped into the current graphics port.
 * sizeOfBullet measures with a text system of its own, so it needs no view and leaves the shared
 * one untouched.
 */
#include "sui/mac/lib/views/SUIBulletedListView.h"

#include "host/mac/CGContext.h"
#include "host/mac/NSGraphicsContext.h"
#include "sui/mac/lib/util/SUIAssert.h"

namespace {

// Wide and tall enough for any bullet.
const NSSize kBulletContainerSize = NSMakeSize(1e7, 1e7);

}  // namespace

SUIBulletedListView::SUIBulletedListView(NSRect frame)
    : SNView(frame),
      textStorage_(new NSTextStorage),
      layoutManager_(new NSLayoutManager),
      textContainer_(new NSTextContainer(kBulletContainerSize)) {
    // Container, manager and storage are chained, so setting the storage's string lays it out in
    // textContainer_.
    textContainer_->setLineFragmentPadding(0);
    layoutManager_->addTextContainer(textContainer_);
    textStorage_->addLayoutManager(layoutManager_);
}

SUIBulletedListView::~SUIBulletedListView() {
    textContainer_->release();
    layoutManager_->release();
    textStorage_->release();
}

void SUIBulletedListView::setBullets(const NSArray* bullets) {
    bullets_ = const_cast<NSArray*>(bullets);
    setNeedsDisplay(true);
}

NSSize SUIBulletedListView::sizeOfBullet(const NSAttributedString* bullet) {
    auto* storage = new NSTextStorage;
    auto* manager = new NSLayoutManager;
    auto* container = new NSTextContainer(kBulletContainerSize);
    container->setLineFragmentPadding(0);
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);
    storage->setAttributedString(bullet);
    // Asking for the glyph range forces layout, so the used rectangle read next is current.
    manager->glyphRangeForTextContainer(container);
    NSSize size = manager->usedRectForTextContainer(container).size;
    container->release();
    manager->release();
    storage->release();
    return size;
}

NSRect SUIBulletedListView::LayOut(const NSAttributedString* bullet) {
    textStorage_->setAttributedString(bullet);
    layoutManager_->glyphRangeForTextContainer(textContainer_);
    return layoutManager_->usedRectForTextContainer(textContainer_);
}

NSRect SUIBulletedListView::rectOfBulletNextToView(const NSAttributedString* bullet, NSView* row) {
    NSSize used = LayOut(bullet).size;
    NSRect frame = row->frame();
    // Example: a row at x 30 that is 100 wide puts a right-to-left bullet at 135; left-to-right
    // bullets all stand at 0.
    CGFloat x = layoutDirection_ == 1 ? frame.origin.x + frame.size.width + 5 : 0;
    // The view is not flipped, so the row's top is its origin plus its height. A row at y 40, 20
    // high, with a 14-point bullet gives y 46.
    CGFloat y = frame.origin.y + frame.size.height - used.height;
    return NSMakeRect(x, y, used.width, used.height);
}

void SUIBulletedListView::drawBulletNextToView(const NSObject* object, NSView* row) {
    auto* bullet = dynamic_cast<const NSAttributedString*>(object);
    if (!bullet) {
        SUI_ASSERT_FAILED(this, "lib/views/SUIBulletedListView", "[bullet isKindOfClass:[NSAttributedString class]]");
        return;  // nothing drawn for it
    }
    NSRect at = rectOfBulletNextToView(bullet, row);
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    CGContextRef port = context ? context->graphicsPort() : nullptr;
    // Without a graphics port nothing is drawn.
    if (!port) return;
    // The text system draws top-down: turn the view's y-up space over the bullet's rectangle.
    CGContextSaveGState(port);
    CGContextTranslateCTM(port, at.origin.x, at.origin.y + at.size.height);
    CGContextScaleCTM(port, 1, -1);
    // The glyphs are drawn at the flipped origin, which is the bullet rectangle's top-left corner.
    layoutManager_->drawGlyphsForGlyphRange(layoutManager_->glyphRangeForTextContainer(textContainer_), NSMakePoint(0, 0));
    CGContextRestoreGState(port);
}

void SUIBulletedListView::drawRect(NSRect rect) {
    SNView::drawRect(rect);
    const NSUInteger count = bullets_ ? bullets_->count() : 0;
    if (count == 0) return;
    NSUInteger i = 0;
    for (NSView* row : subviews()) {
        if (row->isHidden()) continue;
        drawBulletNextToView(static_cast<const NSObject*>(bullets_->objectAtIndex(i)), row);
        // The index stops at the last bullet: with 2 bullets and 4 shown rows, the rows get
        // bullets 0, 1, 1 and 1. Hidden rows do not move it.
        if (i + 1 < count) ++i;
    }
}
