#pragma once
// Reads a markup document into placeholder elements (FakeElements.h) that keep it as written: any
// tag name becomes a FakeElement (a RichText a FakeElementRichText), with no check against the
// registered element types; attributes are kept as written (bindings as "~x", literals that begin
// with "~" with their "~~"); defaults specifiers stay part of the tag; resources become
// FakeResources, numbered from 0 in each parse; "Sui-Include" stays an instruction, not expanded;
// annotation notes are kept for the translators. An element or attribute in any other namespace than
// the framework's is refused (no element has one, and it could not be written back).
#include <memory>

#include "sui/core/LocalizableStringTable.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/translation/FakeElements.h"

class SuiTranslatingParser : public ElementParser {
public:
    // The document at the path (a file), its root marked as such; null with the reader's message.
    std::unique_ptr<FakeElement> ReadFile(const WCHAR* path, SuiString* errorText);

protected:
    Element* CreateElement(const WCHAR* typeName) override;
    ElementResource* CreateResource(const WCHAR* name, const WCHAR** attributes) override;
    void ApplyDefaults(Element* element, const WCHAR* id) override;
    void SetProperty(Element* element, const WCHAR* name, const WCHAR* value) override;
    void BindProperty(Element* element, const WCHAR* name, const WCHAR* expression) override;
    void SetText(Element* element, const WCHAR* text) override;
    void Annotate(Element* element, const WCHAR* property, const WCHAR* note) override;
    void DeclareProperty(Element* element, const WCHAR** attributes) override;

private:
    // True, with the document's error, for a name in a namespace of the document's own.
    bool RefuseForeignName(const WCHAR* name);
    // Includes are kept, not read: no document is named, none is expanded.
    SuiString DocumentKey(const char16_t* identifier) override;
    bool Include(MarkupReader& reader, void* element, const char16_t* identifier, SuiString& error) override;

    int nextResource_ = 0;
};

// The placeholder tree of the markup file at the path; null (with the reader's message) when it
// does not parse.
std::unique_ptr<FakeElement> ExtractMarkupStrings(const WCHAR* path, SuiString* errorText);
// Adds the texts of the markup file at the path to the table (entries it holds already stay).
bool ExtractMarkupStrings(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText);
// The markup of a placeholder tree with the texts of the language where the table has them (no
// table: as written). False when a translation names a child its rich text does not hold: its
// place in the text says "<<< TRANSLATION ERROR>>>" and `errorText` names the translation.
bool WriteTranslatedMarkup(FakeElement& root, const LocalizableStringTable* table, int32_t language, SuiString& text,
                           SuiString* errorText);
// The markup file at the path written with the texts of the language (WriteTranslatedMarkup).
bool TranslateMarkup(const LocalizableStringTable& table, const WCHAR* path, int32_t language, SuiString& text,
                     SuiString* errorText);
