#pragma once
// The reader of markup documents, shared by both frameworks: it walks a document and hands its
// builder (each platform's element tree) what the document says, in document order:
// - elements in no namespace, by type, with the defaults specifier split off ("Text.Big.Bold":
//   the type Text, then the Defaults ids Big and Bold, each applied before the attributes);
// - attributes as values, "~x" as the binding of the expression x, "~~x" as the value "~x";
//   annotation attributes as notes;
// - text between tags with white space collapsed (each run of white space one space, none at
//   either end of a run) and glyph elements ("LineBreak", "EmDash"...) as the characters they
//   stand for; an element's text goes to the builder before each child element and at its end;
// - resource elements ("Resource.Kind" or the resources namespace) and Property declarations of
//   the expressions namespace, to the element they are in;
// - "<?Sui-Include ResourceId='...'?>", which the builder reads into the current element.
//
// The reader keeps the element stack; the elements are the builder's own objects, passed through
// as opaque pointers. A problem of the document is reported through SuiXmlParserBase::Problem:
// the builder either fails the read with it or reads past it, and then the reader leaves out what
// the problem concerns (a refused element with everything in it, an attribute, a glyph's
// attributes, text where none may be, an include, a defaults specifier segment). More than 256
// open elements and malformed XML always fail the read.
//
// Reads on one thread share one chain of the documents being read (a document read from inside
// another's read, through an include or otherwise, is part of it): documents read more than 16
// deep, or a document on the chain, are refused ("Includes are nested too deeply."), whether an
// include, a template or content an element loads asks for them; one outermost read reads at
// most 256 further documents and applies at most 10,000 Defaults resources (builders count
// them through RemainingDefaultsApplications), so that documents that include or name the same one
// many times cannot make the work grow without bound.
#include <cstddef>
#include <string>
#include <vector>

#include "sui/core/SuiString.h"
#include "sui/core/SuiXmlParser.h"

class MarkupReader;

// What a reader builds into. Each call may report a problem through the reader (reader.Problem),
// or stop the read (reader.ReportError, reader.StopWithError).
class MarkupBuilder {
public:
    virtual ~MarkupBuilder() = default;

    // The element of a type (the part of the name before any "."), made and joined to `parent`
    // (null for a document read on its own) as the builder's tree wants. `isRoot` for the
    // document's first element. Null when there is none: after a reported problem the element and
    // what it holds are left out.
    virtual void* StartElement(MarkupReader& reader, void* parent, const char16_t* type, bool isRoot) = 0;
    // One id of the element's defaults specifier, in order, before its attributes.
    virtual void ApplyDefaults(MarkupReader& reader, void* element, const char16_t* id) = 0;
    virtual void SetValue(MarkupReader& reader, void* element, const char16_t* name, const char16_t* value) = 0;
    virtual void Bind(MarkupReader& reader, void* element, const char16_t* name, const char16_t* expression) = 0;
    // A note for people: on the element (property null) or on one of its properties.
    virtual void Annotate(MarkupReader&, void*, const char16_t* /*property*/, const char16_t* /*note*/) {}
    // A run of the element's text (never empty).
    virtual void AddText(MarkupReader& reader, void* element, const char16_t* text) = 0;
    // The element's end tag; `parent` as given to StartElement.
    virtual void EndElement(MarkupReader& reader, void* element, void* parent) = 0;
    // A resource element (name as read, attributes in document order) inside the element.
    virtual void DeclareResource(MarkupReader& reader, void* element, const char16_t* name,
                                 const char16_t** attributes) = 0;
    // A Property element inside the element (or as the document's root when `element` is null).
    virtual void DeclareProperty(MarkupReader& reader, void* element, const char16_t** attributes) = 0;
    // Whom an include names, compared with the documents being read to find cycles: the same text
    // for the same document; an empty text names nothing and equals no document.
    virtual SuiString DocumentKey(const char16_t* identifier) = 0;
    // Reads the included document into the element; false with the reason in `error`.
    virtual bool Include(MarkupReader& reader, void* element, const char16_t* identifier, SuiString& error) = 0;
    // Whether to read past a problem (its positioned text, and the tag it concerns); by default
    // none is read past.
    virtual bool ReadPast(MarkupReader&, const char16_t* /*positioned*/, const char16_t* /*tag*/) { return false; }
};

class MarkupReader : public SuiXmlParserBase {
public:
    static constexpr int kMaxOpenElements = 256;
    static constexpr int kMaxIncludeDepth = 16;
    static constexpr int kMaxIncludes = 256;
    static constexpr int kMaxDefaultsApplications = 10000;

    explicit MarkupReader(MarkupBuilder& builder) : builder_(builder) { SetEndNamesWanted(false); }

    // Reads a document (UTF-16LE text with `utf16`) into `parent` (null: a document on its own).
    // `documentKey` names the document on the thread's chain (null for text of no document).
    // Answers whether it read; GetRoot is the parent, or the document's first element, even after
    // a failure (what to undo is the caller's).
    bool Read(const void* bytes, size_t length, bool utf16, void* parent, const char16_t* documentKey);
    // Fails a read that cannot begin (its data could not be had), with the message.
    void FailToBegin(const char16_t* message);

    void* GetRoot() const { return root_; }
    // The element the document's content currently goes to (the parent before the root).
    void* CurrentElement() const { return stack_.empty() ? nullptr : stack_.back().element; }
    using SuiXmlParserBase::IsRootStarted;
    // The tag whose event is being handled (the last one read), for messages.
    const char16_t* CurrentTag() const { return tagAt_ != kNoTagAt ? tags_.c_str() + tagAt_ : tagText_; }

    // The Defaults applications the current outermost read of this thread may still make; null
    // when no read runs on it.
    static int* RemainingDefaultsApplications();

protected:
    void OnStartElement(const char16_t* name, const char16_t** attributes) override;
    // The tag of an element that ends is on the reader's own stack: the name is not looked at.
    void OnEndElement(const char16_t* name) override;
    void OnCharacterData(const char16_t* text, int length) override;
    // White space where it adds nothing (the indentation between tags), and text being skipped.
    bool IgnoresText(const char* utf8, int length) noexcept override;
    void OnProcessingInstruction(const char16_t* target, const char16_t** attributes) override;
    bool ReadPastProblem(const char16_t* positioned) override;

private:
    enum class Kind { None, Element, Glyph, Resource, Property };
    struct Entry {
        void* element = nullptr;
        void* parent = nullptr;  // as given to StartElement
        size_t tagStart = 0;     // the element's tag in tags_
        bool counted = false;    // among the thread's open elements
    };

    void StartResource(const char16_t* name, const char16_t** attributes);
    void StartPropertyDeclaration(const char16_t* name, const char16_t** attributes);
    void StartGlyph(const char16_t* name, const char16_t* text, const char16_t** attributes);
    void StartUiElement(const char16_t* name, const char16_t** attributes);
    void ApplySpecifier(void* element, const char16_t* specifier);
    void ApplyAttributes(void* element, const char16_t** attributes);
    // Hands the text gathered for the innermost element to the builder.
    void Flush();
    void Include(void* current, const char16_t* identifier);
    void DispatchStart(const char16_t* name, const char16_t** attributes);
    // The tag for messages becomes a copy of the text (which may not outlive the event).
    void KeepTag(const char16_t* text);
    // Leaves out the element just started and everything in it.
    void Skip() { skipDepth_ = 1; }
    void Pop();

    MarkupBuilder& builder_;
    std::vector<Entry> stack_;
    // The tags of the open elements, each terminated, innermost last, up to tagsEnd_; an ended
    // element's tag stays readable beyond it until the next tag is written there.
    std::u16string tags_;
    size_t tagsEnd_ = 0;
    // The text gathered for the innermost element (only it gathers: its parent's text went to the
    // builder when it started), and whether it ends with a glyph's characters.
    std::u16string pendingText_;
    bool endsWithGlyph_ = false;
    // Where a text's white space is collapsed before it joins pendingText_ (only grows).
    std::vector<char16_t> collapsed_;
    // Reused texts: the text handed to the builder, an element's type, a defaults id.
    std::u16string flushedText_;
    std::u16string type_;
    std::u16string defaultsId_;
    void* root_ = nullptr;
    Kind kind_ = Kind::None;
    int skipDepth_ = 0;
    // Text inside a glyph, resource or Property element is one problem, however expat splits it.
    bool leafTextReported_ = false;
    // The tag whose event is being handled, for the problems read past: the name as read while
    // its start is handled, then an element's tag in tags_ (at tagAt_), or a copy of a leaf
    // element's name; nothing is copied for the elements of the tree.
    static constexpr size_t kNoTagAt = static_cast<size_t>(-1);
    const char16_t* tagText_ = u"";
    size_t tagAt_ = kNoTagAt;
    std::u16string tagCopy_;
};

// The text a glyph element stands for, or null for a name that is no glyph.
const char16_t* GlyphText(const char16_t* name);
