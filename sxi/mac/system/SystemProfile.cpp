// The system profile: "/usr/sbin/system_profiler -xml [data type]" run as a child task, its report
// parsed as a property list.
#include "sxi/core/Task.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/PropertyList.h"

namespace Sxi::MacOsX {

namespace {

CFPropertyListRef Profile(const String* dataType) {
    static const String* const tool = new String("/usr/sbin/system_profiler");  // lives until exit
    Array<String> arguments;
    arguments.Append(String("-xml"));
    if (dataType) arguments.Append(*dataType);
    Io::Task task(*tool, arguments);
    if (task.RunAndWait() == 0) return nullptr;
    return CFPropertyListCreateFromXmlString(task.StandardOutput());
}

}  // namespace

CFPropertyListRef GetSystemProfile(const String& dataType) { return dataType.IsEmpty() ? nullptr : Profile(&dataType); }

CFPropertyListRef GetSystemProfile(CFStringRef dataType) {
    if (!dataType) return nullptr;
    return GetSystemProfile(FromCFString(dataType));
}

CFPropertyListRef GetSystemProfile() { return Profile(nullptr); }

}  // namespace Sxi::MacOsX
