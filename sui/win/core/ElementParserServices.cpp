// What the element parser asks of the resource scopes, defaults and the expression language.
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/SuiText.h"

ElementResource* ElementParser::CreateResource(const WCHAR* name, const WCHAR**) {
    SuiString message;
    message.Format(u"Unknown element type '%1'.", name);
    ReportError(message.c_str());
    return nullptr;
}

bool ElementParser::AddResourceTo(Element*, ElementResource*) { return false; }

void ElementParser::DeclareProperty(Element*, const WCHAR**) {
    ReportError(u"Unknown element type 'urn:schemas:sable-net:sui:expressions:Property'.");
}

void ElementParser::BindProperty(Element*, const WCHAR* name, const WCHAR*) {
    SuiString message;
    message.Format(u"Invalid binding expression for the '%1' property (%2).", name, u"bindings are not available");
    ReportError(message.c_str());
}

void ElementParser::ApplyDefaults(Element*, const WCHAR* specifier) {
    const WCHAR* segment = specifier;
    for (;;) {
        int length = FindChar(segment, u'.');
        bool last = length < 0;
        if (last) length = TextLength(segment);
        if (length == 0) {
            ReportError(last ? u"Missing defaults specifier after '.' character."
                             : u"Missing defaults specifier between '.' characters.");
            return;
        }
        if (last) return;
        segment += length + 1;
    }
}
