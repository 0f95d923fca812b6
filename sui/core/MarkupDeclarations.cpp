/*
 * Checks the declarations a markup document makes besides UI elements. It recognises resource
 * element names and maps them to a kind, validates a resource element's attributes and Id, splits
 * a Defaults Base list, and builds a Property declaration from its attributes.
 * CheckResourceDeclaration and PropertyDeclaration::Build both walk a null-terminated array of
 * name/value pairs in order. Both stop at the first refused attribute and put that result's
 * message in the caller's error string.
 */
#include "sui/core/MarkupDeclarations.h"

#include <string>

#include "sui/core/ColorNames.h"
#include "sui/core/CorePlatform.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"

bool IsResourceElementName(const char16_t* name) {
    // Asked of every element: the first unit settles nearly all.
    if (name[0] != u'R' && name[0] != kSuiResourcesNamespace[0]) return false;
    return PrefixMatches(name, u"Resource.") || PrefixMatches(name, kSuiResourcesNamespace);
}

bool MarkupResourceKindOf(const char16_t* name, int version, MarkupResourceKind& kind) {
    static const struct {
        const char16_t* local;
        MarkupResourceKind kind;
    } kKinds[] = {{u"String", MarkupResourceKind::String},
                  {u"Defaults", MarkupResourceKind::Defaults},
                  {u"Color", MarkupResourceKind::Color},
                  {u"Bitmap", MarkupResourceKind::Bitmap}};
    const char16_t* local = nullptr;
    // The namespaced form is accepted in any version, the dotted form only with version 0.
    // Skipping the 9 units of "Resource." leaves the local name, so "Resource.Color" gives
    // "Color".
    if (PrefixMatches(name, kSuiResourcesNamespace))
        local = name + std::char_traits<char16_t>::length(kSuiResourcesNamespace);  // a constant
    else if (version == 0 && PrefixMatches(name, u"Resource.")) local = name + 9;
    if (!local) return false;
    // Local names must match exactly, so "Colour" yields false and leaves kind unchanged.
    for (const auto& entry : kKinds) {
        if (StringsEqual(local, entry.local)) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

bool SplitDefaultsBases(const char16_t* text, std::vector<SuiString>& names) {
    names.clear();
    // Null or empty text declares no bases and succeeds with an empty list.
    if (!text || !*text) return true;
    // Blank text is one empty name, as refused between separators.
    if (!*SkipWhitespace(text)) return false;
    const char16_t* cursor = text;
    SuiString name;
    while (name.NextToken(cursor, u',')) names.push_back(name);
    // Only a loop that ended by running out of text counts as success; any other stop clears the
    // names and fails.
    if (SuiGetLastError() == kSuiErrorNoMoreFiles) return true;
    names.clear();
    return false;
}

bool CheckResourceDeclaration(MarkupResourceKind kind, const char16_t* name, const char16_t** attributes,
                              SuiString& id, SuiString& error) {
    id.Empty();
    bool hasId = false;
    // Attributes are name, value pairs ending at a null name.
    for (int i = 0; attributes[i]; i += 2) {
        const char16_t* property = attributes[i];
        const char16_t* value = attributes[i + 1];
        int result = kSuiOk;
        if (StringsEqual(property, u"Id")) {
            if (hasId) result = kSuiSetOnlyOnce;
            else if (!id.Assign(value) || !id.Trim()) result = kSuiOutOfMemory;
            // An Id that trims to nothing does not count, so a later Id is still accepted, and
            // without one the missing-Id message is given.
            hasId = hasId || !id.IsEmpty();
        } else if (kind == MarkupResourceKind::String) {
            if (!StringsEqual(property, u"Text")) result = kSuiNoSuchProperty;
        } else if (kind == MarkupResourceKind::Bitmap) {
            if (!StringsEqual(property, u"ResourceId") && !StringsEqual(property, u"Base64Data")) result = kSuiNoSuchProperty;
        } else if (kind == MarkupResourceKind::Color) {
            // The parsed color is only a validity check and is discarded.
            Color color;
            if (!StringsEqual(property, u"Color")) result = kSuiNoSuchProperty;
            else if (!ParseColorValue(value, color)) result = kSuiInvalidValue;
        } else if (StringsEqual(property, u"Base")) {
            std::vector<SuiString> bases;
            if (!SplitDefaultsBases(value, bases)) result = kSuiInvalidValue;
        }
        if (result != kSuiOk) {
            error.Assign(GetSuiResultMessage(result));
            return false;
        }
    }
    if (!hasId) {
        error.Format(u"Resource '%1' must specify the Id property.", name);
        return false;
    }
    return true;
}

bool IsValidPropertyName(const char16_t* name) {
    // Null is read as empty text, which has no letter and fails.
    const char16_t* p = SkipWhitespace(name ? name : u"");
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!letter(*p)) return false;
    // Only leading white space is skipped: " x1" passes, "x1 " fails.
    for (++p; *p; ++p)
        if (!letter(*p) && !(*p >= u'0' && *p <= u'9')) return false;
    return true;
}

int PropertyDeclaration::SetProperty(const char16_t* name, const char16_t* value) {
    if (StringsEqual(name, u"Name")) return SetName(value);
    if (StringsEqual(name, u"StringValue")) return SetStringValue(value);
    if (StringsEqual(name, u"NumberValue")) return SetNumberValue(value);
    if (StringsEqual(name, u"BooleanValue")) return SetBooleanValue(value);
    return kSuiNoSuchProperty;
}

int PropertyDeclaration::SetName(const char16_t* name) {
    if (!name_.Assign(name ? name : u"") || !name_.Trim()) return kSuiOutOfMemory;
    return kSuiOk;
}

int PropertyDeclaration::SetStringValue(const char16_t* text) {
    value_.SetString(text ? text : u"");
    return kSuiOk;
}

int PropertyDeclaration::SetNumberValue(const char16_t* text) {
    int32_t number = 0;
    // Null is refused here, while the string and boolean setters read null as empty.
    if (!text || !ParseExpressionInteger(text, TextLength(text), &number)) return kSuiInvalidValue;
    value_.SetNumber(number);
    return kSuiOk;
}

int PropertyDeclaration::SetBooleanValue(const char16_t* text) {
    const char16_t* p = SkipWhitespace(text ? text : u"");
    // Trailing white space is not skipped, so "true " is invalid.
    if (StringsEqual(p, u"true")) value_.SetBoolean(true);
    else if (StringsEqual(p, u"false")) value_.SetBoolean(false);
    else return kSuiInvalidValue;
    return kSuiOk;
}

bool PropertyDeclaration::Build(const char16_t** attributes, SuiString& error) {
    for (int i = 0; attributes[i]; i += 2) {
        int result = SetProperty(attributes[i], attributes[i + 1]);
        if (result != kSuiOk) {
            error.Assign(GetSuiResultMessage(result));
            return false;
        }
    }
    // Checked after every attribute is applied, so attribute order does not matter and the last
    // Name given is the one tested.
    if (!IsValidPropertyName(name_.c_str())) {
        error.Assign(u"Property must specify a valid property name for the Name property.");
        return false;
    }
    // Without any value attribute the value stays undefined and the declaration is refused.
    if (!value_.IsDefined()) {
        error.Assign(u"Property must specify one of the StringValue, NumberValue, or BooleanValue properties.");
        return false;
    }
    return true;
}
