#pragma once
// Builds element trees from markup documents. Elements in no namespace are UI elements named by
// their registered type, optionally followed by defaults specifiers ("Text.Big.Bold"); resource
// elements ("Resource.String", or the resources namespace) join the enclosing element's resource
// scope; the expressions namespace's Property declares a named expression property; glyph elements
// ("LineBreak", "EmDash"...) stand for characters of the text; attributes set properties, "~x"
// binds one to the expression x and "~~x" sets the text "~x"; annotation attributes are notes for
// people; text between tags is the element's text with white space collapsed; the instruction
// "Sui-Include" places another document, named by a resource identifier, at its position.
//
// Given a parent, the document's content is built into it and the parent is answered; a root of a
// top-level type that the parent can be cast to stands for the parent itself (its attributes set
// the parent's properties). Without one the document's root element is answered, owned by the
// caller. On failure null is answered and GetErrorText tells why: every element the parse added to
// the parent is removed and destroyed, newest first, while the parent's other children stay as
// they were; properties already set on a parent that the root stood for are NOT undone.
//
// Limits: more than 256 open elements fail with "Elements are nested too deeply."; includes more
// than 16 deep, or of a document that is being parsed already (a document including itself,
// directly or through others), fail as "Error in included file '<id>' (Includes are nested too
// deeply.)." One read (with everything it includes) may include at most 256 documents and apply at
// most 10,000 Defaults resources, bases counted: documents that include or name the same one many
// times cannot make the work grow without bound. Once a parent accepted a child the parent owns
// it, even when the parse then fails for want of memory.
#include <vector>

#include "sui/win/core/Element.h"
#include "sui/win/core/SuiXmlParser.h"

class ElementResource;
class ResourceReference;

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

struct ElementParserEntry {
    Element* element = nullptr;
    SuiString pendingText;
    bool endsWithGlyph = false;
};

class ElementParser : public SuiXmlParserBase {
public:
    // Makes the element for a type name before the registry is asked; null lets the registry decide.
    using CreateElementHook = Element* (*)(const WCHAR* typeName, void* argument);

    static constexpr int kMaxOpenElements = 256;
    static constexpr int kMaxIncludeDepth = 16;
    static constexpr int kMaxIncludes = 256;

    ElementParser() = default;
    ~ElementParser() override;

    Element* ParseText(const WCHAR* text, Element* parent);
    Element* ParseBuffer(const void* bytes, size_t length, Element* parent);
    Element* ParseResource(const WCHAR* identifier, Element* parent);
    Element* ParseUtf8(const char* text, Element* parent);

    void SetCreateElementHook(CreateElementHook hook, void* argument) {
        createHook_ = hook;
        createHookArgument_ = argument;
    }
    void SetFallback(IElementParserFallback* fallback) { fallback_ = fallback; }

protected:
    enum class Kind { None, Element, Glyph, Resource, Property };

    void OnStartElement(const WCHAR* name, const WCHAR** attributes) override;
    void OnEndElement(const WCHAR* name) override;
    void OnCharacterData(const WCHAR* text, int length) override;
    void OnProcessingInstruction(const WCHAR* target, const WCHAR** attributes) override;

    virtual Element* CreateElement(const WCHAR* typeName);
    // A resource object from a resource element, or null with the error reported.
    virtual ElementResource* CreateResource(const WCHAR* name, const WCHAR** attributes);
    virtual void ApplyDefaults(Element* element, const WCHAR* specifier);
    virtual void SetProperty(Element* element, const WCHAR* name, const WCHAR* value);
    virtual void BindProperty(Element* element, const WCHAR* name, const WCHAR* expression);
    virtual void SetText(Element* element, const WCHAR* text);
    virtual void AddChild(Element* parent, Element* child);
    virtual void HandleProcessingInstruction(Element* current, const WCHAR* target, const WCHAR** attributes);
    virtual void Annotate(Element*, const WCHAR*, const WCHAR*) {}
    // The parser of an included document (the same hooks and limits are then given to it).
    virtual ElementParser* MakeIncludedParser() { return new ElementParser; }
    // Declares the Property element's expression property on the element.
    virtual void DeclareProperty(Element* element, const WCHAR** attributes);

    Element* CurrentElement() const { return stack_.empty() ? nullptr : stack_.back().element; }
    // The Defaults applications the current read may still make (for Element::ApplyDefaults).
    int* RemainingDefaultsApplications() { return &Budget().defaultsApplications; }

private:
    // The work of one top-level read, shared with the parsers of the documents it includes, and
    // the tip its parent had: replaced by a tip of the document, it is kept until the read has
    // succeeded, so that a failed read can give it back.
    struct ReadBudget {
        int includes = 0;
        int defaultsApplications = Element::kMaxDefaultsApplications;
        Element* parent = nullptr;
        ToolTip* parentToolTip = nullptr;
        ToolTip* displacedToolTip = nullptr;
    };
    ReadBudget& Budget() { return sharedBudget_ ? *sharedBudget_ : ownBudget_; }

    Element* Run(const void* bytes, size_t length, bool utf16, const WCHAR* identifier, Element* parent);
    void StartResource(const WCHAR* name, const WCHAR** attributes);
    void StartPropertyDeclaration(const WCHAR* name, const WCHAR** attributes);
    void StartGlyph(const WCHAR* name, const WCHAR* text, const WCHAR** attributes);
    void StartUiElement(const WCHAR* name, const WCHAR** attributes);
    void ApplyAttributes(Element* element, const WCHAR** attributes);
    void Flush(ElementParserEntry& entry);
    void Include(Element* current, const WCHAR* identifier);
    bool AddResourceTo(Element* element, ElementResource* resource);
    void RemoveAddedChildren(Element* parent, const std::vector<Element*>& before, ToolTip* toolTipBefore,
                             ToolTip* restoredToolTip);
    int OpenElementCount() const;

    Element* root_ = nullptr;
    std::vector<ElementParserEntry> stack_;
    Kind kind_ = Kind::None;
    CreateElementHook createHook_ = nullptr;
    void* createHookArgument_ = nullptr;
    IElementParserFallback* fallback_ = nullptr;
    bool hasParent_ = false;
    // Identifiers of the documents being parsed, outermost first (this one's last, when it has one).
    std::vector<const ResourceReference*> includeChain_;
    // Elements already open around this document in the documents that include it.
    int enclosingOpenElements_ = 0;
    ReadBudget ownBudget_;
    ReadBudget* sharedBudget_ = nullptr;  // the including read's, for an included document
};

// The text a glyph element stands for, or null for a name that is no glyph.
const WCHAR* GlyphText(const WCHAR* name);
