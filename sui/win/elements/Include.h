#pragma once
// Places the element tree of another markup document inside the screen: setting ResourceId parses
// the document it names into the element, whose one child becomes the document's top element.
// The content is loaded once; a document that fails to parse (missing, malformed, or one that
// includes itself directly or through others, which the thread's chain of documents being read
// refuses) leaves the element empty and answers "The included file failed to parse.".
#include "sui/win/core/Panels.h"

class Include : public Container {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    // 10 when the element already has its child; the registered failure code when the document
    // does not parse.
    int SetResourceId(const WCHAR* identifier);
    // The code of "The included file failed to parse." (registered on first use).
    static int FailedToParseResult();
};
