#pragma once
// The typing of property texts on the Mac: the table of the 192 property names with their types,
// the enumerations' value lists, colours and cursors. Texts read by the shared definition's
// parsers: integers in decimal or "0x" hexadecimal, or "@n" pixels; booleans exactly "true" or
// "false" after white space; floats in the invariant form; enumerations by exact name
// (LayoutDirection "Inherited" is no value of its own); colours "#RRGGBB" or the shared names
// (system and theme colours become the nearest Mac system colours), then the Mac's lower-case
// names, then colour resources; cursors by name ("SizeNWSE" among them).
#include <cstdint>
#include <string>

#include "host/mac/CFCharacterSet.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSCursor.h"
#include "sui/core/ColorNames.h"
#include "sui/core/SuiString.h"
#include "sui/mac/lib/util/SUIRef.h"

class SUIResources;

enum SUIPropertyType : int {
    kSUIPropertyText = 0,
    kSUIPropertyEnumeration = 1,
    kSUIPropertyInteger = 2,
    kSUIPropertyBoolean = 3,
    kSUIPropertyFloat = 4,
    kSUIPropertyColor = 5,
    kSUIPropertyCursor = 6,
    kSUIPropertyAnimationScript = 7,
    kSUIPropertyCharacterSet = 8,
};

class SUIPropertyParser : public NSObject {
public:
    // The process-wide parser without resources.
    static SUIPropertyParser* globalParser();
    // A new parser (one reference) that resolves colour resource ids through the resources (not
    // retained: the resources own their parser).
    static SUIPropertyParser* propertyParserWithResources(SUIResources* resources);

    static SUIPropertyType typeOfProperty(const char16_t* name);
    static bool propertyInherits(const char16_t* name);
    static int PropertyCount();

    // The typed value of a text for a property (an NSString, NSNumber, NSColor, NSCursor or
    // NSCharacterSet); null when the text does not read as the property's type, with the shared
    // message in `error`. An enumeration's "Inherited" is null without an error.
    SUIRef<NSObject> TypeValue(const char16_t* text, const char16_t* name, SuiString* error) const;
    // The same with the assertion of a failure and its fallback (0, black, the arrow cursor), as a
    // value set at run time is typed. A boolean has no fallback: a text other than "true" or "false"
    // is reported and gives null with `refused` set, and the property keeps the value it had, as
    // markup and bindings leave it.
    SUIRef<NSObject> parseValue(const char16_t* text, const char16_t* name, bool* refused = nullptr) const;
    // Reports a text the property refused as parseValue reports it (the assertion "Failed to parse
    // TEXT for property NAME"); a number that does not read is reported where it is read instead.
    void ReportRefused(const char16_t* text, const char16_t* name) const;
    // The index of an enumerated text, -1 when the property has no value list or the text is not in it.
    static int parseValueForEnumeratedProperty(const char16_t* text, const char16_t* name);
    // The value text at an index of the property's value list; null outside the list, and for a
    // property without a list after the assertion "<name> is not an enum property.".
    static const char16_t* stringValueForEnumeratedProperty(int index, const char16_t* name);
    // A colour text as a colour, or null.
    NSColor* parseColor(const char16_t* text) const;
    static NSColor* parseRGB(const char16_t* text);
    // The Mac colour a shared colour value stands for (RGB, a system or theme colour's nearest Mac
    // system colour, a named colour's value); clear for none.
    static NSColor* ColorForValue(Color color);

private:
    explicit SUIPropertyParser(SUIResources* resources) : resources_(resources) {}
    SUIResources* resources_;
};
