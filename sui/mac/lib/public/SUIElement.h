#pragma once
// The element interface that applications program against. Abstract: every method reports the
// assertion "This is an abstract base class." (lib/public/SUIElement) and answers none, zero or
// NO; SUIBaseElement (lib/elements) implements it. Names and values are the framework's texts;
// typed values are Foundation objects (NSString, NSNumber, NSColor, NSCursor, NSCharacterSet).
#include <map>
#include <string>
#include <vector>

#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"
#include "host/mac/NSGeometry.h"
#include "sui/mac/lib/util/SUIRef.h"

class NSView;
class NSWindow;
class SUIHost;
class SUIElement;

// Walks an element's live child list: each nextObject is the child now at the next place, null
// past the end (a child added or removed meanwhile is seen or skipped as the list now is).
class SUIChildEnumerator {
public:
    explicit SUIChildEnumerator(const SUIElement* parent) : parent_(parent) {}
    SUIElement* nextObject();

private:
    const SUIElement* parent_;
    size_t next_ = 0;
};

class SUIElement : public NSObject {
public:
    // The id cache of a tree's root: id -> the element found under it.
    using IdCache = std::map<std::u16string, SUIRef<SUIElement>>;

    // ---- identity ----
    virtual const char16_t* elementName() const;
    virtual SUIHost* host() const;
    // ---- ids ----
    virtual void clearCachedElementIds();
    virtual SUIElement* findElementWithId(const char16_t* id);
    virtual SUIElement* findElementWithId(const char16_t* id, int maxDepth, SUIElement* rootElement);
    virtual SUIElement* findElementWithIdPath(const std::vector<std::u16string>& path);
    // ---- children ----
    SUIChildEnumerator childEnumerator() const { return SUIChildEnumerator(this); }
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
    // The parent's "Id" without global defaults; empty without a parent.
    virtual std::u16string parentId();
    virtual std::u16string text();
    virtual SUIElement* parent() const;
    virtual SUIElement* findDefaultButton();
    // ---- properties ----
    // The names of the properties resolved so far (a value or a miss), as they are now.
    virtual std::vector<std::u16string> loadedPropertiesEnumerator() const;
    virtual NSObject* valueForProperty(const char16_t* name, bool useGlobalDefault);
    NSObject* valueForProperty(const char16_t* name) { return valueForProperty(name, true); }
    virtual int intValueForProperty(const char16_t* name);
    virtual std::u16string stringValueForProperty(const char16_t* name);
    virtual float floatValueForProperty(const char16_t* name);
    virtual bool boolValueForProperty(const char16_t* name);
    // A text (a leading "~" makes a binding) or null (the run-time value goes).
    virtual void setValueForProperty(const char16_t* text, const char16_t* name);
    // Presses the default button of the element's window as Enter would: a key-down of the
    // character U+0003 (key code 0) sent to the window's keyDown.
    virtual void forceDefaultButton();
    // The same reads and writes under their other names.
    NSObject* propertyWithName(const char16_t* name, bool useGlobalDefault) { return valueForProperty(name, useGlobalDefault); }
    NSObject* propertyWithName(const char16_t* name) { return valueForProperty(name, true); }
    int intPropertyWithName(const char16_t* name) { return intValueForProperty(name); }
    std::u16string stringPropertyWithName(const char16_t* name) { return stringValueForProperty(name); }
    float floatPropertyWithName(const char16_t* name) { return floatValueForProperty(name); }
    bool boolPropertyWithName(const char16_t* name) { return boolValueForProperty(name); }
    void setPropertyForName(const char16_t* text, const char16_t* name) { setValueForProperty(text, name); }
    virtual void takePropertyFromElement(const char16_t* name, SUIElement* other);
    // ---- bindings ----
    virtual void setValueForBinding(NSObject* value, const char16_t* identifier);
    virtual NSObject* valueForBinding(const char16_t* identifier);
    // ---- layout ----
    // The rectangle the border view covers, inside the outer padding of the element's frame.
    virtual NSRect borderRect() const;
    virtual void updateLayoutAll();
    // Lays out again only what changed since the last pass (see SUIHost::scheduleElementLayout);
    // false when the tree must be laid out whole (updateLayoutAll) instead.
    virtual bool updateStaleLayout();
    // A window element's window (the first layout run makes it); null for any other element.
    virtual NSWindow* window();
    // The radio groups of the tree (used at its root): group id -> the group's buttons. The
    // application empties it before it replaces a screen's content.
    virtual NSMutableDictionary* radioGroups();
    // The id cache (used at the root); clearCachedElementIds empties it.
    virtual IdCache& findElementWithIdMemoize();
    // ---- views ----
    // The element's outermost view (the first layout run makes it); null for a virtual element.
    virtual NSView* view();
    // The host shows the element: views made, initial focus placed, animations started.
    virtual void viewWillBeInstalled();
    // The host hid the element: its animations stop.
    virtual void viewHasBeenRemoved();
    virtual void releaseCachedObjectsInTree();
    // ---- stored object ----
    virtual void setStoredObject(NSObject* object);
    virtual NSObject* storedObject() const;
    // ---- animation ----
    virtual void startAnimatingAll();
    // ---- focus ----
    virtual bool isFocusable();
    // Its focus proxy is the first responder (or is the text field the window's field editor edits).
    virtual bool isFocused();
    // Asks the window, on the next turn of the run loop, to focus the element; false when it cannot
    // take the focus.
    virtual bool setFocus();
    // The element or the first descendant that is focusable and focused, or null.
    virtual SUIElement* focusedChild();
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
};
