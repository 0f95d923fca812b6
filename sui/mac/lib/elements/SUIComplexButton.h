#pragma once
// Check boxes and radio buttons: a skinned mark (a one-cell NSMatrix holding a Cocoa button cell)
// followed by one content element, normally the Text the reader makes of the element's text. The
// mark's picture comes from an eight-frame strip (BackgroundImageId): frame 0 unchecked, 1
// checked, 6 unchecked and disabled, 7 checked and disabled; each is cut with a transparent
// one-pixel margin. The mark sits at the top of the layout rectangle, at the left (the right in
// right-to-left layout), and the content takes the width beside it.
//
// CheckBox: the state is Checked; Selected only draws the mark checked. RadioButton: one state
// with two names, Selected (as the shared screens and the Windows face write it) and Checked (as
// the wizard reads and writes it); whichever name makes it true clears the group. Radio buttons
// with the same RadioGroupId in one element tree are a group: each joins the set its tree's root
// keeps for its group when its view is made (a button in a pane never shown is no member yet; one
// in a pane hidden again stays one), and when one becomes selected the other members still in
// that tree are cleared. Two trees never share a group, and a member whose screen was taken out
// of the tree is left alone, though its set keeps it until the application empties the root's
// groups.
#include <vector>

#include "host/mac/NSButton.h"
#include "host/mac/NSImage.h"
#include "host/mac/NSSet.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"

class SUIComplexButton : public SUIBaseElement {
public:
    int maxChildren() const override { return 1; }
    const char16_t* embeddedTextEquivalent() const override { return u"Text"; }
    virtual NSButtonType buttonType() const { return NSMomentaryLightButton; }
    NSMatrix* matrix() const { return m_matrix; }
    NSButtonCell* button() const;

    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    void updateStateImage();
    bool handlePropertyChanged(const char16_t* name) override;
    virtual void controlAction(NSObject* sender);
    bool isFocusable() override { return !isTrueDisabled(); }
    NSView* focusProxy() override { return m_matrix; }

    void beginUpdatingChildSizesWithMax(NSSize size) override;
    NSSize maxLayoutSizeForNextChild() override;
    void lastChildHasElementSize(NSSize size) override { (void)size; }
    void doneUpdatingChildSizes() override {}
    NSSize desiredContentSizeWithMax(NSSize size) override;
    void arrangeChildrenInRect(NSRect rect) override;

    // The cut pictures (empty without a strip), open to tests.
    NSImage* picture(int index) const;
    int pictureCount() const { return static_cast<int>(m_images.size()); }
    // Whether the mark shows checked (Selected or Checked).
    bool showsChecked() { return boolValueForProperty(u"Selected") || boolValueForProperty(u"Checked"); }

protected:
    ~SUIComplexButton() override;

private:
    void LoadPictures();

    NSMatrix* m_matrix = nullptr;  // owned
    NSSize m_layoutMax{};
    NSSize m_buttonSize{};
    std::vector<SUIRef<NSImage>> m_images;
};

class SUICheckBox : public SUIComplexButton {
public:
    const char16_t* elementName() const override { return u"CheckBox"; }
    SUIDefaults* elementDefaults() const override;
    NSButtonType buttonType() const override { return NSSwitchButton; }
    void updateView(NSView* view) override;
    void updateButtonState();
    void controlAction(NSObject* sender) override;
    bool handlePropertyChanged(const char16_t* name) override;
};

class SUIRadioButton : public SUIComplexButton {
public:
    const char16_t* elementName() const override { return u"RadioButton"; }
    SUIDefaults* elementDefaults() const override;
    NSButtonType buttonType() const override { return NSRadioButton; }
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    void controlAction(NSObject* sender) override;
    bool handlePropertyChanged(const char16_t* name) override;
    // Checked and Selected are one value on a radio button.
    using SUIBaseElement::valueForProperty;
    NSObject* valueForProperty(const char16_t* name, bool useGlobalDefault) override;
    using SUIBaseElement::setValueForProperty;
    void setValueForProperty(const char16_t* text, const char16_t* name) override;

    // Joins the set of its group in its root's radio groups.
    void addToRadioGroup();
    // The other members of this one's group still in its tree, in the order they joined.
    std::vector<SUIRadioButton*> groupMembers();
    void deselectOthersInGroup();

private:
    // The set of this button's group in its root's radio groups (made when asked), or null.
    NSMutableSet* radioGroup(bool create);
};
