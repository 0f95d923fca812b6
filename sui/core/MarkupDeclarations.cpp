#include "sui/core/MarkupDeclarations.h"

#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"

bool IsResourceElementName(const char16_t* name) {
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
    if (PrefixMatches(name, kSuiResourcesNamespace)) local = name + TextLength(kSuiResourcesNamespace);
    else if (version == 0 && PrefixMatches(name, u"Resource.")) local = name + 9;
    if (!local) return false;
    for (const auto& entry : kKinds) {
        if (StringsEqual(local, entry.local)) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

bool IsValidPropertyName(const char16_t* name) {
    const char16_t* p = SkipWhitespace(name ? name : u"");
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!letter(*p)) return false;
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
    if (!text || !ParseExpressionInteger(text, TextLength(text), &number)) return kSuiInvalidValue;
    value_.SetNumber(number);
    return kSuiOk;
}

int PropertyDeclaration::SetBooleanValue(const char16_t* text) {
    const char16_t* p = SkipWhitespace(text ? text : u"");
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
    if (!IsValidPropertyName(name_.c_str())) {
        error.Assign(u"Property must specify a valid property name for the Name property.");
        return false;
    }
    if (!value_.IsDefined()) {
        error.Assign(u"Property must specify one of the StringValue, NumberValue, or BooleanValue properties.");
        return false;
    }
    return true;
}
