/*
 * Gives elements built on one Cocoa control their shared wiring. initializeView points the
 * control's target and action at the element, and controlAction passes each hit to the host.
 * updateView and a Disabled change copy the truly-disabled state into the control. Sizing asks the
 * control's cell for its size within the offered maximum.
 */
#include "sui/mac/lib/elements/SUIControl.h"

#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIAssert.h"

void SUIControl::initializeView(NSView* view) {
    SUIBaseElement::initializeView(view);
    if (auto* control = dynamic_cast<NSControl*>(view)) {
        control->setTarget(this);
        control->setAction(SUIControlActionOf<SUIControl>());
    }
}

void SUIControl::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    auto* control = dynamic_cast<NSControl*>(view);
    if (!control) {
        // A content view that is not an NSControl is reported and left as it is.
        SUI_ASSERT_FAILED(this, "lib/elements/SUIControl", "the content view is not a control");
        return;
    }
    control->setEnabled(!isTrueDisabled());
}

void SUIControl::controlAction(NSObject*) {
    if (host()) host()->controlHit(this);
}

NSSize SUIControl::desiredContentSizeWithMax(NSSize size) {
    auto* control = dynamic_cast<NSControl*>(outerContentView());
    // With no control or no cell the element asks for a zero size.
    if (!control || !control->cell()) return NSSize{};
    return control->cell()->cellSizeForBounds(NSMakeRect(0, 0, size.width, size.height));
}

bool SUIControl::handlePropertyChanged(const char16_t* name) {
    bool result = SUIBaseElement::handlePropertyChanged(name);
    // Disabled is handled here whatever the base returned; any other name keeps the base's answer.
    if (name && std::u16string(name) == u"Disabled") {
        if (auto* control = dynamic_cast<NSControl*>(outerContentView())) control->setEnabled(!isTrueDisabled());
        return true;
    }
    return result;
}
