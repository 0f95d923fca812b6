/*
 * Keeps a box's title as UTF-16 text, with its position, border type and box type; a change to the
 * title, position or border asks for a redraw. Drawing uses flipped coordinates. The title goes at
 * the top-left, and a grey one-point frame follows, with its top edge lowered by half the title
 * line's height.
 */
#include "host/mac/NSBox.h"

#include "host/mac/ControlText.h"
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"

NSBox::NSBox(NSRect frame) : NSView(frame) {}

NSBox::~NSBox() = default;

CFStringRef NSBox::title() const {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(title_.data()), title_.size());
}

void NSBox::setTitle(CFStringRef title) {
    // A null title is stored as empty, which hides the title and lets the frame use the full
    // height.
    title_ = title ? static_cast<const NSString*>(title)->Units() : std::u16string();
    setNeedsDisplay(true);
}

void NSBox::drawRect(NSRect rect) {
    NSView::drawRect(rect);
    NSRect bounds = this->bounds();
    const NSFont* font = NSFont::systemFontOfSize(10);
    // A box with no title position or empty text gives the title no height, so the frame starts at
    // the top of the bounds.
    CGFloat titleHeight = titlePosition_ == NSNoTitle || title_.empty() ? 0 : hostmac::ControlLineHeight(font);
    if (titleHeight > 0)
        hostmac::DrawControlText(font, title_, NSMakePoint(bounds.origin.x + 4, bounds.origin.y), NSColor::blackColor(), bounds);
    if (borderType_ == NSNoBorder) return;
    NSColor::grayColor()->set();
    // Below the title, whose line the frame's top edge leaves free.
    // The top edge runs through the middle of the title's line.
    NSFrameRect(NSMakeRect(bounds.origin.x, bounds.origin.y + titleHeight / 2, bounds.size.width, bounds.size.height - titleHeight / 2));
}
