/*
 * The Text element's implementation. Its view is an SNTextView. ConfigureTextView pushes
 * attributedText and the alignment, direction and line-limit properties into a view, both at each
 * updateView and when a size is asked before any view exists. valueForProperty answers a read of
 * Text with text(), and a file-level flag keeps that read from recursing.
 */
#include "sui/mac/lib/elements/SUIText.h"

#include "sui/core/SuiText.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

NSView* MakeSNTextView(NSRect frame) { return new SNTextView(frame); }

// Set while the shown text is being computed, so that the nested lookup reaches the stored value.
bool SUITextLookupInProgress = false;

}  // namespace

SUIBaseElement::ViewFactory SUIText::viewClass() const { return &MakeSNTextView; }

void SUIText::ConfigureTextView(SNTextView* view) {
    view->setAttributedString(attributedText());
    view->setVerticalAlignment(intValueForProperty(u"VerticalAlignment"));
    view->setHorizontalAlignment(intValueForProperty(u"HorizontalAlignment"));
    view->setLayoutDirection(intValueForProperty(u"LayoutDirection"));
    view->setMaxLines(SUIAs<NSNumber>(valueForProperty(u"MaxLines")));
    view->setMinLines(SUIAs<NSNumber>(valueForProperty(u"MinLines")));
}

NSAttributedString* SUIText::attributedText() { return SUIAttributedTextOf(this); }

void SUIText::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    if (auto* textView = dynamic_cast<SNTextView*>(view)) ConfigureTextView(textView);
}

NSSize SUIText::desiredContentSizeWithMax(NSSize size) {
    SUIRef<SNTextView> view(textView());
    // Any view of another class also gives null here, and is measured through a new view as well.
    if (!view) {
        // Measured before its views exist: a view of its own for the measurement.
        view = SUIRef<SNTextView>::Adopt(new SNTextView(NSMakeRect(0, 0, size.width, size.height)));
        ConfigureTextView(view.get());
    }
    // The width of the offer decides the wrapping; the height comes from the laid-out lines.
    NSSize text = view->textSizeForWidth(size.width);
    return NSMakeSize(text.width + 0.1, text.height);
}

NSObject* SUIText::valueForProperty(const char16_t* name, bool useGlobalDefault) {
    // Only "Text" is intercepted. Every other name, and a Text read made while the shown text is
    // being computed, goes to the base lookup.
    if (SUITextLookupInProgress || !StringsEqual(name, u"Text")) return SUIBaseElement::valueForProperty(name, useGlobalDefault);
    SUITextLookupInProgress = true;
    std::u16string shown = text();
    SUITextLookupInProgress = false;
    return SUIMakeNSString(shown);
}
