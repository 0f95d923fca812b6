/*
 * Implements a pop-up button whose cell owns a menu and a retained selected item. The button's
 * item methods forward to that menu, then keep the selection in step and ask for a redraw. A
 * handler on the menu selects the first item added to an empty menu. PopUp tracks the menu from
 * the button's top edge, selects the item chosen and sends an action.
 */
#include "host/mac/NSPopUpButton.h"

#include <algorithm>

#include "host/mac/CGContext.h"
#include "host/mac/ControlText.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSGraphicsContext.h"

namespace {

// Title inset from the left edge, width kept for the arrows at the right end, and the least cell
// height.
constexpr CGFloat kPopUpTitleLeft = 8;
constexpr CGFloat kPopUpArrowArea = 22;
constexpr CGFloat kPopUpHeight = 20;

}  // namespace

NSPopUpButtonCell::NSPopUpButtonCell() : NSButtonCell(hostmac::ConstantString("")), menu_(new NSMenu) {
    setBezelStyle(NSRoundedBezelStyle);
    // The first item of an empty menu becomes the selected one, however it was added.
    menu_->SetItemAddedHandler([this](NSMenuItem* item) {
        // The count check means only the first item of a menu that was empty gets selected. A
        // selection already held is kept.
        if (menu_->numberOfItems() == 1 && !selectedItem()) selectItem(item);
    });
}

NSPopUpButtonCell::~NSPopUpButtonCell() {
    if (selected_) selected_->release();
    menu_->release();
}

// An item that has left this menu stays in selected_ until the next selectItem, but it counts as
// no selection here.
NSMenuItem* NSPopUpButtonCell::selectedItem() const { return selected_ && selected_->menu() == menu_ ? selected_ : nullptr; }

void NSPopUpButtonCell::selectItem(NSMenuItem* item) {
    // An item of another menu becomes nil, so the selection is cleared instead.
    if (item && item->menu() != menu_) item = nullptr;
    // Retain comes before release, so reselecting the current item does not free it in between.
    if (item) item->retain();
    if (selected_) selected_->release();
    selected_ = item;
    setTitle(item ? item->title() : nullptr);
}

NSSize NSPopUpButtonCell::cellSize() const {
    CGFloat widest = 0;
    for (NSMenuItem* item : menu_->itemArray())
        if (!item->isHidden()) widest = std::max(widest, hostmac::ControlTextWidth(font(), item->title()->Units()));
    // Example: with a widest visible title of 60, the width is 8 + 60 + 22 = 90. The height is 20,
    // or the font's line height plus 4 when that is taller.
    return NSMakeSize(kPopUpTitleLeft + widest + kPopUpArrowArea, std::max(kPopUpHeight, hostmac::ControlLineHeight(font()) + 4));
}

void NSPopUpButtonCell::drawInteriorWithFrame(NSRect frame, NSView* view) {
    bool flipped = view && view->isFlipped();
    CGFloat line = hostmac::ControlLineHeight(font());
    // Centres the text line vertically, measuring from the minimum y when flipped and from the
    // maximum otherwise. Example: a frame 20 high at y 0 with a line of 14 gives 3 when flipped
    // and 17 when not.
    CGFloat top = flipped ? NSMinY(frame) + (NSHeight(frame) - line) / 2 : NSMaxY(frame) - (NSHeight(frame) - line) / 2;
    // Clamped at 0, so a frame narrower than the insets gives no negative width.
    CGFloat titleWidth = std::max<CGFloat>(0, NSWidth(frame) - kPopUpTitleLeft - kPopUpArrowArea);
    NSRect titleArea = NSMakeRect(NSMinX(frame) + kPopUpTitleLeft, NSMinY(frame), titleWidth, NSHeight(frame));
    NSMenuItem* item = selectedItem();
    if (item)
        hostmac::DrawControlText(font(), item->title()->Units(), NSMakePoint(NSMinX(titleArea), top),
                                 isEnabled() ? NSColor::controlTextColor() : NSColor::disabledControlTextColor(), titleArea);
    // The up and down arrows at the right end.
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    // Without a current context the arrows are skipped, although the title may already have been
    // drawn.
    if (!context) return;
    CGContextRef port = context->graphicsPort();
    CGFloat cx = NSMaxX(frame) - kPopUpArrowArea / 2, cy = NSMidY(frame);
    (isEnabled() ? NSColor::controlTextColor() : NSColor::disabledControlTextColor())->setFill();
    for (int direction : {1, -1}) {
        // Direction 1 draws the upper triangle and -1 the lower one, each 8 wide. The signs swap
        // in a flipped view, so each tip still points away from the centre: unflipped, the upper
        // tip is at cy+7 and its base at cy+2.
        CGFloat tip = cy + direction * (flipped ? -7 : 7), base = cy + direction * (flipped ? -2 : 2);
        CGContextBeginPath(port);
        CGContextMoveToPoint(port, cx - 4, base);
        CGContextAddLineToPoint(port, cx + 4, base);
        CGContextAddLineToPoint(port, cx, tip);
        CGContextClosePath(port);
        CGContextFillPath(port);
    }
}

// A null cell is replaced by a new pop-up cell, so popUpCell's static_cast holds for buttons made
// without one.
NSPopUpButton::NSPopUpButton(NSRect frame, NSPopUpButtonCell* cell) : NSButton(frame, cell ? cell : new NSPopUpButtonCell) {}

void NSPopUpButton::addItemWithTitle(CFStringRef title) { insertItemWithTitle(title, numberOfItems()); }

void NSPopUpButton::addItemsWithTitles(const std::vector<CFStringRef>& titles) {
    for (CFStringRef title : titles) addItemWithTitle(title);
}

void NSPopUpButton::insertItemWithTitle(CFStringRef title, NSInteger index) {
    // A title is listed once: an equal one goes first (the index counts after it left).
    NSInteger existing = indexOfItemWithTitle(title);
    if (existing >= 0) menu()->removeItemAtIndex(existing);
    // Removing the equal title first shifts later indices down, and std::min turns an index past
    // the end into an append. Example: adding B at 3 to A,B,C removes B, then inserts at
    // min(3,2)=2, giving A,C,B.
    menu()->insertItemWithTitle(title, nullptr, nullptr, std::min(index, numberOfItems()));
    setNeedsDisplay(true);
}

// An unknown title gives index -1, which is passed to removeItemAtIndex unchanged.
void NSPopUpButton::removeItemWithTitle(CFStringRef title) { removeItemAtIndex(indexOfItemWithTitle(title)); }

void NSPopUpButton::removeItemAtIndex(NSInteger index) {
    menu()->removeItemAtIndex(index);
    // When the removed item was the selected one, selectedItem already answers nil. Selecting nil
    // then drops the cell's reference to that item and clears the title.
    if (!selectedItem()) popUpCell()->selectItem(nullptr);
    setNeedsDisplay(true);
}

void NSPopUpButton::removeAllItems() {
    menu()->removeAllItems();
    popUpCell()->selectItem(nullptr);
    setNeedsDisplay(true);
}

CFStringRef NSPopUpButton::itemTitleAtIndex(NSInteger index) const {
    NSMenuItem* item = itemAtIndex(index);
    // With no item at the index, this answers the empty constant string rather than nil.
    return item ? item->title() : hostmac::ConstantString("");
}

NSInteger NSPopUpButton::indexOfSelectedItem() const {
    NSMenuItem* item = selectedItem();
    return item ? menu()->indexOfItem(item) : -1;
}

CFStringRef NSPopUpButton::titleOfSelectedItem() const {
    NSMenuItem* item = selectedItem();
    return item ? item->title() : hostmac::ConstantString("");
}

void NSPopUpButton::selectItem(NSMenuItem* item) {
    popUpCell()->selectItem(item);
    setNeedsDisplay(true);
}

// Selects whatever itemAtIndex answers; a null answer clears the selection.
void NSPopUpButton::selectItemAtIndex(NSInteger index) { selectItem(itemAtIndex(index)); }

void NSPopUpButton::selectItemWithTitle(CFStringRef title) { selectItem(itemWithTitle(title)); }

void NSPopUpButton::PopUp() {
    if (!isEnabled() || !window()) return;
    // The button is retained for the whole tracking, because a chosen item's action may release
    // the button.
    retain();
    highlight(true);
    NSMenuItem* current = selectedItem();
    // The selected item's row lies over the button.
    NSRect area = bounds();
    // The anchor is the button's top-left corner in its own coordinates: minimum y when flipped,
    // maximum y otherwise.
    NSPoint corner = NSMakePoint(NSMinX(area), isFlipped() ? NSMinY(area) : NSMaxY(area));
    // A null answer (menu dismissed) changes neither the selection nor sends any action.
    NSMenuItem* chosen = menu()->Track(current, corner, this, NSWidth(area));
    highlight(false);
    if (chosen) {
        // The chosen item is held across selectItem and the action, which may remove it from the
        // menu.
        chosen->retain();
        selectItem(chosen);
        // The item's own action and target win. Otherwise the button sends its own action, even
        // when the item was already selected.
        if (chosen->action() && chosen->target())
            NSPerformAction(chosen->action(), chosen->target(), chosen);
        else
            sendAction(action(), target());
        chosen->release();
    }
    release();
}

void NSPopUpButton::mouseDown(NSEvent* event) {
    (void)event;
    PopUp();
}

void NSPopUpButton::keyDown(NSEvent* event) {
    // Null characters become the empty text, which matches no key and falls through to NSButton.
    const std::u16string& typed = event->characters() ? event->characters()->Units() : std::u16string();
    // Only a single space, Up Arrow or Down Arrow character opens the menu; every other key goes
    // to NSButton::keyDown.
    if (typed == u" " || typed == std::u16string(1, NSUpArrowFunctionKey) || typed == std::u16string(1, NSDownArrowFunctionKey)) {
        PopUp();
        return;
    }
    NSButton::keyDown(event);
}
