#pragma once
// The public resources class: named defaults and colours read from resource files. Abstract:
// SUIResourcesImp (lib/util) implements it.
#include "host/mac/CFString.h"
#include "host/mac/CFURL.h"
#include "host/mac/NSColor.h"

class SUIResources : public NSObject {
public:
    virtual void addResourcesFromURL(CFURLRef url);
    // The value of a property in the defaults of that id, or nil.
    virtual NSObject* valueForProperty(const NSString* name, const NSString* resource);
    virtual NSColor* colorForId(const NSString* id);
    virtual NSObject* imageForId(const NSString* id);
};
