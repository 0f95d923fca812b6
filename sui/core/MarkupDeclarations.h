#pragma once
// The declarations a markup document makes besides elements: resource elements (String, Defaults,
// Color, Bitmap, in the resources namespace or, in documents without a version, as
// "Resource.Kind") and the Property element of the expressions namespace, with the checks and
// messages both frameworks share.
#include "sui/core/ExpressionValue.h"
#include "sui/core/SuiString.h"

constexpr const char16_t* kSuiResourcesNamespace = u"urn:schemas:sable-net:sui:resources:";
constexpr const char16_t* kSuiExpressionsNamespace = u"urn:schemas:sable-net:sui:expressions:";
constexpr const char16_t* kSuiAnnotationsNamespace = u"urn:schemas:sable-net:sui:annotations:";
constexpr const char16_t* kSuiPropertyElement = u"urn:schemas:sable-net:sui:expressions:Property";

enum class MarkupResourceKind { String, Defaults, Color, Bitmap };

// Whether an element name (as the reader gives it: the namespace text, ":" and the local name) is
// written as a resource element at all: "Resource." or the resources namespace.
bool IsResourceElementName(const char16_t* name);
// The kind of a resource element name in a document of that format version: the namespaced names,
// and with version 0 the "Resource." names too. False for any other name.
bool MarkupResourceKindOf(const char16_t* name, int version, MarkupResourceKind& kind);

// After leading white space, an ASCII letter or "_" followed by ASCII letters, digits and "_".
bool IsValidPropertyName(const char16_t* name);

// A Property element: a named value (a string, a number or a boolean) to declare on its element.
class PropertyDeclaration {
public:
    // Name (stored trimmed), StringValue, NumberValue (the integer syntax of the language, else 4)
    // or BooleanValue (after leading white space exactly "true" or "false", else 4); 3 for another
    // name, 2 without memory. The last value given wins.
    int SetProperty(const char16_t* name, const char16_t* value);
    int SetName(const char16_t* name);
    int SetStringValue(const char16_t* text);
    int SetNumberValue(const char16_t* text);
    int SetBooleanValue(const char16_t* text);

    // Reads a Property element's attributes in order; false with the message (the first refused
    // attribute's result text, or the missing name's or value's message).
    bool Build(const char16_t** attributes, SuiString& error);

    const char16_t* GetName() const { return name_.c_str(); }
    const ExpressionValue& GetValue() const { return value_; }

private:
    SuiString name_;
    ExpressionValue value_;
};
