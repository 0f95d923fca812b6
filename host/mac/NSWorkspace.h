#pragma once
// NSWorkspace's lookup of an application by name.
// Kept from the platform: fullPathForApplication: finds "<name>.app" (or the name as given when it
// ends in ".app") in /Applications, /Applications/Utilities, the user's Applications folder and
// /System/Library/CoreServices, in that order; nil when none has it.
#include "host/mac/types.h"

#include "host/mac/CFString.h"

class NSWorkspace : public NSObject {
public:
    static NSWorkspace* sharedWorkspace();
    // Autoreleased, or nil.
    NSString* fullPathForApplication(const NSString* name);

private:
    NSWorkspace() { MakeConstant(); }
};
