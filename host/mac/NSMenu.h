#pragma once
// NSMenu and NSMenuItem: lists of commands, shown as a menu window of their own while the user
// chooses from them (pop-up buttons, NSPopUpButton.h).
// Kept from the platform: a menu retains its items and keeps them in order, equal titles included;
// an item belongs to one menu; addItemWithTitle and insertItemWithTitle make the item and answer it
// (owned by the menu); indexOfItemWithTitle answers the first match or -1; popUpMenuPositioningItem
// shows the menu with that item over the given point of the view and tracks the user in the
// event-tracking run-loop mode until a choice or a dismissal: the menu is a window of its own
// (borderless, at the pop-up menu level, drawn and listed with the windows) that takes every pointer
// event and key while it is open; the item under the pointer is highlighted; a click on an enabled
// item, or a press dragged to one and released there, chooses it, and so do Return, the keypad's
// Enter and space with the item the Up and Down arrows highlighted (disabled and hidden items are
// skipped); Escape, or a press outside the menu, closes it with no choice; the release of the press
// that opened the menu, without a move, leaves it open. The chosen item's action goes to its target.
// cancelTracking closes an open menu with no choice.
// The main menu (NSApplication's setMainMenu): items may hold submenus (a submenu's supermenu is
// the menu of the item holding it); separatorItem makes a disabled item that isSeparatorItem;
// itemWithTag and indexOfItemWithTag answer the first item of that tag; performKeyEquivalent finds,
// in the menu and its submenus, the enabled item whose key equivalent and modifier mask (Command by
// default) match a key-down and sends its action through NSApplication's sendAction (a nil target:
// the first responder chain).
// Not kept: separators' drawing details, the main menu bar's drawing and tracking, type-to-select, scrolling of menus taller than the screen, attributed titles.
#include "host/mac/types.h"

#include <functional>
#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/NSControl.h"

class NSMenu;
class NSView;
class NSFont;

class NSMenuItem : public NSObject {
public:
    // [[NSMenuItem alloc] initWithTitle:action:keyEquivalent:]: one reference, the caller's.
    NSMenuItem(CFStringRef title, SEL action, CFStringRef keyEquivalent);

    CFStringRef title() const { return title_; }
    void setTitle(CFStringRef title);
    SEL action() const { return action_; }
    void setAction(SEL action) { action_ = action; }
    NSObject* target() const { return target_; }
    void setTarget(NSObject* target) { target_ = target; }  // not retained
    CFStringRef keyEquivalent() const { return keyEquivalent_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    NSInteger state() const { return state_; }
    void setState(NSInteger state) { state_ = state; }
    NSInteger tag() const { return tag_; }
    void setTag(NSInteger tag) { tag_ = tag; }
    NSMenu* menu() const { return menu_; }
    // The submenu (retained); nil for none.
    NSMenu* submenu() const { return submenu_; }
    void setSubmenu(NSMenu* submenu);
    bool hasSubmenu() const { return submenu_ != nullptr; }
    // +separatorItem: autoreleased.
    static NSMenuItem* separatorItem();
    bool isSeparatorItem() const { return separator_; }
    NSUInteger keyEquivalentModifierMask() const { return keyMask_; }
    void setKeyEquivalentModifierMask(NSUInteger mask) { keyMask_ = mask; }

    // For NSMenu.
    void SetMenu(NSMenu* menu) { menu_ = menu; }

protected:
    ~NSMenuItem() override;

private:
    CFStringRef title_ = nullptr;          // retained
    CFStringRef keyEquivalent_ = nullptr;  // retained
    SEL action_ = nullptr;
    NSObject* target_ = nullptr;
    bool enabled_ = true;
    bool hidden_ = false;
    NSInteger state_ = NSOffState;
    NSInteger tag_ = 0;
    NSMenu* menu_ = nullptr;  // not retained: the menu retains the item
    NSMenu* submenu_ = nullptr;  // retained
    bool separator_ = false;
    NSUInteger keyMask_ = 1u << 20;  // Command
};

class NSMenu : public NSObject {
public:
    // [[NSMenu alloc] initWithTitle:]: one reference, the caller's.
    explicit NSMenu(CFStringRef title = nullptr);

    CFStringRef title() const { return title_; }
    NSInteger numberOfItems() const { return static_cast<NSInteger>(items_.size()); }
    const std::vector<NSMenuItem*>& itemArray() const { return items_; }
    NSMenuItem* itemAtIndex(NSInteger index) const;
    NSInteger indexOfItem(const NSMenuItem* item) const;
    NSInteger indexOfItemWithTitle(CFStringRef title) const;
    NSMenuItem* itemWithTitle(CFStringRef title) const;
    NSMenuItem* itemWithTag(NSInteger tag) const;
    NSInteger indexOfItemWithTag(NSInteger tag) const;
    void setTitle(CFStringRef title);
    // The menu whose item holds this one as its submenu (nil for none).
    NSMenu* supermenu() const { return supermenu_; }
    void SetSupermenu(NSMenu* menu) { supermenu_ = menu; }
    // YES when an item of this menu or a submenu took the key-down.
    bool performKeyEquivalent(class NSEvent* event);
    // Retains the item; an index past the end appends; an item of another menu is refused.
    void addItem(NSMenuItem* item);
    void insertItem(NSMenuItem* item, NSInteger index);
    NSMenuItem* addItemWithTitle(CFStringRef title, SEL action, CFStringRef keyEquivalent);
    NSMenuItem* insertItemWithTitle(CFStringRef title, SEL action, CFStringRef keyEquivalent, NSInteger index);
    void removeItem(NSMenuItem* item);
    void removeItemAtIndex(NSInteger index);
    void removeAllItems();
    // The font of the items (retained; the system font at first).
    NSFont* font() const { return font_; }
    void setFont(NSFont* font);
    // The smallest width the items need, in points.
    CGFloat MinimumWidth() const;

    // Shows the menu with `item` (nil: the first) at `location` of `view` (the item's top-left
    // corner there) and tracks the user; YES when an item was chosen (its action was sent).
    bool popUpMenuPositioningItem(NSMenuItem* item, NSPoint location, NSView* view);
    void cancelTracking();
    // The stand-in's own: the same tracking, answering the chosen item (nil for none) and sending
    // nothing; `minimumWidth` widens the menu (a pop-up button's width). The menu's window while it
    // is open (nil otherwise).
    NSMenuItem* Track(NSMenuItem* item, NSPoint location, NSView* view, CGFloat minimumWidth);
    class NSWindow* TrackingWindow() const { return trackingWindow_; }
    // Told of each item added (a pop-up button selects the first item of an empty menu).
    void SetItemAddedHandler(std::function<void(NSMenuItem*)> handler) { itemAdded_ = std::move(handler); }

protected:
    ~NSMenu() override;

private:
    CFStringRef title_ = nullptr;  // retained
    std::vector<NSMenuItem*> items_;  // retained
    NSFont* font_ = nullptr;
    class NSWindow* trackingWindow_ = nullptr;
    bool cancelled_ = false;
    std::function<void(NSMenuItem*)> itemAdded_;
    NSMenu* supermenu_ = nullptr;  // not retained
};

// The level of pop-up menus' windows.
enum : NSInteger { NSPopUpMenuWindowLevel = 101 };
