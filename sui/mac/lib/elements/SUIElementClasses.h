#pragma once
// The element classes of the Mac framework as the registry knows them: a class by name, with the
// markup element name it answers and how to make one. The classes this part of the framework
// builds are the glyph elements and the stacking panels; every other registered name is a
// placeholder of its class, an element that keeps any property, its text and its children (shown
// by a plain view, measured as nothing), so that screens read whole before
// their classes are built. A ToolTip is held by its parent as its tooltip.
#include <string>

#include "sui/mac/lib/elements/SUIBaseElement.h"

struct SUIElementClass {
    const char* className;       // "SUIButton"
    const char16_t* elementName;  // "Button"
    SUIBaseElement* (*make)();   // a new element (one reference)
};

// The class of that name, or null ("Can't load class").
const SUIElementClass* SUILookupClass(const char* className);
// The class an unregistered element name gets: a ColoredBlock.
const SUIElementClass& SUIUnknownClass();

// An element of a class not built yet: any property, text and children are kept.
class SUIPlaceholderElement : public SUIBaseElement {
public:
    explicit SUIPlaceholderElement(const char16_t* name, bool toolTip = false, int maxChildren = 0x7FFFFFFF,
                                   bool keepsGlyphs = false)
        : name_(name), toolTip_(toolTip), maxChildren_(maxChildren), keepsGlyphs_(keepsGlyphs) {}
    const char16_t* elementName() const override { return name_; }
    int maxChildren() const override { return maxChildren_; }
    bool IsToolTip() const override { return toolTip_; }
    bool wantsCharacterElementsAsChildren() const override { return keepsGlyphs_; }

private:
    const char16_t* name_;
    bool toolTip_;
    int maxChildren_;
    bool keepsGlyphs_;
};

// A glyph element: its text goes into its parent's text.
class SUICharacterElement : public SUIBaseElement {
public:
    SUICharacterElement(const char16_t* name, const char16_t* glyph) : name_(name) { setText(glyph); }
    const char16_t* elementName() const override { return name_; }
    bool isCharacterElement() const override { return true; }

private:
    const char16_t* name_;
};
