/*
 * Provides NSPerformAction, the base NSCell and NSControl. NSCell holds a title, a font and
 * enabled and highlighted flags, sizes its title and draws it as one line of text. NSControl owns
 * one cell and forwards target, action, value, font, alignment and enabling to it. When a cell
 * changes, it asks its control view to redisplay. A control sets itself as its cell's control view
 * when it takes the cell, and clears that link before releasing it.
 */
#include "host/mac/NSControl.h"

#include <algorithm>
#include <cstdlib>

#include "host/mac/ControlText.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"

namespace {

// Space left and right of the title, used by both cellSize and drawInteriorWithFrame.
constexpr CGFloat kCellTextInset = 2;

}  // namespace

// Calls the member-function selector on the target with the sender, and answers whether a call was
// made.
bool NSPerformAction(SEL action, NSObject* target, NSObject* sender) {
    if (!action || !target) return false;
    target->retain();  // the action may drop the last other reference to its target
    struct Held {
        NSObject* target;
        ~Held() { target->release(); }  // also when the action ends the process (a Quit)
    } held{target};
    (target->*action)(sender);
    return true;
}

// The font is retained here so that the release in the destructor balances it.
NSCell::NSCell(CFStringRef title) {
    setTitle(title);
    font_ = NSFont::systemFontOfSize(0);
    font_->retain();
}

NSCell::~NSCell() {
    if (title_) title_->release();
    if (font_) font_->release();
}

void NSCell::setTitle(CFStringRef title) {
    // A null title becomes an empty constant string. As a result, title_ is never null afterwards,
    // and cellSize and drawInteriorWithFrame call title_->Units() without checking.
    if (!title) title = hostmac::ConstantString("");
    // Retaining before releasing keeps the string alive when the current title is set again.
    title->retain();
    if (title_) title_->release();
    title_ = title;
    Changed();
}

NSInteger NSCell::intValue() const {
    std::string text = hostmac::Utf8(title_);
    // strtol parses a leading number. For example, "42px" gives 42, "abc" gives 0 and an empty
    // title gives state_.
    return text.empty() ? state_ : std::strtol(text.c_str(), nullptr, 10);
}

void NSCell::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Changed();
}

void NSCell::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    Changed();
}

void NSCell::setFont(NSFont* font) {
    // A null font is ignored and the old font stays.
    if (!font) return;
    font->retain();
    if (font_) font_->release();
    font_ = font;
    Changed();
}

void NSCell::Changed() {
    if (controlView_) controlView_->setNeedsDisplay(true);
}

NSSize NSCell::cellSize() const {
    // Adds the inset on both sides and 2 to the line height. For example, a 50-point title gives a
    // width of 54.
    return NSMakeSize(hostmac::ControlTextWidth(font_, title_->Units()) + 2 * kCellTextInset, hostmac::ControlLineHeight(font_) + 2);
}

NSSize NSCell::cellSizeForBounds(NSRect bounds) const {
    NSSize size = cellSize();
    // A bounds dimension of zero or less places no limit on that dimension.
    if (bounds.size.width > 0) size.width = std::min(size.width, bounds.size.width);
    if (bounds.size.height > 0) size.height = std::min(size.height, bounds.size.height);
    return size;
}

void NSCell::drawWithFrame(NSRect frame, NSView* view) { drawInteriorWithFrame(frame, view); }

void NSCell::drawInteriorWithFrame(NSRect frame, NSView* view) {
    bool flipped = view && view->isFlipped();
    // The title's top edge sits 1 point inside the frame. For a frame at y 10 with height 20, that
    // is y 11 when flipped and y 29 when not.
    NSPoint topLeft = NSMakePoint(NSMinX(frame) + kCellTextInset, flipped ? NSMinY(frame) + 1 : NSMaxY(frame) - 1);
    hostmac::DrawControlText(font_, title_->Units(), topLeft,
                             enabled_ ? NSColor::controlTextColor() : NSColor::disabledControlTextColor(), frame);
}

// The control keeps the caller's reference to the cell without retaining it, and the destructor
// releases that reference.
NSControl::NSControl(NSRect frame, NSCell* cell) : NSView(frame), cell_(cell) {
    if (cell_) cell_->setControlView(this);
}

NSControl::~NSControl() {
    if (cell_) {
        cell_->setControlView(nullptr);
        cell_->release();
    }
}

void NSControl::setCell(NSCell* cell) {
    // The new cell is retained before the old one is released, so passing the current cell again
    // does not free it. The inequality check keeps that cell's control view set.
    if (cell) {
        cell->retain();
        cell->setControlView(this);
    }
    if (cell_) {
        if (cell_ != cell) cell_->setControlView(nullptr);
        cell_->release();
    }
    cell_ = cell;
    setNeedsDisplay(true);
}

void NSControl::setTarget(NSObject* target) {
    if (cell_) cell_->setTarget(target);
}

void NSControl::setAction(SEL action) {
    if (cell_) cell_->setAction(action);
}

// The control itself is always passed as the sender.
bool NSControl::sendAction(SEL action, NSObject* target) { return NSPerformAction(action, target, this); }

void NSControl::setEnabled(bool enabled) {
    if (cell_) cell_->setEnabled(enabled);
    // The cell is told either way, but the control redisplays only when its own flag changes.
    if (enabled_ != enabled) setNeedsDisplay(true);
    enabled_ = enabled;
}

CFStringRef NSControl::stringValue() const { return cell_ ? cell_->stringValue() : hostmac::ConstantString(""); }

void NSControl::setStringValue(CFStringRef value) {
    if (cell_) cell_->setStringValue(value);
}

void NSControl::setFont(NSFont* font) {
    if (cell_) cell_->setFont(font);
}

void NSControl::setAlignment(NSUInteger alignment) {
    if (!cell_) return;
    cell_->setAlignment(alignment);
    setNeedsDisplay(true);
}

void NSControl::setBaseWritingDirection(NSInteger direction) {
    if (!cell_) return;
    cell_->setBaseWritingDirection(direction);
    setNeedsDisplay(true);
}

void NSControl::sizeToFit() {
    // Only the size changes, and the frame's origin stays put.
    if (cell_) setFrameSize(cell_->cellSize());
}

void NSControl::drawRect(NSRect dirtyRect) {
    (void)dirtyRect;
    // The whole bounds are drawn regardless of dirtyRect.
    if (cell_) cell_->drawWithFrame(bounds(), this);
}
