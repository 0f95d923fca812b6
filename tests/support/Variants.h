#pragma once
// Small helpers for tests that talk to accessible objects: a child id as a VARIANT, and a BSTR
// answer taken into a string (and freed).
#include <string>

#include "host/win/variant.h"

namespace testsupport {

inline VARIANT ChildId(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

inline std::u16string TakeBstr(BSTR text) {
    std::u16string out = text ? std::u16string(text, SysStringLen(text)) : u"";
    SysFreeString(text);
    return out;
}

}  // namespace testsupport
