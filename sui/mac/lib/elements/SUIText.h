#pragma once
// "Text": a run of styled text in an SNTextView, measured for the width it is offered (all its
// lines, whatever MaxLines and MinLines say, plus 0.1 of a pixel so that the same width lays it out
// the same way again) and drawn aligned in its view. Its Text property reads as the text it shows:
// the property, or the markup content when the property is empty.
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/views/SNTextView.h"

class SUIText : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"Text"; }
    // Shared screens put formatting elements (Bold) inside a Text: they are kept, as the reader
    // always kept them, though a Text shows only its own text.
    int maxChildren() const override { return 2147483647; }
    ViewFactory viewClass() const override;
    SNTextView* textView() const { return dynamic_cast<SNTextView*>(outerContentView()); }
    void updateView(NSView* view) override;
    NSSize desiredContentSizeWithMax(NSSize size) override;
    using SUIBaseElement::valueForProperty;
    NSObject* valueForProperty(const char16_t* name, bool useGlobalDefault) override;
    // What the view shows: the element's text in its text attributes (autoreleased).
    virtual NSAttributedString* attributedText();

private:
    // Gives the view the element's text, alignments, direction and line limits.
    void ConfigureTextView(SNTextView* view);
};
