// The shared part of Sxi::DynLib: export names given as Strings.
#include "sxi/core/DynLib.h"

#include "sxi/core/ByteArray.h"

namespace Sxi {

DynLib::Symbol DynLib::GetSymbol(const String& name) const {
    if (name.IsEmpty() || !name.IsAscii() || name.Contains(u'\0')) return nullptr;
    ByteArray ascii = name.Encode(TextEncoding::Ascii7, 0);  // with its terminating NUL
    if (ascii.Size() != name.Length() + 1) return nullptr;
    return GetSymbol(reinterpret_cast<const char*>(ascii.Data()));
}

}  // namespace Sxi
