#pragma once
// Classes by name, as the Objective-C run time finds them: a framework's classes exist once the
// framework is loaded (dlopen) and while its table still exports them (a scenario may drop one).
// Objects of the stand-in's framework classes are C++ objects; a class is a record with its name
// and the test that tells its instances (subclasses included).
#include "host/mac/types.h"

#include "host/mac/CFString.h"
#include "host/mac/NSObject.h"

struct objc_class {
    const char* name;
    const char* framework;  // the library that registers it
    bool (*isInstance)(const NSObject* object);
};
using Class = const objc_class*;

// The class of a loaded framework with that name, or nil.
Class NSClassFromString(CFStringRef name);
// -[NSObject isKindOfClass:]: false for nil or a nil class.
bool isKindOfClass(const NSObject* object, Class cls);

namespace hostmac {

// Makes a class known by name (at start-up, by the stand-in's framework files).
void RegisterClass(Class cls);

}  // namespace hostmac
