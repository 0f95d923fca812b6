#pragma once
// Builds Windows element trees from markup documents: the builder of the shared markup reader
// (sui/core/MarkupReader.h, which says what a document holds and the limits of a read). Elements
// are made by their registered type (or the create-element hook, or the fallback); the Defaults
// ids of a specifier are applied before the attributes; attributes set properties and "~x" binds
// one to the expression x; resource elements join the element's resource scope; Property
// declares a named expression property; a ToolTip element becomes its parent's tooltip; the text
// of an element is set run by run; "Sui-Include" reads the document a resource identifier names
// into the current element, through a parser of the same kind (MakeIncludedParser).
//
// Given a parent, the document's content is built into it and the parent is answered; a root of a
// top-level type that the parent can be cast to stands for the parent itself (its attributes set
// the parent's properties). Without one the document's root element is answered, owned by the
// caller. Every problem fails the parse: null is answered and GetErrorText tells why; every element
// the parse added to the parent is removed and destroyed, newest first, while the parent's other
// children stay as they were, and a tooltip the document replaced is given back; properties
// already set on a parent that the root stood for are NOT undone. Once a parent accepted a child
// the parent owns it, even when the parse then fails for want of memory.
#include "sui/core/MarkupReader.h"
#include "sui/win/core/Element.h"

class ElementResource;

// Consulted for names the registry does not know and for properties the elements refuse (a tool
// that checks documents while element classes are missing, an editor that keeps unknown markup).
class IElementParserFallback {
public:
    virtual ~IElementParserFallback() = default;
    // A new element for an unknown type name, or null (then "Unknown element type").
    virtual Element* CreateUnknownElement(const WCHAR* typeName) = 0;
    // True when the failure is handled and the parse goes on.
    virtual bool OnSetPropertyFailed(Element* element, const WCHAR* name, const WCHAR* value, int result) = 0;
    virtual bool OnSetTextFailed(Element* element, const WCHAR* text, int result) = 0;
};

class ElementParser : private MarkupBuilder {
public:
    // Makes the element for a type name before the registry is asked; null lets the registry decide.
    using CreateElementHook = Element* (*)(const WCHAR* typeName, void* argument);

    static constexpr int kMaxOpenElements = MarkupReader::kMaxOpenElements;
    static constexpr int kMaxIncludeDepth = MarkupReader::kMaxIncludeDepth;
    static constexpr int kMaxIncludes = MarkupReader::kMaxIncludes;

    ElementParser();
    ~ElementParser() override;
    ElementParser(const ElementParser&) = delete;
    ElementParser& operator=(const ElementParser&) = delete;

    Element* ParseText(const WCHAR* text, Element* parent);
    Element* ParseBuffer(const void* bytes, size_t length, Element* parent);
    Element* ParseResource(const WCHAR* identifier, Element* parent);
    Element* ParseUtf8(const char* text, Element* parent);

    void SetCreateElementHook(CreateElementHook hook, void* argument) {
        createHook_ = hook;
        createHookArgument_ = argument;
    }
    void SetFallback(IElementParserFallback* fallback) { fallback_ = fallback; }

    bool HasError() const { return reader_.HasError(); }
    const WCHAR* GetErrorText() const { return reader_.GetErrorText(); }
    void ReportError(const WCHAR* text) { reader_.ReportError(text); }
    void StopWithError() { reader_.StopWithError(); }
    int GetVersion() const { return reader_.GetVersion(); }

protected:
    virtual Element* CreateElement(const WCHAR* typeName);
    // A resource object from a resource element, or null with the error reported.
    virtual ElementResource* CreateResource(const WCHAR* name, const WCHAR** attributes);
    // One Defaults id of an element's specifier.
    virtual void ApplyDefaults(Element* element, const WCHAR* id);
    virtual void SetProperty(Element* element, const WCHAR* name, const WCHAR* value);
    virtual void BindProperty(Element* element, const WCHAR* name, const WCHAR* expression);
    virtual void SetText(Element* element, const WCHAR* text);
    virtual void AddChild(Element* parent, Element* child);
    virtual void Annotate(Element*, const WCHAR*, const WCHAR*) {}
    // The parser of an included document (the same hooks are then given to it).
    virtual ElementParser* MakeIncludedParser() { return new ElementParser; }
    // Declares the Property element's expression property on the element.
    virtual void DeclareProperty(Element* element, const WCHAR** attributes);

    Element* CurrentElement() const { return static_cast<Element*>(reader_.CurrentElement()); }
    bool IsRootStarted() const { return reader_.IsRootStarted(); }

private:
    // ---- The reader's builder ----
    void* StartElement(MarkupReader& reader, void* parent, const char16_t* type, bool isRoot) override;
    void ApplyDefaults(MarkupReader& reader, void* element, const char16_t* id) override;
    void SetValue(MarkupReader& reader, void* element, const char16_t* name, const char16_t* value) override;
    void Bind(MarkupReader& reader, void* element, const char16_t* name, const char16_t* expression) override;
    void Annotate(MarkupReader& reader, void* element, const char16_t* property, const char16_t* note) override;
    void AddText(MarkupReader& reader, void* element, const char16_t* text) override;
    void EndElement(MarkupReader& reader, void* element, void* parent) override;
    void DeclareResource(MarkupReader& reader, void* element, const char16_t* name, const char16_t** attributes) override;
    void DeclareProperty(MarkupReader& reader, void* element, const char16_t** attributes) override;
    SuiString DocumentKey(const char16_t* identifier) override;
    bool Include(MarkupReader& reader, void* element, const char16_t* identifier, SuiString& error) override;

    Element* Run(const void* bytes, size_t length, bool utf16, const WCHAR* identifier, Element* parent);
    void RemoveAddedChildren(Element* parent, const std::vector<Element*>& before, ToolTip* toolTipBefore,
                             ToolTipKeeper* keeper);
    // The parser of the outermost document this one reads for (itself when it reads no include).
    ElementParser& Outermost() { return outermost_ ? *outermost_ : *this; }

    MarkupReader reader_;
    CreateElementHook createHook_ = nullptr;
    void* createHookArgument_ = nullptr;
    IElementParserFallback* fallback_ = nullptr;
    ElementParser* outermost_ = nullptr;
};
