/*
 * Implements the placeholder element tree used for translation: each element keeps its tag,
 * attributes, notes, expression properties and children as written, and two recursive passes walk
 * it. ExtractStrings adds localizable attribute values and texts to a LocalizableStringTable with
 * percent signs doubled. WriteMarkup rebuilds the markup into a FakeMarkupWriter, looking each key
 * up in the writer's table and turning "%%" back into "%". A rich text's non-text children are
 * numbered "%1", "%2"… in child order, and both passes key those children by the rich text's built
 * text and their number, so the numbering must match in both. Problems met while writing are
 * collected on the writer, and writing goes on.
 */
#include "sui/win/translation/FakeElements.h"

#include <algorithm>

#include "sui/core/SuiText.h"

SUI_DEFINE_ELEMENT_TYPE(FakeElement, MultiChildPanel, tag_.c_str())
SUI_DEFINE_ELEMENT_TYPE(FakeElementTextRange, FakeElement, u"#text")
SUI_DEFINE_ELEMENT_TYPE(FakeElementRichText, FakeElement, u"RichText")
SUI_DEFINE_ELEMENT_TYPE(FakeProcessingInstruction, FakeElement, tag_.c_str())

namespace {

// Matching is exact, through StringsEqual against the seven names; any other attribute is written
// back as recorded.
bool IsLocalizableAttributeName(const WCHAR* name) {
    static const WCHAR* const kNames[] = {u"Text",     u"Title",         u"SableDialogTitle", u"ViewName",
                                          u"ViewShortName", u"ViewMenu", u"ToolTipText"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const WCHAR* n) { return StringsEqual(n, name); });
}

// The literal text of a value as written: not bound ("~x"), "~~x" standing for "~x".
bool FakeLiteralText(const WCHAR* value, const WCHAR*& literal) {
    // Traced cases: "Hello" gives "Hello" and true; "~~x" skips one tilde, giving "~x" and true;
    // "~x" returns false and leaves `literal` untouched; "" gives "" and true.
    if (value[0] != u'~') literal = value;
    else if (value[1] == u'~') literal = value + 1;
    else return false;
    return true;
}

// "50%" becomes "50%%", so a literal percent sign in a key cannot be read as a child's "%N"; null
// gives an empty string.
SuiString DoublePercents(const WCHAR* text) {
    SuiString out(text ? text : u"");
    out.Replace(u"%", u"%%");
    return out;
}

// Inverse of DoublePercents for text coming back from the table: "50%%" becomes "50%", and a lone
// "%" is left as it is.
SuiString SinglePercents(const WCHAR* text) {
    SuiString out(text ? text : u"");
    out.Replace(u"%%", u"%");
    return out;
}

// Four spaces per level; 0 and the inline value -1 write nothing.
void AppendFakeIndent(SuiString& out, int indent) {
    if (indent > 0) out.AppendRepeated(u' ', indent * 4);
}

// XML escapes, and a tab as its reference too: a reader turns a plain one into a space.
void AppendFakeAttribute(SuiString& out, const WCHAR* name, const WCHAR* value) {
    // A null value is written as an empty attribute; the tab is replaced after XmlEscape so that
    // the "&" of "&#9;" is not escaped again.
    SuiString escaped(value ? value : u"");
    escaped.XmlEscape();
    escaped.Replace(u"\t", u"&#9;");
    out.Append(u" ");
    out.Append(name);
    out.Append(u"='");
    out.Append(escaped);
    out.Append(u"'");
}

// A processing instruction's pseudo-attributes know the five named entities only.
void AppendInstructionAttribute(SuiString& out, const WCHAR* name, const WCHAR* value) {
    // Escaped character by character so that only the five named entities can appear; every other
    // character, a tab included, is copied unchanged.
    SuiString escaped;
    for (const WCHAR* p = value ? value : u""; *p; ++p) {
        switch (*p) {
            case u'&': escaped.Append(u"&amp;"); break;
            case u'<': escaped.Append(u"&lt;"); break;
            case u'>': escaped.Append(u"&gt;"); break;
            case u'"': escaped.Append(u"&quot;"); break;
            case u'\'': escaped.Append(u"&apos;"); break;
            default: escaped.Append(p, 1);
        }
    }
    out.Append(u" ");
    out.Append(name);
    out.Append(u"='");
    out.Append(escaped);
    out.Append(u"'");
}

// One stretch of text between glyph elements: escaped, with the white space the reader would
// drop or collapse (at either end, or two and more together) as Space elements.
void AppendTextSegment(SuiString& out, const WCHAR* text, int count) {
    // Positions below index the escaped text. Trace for "  a  b c ": start 2, end 8, giving
    // "<Space/><Space/>a<Space/><Space/>b c<Space/>".
    SuiString escaped(text, count);
    escaped.XmlEscape();
    const WCHAR* p = escaped.c_str();
    const int length = escaped.GetLength();
    int start = 0, end = length;
    while (start < end && IsWhitespaceChar(p[start])) ++start;
    while (end > start && IsWhitespaceChar(p[end - 1])) --end;
    for (int i = 0; i < start; ++i) out.Append(u"<Space/>");
    for (int i = start; i < end;) {
        if (!IsWhitespaceChar(p[i])) {
            out.Append(p + i, 1);
            ++i;
            continue;
        }
        int run = i;
        while (run < end && IsWhitespaceChar(p[run])) ++run;
        // A single white-space character between other characters survives reading and stays
        // literal; a run of two or more becomes one Space per character.
        if (run - i == 1) out.Append(p + i, 1);
        else
            for (int k = i; k < run; ++k) out.Append(u"<Space/>");
        i = run;
    }
    // The characters from `end` on are the trailing white space. For text that is all white space,
    // start and end both equal the length, so the leading loop has already written every Space and
    // this loop writes none.
    for (int i = std::max(end, start); i < length; ++i) out.Append(u"<Space/>");
}

}  // namespace

// Splits the text at each CR LF pair and each U+00A0 and writes the stretches through
// AppendTextSegment, so "a\r\nb" becomes "a<LineBreak/>b". A lone CR or LF stays inside its
// stretch. A negative count means the text runs to its terminator, and null text writes nothing.
void AppendMarkupText(SuiString& out, const WCHAR* text, int count) {
    if (!text) return;
    if (count < 0) count = TextLength(text);
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const bool lineBreak = text[i] == u'\r' && i + 1 < count && text[i + 1] == u'\n';
        const bool noBreakSpace = text[i] == u'\u00A0';
        if (!lineBreak && !noBreakSpace) continue;
        AppendTextSegment(out, text + start, i - start);
        out.Append(lineBreak ? u"<LineBreak/>" : u"<NoBreakSpace/>");
        // Skips the LF of the pair, so that the next stretch starts after both characters.
        if (lineBreak) ++i;
        start = i + 1;
    }
    // The last stretch may be empty, in which case it writes nothing.
    AppendTextSegment(out, text + start, count - start);
}

// ---- The writer ---------------------------------------------------------------------------------

const char16_t* FakeMarkupWriter::Translate(const char16_t* text, const char16_t* substitutions,
                                            const char16_t* context, const char16_t* position) const {
    // Without a table the texts are written as recorded. An empty translation counts as none, so
    // callers fall back to their key.
    if (!table) return nullptr;
    const char16_t* translated = table->GetTranslation(text, substitutions, context, position, lcid);
    return IsNullOrEmpty(translated) ? nullptr : translated;
}

// Only marks the writer failed and keeps the message, one per line; the caller's writing
// continues.
void FakeMarkupWriter::Problem(const SuiString& message) {
    failed = true;
    problems.Append(message);
    problems.Append(u"\n");
}

// ---- Resources ----------------------------------------------------------------------------------

FakeResource::FakeResource(const WCHAR* type, const WCHAR** attributes, int serial) : type_(type) {
    // The Id is the decimal serial, so serial 7 gives "7".
    SuiString id;
    id.Format(u"%1!d!", serial);
    SetId(id.c_str());
    // The attributes are name/value pairs read two entries at a time until a null name; a null
    // array gives none.
    for (int i = 0; attributes && attributes[i]; i += 2) {
        names_.emplace_back(attributes[i]);
        values_.emplace_back(attributes[i + 1]);
    }
}

// ---- FakeElement --------------------------------------------------------------------------------

FakeElement::FakeElement(const WCHAR* tag) : tag_(tag) {}

// "Button" with "Primary" becomes "Button.Primary", which is the tag WriteMarkup opens and closes
// with.
void FakeElement::AppendSpecifier(const WCHAR* name) {
    tag_.Append(u".");
    tag_.Append(name);
}

// Whether an attribute is localizable is decided once, here: a listed name with a literal value.
// So Text='~Caption' stays a binding and is written back untouched.
void FakeElement::AddAttribute(const WCHAR* name, const WCHAR* value) {
    const WCHAR* literal = nullptr;
    attributes_.push_back(Attribute{SuiString(name), SuiString(value),
                                    IsLocalizableAttributeName(name) && FakeLiteralText(value, literal)});
}

// A null attribute is stored as "", the key that GetNote(nullptr) looks for, which makes it the
// element's own note.
void FakeElement::AddNote(const WCHAR* attribute, const WCHAR* note) {
    notes_.push_back(Note{SuiString(attribute ? attribute : u""), SuiString(note)});
}

void FakeElement::AddDataProperty(const WCHAR* name, const WCHAR* valueAttribute, const WCHAR* value) {
    dataProperties_.push_back(DataProperty{SuiString(name), SuiString(valueAttribute), SuiString(value)});
}

// The first matching note wins. No match gives "", never null, so the result can go straight in as
// an entry's comment.
const WCHAR* FakeElement::GetNote(const WCHAR* attribute) const {
    for (const Note& note : notes_)
        if (note.attribute.Equals(attribute ? attribute : u"")) return note.text.c_str();
    return u"";
}

bool FakeElement::HasTextChild() {
    for (int i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->As<FakeElementTextRange>()) return true;
    return false;
}

// Attribute entries are added with null context and position and carry the attribute's note. The
// first result other than kSuiOk stops the walk, and entries already added stay in the table.
int FakeElement::ExtractStrings(LocalizableStringTable& table, const WCHAR* context, const WCHAR* position) {
    for (const Attribute& attribute : attributes_) {
        const WCHAR* literal = nullptr;
        if (!attribute.localizable || !FakeLiteralText(attribute.value.c_str(), literal)) continue;
        int result = table.AddIfMissing(DoublePercents(literal).c_str(), nullptr, nullptr, nullptr,
                                        GetNote(attribute.name.c_str()), nullptr, nullptr, true);
        if (result != kSuiOk) return result;
    }
    // For a rich text this base call only handles the attributes; the override adds the text and
    // the numbered children.
    if (As<FakeElementRichText>()) return kSuiOk;  // the rich text numbers its children itself
    for (int i = 0; i < GetChildCount(); ++i) {
        // Children receive the same context and position as this element.
        int result = static_cast<FakeElement*>(GetChild(i))->ExtractStrings(table, context, position);
        if (result != kSuiOk) return result;
    }
    return kSuiOk;
}

// An element with an expression property or a resource always gets lines. Otherwise an element
// with element children gets lines when `wanted`, while any text child keeps the whole content on
// one line with its tags.
bool FakeElement::NeedsLineBreaks(bool wanted) {
    if (!dataProperties_.empty() || (GetResourceScope() && GetResourceScope()->GetCount() > 0)) return true;
    return wanted && !HasTextChild();
}

void FakeElement::WriteMarkup(FakeMarkupWriter& writer, int indent, bool lineBreak, const WCHAR* context,
                              const WCHAR* position) {
    SuiString& out = writer.out;
    AppendFakeIndent(out, indent);
    out.Append(u"<");
    out.Append(tag_);
    // Only the root declares the namespaces that the Resource: and Data: elements written below
    // rely on.
    if (isRoot_)
        out.Append(u" xmlns:Data='urn:schemas:sable-net:sui:expressions'"
                   u" xmlns:Resource='urn:schemas:sable-net:sui:resources'");
    WriteAttributes(writer);
    const bool hasResources = GetResourceScope() && GetResourceScope()->GetCount() > 0;
    // An element with no resources, properties or children is written self-closing.
    if (!hasResources && dataProperties_.empty() && GetChildCount() == 0) {
        out.Append(u"/>");
    } else {
        out.Append(u">");
        const bool lines = NeedsLineBreaks(true);
        if (lines) out.Append(u"\r\n");
        // An inline parent (-1) that still needs lines puts its content at level 1 and its closing
        // tag at level 0; indent 2 puts the content at 3. An inner value of -1 writes the children
        // inline, with no line breaks between them.
        const int inner = lines ? std::max(indent, 0) + 1 : -1;
        WriteResources(writer, inner);
        WriteDataProperties(writer, inner);
        WriteChildren(writer, inner, context, position);
        if (lines) AppendFakeIndent(out, std::max(indent, 0));
        out.Append(u"</");
        out.Append(tag_);
        out.Append(u">");
    }
    if (lineBreak) out.Append(u"\r\n");
}

void FakeElement::WriteAttributes(FakeMarkupWriter& writer) {
    for (const Attribute& attribute : attributes_) {
        const WCHAR* literal = nullptr;
        if (!attribute.localizable || !FakeLiteralText(attribute.value.c_str(), literal)) {
            AppendFakeAttribute(writer.out, attribute.name.c_str(), attribute.value.c_str());
            continue;
        }
        // The key is the percent-doubled literal with null context and position, the same key
        // ExtractStrings added.
        SuiString key = DoublePercents(literal);
        const WCHAR* translated = writer.Translate(key.c_str(), nullptr, nullptr, nullptr);
        SuiString value = SinglePercents(translated ? translated : key.c_str());
        // A value beginning with "~" would read back as a binding, so it is written with the tilde
        // doubled: "~x" becomes "~~x".
        if (value.GetLength() > 0 && value.GetAt(0) == u'~') value.Insert(u"~");
        AppendFakeAttribute(writer.out, attribute.name.c_str(), value.c_str());
    }
}

void FakeElement::WriteResources(FakeMarkupWriter& writer, int indent) {
    ResourceScope* scope = GetResourceScope();
    for (int i = 0; scope && i < scope->GetCount(); ++i) {
        auto* resource = static_cast<FakeResource*>(scope->GetAt(i));
        AppendFakeIndent(writer.out, indent);
        writer.out.Append(u"<Resource:");
        writer.out.Append(resource->GetResourceType());
        for (int a = 0; a < resource->GetAttributeCount(); ++a)
            AppendFakeAttribute(writer.out, resource->GetAttributeName(a), resource->GetAttributeValue(a));
        // Each resource is written self-closed on a line of its own.
        writer.out.Append(u"/>\r\n");
    }
}

void FakeElement::WriteDataProperties(FakeMarkupWriter& writer, int indent) {
    for (const DataProperty& property : dataProperties_) {
        AppendFakeIndent(writer.out, indent);
        writer.out.Append(u"<Data:Property");
        AppendFakeAttribute(writer.out, u"Name", property.name.c_str());
        // The value goes under the attribute name as recorded, for example Name='Count'
        // Value='~x'.
        AppendFakeAttribute(writer.out, property.valueAttribute.c_str(), property.value.c_str());
        writer.out.Append(u"/>\r\n");
    }
}

void FakeElement::WriteChildren(FakeMarkupWriter& writer, int indent, const WCHAR* context, const WCHAR* position) {
    // With an indent each child ends its own line; inline (-1), children follow one another
    // directly.
    for (int i = 0; i < GetChildCount(); ++i)
        static_cast<FakeElement*>(GetChild(i))->WriteMarkup(writer, indent, indent >= 0, context, position);
}

// Children "Click ", a link, " or " and a button give "Click %1 or %2". Text ranges contribute
// their percent-doubled text, and the numbers count only the non-text children, as BuildTexts and
// WriteChildren count them.
SuiString FakeElement::BuildText() {
    SuiString text;
    int number = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* child = static_cast<FakeElement*>(GetChild(i));
        if (child->As<FakeElementTextRange>()) text.Append(child->BuildText());
        else text.AppendFormat(u"%%%1!d!", ++number);
    }
    return text;
}

// ---- Text ranges --------------------------------------------------------------------------------

FakeElementTextRange::FakeElementTextRange(const WCHAR* text) : FakeElement(u"#text"), text_(text) {}

// "100%" becomes "100%%", so it cannot be taken for a child's number.
SuiString FakeElementTextRange::BuildText() { return DoublePercents(text_.c_str()); }

int FakeElementTextRange::ExtractStrings(LocalizableStringTable& table, const WCHAR* context, const WCHAR* position) {
    auto* parent = GetParent() ? GetParent()->As<FakeElement>() : nullptr;
    // The comment is the parent's own note, except under a rich text, whose note goes on the rich
    // text's own entry.
    const WCHAR* comment = parent && !parent->As<FakeElementRichText>() ? parent->GetNote(nullptr) : u"";
    // Inside a rich text's child, the context is the rich text's text and the position is "%N";
    // otherwise both are whatever the caller passed.
    return table.AddIfMissing(BuildText().c_str(), nullptr, context, position, comment, nullptr, nullptr, true);
}

void FakeElementTextRange::WriteMarkup(FakeMarkupWriter& writer, int indent, bool lineBreak, const WCHAR* context,
                                       const WCHAR* position) {
    // The same key ExtractStrings added, looked up under the same context and position.
    SuiString key = BuildText();
    const WCHAR* translated = writer.Translate(key.c_str(), nullptr, context, position);
    SuiString text = SinglePercents(translated ? translated : key.c_str());
    AppendFakeIndent(writer.out, indent);
    AppendMarkupText(writer.out, text.c_str(), text.GetLength());
    if (lineBreak) writer.out.Append(u"\r\n");
}

// ---- Rich texts ---------------------------------------------------------------------------------

void FakeElementRichText::BuildTexts(SuiString& text, SuiString& substitutions) {
    // The substitutions count the same non-text children in the same order as BuildText. A child 1
    // with text "a;b" gives "%1=a;;b;", so a ";" inside a child cannot be taken for the separator.
    text = BuildText();
    substitutions.Empty();
    int number = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* child = static_cast<FakeElement*>(GetChild(i));
        if (child->As<FakeElementTextRange>()) continue;
        SuiString childText = child->BuildText();
        childText.Replace(u";", u";;");
        substitutions.AppendFormat(u"%%%1!d!=", ++number);
        substitutions.Append(childText);
        substitutions.Append(u";");
    }
}

namespace {

// Where an element sits in its document, by tag from the root ("Window/VerticalPanel/RichText"),
// with its Id where it has one.
SuiString FakeElementPlace(FakeElement& element) {
    SuiString place(element.GetTag());
    // Prepends each ancestor's tag, stopping at the first ancestor that is not a FakeElement.
    for (Element* up = element.GetParent(); up; up = up->GetParent()) {
        auto* fake = up->As<FakeElement>();
        if (!fake) break;
        SuiString outer(fake->GetTag());
        outer.Append(u"/");
        outer.Append(place);
        place = outer;
    }
    // Every attribute named "Id" is appended, not only the first.
    for (int i = 0; i < element.GetAttributeCount(); ++i) {
        if (!StringsEqual(element.GetAttributeName(i), u"Id")) continue;
        place.Append(u" Id='");
        place.Append(element.GetAttributeValue(i));
        place.Append(u"'");
    }
    return place;
}

}  // namespace

int AmbiguousRichTextResult() {
    // The registered code is kept in the static between calls.
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"A rich text's text runs a child's number into a digit after it.");
}

// Checks the element itself before its children, depth first, and returns the first problem found.
SuiString FindRichTextNumberingProblem(FakeElement& root) {
    if (auto* rich = root.As<FakeElementRichText>()) {
        SuiString problem = rich->NumberingProblem();
        if (!problem.IsEmpty()) return problem;
    }
    for (int i = 0; i < root.GetChildCount(); ++i) {
        auto* child = root.GetChild(i)->As<FakeElement>();
        if (!child) continue;
        SuiString problem = FindRichTextNumberingProblem(*child);
        if (!problem.IsEmpty()) return problem;
    }
    return SuiString();
}

SuiString FakeElementRichText::NumberingProblem() {
    // `count` is the number of numbered children; a longer number only matters when it names one
    // of them.
    size_t count = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        if (!GetChild(i)->As<FakeElementTextRange>()) ++count;
    size_t number = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i)->As<FakeElementTextRange>()) continue;
        ++number;
        // The text that follows the child's number in the rich text's text.
        SuiString after;
        // The text after a child is the first non-empty text range right after it; reaching
        // another element first means no digit can follow.
        for (int next = i + 1; next < GetChildCount() && after.IsEmpty(); ++next) {
            auto* range = GetChild(next)->As<FakeElementTextRange>();
            if (!range) break;
            after = range->BuildText();
        }
        // Only the digits 0 to 9 matter. With twelve numbered children, child 1 followed by "2
        // items" gives 12, which names a child; with eleven it gives 12 > 11, and the reader stops
        // at "%1".
        if (after.IsEmpty() || !IsDigitChar(after.GetAt(0)) || after.GetAt(0) > u'9') continue;
        const size_t longer = number * 10 + static_cast<size_t>(after.GetAt(0) - u'0');
        if (longer > count) continue;
        SuiString text, substitutions;
        BuildTexts(text, substitutions);
        SuiString message;
        message.Format(u"%1: child %2!d! is followed straight by the digit %3!d! while %%%4!d! names a child too, so the text "
                       u"\"%5\" cannot tell them apart (put the digit inside the child, or a space before it).",
                       FakeElementPlace(*this).c_str(), static_cast<int>(number), static_cast<int>(longer % 10),
                       static_cast<int>(longer), text.c_str());
        return message;
    }
    return SuiString();
}

int FakeElementRichText::ExtractStrings(LocalizableStringTable& table, const WCHAR* context, const WCHAR* position) {
    // The base call adds the attributes and returns before reaching any children.
    int result = FakeElement::ExtractStrings(table, context, position);  // its attributes
    if (result != kSuiOk) return result;
    // An ambiguous rich text fails before any of its text entries are added.
    if (!NumberingProblem().IsEmpty()) return AmbiguousRichTextResult();
    SuiString text, substitutions;
    BuildTexts(text, substitutions);
    result = table.AddIfMissing(text.c_str(), substitutions.c_str(), context, position, GetNote(nullptr), nullptr,
                                nullptr, true);
    if (result != kSuiOk) return result;
    int number = 0;
    SuiString numbered;
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* child = static_cast<FakeElement*>(GetChild(i));
        if (child->As<FakeElementTextRange>()) continue;
        // Each child is positioned by "%N" under the rich text's built text, the same keys
        // WriteChildren passes when writing it.
        numbered.Format(u"%%%1!d!", ++number);
        result = child->ExtractStrings(table, text.c_str(), numbered.c_str());
        if (result != kSuiOk) return result;
    }
    return kSuiOk;
}

// `context` and `position` are the element's own (its entry's keys); its numbered children are
// keyed by its text.
void FakeElementRichText::WriteChildren(FakeMarkupWriter& writer, int indent, const WCHAR* context,
                                        const WCHAR* position) {
    // The problem is recorded but the text is still written; the reading below then takes the
    // longer number.
    SuiString problem = NumberingProblem();
    if (!problem.IsEmpty()) writer.Problem(problem);
    SuiString text, substitutions;
    BuildTexts(text, substitutions);
    // The rich text's entry is looked up with its substitutions under the element's own context
    // and position.
    const WCHAR* translated = writer.Translate(text.c_str(), substitutions.c_str(), context, position);
    const WCHAR* source = translated ? translated : text.c_str();
    std::vector<FakeElement*> numbered;
    for (int i = 0; i < GetChildCount(); ++i)
        if (!GetChild(i)->As<FakeElementTextRange>()) numbered.push_back(static_cast<FakeElement*>(GetChild(i)));

    SuiString& out = writer.out;
    AppendFakeIndent(out, indent);
    SuiString run, number;
    // "%%" becomes "%", "%N" writes child N, and all other characters gather in `run`, which is
    // flushed through AppendMarkupText before each child and at the end.
    for (const WCHAR* p = source; *p;) {
        if (p[0] == u'%' && p[1] == u'%') {
            run.Append(u"%");
            p += 2;
            continue;
        }
        // A "%" not followed by a digit 0 to 9, such as "%a" or a trailing "%", is kept as text.
        if (p[0] != u'%' || !IsDigitChar(p[1]) || p[1] > u'9') {
            run.Append(p, 1);
            ++p;
            continue;
        }
        // A child's number is written straight before the text that follows it, so a digit after it
        // belongs to the number only while the longer number still names a child ("%1" then "2").
        const WCHAR* digits = ++p;
        size_t n = static_cast<size_t>(*p++ - u'0');
        // With twelve numbered children "%12x" reads as child 12; with eleven it reads as child 1
        // followed by the text "2x".
        while (*p >= u'0' && *p <= u'9' && n * 10 + static_cast<size_t>(*p - u'0') <= numbered.size()) {
            n = n * 10 + static_cast<size_t>(*p - u'0');
            ++p;
        }
        AppendMarkupText(out, run.c_str(), run.GetLength());
        run.Empty();
        number.Assign(u"%");
        // The number as written becomes the child's position, the "%N" key it was extracted under.
        number.Append(digits, static_cast<int>(p - digits));
        // "%0", or a number above the count (such as "%5" with four children), writes the error
        // marker and records a problem.
        if (n >= 1 && n <= numbered.size()) {
            // The child is written inline, keyed by the built source text rather than the
            // translation, as in extraction.
            numbered[n - 1]->WriteMarkup(writer, -1, false, text.c_str(), number.c_str());
        } else {
            out.Append(u"<<< TRANSLATION ERROR>>>");
            SuiString message;
            message.Format(u"The text \"%1\" names %2, which the rich text does not hold.", source, number);
            writer.Problem(message);
        }
    }
    AppendMarkupText(out, run.c_str(), run.GetLength());
    if (indent >= 0) out.Append(u"\r\n");
}

// ---- Processing instructions --------------------------------------------------------------------

void FakeProcessingInstruction::WriteMarkup(FakeMarkupWriter& writer, int indent, bool, const WCHAR*, const WCHAR*) {
    // Indented and always ended with a line break, whatever `lineBreak` says. No resources,
    // properties or children are written.
    AppendFakeIndent(writer.out, indent);
    writer.out.Append(u"<?");
    writer.out.Append(tag_);
    for (const Attribute& attribute : attributes_)
        AppendInstructionAttribute(writer.out, attribute.name.c_str(), attribute.value.c_str());
    writer.out.Append(u"?>\r\n");
}
