#pragma once
// "ColoredBlock": a 100 x 100 block in the next colour of the palette (ColoredBlockView); it is also
// what an element name the framework does not know becomes. "HorizontalLine" and "VerticalLine":
// one-pixel separators in their TextColor (dark grey by default) that always fill their place along
// their length and never across it; their views take a palette colour too (advancing it), then their
// TextColor.
#include "sui/mac/lib/elements/SUIBaseElement.h"

class ColoredBlockView;

class SUIColoredBlock : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"ColoredBlock"; }
    ViewFactory viewClass() const override;
    NSSize desiredContentSizeWithMax(NSSize) override { return NSMakeSize(100, 100); }
    ColoredBlockView* blockView() const;
};

// What both lines share: the colour and the fill flags that run-time values cannot change.
class SUILine : public SUIColoredBlock {
public:
    NSSize desiredContentSizeWithMax(NSSize) override { return NSMakeSize(1, 1); }
    using SUIBaseElement::setValueForProperty;
    // A value set for FillHorizontal or FillVertical becomes the line's own; others pass unchanged.
    void setValueForProperty(const char16_t* text, const char16_t* name) override;
    void initializeView(NSView* view) override;
    void updateView(NSView* view) override;
    bool handlePropertyChanged(const char16_t* name) override;

protected:
    virtual bool isHorizontal() const = 0;

private:
    void ApplyColor(NSView* view);
};

class SUIHorizontalLine : public SUILine {
public:
    const char16_t* elementName() const override { return u"HorizontalLine"; }
    SUIDefaults* elementDefaults() const override;

protected:
    bool isHorizontal() const override { return true; }
};

class SUIVerticalLine : public SUILine {
public:
    const char16_t* elementName() const override { return u"VerticalLine"; }
    SUIDefaults* elementDefaults() const override;

protected:
    bool isHorizontal() const override { return false; }
};
