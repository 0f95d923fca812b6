#pragma once
// NSPopUpButton: a button that shows the title of its selected item and opens its menu (NSMenu.h)
// to choose another one.
// Kept from the platform: the items are the menu's; addItemWithTitle and insertItemWithTitle first
// remove an item of the same title, so a pop-up button never lists a title twice through them (the
// menu's own insertItemWithTitle keeps equal titles: menu()->insertItemWithTitle(... , index));
// the first item added to an empty pop-up (through the button or its menu) becomes selected; removing the selected item leaves none
// selected; selectItemAtIndex with an index out of range (-1 among them) selects nothing; a press
// on an enabled pop-up button opens its menu with the selected item over the button (the menu at
// least as wide as the button) and tracks the user in the event-tracking run-loop mode; space and
// the Up and Down arrows open it from the keyboard; a chosen item becomes the selected one and the
// item's action goes to its target, or, when it has none, the button's action to the button's
// target (also when the item chosen was already selected); a dismissed menu changes nothing; the
// button draws its bezel, the selected item's title and the arrows.
// Not kept: pull-down menus, arrow positions, preferred edges, autoenabling of items.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/NSButton.h"
#include "host/mac/NSMenu.h"

class NSPopUpButtonCell : public NSButtonCell {
public:
    NSPopUpButtonCell();

    NSMenu* menu() const { return menu_; }
    NSMenuItem* selectedItem() const;
    void selectItem(NSMenuItem* item);

    NSSize cellSize() const override;
    void drawInteriorWithFrame(NSRect frame, NSView* view) override;

protected:
    ~NSPopUpButtonCell() override;

private:
    NSMenu* menu_;
    NSMenuItem* selected_ = nullptr;  // retained
};

class NSPopUpButton : public NSButton {
public:
    // [[NSPopUpButton alloc] initWithFrame:pullsDown:NO]: one reference, the caller's.
    explicit NSPopUpButton(NSRect frame, NSPopUpButtonCell* cell = nullptr);

    NSPopUpButtonCell* popUpCell() const { return static_cast<NSPopUpButtonCell*>(cell()); }
    NSMenu* menu() const { return popUpCell()->menu(); }
    void addItemWithTitle(CFStringRef title);
    void addItemsWithTitles(const std::vector<CFStringRef>& titles);
    void insertItemWithTitle(CFStringRef title, NSInteger index);
    void removeItemWithTitle(CFStringRef title);
    void removeItemAtIndex(NSInteger index);
    void removeAllItems();
    NSInteger numberOfItems() const { return menu()->numberOfItems(); }
    const std::vector<NSMenuItem*>& itemArray() const { return menu()->itemArray(); }
    NSMenuItem* itemAtIndex(NSInteger index) const { return menu()->itemAtIndex(index); }
    NSMenuItem* itemWithTitle(CFStringRef title) const { return menu()->itemWithTitle(title); }
    NSInteger indexOfItemWithTitle(CFStringRef title) const { return menu()->indexOfItemWithTitle(title); }
    CFStringRef itemTitleAtIndex(NSInteger index) const;
    NSMenuItem* selectedItem() const { return popUpCell()->selectedItem(); }
    NSInteger indexOfSelectedItem() const;
    // The selected item's title; the empty text without one.
    CFStringRef titleOfSelectedItem() const;
    void selectItem(NSMenuItem* item);
    void selectItemAtIndex(NSInteger index);
    void selectItemWithTitle(CFStringRef title);

    // Opens the menu and tracks the user (what a press does).
    void PopUp();
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent*) override {}  // the menu tracks the press
    void mouseUp(NSEvent*) override {}
    void keyDown(NSEvent* event) override;
    bool acceptsFirstResponder() override { return isEnabled(); }
};
