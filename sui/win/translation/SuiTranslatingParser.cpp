/*
 * Turns a markup file into a tree of placeholder elements and back into markup, optionally with
 * translated texts. The base ElementParser drives the reading: ParseResource calls the protected
 * overrides here, which create FakeElements, FakeResources, text ranges and include instructions
 * instead of real elements. Errors go through ReportError or StopWithError, and the reader's
 * HasError and GetErrorText carry them to the caller. ExtractMarkupStrings gathers the tree's
 * texts into a LocalizableStringTable, WriteTranslatedMarkup writes the tree through a
 * FakeMarkupWriter, and TranslateMarkup runs the two in sequence.
 */
#include "sui/win/translation/SuiTranslatingParser.h"

#include <new>

#include "sui/core/MarkupDeclarations.h"
#include "sui/core/SuiText.h"

namespace {

// Gives null for a null element, so every override that uses it skips its work rather than
// failing.
FakeElement* AsFake(Element* element) { return element ? element->As<FakeElement>() : nullptr; }

// The reader gives a name in a namespace of the document's own as the namespace's text, ":" and the
// local name. No element type or property of the framework has such a name, and written back as it
// came it would not be markup: such a document is refused.
bool IsForeignName(const WCHAR* name) { return FindChar(name, u':') >= 0; }

}  // namespace

// A true result means the error is already reported and the caller must return without creating or
// adding anything.
bool SuiTranslatingParser::RefuseForeignName(const WCHAR* name) {
    if (!IsForeignName(name)) return false;
    SuiString message;
    message.Format(u"'%1' is in a namespace the screens do not use.", name);
    ReportError(message.c_str());
    return true;
}

// The error text is cleared first, so a successful read leaves it empty, and resource numbering
// restarts at 0 for this parse.
std::unique_ptr<FakeElement> SuiTranslatingParser::ReadFile(const WCHAR* path, SuiString* errorText) {
    if (errorText) errorText->Empty();
    nextResource_ = 0;
    SuiString identifier(u"file:");
    identifier.Append(path ? path : u"");
    // Owned from the start, so a root that is not a FakeElement is freed on the early return.
    std::unique_ptr<Element> root(ParseResource(identifier.c_str(), nullptr));
    FakeElement* fake = AsFake(root.get());
    if (!fake) {
        // The reader's own message wins; the fixed message covers a parse that produced no element
        // without reporting an error.
        if (errorText) errorText->Assign(HasError() ? GetErrorText() : u"The document has no element.");
        return nullptr;
    }
    // Ownership moves from the Element pointer to the FakeElement pointer without a double delete.
    root.release();
    fake->SetRoot(true);
    return std::unique_ptr<FakeElement>(fake);
}

Element* SuiTranslatingParser::CreateElement(const WCHAR* typeName) {
    if (RefuseForeignName(typeName)) return nullptr;
    // Allocation does not throw; a failed allocation stops the parse and null is returned.
    Element* made = StringsEqual(typeName, u"RichText") ? new (std::nothrow) FakeElementRichText
                                                        : new (std::nothrow) FakeElement(typeName);
    if (!made) StopWithError();
    return made;
}

ElementResource* SuiTranslatingParser::CreateResource(const WCHAR* name, const WCHAR** attributes) {
    const WCHAR* type = name;
    // The prefix is dropped from the type, e.g. "Resource.Brush" becomes "Brush" (9 characters
    // skipped).
    if (PrefixMatches(name, kSuiResourcesNamespace)) type = name + TextLength(kSuiResourcesNamespace);
    else if (PrefixMatches(name, u"Resource.")) type = name + 9;
    // Attributes are name/value pairs ended by a null name; one foreign name refuses the whole
    // resource.
    for (int i = 0; attributes && attributes[i]; i += 2)
        if (RefuseForeignName(attributes[i])) return nullptr;
    // Resources are numbered in creation order: 0, 1, 2 and so on within one parse.
    ElementResource* made = new (std::nothrow) FakeResource(type, attributes, nextResource_++);
    if (!made) StopWithError();
    return made;
}

void SuiTranslatingParser::ApplyDefaults(Element* element, const WCHAR* id) {
    // The defaults id stays on the tag as a specifier; no defaults are applied.
    if (FakeElement* fake = AsFake(element)) fake->AppendSpecifier(id);
}

void SuiTranslatingParser::SetProperty(Element* element, const WCHAR* name, const WCHAR* value) {
    FakeElement* fake = AsFake(element);
    if (!fake || RefuseForeignName(name)) return;
    // Values not starting with "~" are stored unchanged.
    if (value[0] != u'~') return fake->AddAttribute(name, value);
    // The reader gave "~~x" as the literal "~x": written so again.
    SuiString escaped(u"~");
    escaped.Append(value);
    fake->AddAttribute(name, escaped.c_str());
}

void SuiTranslatingParser::BindProperty(Element* element, const WCHAR* name, const WCHAR* expression) {
    // Checked before the element, so a foreign name is refused even when the element is not a
    // FakeElement; the expression is stored as "~" plus the expression.
    if (RefuseForeignName(name)) return;
    SuiString bound(u"~");
    bound.Append(expression);
    if (FakeElement* fake = AsFake(element)) fake->AddAttribute(name, bound.c_str());
}

void SuiTranslatingParser::SetText(Element* element, const WCHAR* text) {
    auto* range = new (std::nothrow) FakeElementTextRange(text);
    if (!range) return StopWithError();
    // The text range is added as a child of the element; if the parser has an error afterwards,
    // the range is deleted here.
    AddChild(element, range);
    if (HasError()) delete range;
}

void SuiTranslatingParser::Annotate(Element* element, const WCHAR* property, const WCHAR* note) {
    if (FakeElement* fake = AsFake(element)) fake->AddNote(property, note);
}

void SuiTranslatingParser::DeclareProperty(Element* element, const WCHAR** attributes) {
    PropertyDeclaration declaration;
    SuiString error;
    // The declaration is validated first and its error reported as is.
    if (!declaration.Build(attributes, error)) return ReportError(error.c_str());
    FakeElement* fake = AsFake(element);
    if (!IsRootStarted() || !fake)
        return ReportError(u"urn:schemas:sable-net:sui:expressions:Property cannot be the root element.");
    // The value as written, under the last value attribute given (the one that counts).
    const WCHAR* valueName = nullptr;
    const WCHAR* value = nullptr;
    for (int i = 0; attributes[i]; i += 2)
        if (!StringsEqual(attributes[i], u"Name")) valueName = attributes[i], value = attributes[i + 1];
    if (valueName) fake->AddDataProperty(declaration.GetName(), valueName, value);
}

SuiString SuiTranslatingParser::DocumentKey(const char16_t*) { return SuiString(); }

bool SuiTranslatingParser::Include(MarkupReader&, void* element, const char16_t* identifier, SuiString&) {
    // The include becomes a "Sui-Include" child whose ResourceId is the identifier; the false
    // result on error lets the reader stop.
    auto* instruction = new (std::nothrow) FakeProcessingInstruction(u"Sui-Include");
    if (!instruction) {
        StopWithError();
        return false;
    }
    const WCHAR* attributes[] = {u"ResourceId", identifier, nullptr};
    instruction->AddAttribute(attributes[0], attributes[1]);
    AddChild(static_cast<Element*>(element), instruction);
    if (HasError()) delete instruction;
    return !HasError();
}

// ---- Entry points -------------------------------------------------------------------------------

std::unique_ptr<FakeElement> ExtractMarkupStrings(const WCHAR* path, SuiString* errorText) {
    // A new parser on each call, so no resource numbering or error carries over between files.
    SuiTranslatingParser parser;
    return parser.ReadFile(path, errorText);
}

bool ExtractMarkupStrings(LocalizableStringTable& table, const WCHAR* path, SuiString* errorText) {
    std::unique_ptr<FakeElement> root = ExtractMarkupStrings(path, errorText);
    if (!root) return false;
    // On any other result, an ambiguous rich-text result is described by the numbering problem
    // found; if none is found, or for other results, the generic message for the result is used.
    int result = root->ExtractStrings(table, u"", u"");
    if (result == kSuiOk) return true;
    if (errorText) {
        SuiString ambiguous = result == AmbiguousRichTextResult() ? FindRichTextNumberingProblem(*root) : SuiString();
        errorText->Assign(ambiguous.IsEmpty() ? SuiString(GetSuiResultMessage(result)) : ambiguous);
    }
    return false;
}

bool WriteTranslatedMarkup(FakeElement& root, const LocalizableStringTable* table, int32_t language, SuiString& text,
                           SuiString* errorText) {
    FakeMarkupWriter writer;
    writer.table = table;
    writer.lcid = language;
    // The markup is written from depth 0; the problems text is copied to errorText even on
    // success, where it may be empty.
    root.WriteMarkup(writer, 0, true, u"", u"");
    writer.out.TransferTo(text);
    if (errorText) errorText->Assign(writer.problems);
    return !writer.failed;
}

bool TranslateMarkup(const LocalizableStringTable& table, const WCHAR* path, int32_t language, SuiString& text,
                     SuiString* errorText) {
    // Emptied first, so a file that does not read leaves no text.
    text.Empty();
    std::unique_ptr<FakeElement> root = ExtractMarkupStrings(path, errorText);
    return root && WriteTranslatedMarkup(*root, &table, language, text, errorText);
}
