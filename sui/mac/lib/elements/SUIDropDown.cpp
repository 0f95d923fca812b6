/*
 * Shows a DropDown as a pop-up button whose items mirror the texts of the visible, non-collapsed
 * children. initializeView points the button's action at the element and forces a clear border and
 * background. updateView rebuilds the items only when their titles differ, then selects
 * SelectedIndex. handlePropertyChanged re-selects when SelectedIndex changes, and controlAction
 * writes the user's choice back and reports it only when the index moved.
 */
#include "sui/mac/lib/elements/SUIDropDown.h"

#include "host/mac/NSColor.h"

#include <vector>
#include "sui/mac/lib/views/SNPopUpButton.h"

namespace {

NSView* DropDownMakeView(NSRect frame) { return new SNPopUpButton(frame); }

}  // namespace

SUIBaseElement::ViewFactory SUIDropDown::viewClass() const { return &DropDownMakeView; }

NSView* SUIDropDown::focusProxy() { return m_popupButton; }

void SUIDropDown::initializeView(NSView* view) {
    SUIControl::initializeView(view);
    // Null when the view is not an SNPopUpButton; every later use checks for that.
    m_popupButton = dynamic_cast<SNPopUpButton*>(view);
    // Set as properties, so that they win over markup values: the pop-up draws its own box.
    setValueForProperty(u"clear", u"BorderColor");
    setValueForProperty(u"clear", u"BackgroundColor");
    if (m_popupButton) {
        m_popupButton->setTarget(this);
        m_popupButton->setAction(SUIControlActionOf<SUIDropDown>());
    }
}

void SUIDropDown::updateView(NSView* view) {
    m_popupButton = dynamic_cast<SNPopUpButton*>(view);
    SUIControl::updateView(view);
    if (!m_popupButton) return;
    std::vector<std::u16string> titles;
    for (SUIBaseElement* child : ElementChildren())
        if (child->isVisible() && !child->isCollapsed()) titles.push_back(child->text());
    std::vector<std::u16string> shown;
    // An item without a title compares as empty text.
    for (NSMenuItem* item : m_popupButton->itemArray()) shown.push_back(item->title() ? static_cast<const NSString*>(item->title())->Units() : u"");
    // Rebuilt only when the items changed, and never under an open menu (a layout pass can run
    // while the user tracks it).
    if (titles != shown && !m_popupButton->menu()->TrackingWindow()) {
        m_popupButton->removeAllItems();
        NSInteger index = 0;
        for (const std::u16string& title : titles)
            // Inserted through the menu, which keeps equal titles: two networks of one name stay two items.
            m_popupButton->menu()->insertItemWithTitle(SUIMakeNSString(title), nullptr, CFSTR(""), index++);
    }
    NSInteger count = m_popupButton->numberOfItems();
    int selected = intValueForProperty(u"SelectedIndex");
    // An out-of-range index selects nothing: SelectedIndex 3 with three items passes -1.
    m_popupButton->selectItemAtIndex(selected >= 0 && selected < count ? selected : -1);
    auto* border = dynamic_cast<NSColor*>(valueForProperty(u"BorderColor", false));
    // Only a missing border colour or one with some opacity is set back to clear, so an already
    // clear border is not written again at each update.
    if (!border || border->alphaComponent() != 0) setValueForProperty(u"clear", u"BorderColor");
}

bool SUIDropDown::handlePropertyChanged(const char16_t* name) {
    if (name && std::u16string(name) == u"SelectedIndex") {
        int selected = intValueForProperty(u"SelectedIndex");
        if (m_popupButton) {
            // Checked against the items present now. A value set before the items are built
            // selects nothing here, and the next updateView selects it again.
            if (selected < 0 || selected >= m_popupButton->numberOfItems()) selected = -1;
            m_popupButton->selectItemAtIndex(selected);
        }
        return true;
    }
    return SUIControl::handlePropertyChanged(name);
}

void SUIDropDown::controlAction(NSObject* sender) {
    auto* popup = dynamic_cast<NSPopUpButton*>(sender);
    NSInteger chosen = popup ? popup->indexOfSelectedItem() : -1;
    // Picking the item already chosen writes nothing and reports nothing. A sender that is not a
    // pop-up reads as -1.
    if (chosen == intValueForProperty(u"SelectedIndex")) return;
    // Stored as decimal text: index 2 becomes "2".
    setValueForProperty(SUIDecimal(chosen).c_str(), u"SelectedIndex");
    SUIControl::controlAction(sender);
}
