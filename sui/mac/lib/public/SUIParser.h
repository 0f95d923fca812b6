#pragma once
// The public parser class: reads markup files into element trees for a host. Abstract:
// parserWithHost answers an SUIParserImp (lib/util), the reader behind it.
#include "host/mac/CFURL.h"
#include "sui/mac/lib/public/SUIElement.h"
#include "sui/mac/lib/public/SUIHost.h"

class SUIParser : public NSObject {
public:
    // A new parser bound to the host (autoreleased).
    static SUIParser* parserWithHost(SUIHost* host);
    // The root element of the file (kept by the parser until its next file), or nil.
    virtual SUIElement* loadFile(CFURLRef url);
    // A new element of that name with no attributes (one reference).
    virtual SUIElement* createElement(const char16_t* name);
    // The translator of element texts (not owned), or null.
    virtual void setLocalizer(Localizer* localizer);
};
