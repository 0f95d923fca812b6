#include "sui/win/elements/Include.h"

#include <new>

#include "sui/core/PropertyValues.h"
#include "sui/core/SuiResult.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/Properties.h"

SUI_DEFINE_ELEMENT_TYPE(Include, Container, u"Include")

namespace {

// ResourceId has no reader: a read by name goes on to the base tables and fails there.
const PropertyTable<Include>& IncludeProperties() {
    static const PropertyRow<Include> rows[] = {
        Property<TextValue, Include, &Include::SetResourceId>(u"ResourceId"),
    };
    static const PropertyTable<Include> table(rows);
    return table;
}

}  // namespace

Element* Include::Create() { return new (std::nothrow) Include; }

int Include::SetProperty(const WCHAR* name, const WCHAR* value) {
    return IncludeProperties().Set(*this, name, value, [&] { return Container::SetProperty(name, value); });
}

int Include::EnumeratePropertyNames(NameList& names) {
    IncludeProperties().Enumerate(names);
    return Container::EnumeratePropertyNames(names);
}

bool Include::GetProperty(const WCHAR* name, SuiString& value) {
    return IncludeProperties().Get(*this, name, value, [&] { return Container::GetProperty(name, value); });
}

int Include::FailedToParseResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"The included file failed to parse.");
}

int Include::SetResourceId(const WCHAR* identifier) {
    if (GetContent()) return kSuiCannotChangeNow;
    // A parser of its own, as for any document read on its own; the thread's chain of documents
    // being read still sees the outer ones, so a document that includes itself fails here.
    ElementParser parser;
    parser.ParseResource(identifier, this);
    return parser.HasError() ? FailedToParseResult() : kSuiOk;
}
