/*
 * Implements the resources that markup declares (String, Bitmap and Defaults, each with an Id) and
 * the scopes that hold them: one per element, created on its first resource, plus a global scope
 * created on first add. A resource becomes read-only once a scope takes it, and a scope keeps at
 * most one resource per kind and id, with a later add replacing the earlier one. Lookup walks from
 * an element up through its parents and ends at the global scope. Defaults resources are applied
 * recursively through their bases under a depth limit and a shared application budget, with cycles
 * skipped.
 */
#include "sui/win/core/ElementResources.h"

#include <new>
#include <vector>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/MarkupDeclarations.h"
#include "sui/core/PropertyValues.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/FrameworkChanges.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

// The scope's list is built with this deleter, so resources held by a scope are destroyed through
// it.
void DeleteResource(void* resource) { delete static_cast<ElementResource*>(resource); }

// A "~" default binds the property, its names resolved from the target.
int BindDefault(Element* target, const WCHAR* property, const WCHAR* expression) {
    // The target is both the element that is bound and the one that names in the expression
    // resolve against; no error text is collected.
    return BindProperty(target, property, expression, target, nullptr);
}

// Replaceable through SetDefaultsBinder; while it is null, "~" defaults are skipped.
DefaultsBinder g_defaultsBinder = &BindDefault;

}  // namespace

// ---- ElementResource --------------------------------------------------------------------------

namespace {

const PropertyTable<ElementResource>& ResourceProperties() {
    using R = ElementResource;
    // Function-local statics, so the table is built on the first call.
    static const PropertyRow<R> rows[] = {
        Property<TextValue, R, &R::SetId, &R::GetId>(u"Id"),
    };
    static const PropertyTable<R> table(rows);
    return table;
}

}  // namespace

int ElementResource::SetProperty(const WCHAR* name, const WCHAR* value) {
    // Names the table does not hold are handed to the lambda, which passes them on to the base
    // class.
    return ResourceProperties().Set(*this, name, value, [&] { return ObjectWithProperties::SetProperty(name, value); });
}

int ElementResource::EnumeratePropertyNames(NameList& names) {
    ResourceProperties().Enumerate(names);
    return ObjectWithProperties::EnumeratePropertyNames(names);
}

bool ElementResource::GetProperty(const WCHAR* name, SuiString& value) {
    return ResourceProperties().Get(*this, name, value, [&] { return ObjectWithProperties::GetProperty(name, value); });
}

int ElementResource::SetId(const WCHAR* id) {
    // An id can be set only once; because " a " is trimmed to "a", an id that trims to empty
    // leaves id_ empty, and a later set is then still accepted.
    if (!id_.IsEmpty()) return kSuiSetOnlyOnce;
    if (!id_.Assign(id ? id : u"") || !id_.Trim()) return kSuiOutOfMemory;
    return kSuiOk;
}

// ---- String -----------------------------------------------------------------------------------

namespace {

const PropertyTable<StringElementResource>& StringProperties() {
    using R = StringElementResource;
    static const PropertyRow<R> rows[] = {
        Property<TextValue, R, &R::SetText, &R::GetText>(u"Text"),
    };
    static const PropertyTable<R> table(rows);
    return table;
}

}  // namespace

int StringElementResource::SetProperty(const WCHAR* name, const WCHAR* value) {
    return StringProperties().Set(*this, name, value, [&] { return ElementResource::SetProperty(name, value); });
}

int StringElementResource::EnumeratePropertyNames(NameList& names) {
    StringProperties().Enumerate(names);
    return ElementResource::EnumeratePropertyNames(names);
}

bool StringElementResource::GetProperty(const WCHAR* name, SuiString& value) {
    return StringProperties().Get(*this, name, value, [&] { return ElementResource::GetProperty(name, value); });
}

int StringElementResource::SetText(const WCHAR* text) {
    // Once a scope holds the resource, its text can no longer change.
    if (IsAdded()) return kSuiCannotChangeNow;
    return text_.Assign(text ? text : u"") ? kSuiOk : kSuiOutOfMemory;
}

// ---- Bitmap -----------------------------------------------------------------------------------

namespace {

const PropertyTable<BitmapElementResource>& BitmapProperties() {
    using R = BitmapElementResource;
    static const PropertyRow<R> rows[] = {
        Property<TextValue, R, &R::SetResourceId>(u"ResourceId"),
        Property<TextValue, R, &R::SetBase64Data>(u"Base64Data"),
    };
    static const PropertyTable<R> table(rows);
    return table;
}

// Maps the standard Base64 alphabet to 0–63 and gives -1 for anything else, including '=' and
// whitespace.
int Base64Sextet(WCHAR c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

}  // namespace

// Characters outside the alphabet are skipped, so line breaks and padding are ignored; each sextet
// adds 6 bits and a byte is written whenever 8 are gathered. For example, "TWFu" gives 19, 22, 5,
// 46, which yields 0x4D 0x61 0x6E.
int DecodeBase64Skipping(const WCHAR* text, uint8_t* out, int capacity) {
    if (!text || !out) return 0;
    int written = 0;
    uint32_t bits = 0;
    int pending = 0;  // bits gathered beyond the last whole byte
    for (const WCHAR* p = text; *p; ++p) {
        int sextet = Base64Sextet(*p);
        if (sextet < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(sextet);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            // Capacity is checked before each write, and the bytes that fit are returned.
            if (written == capacity) return written;
            out[written++] = static_cast<uint8_t>(bits >> pending);
            // Only the leftover low bits are kept, so bits never holds more than 12 bits before
            // the next shift.
            bits &= (1u << pending) - 1;
        }
    }
    return written;
}

int BitmapElementResource::SetProperty(const WCHAR* name, const WCHAR* value) {
    return BitmapProperties().Set(*this, name, value, [&] { return ElementResource::SetProperty(name, value); });
}

int BitmapElementResource::EnumeratePropertyNames(NameList& names) {
    BitmapProperties().Enumerate(names);
    return ElementResource::EnumeratePropertyNames(names);
}

bool BitmapElementResource::GetProperty(const WCHAR* name, SuiString& value) {
    return BitmapProperties().Get(*this, name, value, [&] { return ElementResource::GetProperty(name, value); });
}

int BitmapElementResource::SetResourceId(const WCHAR* identifier) {
    if (IsAdded()) return kSuiCannotChangeNow;
    // The old bitmap is released before loading; the result of the load is not checked, and kSuiOk
    // is returned either way.
    bitmap_.Release();
    bitmap_.Load(identifier);
    return kSuiOk;
}

int BitmapElementResource::SetBase64Data(const WCHAR* text) {
    if (IsAdded()) return kSuiCannotChangeNow;
    bitmap_.Release();
    int length = TextLength(text);
    if (length == 0) return kSuiOk;
    // Each output byte takes more than one input character, so a buffer of one byte per character
    // always holds the whole decoded output.
    auto* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
    if (!bytes) return kSuiOk;
    int decoded = DecodeBase64Skipping(text, bytes, length);
    if (decoded > 0) bitmap_.LoadFromMemory(bytes, decoded);
    delete[] bytes;
    return kSuiOk;
}

// ---- Defaults ---------------------------------------------------------------------------------

int DefaultsElementResource::SetProperty(const WCHAR* name, const WCHAR* value) {
    // Every name other than Id and Base becomes a stored default for the elements that apply this
    // resource.
    if (StringsEqual(name, u"Id")) return ElementResource::SetProperty(name, value);
    if (StringsEqual(name, u"Base")) return SetBase(value);
    return AddDefault(name, value);
}

int DefaultsElementResource::EnumeratePropertyNames(NameList& names) {
    // Only Base is listed; the stored defaults are not enumerated as properties.
    names.Append(u"Base");
    return ElementResource::EnumeratePropertyNames(names);
}

bool DefaultsElementResource::GetProperty(const WCHAR* name, SuiString& value) {
    return ElementResource::GetProperty(name, value);
}

int DefaultsElementResource::SetBase(const WCHAR* names) {
    if (IsAdded()) return kSuiCannotChangeNow;
    // Cleared first, so an invalid list or a failed append leaves no bases at all.
    bases_.Clear();
    std::vector<SuiString> split;
    try {
        // "A,,B", "A," and blank text are mistakes in a theme, not lists with empty names.
        if (!SplitDefaultsBases(names, split)) return kSuiInvalidValue;
    } catch (const std::bad_alloc&) {
        return kSuiOutOfMemory;
    }
    for (const SuiString& name : split) {
        if (!bases_.Append(name.c_str())) {
            bases_.Clear();
            return kSuiOutOfMemory;
        }
    }
    return kSuiOk;
}

int DefaultsElementResource::AddDefault(const WCHAR* property, const WCHAR* value) {
    if (IsAdded()) return kSuiCannotChangeNow;
    if (IsNullOrEmpty(property)) return kSuiNoSuchProperty;
    for (int i = 0; i < names_.GetCount(); ++i)
        if (names_.GetAt(i)->Equals(property)) return kSuiNoSuchProperty;
    if (!names_.Append(property)) return kSuiOutOfMemory;
    if (!values_.Append(value ? value : u"")) {
        // Names and values are parallel lists, so the name is removed again when its value cannot
        // be stored, keeping both lists the same length.
        names_.RemoveAt(names_.GetCount() - 1);
        return kSuiOutOfMemory;
    }
    return kSuiOk;
}

const WCHAR* DefaultsElementResource::GetDefaultName(int index) const {
    const SuiString* name = names_.GetAt(index);
    // A missing entry gives null rather than a string.
    return name ? name->c_str() : nullptr;
}

const WCHAR* DefaultsElementResource::GetDefaultValue(int index) const {
    const SuiString* value = values_.GetAt(index);
    return value ? value->c_str() : nullptr;
}

// ---- Scopes -----------------------------------------------------------------------------------

ResourceScope::ResourceScope() : resources_(&DeleteResource) {}

bool ResourceScope::Add(ElementResource* resource) {
    // Adding null succeeds and changes nothing.
    if (!resource) return true;
    // Make room first, so that a failed add leaves both the scope and the resource as they were.
    if (!resources_.Append(resource)) return false;
    // The loop stops before the entry just appended, and since each scope holds at most one
    // resource per kind and id, one match at most is found. For example, a scope holding String
    // "a" that gets a new String "a" ends up holding only the new one.
    for (int i = 0; i < resources_.GetCount() - 1; ++i) {
        ElementResource* old = GetAt(i);
        if (old->GetKind() == resource->GetKind() && StringsEqual(old->GetId(), resource->GetId())) {
            resources_.RemoveAt(i);
            delete old;
            break;
        }
    }
    // From here on, the resource's setters refuse changes.
    resource->MarkAdded();
    return true;
}

ElementResource* ResourceScope::Find(const WCHAR* id, ElementResource::Kind kind) const {
    // A resource without an id is never found.
    if (IsNullOrEmpty(id)) return nullptr;
    for (int i = 0; i < resources_.GetCount(); ++i) {
        ElementResource* resource = GetAt(i);
        if (resource->GetKind() == kind && StringsEqual(resource->GetId(), id)) return resource;
    }
    return nullptr;
}

namespace {

// Created on first need by GetGlobalResourceScope; FindGlobalResource reads it directly so that
// lookups never create it.
ResourceScope* g_globalScope = nullptr;

const WCHAR* StringOf(ElementResource* resource) {
    // The casts depend on the lookup having matched the kind; a missing string reads as empty and
    // a missing bitmap as null.
    return resource ? static_cast<StringElementResource*>(resource)->GetText() : u"";
}

BitmapRef* BitmapOf(ElementResource* resource) {
    return resource ? &static_cast<BitmapElementResource*>(resource)->GetBitmap() : nullptr;
}

template <class Resource>
Resource* MakeResource(const WCHAR* id) {
    auto* resource = new (std::nothrow) Resource;
    // A resource whose id cannot be set is destroyed, and the caller gets null.
    if (resource && resource->SetId(id) != kSuiOk) {
        delete resource;
        return nullptr;
    }
    return resource;
}

}  // namespace

ResourceScope* GetGlobalResourceScope() { return ObtainFrameworkSingleton(g_globalScope); }

bool AddGlobalResource(ElementResource* resource) {
    if (!resource) return true;
    ResourceScope* scope = GetGlobalResourceScope();
    if (!scope || !scope->Add(resource)) return false;
    // Listeners are told only after the scope has taken the resource.
    NotifyFrameworkChange(FrameworkChange::Settings);
    return true;
}

ElementResource* FindGlobalResource(const WCHAR* id, ElementResource::Kind kind) {
    // Looking up must not make the scope.
    return g_globalScope ? g_globalScope->Find(id, kind) : nullptr;
}

const WCHAR* FindGlobalStringResource(const WCHAR* id) { return StringOf(FindGlobalResource(id, ElementResource::kString)); }

DefaultsElementResource* FindGlobalDefaultsResource(const WCHAR* id) {
    return static_cast<DefaultsElementResource*>(FindGlobalResource(id, ElementResource::kDefaults));
}

BitmapRef* FindGlobalBitmapResource(const WCHAR* id) { return BitmapOf(FindGlobalResource(id, ElementResource::kBitmap)); }

bool AddGlobalStringResource(const WCHAR* id, const WCHAR* text) {
    if (IsNullOrEmpty(id)) return false;
    auto* resource = MakeResource<StringElementResource>(id);
    // Scope::Add leaves a refused resource untouched, so on any failure the resource is still
    // owned here and is destroyed.
    if (!resource || resource->SetText(text) != kSuiOk || !AddGlobalResource(resource)) {
        delete resource;
        return false;
    }
    return true;
}

bool AddGlobalBitmapResource(const WCHAR* id, const WCHAR* resourceIdentifier) {
    if (IsNullOrEmpty(id) || IsNullOrEmpty(resourceIdentifier)) return false;
    auto* resource = MakeResource<BitmapElementResource>(id);
    if (!resource || resource->SetResourceId(resourceIdentifier) != kSuiOk || !AddGlobalResource(resource)) {
        delete resource;
        return false;
    }
    return true;
}

// The previous binder is returned so the caller can restore it; passing null turns off "~"
// bindings in defaults.
DefaultsBinder SetDefaultsBinder(DefaultsBinder binder) {
    DefaultsBinder previous = g_defaultsBinder;
    g_defaultsBinder = binder;
    return previous;
}

// ---- The element's side -----------------------------------------------------------------------

bool Element::AddResource(ElementResource* resource) {
    if (!resource) return true;
    // The scope is created when the element gets its first resource.
    if (!resources_) resources_ = new (std::nothrow) ResourceScope;
    if (!resources_ || !resources_->Add(resource)) return false;
    // Elements may measure differently with the new resource.
    InvalidateLayout();
    return true;
}

ElementResource* Element::FindResource(const WCHAR* id, ElementResource::Kind kind) {
    if (IsNullOrEmpty(id)) return nullptr;
    // The nearest element's scope wins: this element first, then each ancestor, then the global
    // scope.
    for (Element* e = this; e; e = e->GetParent())
        if (e->resources_)
            if (ElementResource* found = e->resources_->Find(id, kind)) return found;
    return FindGlobalResource(id, kind);
}

const WCHAR* Element::FindStringResource(const WCHAR* id) { return StringOf(FindResource(id, ElementResource::kString)); }

DefaultsElementResource* Element::FindDefaultsResource(const WCHAR* id) {
    return static_cast<DefaultsElementResource*>(FindResource(id, ElementResource::kDefaults));
}

BitmapRef* Element::FindBitmapResource(const WCHAR* id) { return BitmapOf(FindResource(id, ElementResource::kBitmap)); }

bool Element::AddStringResource(const WCHAR* id, const WCHAR* text) {
    if (IsNullOrEmpty(id)) return false;
    auto* resource = MakeResource<StringElementResource>(id);
    if (!resource || resource->SetText(text) != kSuiOk || !AddResource(resource)) {
        delete resource;
        return false;
    }
    return true;
}

bool Element::AddBitmapResource(const WCHAR* id, const WCHAR* resourceIdentifier) {
    if (IsNullOrEmpty(id) || IsNullOrEmpty(resourceIdentifier)) return false;
    auto* resource = MakeResource<BitmapElementResource>(id);
    if (!resource || resource->SetResourceId(resourceIdentifier) != kSuiOk || !AddResource(resource)) {
        delete resource;
        return false;
    }
    return true;
}

namespace {

// The Defaults resources being applied, innermost last: a base that leads back to one of them is
// skipped, so a cycle of bases ends.
struct ApplyingDefaults {
    // Frames live on the call stack, one per nested ApplyDefaultsResource call, linked outward.
    const DefaultsElementResource* resource;
    const ApplyingDefaults* outer;

    bool Contains(const DefaultsElementResource* r) const {
        for (const ApplyingDefaults* a = this; a; a = a->outer)
            if (a->resource == r) return true;
        return false;
    }
};

// Stops at the first refusal: nothing more is applied once the budget is spent or a chain of
// bases runs too deep.
Element::DefaultsResult ApplyDefaultsResource(Element* target, const WCHAR* id, Element* lookup,
                                              const ApplyingDefaults* outer, int depth, int& remaining) {
    using Result = Element::DefaultsResult;
    DefaultsElementResource* resource = lookup->FindDefaultsResource(id);
    // A missing resource, or a base that leads back to one already being applied, is skipped as if
    // applied.
    if (!resource || (outer && outer->Contains(resource))) return Result::kApplied;
    if (depth > Element::kMaxDefaultsBaseDepth) return Result::kBasesTooDeep;
    if (remaining <= 0) return Result::kTooManyApplications;
    // Each resource applied costs one from the budget, bases included: Defaults A with Base B
    // costs 2.
    --remaining;
    ApplyingDefaults frame{resource, outer};
    const StringList& bases = resource->GetBases();
    // Bases are applied before the resource's own defaults, so its own values are set last.
    for (int i = 0; i < bases.GetCount(); ++i) {
        const Result result = ApplyDefaultsResource(target, bases.GetAt(i)->c_str(), lookup, &frame, depth + 1, remaining);
        if (result != Result::kApplied) return result;
    }
    for (int i = 0; i < resource->GetDefaultCount(); ++i) {
        const WCHAR* name = resource->GetDefaultName(i);
        const WCHAR* value = resource->GetDefaultValue(i);
        // Values are never null, because AddDefault stores an empty string for null; value[1] is
        // read only when value[0] is '~', so it stays within the string.
        if (value[0] == u'~' && value[1] != u'~') {
            // The results of binding and of SetProperty are ignored, so a default that fails does
            // not stop the ones after it.
            if (g_defaultsBinder) g_defaultsBinder(target, name, value + 1);
        } else {
            // "~~x" is the literal "~x".
            target->SetProperty(name, value[0] == u'~' ? value + 1 : value);
        }
    }
    return Result::kApplied;
}

}  // namespace

Element::DefaultsResult Element::ApplyDefaults(Element* target, const WCHAR* defaultsId, Element* lookup, int* remaining) {
    if (!target) return DefaultsResult::kApplied;
    int own = kMaxDefaultsApplications;
    // A null target does nothing, lookup falls back to the target itself, and without a shared
    // counter this call gets its own budget of kMaxDefaultsApplications.
    return ApplyDefaultsResource(target, defaultsId, lookup ? lookup : target, nullptr, 0, remaining ? *remaining : own);
}
