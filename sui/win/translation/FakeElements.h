#pragma once
// The placeholder tree of a markup document read for translation work (SuiTranslatingParser):
// elements that keep the markup as written instead of building controls, so that every
// translatable text can be collected into a string table and the markup written back, optionally
// with the texts of one language put in.
//
// Texts go into the table with every "%" doubled (so that the "%1" of a rich text's child stays
// apart from a percent sign of the text) and come back with "%%" as "%". Localizable are the
// literal values of the attributes Text, Title, SableDialogTitle, ViewName, ViewShortName, ViewMenu
// and ToolTipText (a value bound to an expression, "~x", is not; "~~x" is the literal "~x"), and
// the text of every element. A rich text is one entry: its text ranges, with each other child as
// "%1", "%2"... and the children's texts in the Substitutions ("%1=here;"); each such child's own
// texts are entries of their own with the rich text as context and "%N" as position.
#include <vector>

#include "sui/core/LocalizableStringTable.h"
#include "sui/win/core/ElementResources.h"
#include "sui/win/core/Panels.h"

class FakeElement;

// What writing markup back needs: the table and language (none: the texts as written), the text
// written, and the problems met (a translation that names a child the element does not have).
struct FakeMarkupWriter {
    const LocalizableStringTable* table = nullptr;
    int32_t lcid = 0;
    SuiString out;
    SuiString problems;
    bool failed = false;

    // The text of a key in the language, or null.
    const char16_t* Translate(const char16_t* text, const char16_t* substitutions, const char16_t* context,
                              const char16_t* position) const;
    void Problem(const SuiString& message);
};

// A resource element as written: its type ("String" of "Resource.String" or of the resources
// namespace) and attributes; its Id in the element's scope comes from a counter of the parse.
class FakeResource : public StringElementResource {
public:
    FakeResource(const WCHAR* type, const WCHAR** attributes, int serial);
    const WCHAR* GetResourceType() const { return type_.c_str(); }
    int GetAttributeCount() const { return static_cast<int>(names_.size()); }
    const WCHAR* GetAttributeName(int index) const { return names_[static_cast<size_t>(index)].c_str(); }
    const WCHAR* GetAttributeValue(int index) const { return values_[static_cast<size_t>(index)].c_str(); }

private:
    SuiString type_;
    std::vector<SuiString> names_, values_;
};

class FakeElement : public MultiChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit FakeElement(const WCHAR* tag);

    // ---- What the parser records ----
    // Appends "." and the name of a defaults specifier to the tag.
    void AppendSpecifier(const WCHAR* name);
    // A value as written in the markup ("~x" for a binding, "~~x" for the literal "~x").
    void AddAttribute(const WCHAR* name, const WCHAR* value);
    // A note for people on the element (attribute null) or one of its attributes.
    void AddNote(const WCHAR* attribute, const WCHAR* note);
    // An expression property declared on the element: its name and value attribute as written.
    void AddDataProperty(const WCHAR* name, const WCHAR* valueAttribute, const WCHAR* value);
    int SetTextContent(const WCHAR*) override { return kSuiCannotContainText; }

    const WCHAR* GetTag() const { return tag_.c_str(); }
    int GetAttributeCount() const { return static_cast<int>(attributes_.size()); }
    const WCHAR* GetAttributeName(int index) const { return attributes_[static_cast<size_t>(index)].name.c_str(); }
    const WCHAR* GetAttributeValue(int index) const { return attributes_[static_cast<size_t>(index)].value.c_str(); }
    // The note of the attribute (null: the element's own note), or "".
    const WCHAR* GetNote(const WCHAR* attribute) const;

    // ---- Translation work ----
    // Adds the element's texts (and its children's) to the table; 0 or the first failed add's result.
    virtual int ExtractStrings(LocalizableStringTable& table, const WCHAR* context, const WCHAR* position);
    // The element's markup, indented by `indent` levels (-1: inline), followed by a line break when
    // `lineBreak`; texts translated as the writer's table gives them, in the context given.
    virtual void WriteMarkup(FakeMarkupWriter& writer, int indent, bool lineBreak, const WCHAR* context,
                             const WCHAR* position);
    virtual void WriteAttributes(FakeMarkupWriter& writer);
    virtual void WriteResources(FakeMarkupWriter& writer, int indent);
    virtual void WriteDataProperties(FakeMarkupWriter& writer, int indent);
    virtual void WriteChildren(FakeMarkupWriter& writer, int indent, const WCHAR* context, const WCHAR* position);
    // Whether the content goes on lines of its own: with resources or expression properties, or when
    // `wanted` and no text is among the children (text and elements are written on one line).
    virtual bool NeedsLineBreaks(bool wanted);

    // The text of the element for a rich text's substitutions: its text ranges, and "%N" for each
    // other child.
    virtual SuiString BuildText();
    bool IsRoot() const { return isRoot_; }
    void SetRoot(bool root) { isRoot_ = root; }

protected:
    struct Attribute {
        SuiString name, value;
        bool localizable = false;
    };
    struct Note {
        SuiString attribute, text;
    };
    struct DataProperty {
        SuiString name, valueAttribute, value;
    };
    bool HasTextChild();

    SuiString tag_;
    std::vector<Attribute> attributes_;
    std::vector<Note> notes_;
    std::vector<DataProperty> dataProperties_;
    bool isRoot_ = false;
};

// A run of character data (glyph elements already the characters they stand for).
class FakeElementTextRange : public FakeElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit FakeElementTextRange(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    int ExtractStrings(LocalizableStringTable& table, const WCHAR* context, const WCHAR* position) override;
    void WriteMarkup(FakeMarkupWriter& writer, int indent, bool lineBreak, const WCHAR* context,
                     const WCHAR* position) override;
    SuiString BuildText() override;

private:
    SuiString text_;
};

// A rich text: one entry for all of its text, its other children as "%1", "%2"...
class FakeElementRichText : public FakeElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    FakeElementRichText() : FakeElement(u"RichText") {}
    int ExtractStrings(LocalizableStringTable& table, const WCHAR* context, const WCHAR* position) override;
    void WriteChildren(FakeMarkupWriter& writer, int indent, const WCHAR* context, const WCHAR* position) override;
    // The text and the substitutions list ("%1=text;" per numbered child, ";" doubled inside).
    void BuildTexts(SuiString& text, SuiString& substitutions);
    // Empty when the text reads back as it was built; else why it cannot: a child's number is
    // followed straight by a digit while the longer number names a child too ("%1" then "0 GHz"
    // among ten children is "%10 GHz", which stands for child 10 as well). Extracting such a rich
    // text fails (AmbiguousRichTextResult) and writing it is a problem of the writer's.
    SuiString NumberingProblem();
};

// The result of extracting a rich text whose text cannot tell a child's number from the digits
// after it.
int AmbiguousRichTextResult();
// The NumberingProblem of the first rich text in the tree that has one; empty when none has.
SuiString FindRichTextNumberingProblem(FakeElement& root);

// An include instruction, kept (not expanded) with its attributes.
class FakeProcessingInstruction : public FakeElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit FakeProcessingInstruction(const WCHAR* target) : FakeElement(target) {}
    int ExtractStrings(LocalizableStringTable&, const WCHAR*, const WCHAR*) override { return 0; }
    void WriteMarkup(FakeMarkupWriter& writer, int indent, bool lineBreak, const WCHAR* context,
                     const WCHAR* position) override;
    SuiString BuildText() override { return SuiString(); }
};

// Markup text: XML escapes, then line breaks and no-break spaces as their glyph elements and the
// white space the reader would collapse as Space elements.
void AppendMarkupText(SuiString& out, const WCHAR* text, int count);
