/*
 * NSMenu owns an ordered list of retained NSMenuItems, and each item points back to its menu and
 * may own a submenu. popUpMenuPositioningItem calls Track. Track builds one MenuTracking of the
 * visible items and opens a borderless MenuWindow and a MenuContentView that both share it. It
 * grabs input and runs the run loop in event-tracking mode until the window's event handling sets
 * done or cancelTracking sets cancelled_. The window turns mouse and key events into a highlighted
 * row or a chosen item, and the view draws from the same state. performKeyEquivalent matches a
 * key-down against item equivalents, searching submenus first.
 */
#include "host/mac/NSMenu.h"

#include <algorithm>
#include <cmath>

#include "host/mac/CGContext.h"
#include "host/mac/NSApplication.h"
#include "host/mac/ControlText.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSFont.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"

namespace {

constexpr CGFloat kMenuTextLeft = 20;   // room for the check mark
constexpr CGFloat kMenuTextRight = 16;
// Half goes above the text, half below.
constexpr CGFloat kMenuRowPadding = 4;  // above and below a row's text, together
constexpr CGFloat kMenuMarkLeft = 6;

// A null string becomes the constant empty string, so titles and key equivalents are never null
// and can be released without a check. The caller gets one more reference.
CFStringRef MenuRetained(CFStringRef text) {
    if (!text) text = hostmac::ConstantString("");
    text->retain();
    return text;
}

// What one open menu tracks.
struct MenuTracking {
    std::vector<NSMenuItem*> rows;  // the visible items, top to bottom
    NSMenuItem* marked = nullptr;   // the item shown with a check mark (the positioning item)
    // An index into rows, or -1 when no row is lit.
    NSInteger highlighted = -1;
    // Set only by Choose; null when the menu closes without a choice.
    NSMenuItem* chosen = nullptr;
    CGFloat rowHeight = 0;
    // Not retained: it is the menu's font, and Track keeps the menu alive.
    NSFont* font = nullptr;
    bool pressed = false;  // a press began while the menu was open
    bool moved = false;    // the pointer moved since the menu opened
    // Ends the run loop in Track.
    bool done = false;
};

class MenuContentView : public NSView {
public:
    MenuContentView(NSRect frame, MenuTracking& tracking) : NSView(frame), tracking_(tracking) {}
    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    // The view is flipped, so row i spans y from i * rowHeight down the window. A one-pixel border
    // in the shadow colour surrounds the background fill.
    void drawRect(NSRect dirtyRect) override {
        (void)dirtyRect;
        NSGraphicsContext* context = NSGraphicsContext::currentContext();
        if (!context) return;
        CGContextRef port = context->graphicsPort();
        NSColor::controlShadowColor()->setFill();
        CGContextFillRect(port, bounds());
        NSColor::controlBackgroundColor()->setFill();
        CGContextFillRect(port, NSInsetRect(bounds(), 1, 1));
        for (size_t i = 0; i < tracking_.rows.size(); ++i) {
            NSMenuItem* item = tracking_.rows[i];
            NSRect row = NSMakeRect(1, i * tracking_.rowHeight, bounds().size.width - 2, tracking_.rowHeight);
            // A highlighted disabled row is drawn unlit.
            bool lit = static_cast<NSInteger>(i) == tracking_.highlighted && item->isEnabled();
            if (lit) {
                NSColor::selectedControlColor()->setFill();
                CGContextFillRect(port, row);
            }
            const NSColor* colour = item->isEnabled() ? NSColor::controlTextColor() : NSColor::disabledControlTextColor();
            CGFloat top = NSMinY(row) + kMenuRowPadding / 2;
            // The check mark shows on the positioning item and on any item whose state is on.
            if (item == tracking_.marked || item->state() == NSOnState)
                hostmac::DrawControlText(tracking_.font, u"\u2713", NSMakePoint(kMenuMarkLeft, top), colour, row);
            hostmac::DrawControlText(tracking_.font, item->title()->Units(), NSMakePoint(kMenuTextLeft, top), colour, row);
        }
    }

private:
    MenuTracking& tracking_;
};

// The window of an open menu: it takes every event while it grabs the input.
class MenuWindow : public NSWindow {
public:
    MenuWindow(NSRect content, MenuTracking& tracking)
        : NSWindow(content, NSBorderlessWindowMask, NSBackingStoreBuffered, true), tracking_(tracking) {}
    bool canBecomeKeyWindow() const override { return false; }
    void sendEvent(NSEvent* event) override {
        NSPoint point = event->locationInWindow();
        NSSize size = frame().size;
        bool inside = point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
        NSInteger row = -1;
        // Window y grows upward, so rows count down from the top. With height 60 and rowHeight 20,
        // y = 45 gives floor(15 / 20) = 0, the first row, and y = 5 gives floor(55 / 20) = 2.
        if (inside && tracking_.rowHeight > 0) row = static_cast<NSInteger>(std::floor((size.height - point.y) / tracking_.rowHeight));
        if (row >= static_cast<NSInteger>(tracking_.rows.size())) row = -1;
        bool enabledRow = row >= 0 && tracking_.rows[static_cast<size_t>(row)]->isEnabled();
        switch (event->type()) {
        case NSMouseMoved:
        case NSLeftMouseDragged:
            tracking_.moved = true;
            // Moving over a disabled row, or outside the menu, clears the highlight.
            Highlight(enabledRow ? row : -1);
            break;
        case NSLeftMouseDown:
            tracking_.pressed = true;
            if (!inside) tracking_.done = true;  // a press outside dismisses the menu
            else Highlight(enabledRow ? row : -1);
            break;
        case NSLeftMouseUp:
            // The release of the press that opened the menu, without a move, leaves it open.
            if (!tracking_.pressed && !tracking_.moved) break;
            // After a press inside the menu or any move, release over an enabled row chooses it.
            if (enabledRow) Choose(row);
            else if (!tracking_.pressed && !inside) tracking_.done = true;  // dragged out and let go
            break;
        case NSKeyDown: Key(event); break;
        default: break;
        }
    }

private:
    // Redraws only when the lit row changes.
    void Highlight(NSInteger row) {
        if (row == tracking_.highlighted) return;
        tracking_.highlighted = row;
        if (contentView()) contentView()->setNeedsDisplay(true);
    }
    void Choose(NSInteger row) {
        tracking_.chosen = tracking_.rows[static_cast<size_t>(row)];
        tracking_.done = true;
    }
    // Scans from the lit row in the given direction to the next enabled row; at either end the
    // highlight stays. With rows [enabled, disabled, enabled] and row 0 lit, Down lights row 2.
    void Step(int direction) {
        NSInteger count = static_cast<NSInteger>(tracking_.rows.size());
        for (NSInteger row = tracking_.highlighted + direction; row >= 0 && row < count; row += direction) {
            if (tracking_.rows[static_cast<size_t>(row)]->isEnabled()) {
                Highlight(row);
                return;
            }
        }
        // From -1, Up starts at -2 and finds nothing, so it falls back to a downward scan from -1,
        // which starts at row 0.
        if (tracking_.highlighted < 0 && direction < 0) Step(1);  // nothing lit yet: Up lights the first
    }
    void Key(NSEvent* event) {
        if (!event->characters() || event->characters()->Units().empty()) return;
        switch (event->characters()->Units()[0]) {
        case NSUpArrowFunctionKey: Step(-1); break;
        case NSDownArrowFunctionKey: Step(1); break;
        case u'\r':
        case 0x03:
        case u' ':
            if (tracking_.highlighted >= 0) Choose(tracking_.highlighted);
            else tracking_.done = true;
            break;
        // Closes the menu with no choice.
        case 0x1B: tracking_.done = true; break;
        default: break;
        }
    }
    MenuTracking& tracking_;
};

}  // namespace

NSMenuItem::NSMenuItem(CFStringRef title, SEL action, CFStringRef keyEquivalent)
    : title_(MenuRetained(title)), keyEquivalent_(MenuRetained(keyEquivalent)), action_(action) {}

// Detaching the submenu first clears its supermenu before the reference is dropped.
NSMenuItem::~NSMenuItem() {
    setSubmenu(nullptr);
    title_->release();
    keyEquivalent_->release();
}

// The new title is retained before the old one is released, so passing the current title keeps it
// alive.
void NSMenuItem::setTitle(CFStringRef title) {
    CFStringRef retained = MenuRetained(title);
    title_->release();
    title_ = retained;
}

// The system font is retained because setFont and the destructor release font_.
NSMenu::NSMenu(CFStringRef title) : title_(MenuRetained(title)) {
    font_ = NSFont::systemFontOfSize(0);
    font_->retain();
}

NSMenu::~NSMenu() {
    removeAllItems();
    title_->release();
    font_->release();
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const {
    return index >= 0 && index < numberOfItems() ? items_[static_cast<size_t>(index)] : nullptr;
}

NSInteger NSMenu::indexOfItem(const NSMenuItem* item) const {
    auto at = std::find(items_.begin(), items_.end(), item);
    return at == items_.end() ? -1 : static_cast<NSInteger>(at - items_.begin());
}

// Compares UTF-16 units exactly, so the match is case-sensitive and the first equal title wins.
NSInteger NSMenu::indexOfItemWithTitle(CFStringRef title) const {
    if (!title) return -1;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->title()->Units() == title->Units()) return static_cast<NSInteger>(i);
    return -1;
}

NSMenuItem* NSMenu::itemWithTitle(CFStringRef title) const { return itemAtIndex(indexOfItemWithTitle(title)); }

void NSMenu::addItem(NSMenuItem* item) { insertItem(item, numberOfItems()); }

// An item already in any menu, including this one, is ignored. The index is clamped, so -3 inserts
// at 0 and 100 appends. The submenu's supermenu is set and itemAdded_ runs after the insertion.
void NSMenu::insertItem(NSMenuItem* item, NSInteger index) {
    if (!item || item->menu()) return;
    index = std::clamp<NSInteger>(index, 0, numberOfItems());
    item->retain();
    item->SetMenu(this);
    if (item->submenu()) item->submenu()->SetSupermenu(this);
    items_.insert(items_.begin() + index, item);
    if (itemAdded_) itemAdded_(item);
}

NSMenuItem* NSMenu::addItemWithTitle(CFStringRef title, SEL action, CFStringRef keyEquivalent) {
    return insertItemWithTitle(title, action, keyEquivalent, numberOfItems());
}

// The new item starts with one reference and the menu adds its own. Releasing the first leaves the
// menu the only owner, so the returned pointer lives while the item stays in the menu.
NSMenuItem* NSMenu::insertItemWithTitle(CFStringRef title, SEL action, CFStringRef keyEquivalent, NSInteger index) {
    auto* item = new NSMenuItem(title, action, keyEquivalent);
    insertItem(item, index);
    item->release();
    return item;
}

void NSMenu::removeItem(NSMenuItem* item) { removeItemAtIndex(indexOfItem(item)); }

// The item is erased and detached before release, since release may destroy it.
void NSMenu::removeItemAtIndex(NSInteger index) {
    NSMenuItem* item = itemAtIndex(index);
    if (!item) return;
    items_.erase(items_.begin() + index);
    item->SetMenu(nullptr);
    item->release();
}

void NSMenu::removeAllItems() {
    while (!items_.empty()) removeItemAtIndex(numberOfItems() - 1);
}

void NSMenu::setFont(NSFont* font) {
    if (!font) return;
    font->retain();
    font_->release();
    font_ = font;
}

// Example: a widest visible title 100 wide gives 20 + 100 + 16 = 136.
CGFloat NSMenu::MinimumWidth() const {
    CGFloat widest = 0;
    for (NSMenuItem* item : items_)
        if (!item->isHidden()) widest = std::max(widest, hostmac::ControlTextWidth(font_, item->title()->Units()));
    return kMenuTextLeft + widest + kMenuTextRight;
}

// The chosen item is retained across its action, so an action that removes it from the menu does
// not destroy it mid-call. Returns false when the menu closed without a choice.
bool NSMenu::popUpMenuPositioningItem(NSMenuItem* item, NSPoint location, NSView* view) {
    NSMenuItem* chosen = Track(item, location, view, 0);
    if (!chosen) return false;
    chosen->retain();
    NSPerformAction(chosen->action(), chosen->target(), chosen);
    chosen->release();
    return true;
}

void NSMenu::cancelTracking() { cancelled_ = true; }

NSMenuItem* NSMenu::Track(NSMenuItem* item, NSPoint location, NSView* view, CGFloat minimumWidth) {
    NSWindow* owner = view ? view->window() : nullptr;
    // A menu with no owning window, or one already open, does not track again.
    if (!owner || trackingWindow_) return nullptr;
    MenuTracking tracking;
    for (NSMenuItem* row : items_)
        if (!row->isHidden()) tracking.rows.push_back(row);
    if (tracking.rows.empty()) return nullptr;
    // The menu and its shown items are retained, so handlers that run inside the run loop and
    // remove or release them leave them alive until tracking ends.
    retain();
    for (NSMenuItem* row : tracking.rows) row->retain();  // the items live while they are shown
    tracking.font = font_;
    tracking.rowHeight = hostmac::ControlLineHeight(font_) + kMenuRowPadding;
    tracking.marked = item;
    auto shown = std::find(tracking.rows.begin(), tracking.rows.end(), item);
    // The positioning item's place among the visible rows, or 0 when it is not shown.
    NSInteger position = shown == tracking.rows.end() ? 0 : shown - tracking.rows.begin();
    tracking.highlighted = shown == tracking.rows.end() ? -1 : position;

    // The positioning item's top-left corner goes to the location.
    NSPoint screen = owner->convertBaseToScreen(view->convertPointToView(location, nullptr));
    CGFloat width = std::ceil(std::max(minimumWidth, MinimumWidth()));
    CGFloat height = tracking.rowHeight * static_cast<CGFloat>(tracking.rows.size());
    // Example: location y = 500, rowHeight 20, position 2 and 4 rows give top 540 and height 80,
    // so the window spans 460 to 540 and row 2 begins at 500.
    CGFloat top = screen.y + position * tracking.rowHeight;
    auto* window = new MenuWindow(NSMakeRect(screen.x, top - height, width, height), tracking);
    // The window is released explicitly once the loop ends.
    window->setReleasedWhenClosed(false);
    window->setLevel(NSPopUpMenuWindowLevel);
    auto* content = new MenuContentView(NSMakeRect(0, 0, width, height), tracking);
    window->setContentView(content);
    content->release();
    trackingWindow_ = window;
    cancelled_ = false;
    hostmac::GrabInput(window);
    window->orderFront();
    window->display();
    // Each pass drains its own autorelease pool. The run loop returns within 0.25 seconds, so done
    // and cancelled_ are checked at least that often.
    while (!tracking.done && !cancelled_) {
        NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSEventTrackingRunLoopMode, 0.25);
        pool->drain();
    }
    hostmac::GrabInput(nullptr);
    window->orderOut();
    trackingWindow_ = nullptr;
    window->release();
    // Cancellation wins over a choice made in the same pass, and cancelled_ is cleared for the
    // next open.
    NSMenuItem* chosen = cancelled_ ? nullptr : tracking.chosen;
    cancelled_ = false;
    // An item taken out of the menu while it was open is no choice.
    if (chosen && chosen->menu() != this) chosen = nullptr;
    for (NSMenuItem* row : tracking.rows) row->release();
    release();
    return chosen;
}

// The new submenu is retained before the old one is released, so setting the same submenu again
// keeps it alive. It takes this item's menu as supermenu, which is null while the item is in no
// menu.
void NSMenuItem::setSubmenu(NSMenu* submenu) {
    if (submenu) submenu->retain();
    if (submenu_) {
        submenu_->SetSupermenu(nullptr);
        submenu_->release();
    }
    submenu_ = submenu;
    if (submenu_) submenu_->SetSupermenu(menu_);
}

// A separator is disabled with an empty title and is handed out autoreleased.
NSMenuItem* NSMenuItem::separatorItem() {
    auto* item = new NSMenuItem(nullptr, nullptr, nullptr);
    item->separator_ = true;
    item->enabled_ = false;
    return static_cast<NSMenuItem*>(item->autorelease());
}

NSMenuItem* NSMenu::itemWithTag(NSInteger tag) const {
    NSInteger index = indexOfItemWithTag(tag);
    return index < 0 ? nullptr : items_[static_cast<size_t>(index)];
}

NSInteger NSMenu::indexOfItemWithTag(NSInteger tag) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->tag() == tag) return static_cast<NSInteger>(i);
    return -1;
}

void NSMenu::setTitle(CFStringRef title) {
    CFStringRef retained = MenuRetained(title);
    title_->release();
    title_ = retained;
}

// Modifiers are cut to Shift, Control, Option and Command, and A to Z in the key are lowercased.
// items_ is copied so actions that edit the menu do not upset the loop. Each submenu is searched
// before its own item's equivalent.
bool NSMenu::performKeyEquivalent(NSEvent* event) {
    if (!event || event->type() != NSKeyDown || !event->charactersIgnoringModifiers()) return false;
    constexpr NSUInteger kMenuModifiers = NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask;
    NSUInteger flags = event->modifierFlags() & kMenuModifiers;
    std::u16string key = event->charactersIgnoringModifiers()->Units();
    for (char16_t& unit : key)
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    std::vector<NSMenuItem*> items = items_;
    for (NSMenuItem* item : items) {
        if (item->submenu() && item->submenu()->performKeyEquivalent(event)) return true;
        const std::u16string& equivalent = item->keyEquivalent()->Units();
        if (equivalent.empty() || item->isSeparatorItem() || !item->isEnabled() || item->isHidden()) continue;
        std::u16string wanted = equivalent;
        NSUInteger mask = item->keyEquivalentModifierMask() & kMenuModifiers;
        // An upper-case equivalent asks for Shift.
        if (wanted.size() == 1 && wanted[0] >= u'A' && wanted[0] <= u'Z') {
            wanted[0] = static_cast<char16_t>(wanted[0] - u'A' + u'a');
            mask |= NSShiftKeyMask;
        }
        // Modifiers must match exactly, so Command-Option-s does not trigger an equivalent of "s"
        // with Command alone.
        if (wanted != key || mask != flags) continue;
        NSApplication::sharedApplication()->sendAction(item->action(), item->target(), item);
        return true;
    }
    return false;
}
