#pragma once
// The element classes of the Mac framework as the registry knows them: a class by name, with the
// markup element name it answers and how to make one; every registered name has its own class. A
// ToolTip is held by its parent as its tooltip.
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

// "ToolTip": held by its parent as its tooltip (its text, or what it holds, is what the tip shows).
class SUIToolTip : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"ToolTip"; }
    int maxChildren() const override { return 0x7FFFFFFF; }
    bool IsToolTip() const override { return true; }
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
