#pragma once
// Named resources that markup declares inside an element or in a resource file: strings, bitmaps,
// colours and property defaults. A resource declared in an element belongs to that element's scope
// and is seen by the element and its descendants; resource files fill the process-wide global
// scope. A lookup walks from an element up through its ancestors' scopes to the global scope, so a
// nearer declaration hides a farther one. Once in a scope a resource is sealed: its value
// properties answer 10.
#include "sui/core/PtrArray.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/BitmapRef.h"
#include "sui/win/core/Properties.h"

class Element;

class ElementResource : public ObjectWithProperties {
public:
    enum Kind : int32_t { kString = 0, kDefaults = 1, kColor = 2, kBitmap = 3 };

    explicit ElementResource(Kind kind) : kind_(kind) {}
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    Kind GetKind() const { return kind_; }
    // Stored without white space at either end; 5 once an Id is set.
    int SetId(const WCHAR* id);
    const WCHAR* GetId() const { return id_.c_str(); }
    bool IsAdded() const { return added_; }
    void MarkAdded() { added_ = true; }

private:
    Kind kind_;
    SuiString id_;
    bool added_ = false;
};

class StringElementResource : public ElementResource {
public:
    StringElementResource() : ElementResource(kString) {}
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }

private:
    SuiString text_;
};

class BitmapElementResource : public ElementResource {
public:
    BitmapElementResource() : ElementResource(kBitmap) {}
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    // The bitmap named by a resource identifier.
    int SetResourceId(const WCHAR* identifier);
    // A bitmap from Base64 image data (characters outside the Base64 alphabet are skipped).
    int SetBase64Data(const WCHAR* text);
    BitmapRef& GetBitmap() { return bitmap_; }

private:
    BitmapRef bitmap_;
};

// Property defaults applied to an element by Id: the names of base Defaults resources, applied
// first, then {property, value} pairs in document order. Every attribute other than Id and Base
// becomes a pair.
class DefaultsElementResource : public ElementResource {
public:
    DefaultsElementResource() : ElementResource(kDefaults) {}
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    // A list of Defaults names separated by ",", each trimmed; 10 once added.
    int SetBase(const WCHAR* names);
    // A pair; 3 when the property already has a default, 10 once added.
    int AddDefault(const WCHAR* property, const WCHAR* value);

    const StringList& GetBases() const { return bases_; }
    int GetDefaultCount() const { return names_.GetCount(); }
    const WCHAR* GetDefaultName(int index) const;
    const WCHAR* GetDefaultValue(int index) const;

private:
    StringList bases_;
    StringList names_;
    StringList values_;
};

// An ordered list of owned resources.
class ResourceScope : public PooledObject {
public:
    ResourceScope();
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

    // Takes the resource, replacing (deleting) one of the same kind and Id, and seals it. A null
    // resource answers true; false when the list cannot grow (the resource stays with the caller).
    bool Add(ElementResource* resource);
    // The resource of that kind with exactly that Id; null for an empty id.
    ElementResource* Find(const WCHAR* id, ElementResource::Kind kind) const;
    int GetCount() const { return resources_.GetCount(); }
    ElementResource* GetAt(int index) const { return static_cast<ElementResource*>(resources_.GetAt(index)); }

private:
    OwningPtrArray resources_;
};

// The process-wide scope of resource files; made on first use, emptied at framework shutdown.
// Null without a running framework.
ResourceScope* GetGlobalResourceScope();
// Adds to the global scope; after a successful add the framework's settings change runs.
bool AddGlobalResource(ElementResource* resource);
ElementResource* FindGlobalResource(const WCHAR* id, ElementResource::Kind kind);
// "" when missing.
const WCHAR* FindGlobalStringResource(const WCHAR* id);
DefaultsElementResource* FindGlobalDefaultsResource(const WCHAR* id);
BitmapRef* FindGlobalBitmapResource(const WCHAR* id);
// Conveniences: an empty id (or resource identifier) adds nothing; a resource that cannot be added
// is deleted.
bool AddGlobalStringResource(const WCHAR* id, const WCHAR* text);
bool AddGlobalBitmapResource(const WCHAR* id, const WCHAR* resourceIdentifier);

// How a Defaults value written "~expression" binds the target's property: BindProperty in the
// target's context unless replaced (a null binder skips such defaults). Answers a result code
// (not reported).
using DefaultsBinder = int (*)(Element* target, const WCHAR* property, const WCHAR* expression);
DefaultsBinder SetDefaultsBinder(DefaultsBinder binder);

// Decodes Base64 text, skipping characters outside the alphabet (white space, line breaks,
// padding); answers the number of bytes written to `out` (room for TextLength(text) bytes suffices).
int DecodeBase64Skipping(const WCHAR* text, uint8_t* out, int capacity);
