#pragma once
// The documents fuzz-sui-markup serves beside its input, shared with the test of its seeds: the
// input itself as "Self.sui" (so that includes of itself, cycles and their limits are reached), a
// small part ("Part.sui") and a tab template ("Tabs.sui", the row of buttons and the content a
// TabContainer needs before it takes a Tab).
#include <string>

#include "host/win/types.h"
#include "sui/core/SuiText.h"

namespace fuzzsupport {

// The input served as "Self.sui".
inline std::string& MarkupInput() {
    static std::string input;
    return input;
}

inline bool ServeMarkupDocument(const WCHAR* identifier, const WCHAR*, const void** data, DWORD* size, HANDLE*) {
    static const char kPart[] = "<OverlapPanel Id='Part'><Container Visible='~Shown'/></OverlapPanel>";
    static const char kTabs[] =
        "<VerticalPanel><HorizontalPanel Id='TabButtons'/><OverlapPanel Id='TabContent'/></VerticalPanel>";
    const auto serve = [&](const void* bytes, size_t length) {
        *data = bytes;
        *size = static_cast<DWORD>(length);
        return true;
    };
    if (StringsEqual(identifier, u"Self.sui")) return serve(MarkupInput().data(), MarkupInput().size());
    if (StringsEqual(identifier, u"Part.sui")) return serve(kPart, sizeof kPart - 1);
    if (StringsEqual(identifier, u"Tabs.sui")) return serve(kTabs, sizeof kTabs - 1);
    return false;
}

}  // namespace fuzzsupport
