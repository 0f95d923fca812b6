#pragma once
// The element interface that applications program against. Abstract: every method reports the
// assertion "This is an abstract base class." (lib/public/SUIElement) and answers none, zero or
// NO; SUIBaseElement (lib/elements) implements it. Names and values are the framework's texts;
// typed values are Foundation objects (NSString, NSNumber, NSColor, NSCursor, NSCharacterSet).
#include <string>
#include <vector>

#include "host/mac/CFString.h"
#include "sui/mac/lib/util/SUIRef.h"

class SUIHost;

class SUIElement : public NSObject {
public:
    // ---- identity ----
    virtual const char16_t* elementName() const;
    virtual SUIHost* host() const;
    // ---- ids ----
    virtual void clearCachedElementIds();
    virtual SUIElement* findElementWithId(const char16_t* id);
    virtual SUIElement* findElementWithId(const char16_t* id, int maxDepth, SUIElement* rootElement);
    virtual SUIElement* findElementWithIdPath(const std::vector<std::u16string>& path);
    // ---- children ----
    virtual std::vector<SUIElement*> children() const;
    virtual SUIElement* childAtIndex(size_t index) const;
    virtual int childCount() const;
    virtual int insertChild(SUIElement* child, size_t index);
    virtual int addChild(SUIElement* child);
    virtual void removeChild(SUIElement* child);
    virtual void removeAllChildren();
    // ---- tree ----
    virtual SUIElement* root();
    virtual bool hasId(const char16_t* id);
    virtual std::u16string elementId();
    virtual std::u16string text();
    virtual SUIElement* parent() const;
    virtual SUIElement* findDefaultButton();
    // ---- properties ----
    virtual NSObject* valueForProperty(const char16_t* name, bool useGlobalDefault);
    NSObject* valueForProperty(const char16_t* name) { return valueForProperty(name, true); }
    virtual int intValueForProperty(const char16_t* name);
    virtual std::u16string stringValueForProperty(const char16_t* name);
    virtual float floatValueForProperty(const char16_t* name);
    virtual bool boolValueForProperty(const char16_t* name);
    // A text (a leading "~" makes a binding) or null (the run-time value goes).
    virtual void setValueForProperty(const char16_t* text, const char16_t* name);
    virtual void takePropertyFromElement(const char16_t* name, SUIElement* other);
    // ---- bindings ----
    virtual void setValueForBinding(NSObject* value, const char16_t* identifier);
    virtual NSObject* valueForBinding(const char16_t* identifier);
    // ---- stored object ----
    virtual void setStoredObject(NSObject* object);
    virtual NSObject* storedObject() const;
};
