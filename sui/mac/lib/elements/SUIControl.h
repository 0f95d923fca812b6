#pragma once
// What the framework's controls share. The element owns the state as properties and copies it
// into its Cocoa control at every view update; the control's action comes to the element
// (controlAction), which writes the new state into its properties and then reports to its host.
// A control is focusable exactly while it is not truly disabled (Disabled on it or on an
// ancestor), and its Cocoa control is enabled exactly then.
//
// SUIControl is the base of the controls whose content view is one Cocoa control (the DropDown);
// it has no markup name.
#include "host/mac/NSControl.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/util/SUIStrings.h"

class SUIControl : public SUIBaseElement {
public:
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    virtual void controlAction(NSObject* sender);
    NSSize desiredContentSizeWithMax(NSSize size) override;
    bool handlePropertyChanged(const char16_t* name) override;
    bool isFocusable() override { return !isTrueDisabled(); }
};

// The action selector every control element answers.
template <class Element>
SEL SUIControlActionOf() {
    return sel(&Element::controlAction);
}

