/*
 * Builds element trees from markup by acting as the builder for a MarkupReader: each public Parse
 * call funnels into Run, which hands bytes or a loaded resource to the reader, and the reader then
 * calls back StartElement, SetValue, AddText, EndElement and the others as it walks the document.
 * Elements come from the create hook, the type registry or the fallback, in that order, and are
 * attached to their parent as they start. Run snapshots the parent's children and tooltip first,
 * so that when the reader ends in error everything the parse added is destroyed and the tooltip is
 * restored. Includes are read by a fresh parser that shares the hooks and points back to the
 * outermost parser.
 */
#include "sui/win/core/ElementParser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "sui/core/SuiText.h"
#include "sui/core/SuiXmlParser.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/ResourceReference.h"

ElementParser::ElementParser() : reader_(*this) {}

ElementParser::~ElementParser() = default;

Element* ElementParser::ParseText(const WCHAR* text, Element* parent) {
    // A null text reads as an empty document; the length passed on is in bytes, the character
    // count times sizeof(WCHAR), with the UTF-16 flag set.
    const WCHAR* t = text ? text : u"";
    return Run(t, static_cast<size_t>(TextLength(t)) * sizeof(WCHAR), true, nullptr, parent);
}

Element* ElementParser::ParseBuffer(const void* bytes, size_t length, Element* parent) {
    return Run(bytes, length, false, nullptr, parent);
}

Element* ElementParser::ParseUtf8(const char* text, Element* parent) {
    const char* t = text ? text : "";
    // strlen gives the byte count, so the terminating zero is not part of the read.
    return Run(t, std::strlen(t), false, nullptr, parent);
}

Element* ElementParser::ParseResource(const WCHAR* identifier, Element* parent) {
    // A non-null identifier is what makes Run load a resource, so a null one is turned into an
    // empty string rather than passed through.
    return Run(nullptr, 0, false, identifier ? identifier : u"", parent);
}

Element* ElementParser::Run(const void* bytes, size_t length, bool utf16, const WCHAR* identifier, Element* parent) {
    // What the parent holds now, so that a failure removes exactly what this parse added.
    std::vector<Element*> before;
    ToolTip* toolTipBefore = parent ? parent->GetToolTip() : nullptr;
    // The parent's own tip, replaced by the document (a ToolTip child, or ToolTipText on a root
    // that stands for the parent), is held back until the read has succeeded. Only the outermost
    // read gives it back; an included document that fails fails its includer too.
    std::optional<ToolTipKeeper> keeper;
    // Only a parser with no outermost_ holds the parent's tooltip; Include sets outermost_ on
    // every included parser, so a nested read never takes or gives back the tooltip itself.
    if (outermost_ == nullptr) keeper.emplace(parent);
    try {
        // Children are compared by pointer afterwards, so the snapshot has to be taken before the
        // reader can add anything.
        if (parent)
            for (int i = 0; i < parent->GetChildCount(); ++i) before.push_back(parent->GetChild(i));
        if (identifier) {
            // The key is built from the same identifier before loading and is handed to the reader
            // together with the loaded data.
            SuiString key = DocumentKey(identifier);
            ResourceData data = LoadResourceData(ResourceReference(identifier), kMarkupResourceType);
            if (data.result != kSuiOk) {
                SuiString message;
                FormatResourceLoadError(data.result, identifier, message);
                // A resource that cannot be loaded still puts the reader into its error state, so
                // the HasError check below treats it like any failed read.
                reader_.FailToBegin(message.c_str());
            } else {
                reader_.Read(data.data, data.size, false, parent, key.c_str());
                // The resource data is freed only on the path where it was loaded.
                data.Free();
            }
        } else {
            reader_.Read(bytes, length, utf16, parent, nullptr);
        }
    } catch (const std::bad_alloc&) {
        // An allocation failure anywhere in the read becomes a reader error, so the same cleanup
        // below runs for it.
        reader_.StopWithError();
    }

    // The root is taken even on failure, because without a parent this is the only way to destroy
    // the part already built.
    auto* result = static_cast<Element*>(reader_.GetRoot());
    if (HasError()) {
        // With a parent, the parent owns everything that was attached, so only the added children
        // are destroyed; the keeper is passed only when this parser created it.
        if (parent) RemoveAddedChildren(parent, before, toolTipBefore, keeper ? &*keeper : nullptr);
        else delete result;
        result = nullptr;
    }
    return result;
}

void ElementParser::RemoveAddedChildren(Element* parent, const std::vector<Element*>& before, ToolTip* toolTipBefore,
                                        ToolTipKeeper* keeper) {
    // Walking from the last index down means each removal leaves the indices still to be visited
    // unchanged, and it destroys the newest children first.
    for (int i = parent->GetChildCount() - 1; i >= 0; --i) {
        Element* child = parent->GetChild(i);
        if (std::find(before.begin(), before.end(), child) != before.end()) continue;
        delete parent->RemoveChild(i);
    }
    // A changed tooltip is put back from the keeper for the outermost read, or cleared for an
    // included one.
    if (parent->GetToolTip() != toolTipBefore) parent->SetToolTip(keeper ? keeper->Take() : nullptr);
}

// ---- Elements -----------------------------------------------------------------------------------

void* ElementParser::StartElement(MarkupReader&, void* parentNode, const char16_t* type, bool isRoot) {
    auto* parent = static_cast<Element*>(parentNode);
    // The document describes the object that loads it.
    if (isRoot && parent && IsTopLevelElementType(type) && parent->CastTo(LookupElementTypeId(type))) return parent;
    // CreateElement may already have stopped the reader, and in that case the earlier error is
    // kept instead of this message.
    Element* element = CreateElement(type);
    if (!element) {
        if (!HasError()) {
            SuiString message;
            message.Format(u"Unknown element type '%1'.", type);
            ReportError(message.c_str());
        }
        return nullptr;
    }
    if (parent) {
        AddChild(parent, element);
        // An error right after AddChild means the parent refused the element and never took
        // ownership, so it is destroyed here.
        if (HasError()) {
            delete element;  // the parent refused it
            return nullptr;
        }
    }
    return element;
}

Element* ElementParser::CreateElement(const WCHAR* typeName) {
    // A null from the hook is not an error: the registry is asked next.
    if (createHook_)
        if (Element* made = createHook_(typeName, createHookArgument_)) return made;
    if (ElementFactory factory = LookupElementFactory(typeName)) {
        Element* made = factory();
        // A registered factory that makes nothing stops the read without a message.
        if (!made) StopWithError();
        return made;
    }
    // Without a fallback, or when the fallback also gives null, StartElement reports the unknown
    // type.
    return fallback_ ? fallback_->CreateUnknownElement(typeName) : nullptr;
}

void ElementParser::ApplyDefaults(MarkupReader&, void* element, const char16_t* id) {
    ApplyDefaults(static_cast<Element*>(element), id);
}

void ElementParser::SetValue(MarkupReader&, void* element, const char16_t* name, const char16_t* value) {
    SetProperty(static_cast<Element*>(element), name, value);
}

void ElementParser::Bind(MarkupReader&, void* element, const char16_t* name, const char16_t* expression) {
    BindProperty(static_cast<Element*>(element), name, expression);
}

void ElementParser::Annotate(MarkupReader&, void* element, const char16_t* property, const char16_t* note) {
    Annotate(static_cast<Element*>(element), property, note);
}

void ElementParser::AddText(MarkupReader&, void* element, const char16_t* text) {
    SetText(static_cast<Element*>(element), text);
}

// This runs after the element's attributes, text and children have all been handled.
void ElementParser::EndElement(MarkupReader&, void* element, void*) { static_cast<Element*>(element)->OnMarkupLoaded(); }

void ElementParser::SetProperty(Element* element, const WCHAR* name, const WCHAR* value) {
    int result = element->SetProperty(name, value);
    if (result == kSuiOk) return;
    // A fallback that returns true swallows the failure and the read goes on.
    if (fallback_ && fallback_->OnSetPropertyFailed(element, name, value, result)) return;
    SuiString message;
    // For example, Width="abc" refused as an invalid value gives the message "'abc' is not a valid
    // value for the 'Width' property."
    if (result == kSuiInvalidValue) message.Format(u"'%1' is not a valid value for the '%2' property.", value, name);
    else message.Assign(GetSuiResultMessage(result));
    ReportError(message.c_str());
}

void ElementParser::SetText(Element* element, const WCHAR* text) {
    int result = element->SetTextContent(text);
    if (result == kSuiOk) return;
    if (fallback_ && fallback_->OnSetTextFailed(element, text, result)) return;
    ReportError(GetSuiResultMessage(result));
}

void ElementParser::AddChild(Element* parent, Element* child) {
    int result = kSuiOk;
    // A ToolTip is not added as a child: it replaces the parent's tooltip, and result stays
    // kSuiOk.
    if (ToolTip* tip = child->As<ToolTip>()) {
        parent->SetToolTip(tip);
    } else {
        result = parent->AddChild(child);
    }
    if (result == kSuiOk) return;
    SuiString message;
    message.Format(u"Could not add the '%1' element as a child of the '%2' element (%3).", child->GetTypeName(),
                   parent->GetTypeName(), GetSuiResultMessage(result));
    ReportError(message.c_str());
}

// ---- Includes -----------------------------------------------------------------------------------

SuiString ElementParser::DocumentKey(const char16_t* identifier) {
    // The same data as ResourceReference::NamesSameAs tells it: a file by its path, else a module's
    // resource by its name, both without case.
    ResourceReference reference(identifier);
    SuiString key;
    // An identifier that is not a valid reference gives an empty key.
    if (!reference.IsValid()) return key;
    if (reference.HasPath()) {
        key.Assign(u"file ");
        key.Append(reference.GetPath());
    } else {
        // A module resource is keyed by the module handle written in hex, followed by the resource
        // name.
        key.Format(u"module %1!I64x! ", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(reference.GetModule())));
        key.Append(reference.GetResourceName());
    }
    // Lower-casing makes keys compare without case, so "C:\A.xml" and "c:\a.xml" both give "file
    // c:\a.xml".
    key.ToLower();
    return key;
}

bool ElementParser::Include(MarkupReader& reader, void* element, const char16_t* identifier, SuiString& error) {
    // The virtual MakeIncludedParser lets a subclass read its includes with a parser of its own
    // kind; getting null stops the read.
    std::unique_ptr<ElementParser> included(MakeIncludedParser());
    if (!included) {
        reader.StopWithError();
        return false;
    }
    included->createHook_ = createHook_;
    included->createHookArgument_ = createHookArgument_;
    included->fallback_ = fallback_;
    // Pointing at the outermost parser, rather than at this one, keeps every depth of include tied
    // to a single top-level parser and keeps the included Run from creating its own tooltip
    // keeper.
    included->outermost_ = &Outermost();
    // The included document is built into the element that holds the include; on failure its own
    // Run has already removed what it added, and only its error text is passed back to the
    // includer.
    if (included->ParseResource(identifier, static_cast<Element*>(element))) return true;
    error.Assign(included->GetErrorText());
    return false;
}
