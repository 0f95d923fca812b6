#pragma once
// What an element tree asks of the application object that hosts it (the wizard window, a sheet,
// a tool), and the translator of element texts. Elements hold their host without owning it: the
// host outlives the trees it hosts.
#include "host/mac/CFArray.h"
#include "host/mac/CFString.h"
#include "host/mac/CFURL.h"

class SUIElement;

class SUIHost {
public:
    virtual ~SUIHost() = default;
    // A property change needs a layout pass: run updateLayoutAll on the root later.
    virtual void scheduleUpdate() = 0;
    // An element's value changed: a host that can lays out later only what the change reaches
    // (updateStaleLayout on the root); the others run the whole pass.
    virtual void scheduleElementLayout() { scheduleUpdate(); }
    virtual bool windowElementShouldClose(SUIElement* window) = 0;
    virtual bool handleFocusChanged(SUIElement* element, bool withFocus) = 0;
    virtual bool canElementChangeTextTo(SUIElement* element, const NSString* text) = 0;
    virtual bool handleKeystroke(const NSString* keystroke, SUIElement* element) = 0;
    virtual void controlDoubleClicked(SUIElement* element) = 0;
    virtual void controlHit(SUIElement* element) = 0;
    // Optional: an edit's Text was set (by the user's change, refused or not, or by code).
    virtual void elementTextPropertyChanged(SUIElement* element) { (void)element; }
    // The value of an identifier no element provides: an NSString, an NSNumber, a CFBoolean, or
    // nil (undefined).
    virtual NSObject* resolveBinding(const NSString* identifier) = 0;
    // YES when every change of what resolveBinding answers is counted as it happens
    // (SUIBindingSources: NameChanged for a name, AllChanged for anything else): the trees it hosts
    // then evaluate a binding again only after a change of a name it reads. Otherwise every read
    // and every layout pass evaluates it.
    virtual bool countsBindingValueChanges() const { return false; }
    // The file URL of a markup or document file by name, or nil.
    virtual CFURLRef resourceFileWithName(const NSString* name) = 0;
    virtual CFURLRef imageByName(const NSString* name, bool isFile) = 0;
    // The resource files each new parser loads, in order, or nil.
    virtual NSArray* resourcesURLs() = 0;
};

// Translates an element's text when its end tag is read.
class Localizer {
public:
    virtual ~Localizer() = default;
    virtual NSString* localizeString(const NSString* text) = 0;
};
