#pragma once
// The fallback of a lenient check: for the registered element names whose classes are not built
// yet, a placeholder that keeps children, text and any property it does not know; every other
// unknown name stays unknown.
#include "sui/win/core/ElementParser.h"

class LenientFallback : public IElementParserFallback {
public:
    Element* CreateUnknownElement(const WCHAR* typeName) override;
    bool OnSetPropertyFailed(Element* element, const WCHAR* name, const WCHAR* value, int result) override;
    bool OnSetTextFailed(Element* element, const WCHAR* text, int result) override;
};

// Whether the element is a placeholder made by the fallback.
bool IsPlaceholderElement(Element* element);
