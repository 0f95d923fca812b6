// What the element parser asks of the resource scopes, defaults and the expression language.
#include <memory>

#include "sui/core/SuiText.h"
#include "sui/win/core/Bindings.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/ResourceElements.h"

ElementResource* ElementParser::CreateResource(const WCHAR* name, const WCHAR** attributes) {
    SuiString error;
    ElementResource* resource = CreateResourceElement(name, attributes, GetVersion(), error);
    if (!resource) {
        // An empty error text means the resource could not be made for lack of memory or another
        // silent cause, so the read is stopped without a message.
        if (error.IsEmpty()) StopWithError();
        else ReportError(error.c_str());
    }
    return resource;
}

void ElementParser::DeclareResource(MarkupReader&, void* element, const char16_t* name, const char16_t** attributes) {
    ElementResource* resource = CreateResource(name, attributes);
    if (!resource) return;  // reported
    if (static_cast<Element*>(element)->AddResource(resource)) return;
    // AddResource refused it, so ownership never passed to the element and the resource is
    // destroyed here.
    delete resource;  // a refused resource stays with the parser
    StopWithError();
}

void ElementParser::DeclareProperty(MarkupReader&, void* element, const char16_t** attributes) {
    DeclareProperty(static_cast<Element*>(element), attributes);
}

void ElementParser::DeclareProperty(Element* element, const WCHAR** attributes) {
    ExpressionProperty declaration;
    SuiString error;
    // Errors in the Property attributes are reported before the root check.
    if (!declaration.Build(attributes, error)) return ReportError(error.c_str());
    // A Property element read before any root has started would be the root itself, which is
    // refused.
    if (!IsRootStarted())
        return ReportError(u"urn:schemas:sable-net:sui:expressions:Property cannot be the root element.");
    if (!declaration.DeclareOn(element)) StopWithError();
}

void ElementParser::BindProperty(Element* element, const WCHAR* name, const WCHAR* expression) {
    SuiString error;
    int result = ::BindProperty(element, name, expression, element, &error);
    if (result == kSuiOk) return;
    SuiString message;
    // An invalid expression gets a message that includes the binding's own error text; other
    // failures are first offered to the fallback, which receives the expression as the value.
    if (result == kSuiInvalidValue) {
        message.Format(u"Invalid binding expression for the '%1' property (%2).", name, error.c_str());
    } else {
        if (fallback_ && fallback_->OnSetPropertyFailed(element, name, expression, result)) return;
        message.Assign(GetSuiResultMessage(result));
    }
    ReportError(message.c_str());
}

void ElementParser::ApplyDefaults(Element* element, const WCHAR* id) {
    // The remaining count comes from the reader rather than a fresh budget, so every application
    // in one document draws from the same limit.
    const Element::DefaultsResult result =
        Element::ApplyDefaults(element, id, nullptr, MarkupReader::RemainingDefaultsApplications());
    if (result == Element::DefaultsResult::kApplied) return;
    SuiString message;
    // Any other refusal that is not kApplied is reported as a spent budget.
    if (result == Element::DefaultsResult::kBasesTooDeep)
        message.Format(u"The Defaults resource '%1' has Base resources nested more than %2!d! deep.", id,
                       static_cast<int64_t>(Element::kMaxDefaultsBaseDepth));
    else
        message.Format(u"Too many Defaults applications (more than %1!d! in one document).",
                       static_cast<int64_t>(MarkupReader::kMaxDefaultsApplications));
    ReportError(message.c_str());
}
