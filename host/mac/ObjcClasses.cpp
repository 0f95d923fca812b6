/*
 * Keeps a process-wide list of class records and looks one up by name, as the Objective-C runtime
 * would. A match is answered only while its framework is loaded and still exports that class name.
 * isKindOfClass defers to the record's own instance test.
 */
#include "host/mac/ObjcClasses.h"

#include <mutex>
#include <string>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/MacLibraries.h"

namespace {

std::mutex classesMutex;

std::vector<Class>& Classes() {
    static std::vector<Class> classes;
    return classes;
}

std::string Utf8Of(CFStringRef text) {
    std::string out;
    for (char16_t unit : text->Units()) out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

}  // namespace

void hostmac::RegisterClass(Class cls) {
    std::lock_guard lock(classesMutex);
    Classes().push_back(cls);
}

Class NSClassFromString(CFStringRef name) {
    if (!name) return nullptr;
    const std::string wanted = Utf8Of(name);
    Class found = nullptr;
    {
        std::lock_guard lock(classesMutex);
        // There is no early exit, so when two records share a name the one registered last wins.
        for (Class cls : Classes())
            if (wanted == cls->name) found = cls;
    }
    if (!found) return nullptr;
    sim::MacLibraries& libraries = hostmac::CurrentMachine().State<sim::MacLibraries>();
    if (libraries.Loads(found->framework) == 0 || !libraries.Symbol(found->framework, found->name)) return nullptr;
    return found;
}

bool isKindOfClass(const NSObject* object, Class cls) { return object && cls && cls->isInstance(object); }
