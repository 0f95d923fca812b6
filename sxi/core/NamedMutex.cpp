// The parts of Sxi::NamedMutex that are text rules, the same on both platforms; the system objects
// are each platform half's (sxi/win/system/NamedMutex.cpp, sxi/mac/system/NamedMutex.cpp).
#include "sxi/core/NamedMutex.h"

namespace Sxi {

namespace {

String GuidMutexName(const char* prefix, const Guid& guid) {
    return guid.IsNull() ? String() : String(prefix) + guid.ToString(1);
}

}  // namespace

bool NamedMutex::IsValidName(const String& name) {
    String rest = name;
    if (name.StartsWith(String("Global\\")))
        rest = name.Mid(7);
    else if (name.StartsWith(String("Local\\")))
        rest = name.Mid(6);
    return rest.IsValidFileName() && !rest.Contains(u'\\');
}

SystemMutex::SystemMutex(const Guid& guid) : NamedMutex(GuidMutexName("Global\\", guid)) {}

UserMutex::UserMutex(const Guid& guid) : NamedMutex(GuidMutexName("Local\\", guid)) {}

}  // namespace Sxi
