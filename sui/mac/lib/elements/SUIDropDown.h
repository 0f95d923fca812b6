#pragma once
// The markup elements "DropDown" and "DropDownItem": a pop-up list of choices. The choices are the
// visible DropDownItem children, one menu item each (equal texts included, so indices never
// shift); the chosen one is SelectedIndex, counted among the visible items, -1 for none. The list
// is rebuilt from the children at every view update. A choice that changes SelectedIndex is
// reported with controlHit. An index out of range selects nothing.
#include "sui/mac/lib/elements/SUIControl.h"
#include "sui/mac/lib/util/SUIStrings.h"

class SNPopUpButton;

class SUIDropDown : public SUIControl {
public:
    const char16_t* elementName() const override { return u"DropDown"; }
    int maxChildren() const override { return 2147483647; }
    ViewFactory viewClass() const override;
    SNPopUpButton* popupButton() const { return m_popupButton; }
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    bool handlePropertyChanged(const char16_t* name) override;
    void controlAction(NSObject* sender) override;
    NSView* focusProxy() override;

private:
    SNPopUpButton* m_popupButton = nullptr;  // the content view
};

// An item has no views of its own: the drop-down shows its text in the menu.
class SUIDropDownItem : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"DropDownItem"; }
    ViewFactory viewClass() const override { return nullptr; }
};
