/*
 * Turns markup into elements. A MarkupReader calls back StartElement, SetValue, Bind, AddText,
 * DeclareResource, EndElement and the rest with opaque element pointers, and each started element
 * waits in open_ with its own defaults set until it ends. An element is finished (bases attached,
 * defaults set, finishCreateElement called) the first time a child, text, include or its end
 * arrives, so all of its attributes and Defaults ids land first. The class registry maps element
 * names to classes, and the thread-local t_readingParser names the parser reading on this thread,
 * restored after nested loads.
 */
#include "sui/mac/lib/util/SUIParserImp.h"

#include <map>

#include "host/mac/CFNumber.h"
#include "sui/core/MarkupDeclarations.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/core/SuiXmlParser.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIBinding.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

// Made on first use and deleted only by unregisterAllElements; the next use after that starts an
// empty map.
std::map<std::u16string, const SUIElementClass*>* g_registry = nullptr;

std::map<std::u16string, const SUIElementClass*>& Registry() {
    if (!g_registry) g_registry = new std::map<std::u16string, const SUIElementClass*>;
    return *g_registry;
}

// With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept: "a.sui"
// stays "a.sui", and "x/a.sui" gives "a.sui".
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Per thread, so parsers reading on different threads never see each other as the current one.
thread_local SUIParserImp* t_readingParser = nullptr;

}  // namespace

// ---- The registry ---------------------------------------------------------------------------------

void SUIParserImp::registerClassForElement(const SUIElementClass* cls, const char16_t* name) {
    // A null class or name is ignored. Registering a name again replaces its class.
    if (cls && name) Registry()[name] = cls;
}

const SUIElementClass& SUIParserImp::classForElement(const char16_t* name) {
    auto found = Registry().find(name ? name : u"");
    // An unknown or null name gets SUIUnknownClass, so Make always has a class to make from.
    return found == Registry().end() ? SUIUnknownClass() : *found->second;
}

bool SUIParserImp::elementIsRegistered(const char16_t* name) { return Registry().count(name ? name : u"") > 0; }

// Afterwards every name resolves to the unknown class until it is registered again.
void SUIParserImp::unregisterAllElements() {
    delete g_registry;
    g_registry = nullptr;
}

// ---- The parser -----------------------------------------------------------------------------------

SUIParserImp::SUIParserImp(SUIHost* host) : host_(host) {
    // The resources are made first because the property parser is built over them. Each URL the
    // host lists is added before that happens.
    resources_ = SUIRef<SUIResourcesImp>::Adopt(SUIResourcesImp::MakeWithHost(host));
    if (NSArray* urls = host ? host->resourcesURLs() : nullptr)
        for (NSUInteger i = 0; i < urls->count(); ++i)
            resources_->addResourcesFromURL(static_cast<CFURLRef>(SUIAs<NSURL>(urls->objectAtIndex(i))));
    parser_ = SUIRef<SUIPropertyParser>::Adopt(SUIPropertyParser::propertyParserWithResources(resources_.get()));
}

SUIParserImp::~SUIParserImp() = default;

SUIParserImp* SUIParserImp::MakeWithHost(SUIHost* host) { return new SUIParserImp(host); }

SUIParserImp* SUIParserImp::currentlyReading() { return t_readingParser; }

void SUIParserImp::SetObserver(SUIReadingObserver* observer) {
    observer_ = observer;
    // The resources report to the same observer as the parser.
    resources_->SetObserver(observer);
}

SUIElement* SUIParserImp::loadFile(CFURLRef url) {
    // Cleared first, so a failed read returns null rather than an earlier document's root.
    root_.Reset();
    std::string path = SUIPathOfURL(url);
    std::string bytes;
    // An unreadable path returns null with no report.
    if (!SUIReadFile(path, bytes)) return nullptr;  // a missing file is a quiet result
    return LoadBytes(bytes, FileName(path), path);
}

SUIElement* SUIParserImp::LoadBytes(const std::string& bytes, const std::string& file, const std::string& key) {
    root_.Reset();
    SuiString documentKey;
    documentKey.AssignUtf8(key.c_str());
    MarkupReader reader(*this);
    files_.push_back(file);
    // The outer value is saved and restored, so after a load nested in another read on this
    // thread, currentlyReading again names the outer parser.
    SUIParserImp* outerParser = t_readingParser;
    t_readingParser = this;
    bool read = reader.Read(bytes.data(), bytes.size(), false, nullptr, documentKey.c_str());
    t_readingParser = outerParser;
    files_.pop_back();
    // Elements a failed read left open are dropped along with open_'s references to them.
    open_.clear();
    if (!read) {
        const char16_t* tag = reader.CurrentTag();
        // The report names the tag being read, or "document" when there is none. The read then
        // returns null even if a root was made.
        SUILogReadingProblem(observer_, file, reader.GetErrorText(), *tag ? tag : u"document");
        return nullptr;
    }
    // The root is the first element StartElement made.
    return root_.get();
}

// The setup every element shares; its defaults are attached later, by createElement or Finish.
SUIBaseElement* SUIParserImp::Make(const char16_t* type) {
    SUIBaseElement* element = classForElement(type).make();
    element->setPropertyParser(parser_.get());
    element->setResources(resources_.get());  // the Bitmap resources of "*Name" pictures
    element->setHost(host_);
    return element;
}

// Used for elements made outside markup. Their defaults set has only the class defaults as a base
// and is finished at once.
SUIElement* SUIParserImp::createElement(const char16_t* name) {
    SUIBaseElement* element = Make(name);
    SUIRef<SUIDefaults> defaults = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
    defaults->setName(name ? name : u"");
    defaults->addBaseDefaults(element->elementDefaults());
    element->setPropertyDefaults(defaults.get());
    element->finishCreateElement();
    return element;
}

// Null once the element has ended, or for a pointer never started here.
SUIParserImp::Open* SUIParserImp::OpenOf(void* element) {
    auto found = open_.find(element);
    return found == open_.end() ? nullptr : &found->second;
}

void SUIParserImp::Finish(void* element) {
    Open* open = OpenOf(element);
    // The finished flag makes repeated calls harmless: children, text, includes and the end all
    // call this.
    if (!open || open->finished) return;
    open->finished = true;
    open->defaults->addBaseDefaults(open->element->elementDefaults());
    // Added after the class defaults, so the reverse walk in Find asks the resource defaults
    // first.
    if (open->resourceDefaults) open->defaults->addBaseDefaults(open->resourceDefaults.get());
    open->element->setPropertyDefaults(open->defaults.get());
    open->element->finishCreateElement();
}

bool SUIParserImp::ReadPast(MarkupReader&, const char16_t* positioned, const char16_t* tag) {
    // Before the root only the version instruction can have a problem.
    SUILogReadingProblem(observer_, files_.empty() ? std::string() : files_.back(), positioned, *tag ? tag : u"Sui");
    // Returning true keeps reading. The file named is the innermost one being read, or empty
    // outside any.
    return true;
}

// ---- Elements -------------------------------------------------------------------------------------

void* SUIParserImp::StartElement(MarkupReader& reader, void* parent, const char16_t* type, bool) {
    // Starting a child finishes the parent, so the parent's attributes and Defaults ids are
    // complete before the child exists.
    if (parent) Finish(parent);
    if (!elementIsRegistered(type)) {
        // Read past, an unknown type is a coloured block.
        SuiString message;
        message.Format(u"Unknown element type '%1'.", type);
        reader.Problem(message.c_str());
    }
    // An unregistered type is still made, from the unknown class, after the problem report. open_
    // holds the reference, and the raw pointer is the reader's handle.
    SUIRef<SUIBaseElement> element = SUIRef<SUIBaseElement>::Adopt(Make(type));
    element->SetReadingParent(static_cast<SUIBaseElement*>(parent));
    Open& open = open_[element.get()];
    open.element = element;
    open.defaults = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
    open.defaults->setName(type);
    // The first element started becomes the root, and later StartElement calls leave it alone.
    if (!root_) root_ = element;
    return element.get();
}

SUIDefaults* SUIParserImp::FindDefaults(SUIBaseElement* element, const std::u16string& id) {
    // Defaults declared in markup are tried first, then the resource files' defaults by id.
    if (auto* declared = SUIAs<SUIDefaults>(element->FindMarkupResource(u"Defaults", id))) return declared;
    return resources_->defaultsForId(id);
}

void SUIParserImp::ApplyDefaults(MarkupReader&, void* element, const char16_t* id) {
    Open* open = OpenOf(element);
    if (!open) return;
    SUIDefaults* found = FindDefaults(open->element.get(), id);
    if (!found) return;  // an id without defaults is skipped
    // Several ids: the later id's values before the earlier's.
    if (!open->resourceDefaults) open->resourceDefaults = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
    open->resourceDefaults->addBaseDefaults(found);
}

void SUIParserImp::SetValue(MarkupReader& reader, void* element, const char16_t* name, const char16_t* value) {
    Open* open = OpenOf(element);
    if (!open) return;
    if (StandsForText(*open, name)) {
        AddTextEquivalent(reader, *open, value ? value : u"", TextSource::Attribute);
        Note(element, [&] { return SUIUtf8(name) + "=" + SUIQuoted(value); });
        return;
    }
    SuiString error;
    SUIRef<NSObject> typed;
    // For a colour, the global parser is tried without an error, then the markup Color resources.
    // Only after both fail does parser_ run with its error kept for a report.
    if (SUIPropertyParser::typeOfProperty(name) == kSUIPropertyColor) {
        // A colour's name: the shared and Mac names, then colours declared in markup from the
        // element up, then the resource files'.
        typed = SUIPropertyParser::globalParser()->TypeValue(value, name, nullptr);
        if (!typed) typed = SUIRef<NSObject>(open->element->FindMarkupResource(u"Color", value ? value : u""));
    }
    if (!typed) typed = parser_->TypeValue(value, name, &error);
    if (!typed) {
        // A value the property refuses leaves it unset ("Inherited" is no value of its own).
        if (!error.IsEmpty()) reader.Problem(error.c_str());
        return;
    }
    open->defaults->SetValueWhileMaking(name, typed);
    Note(element, [&] { return SUIUtf8(name) + "=" + SUIQuoted(value); });
}

bool SUIParserImp::ParseBinding(MarkupReader& reader, SUIBinding* binding, const char16_t* name) {
    SuiString error;
    // Passing an error here keeps the binding from tracing the failure itself, so the reader's
    // report is the only one.
    if (binding->Parse(&error)) return true;
    // The one report of a bad binding: the reader's, with the file, the line and the property.
    SuiString message;
    message.Format(u"Invalid binding expression for the '%1' property (%2).", name, error.c_str());
    reader.Problem(message.c_str());
    return false;
}

void SUIParserImp::Bind(MarkupReader& reader, void* element, const char16_t* name, const char16_t* expression) {
    Open* open = OpenOf(element);
    if (!open) return;
    if (StandsForText(*open, name)) {
        AddTextEquivalent(reader, *open, expression, TextSource::Binding, name);
        Note(element, [&] { return SUIUtf8(name) + "=~" + SUIQuoted(expression); });
        return;
    }
    SUIRef<SUIBinding> binding =
        SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(expression, open->element.get()));
    if (!ParseBinding(reader, binding.get(), name)) return;
    open->defaults->SetValueWhileMaking(name, binding);
    Note(element, [&] { return SUIUtf8(name) + "=~" + SUIQuoted(expression); });
}

bool SUIParserImp::StandsForText(const Open& open, const char16_t* name) {
    // Only the "Text" name, and only on elements whose text is carried by a child of the type
    // embeddedTextEquivalent names.
    return open.element->embeddedTextEquivalent() && StringsEqual(name, u"Text");
}

void SUIParserImp::AddTextEquivalent(MarkupReader& reader, Open& open, const char16_t* text, TextSource source,
                                     const char16_t* property) {
    // The child is made as the reader makes an element of the markup: its text an attribute of
    // its own (or its content), its class defaults behind, its text localized at its end.
    const char16_t* type = open.element->embeddedTextEquivalent();
    SUIRef<SUIBaseElement> made = SUIRef<SUIBaseElement>::Adopt(Make(type));
    SUIRef<SUIDefaults> defaults = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
    defaults->setName(type);
    if (source == TextSource::Attribute) {
        // The attribute text is typed by parser_ as the "Text" property, and the result is stored
        // unchecked.
        defaults->SetValueWhileMaking(u"Text", parser_->TypeValue(text, u"Text", nullptr));
    } else if (source == TextSource::Binding) {
        SUIRef<SUIBinding> binding = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(text, made.get()));
        // A bad binding is reported and the child is never added.
        if (!ParseBinding(reader, binding.get(), property)) return;
        defaults->SetValueWhileMaking(u"Text", binding);
    }
    defaults->addBaseDefaults(made->elementDefaults());
    made->setPropertyDefaults(defaults.get());
    made->finishCreateElement();
    // Content text is added after finishCreateElement, as the reader would do for the child's own
    // content.
    if (source == TextSource::Content) made->addText(text);
    Localize(made.get());
    // A failed add is reported there and the child is left out.
    AddChildOrReport(reader, open.element.get(), made.get());
}

void SUIParserImp::Localize(SUIBaseElement* element) {
    // With no localizer, or when it returns null, the text stays as written.
    if (!localizer_) return;
    std::u16string text = element->text();
    NSString* localized = localizer_->localizeString(SUIMakeNSString(text.c_str()));
    if (!localized) return;
    element->setText(localized->Units());
    // An element shows its "Text" property before its content: a text given as that property (its
    // attribute, or the attribute its parent stood it for) takes the translation too, or it would
    // never be seen. A bound text stays bound; its values are the host's.
    auto* literal = SUIAs<NSString>(element->loadedPropertyWithName(u"Text"));
    // Only a non-empty literal NSString "Text" is replaced. A binding is not an NSString, so it
    // stays bound.
    if (literal && !SUIUnitsOf(literal).empty()) element->SetTypedValue(localized, u"Text");
}

bool SUIParserImp::AddChildOrReport(MarkupReader& reader, SUIBaseElement* owner, SUIBaseElement* child) {
    int result = owner->addChild(child);
    if (result == kSuiOk) return true;
    // A single-child owner always reports kSuiOnlyOneChild, whatever code addChild gave.
    if (owner->maxChildren() == 1) result = kSuiOnlyOneChild;  // the shared message of a single-child element
    // A full parent keeps its children: the element is left out.
    SuiString message;
    message.Format(u"Could not add the '%1' element as a child of the '%2' element (%3).", child->elementName(),
                   owner->elementName(), GetSuiResultMessage(result));
    reader.Problem(message.c_str());
    return false;
}

void SUIParserImp::AddText(MarkupReader& reader, void* element, const char16_t* text) {
    // Text finishes the element first, so its defaults are complete before any text child is made.
    Finish(element);
    Open* open = OpenOf(element);
    if (!open) return;
    // An element whose text stands for a child gets each run as a child of its own, in its place
    // among the other children.
    if (open->element->embeddedTextEquivalent())
        AddTextEquivalent(reader, *open, text, TextSource::Content);
    else
        open->element->addText(text);
    Note(element, [&] { return "text " + SUIQuoted(text); });
}

void SUIParserImp::EndElement(MarkupReader& reader, void* element, void* parent) {
    Finish(element);
    Open* open = OpenOf(element);
    if (!open) return;
    // The local reference keeps the element alive after open_ lets go of it.
    SUIRef<SUIBaseElement> child = open->element;
    open_.erase(element);
    Localize(child.get());
    auto* owner = static_cast<SUIBaseElement*>(parent);
    // The root has no parent and is left for LoadBytes to return.
    if (!owner) return;
    if (child->IsToolTip()) {
        owner->setToolTip(child.get());
        return;
    }
    // If the child that could not be added is the root, the root is cleared so the load returns
    // null.
    if (!AddChildOrReport(reader, owner, child.get()) && root_ == child) root_.Reset();
}

// ---- Declarations ---------------------------------------------------------------------------------

void SUIParserImp::DeclareResource(MarkupReader& reader, void* element, const char16_t* name, const char16_t** attributes) {
    Open* open = OpenOf(element);
    MarkupResourceKind kind;
    SuiString message, id;
    // The kind depends on the name and the document version. An unknown name is reported and
    // skipped.
    if (!MarkupResourceKindOf(name, reader.GetVersion(), kind)) {
        message.Format(u"Unknown element type '%1'.", name);
        reader.Problem(message.c_str());
        return;
    }
    if (!CheckResourceDeclaration(kind, name, attributes, id, message)) {
        reader.Problem(message.c_str());
        return;
    }
    // A declaration is checked even when it has no open holder, but it is stored only on one.
    if (!open) return;
    SUIBaseElement* holder = open->element.get();
    std::vector<std::pair<std::u16string, std::u16string>> raw;
    const char16_t* text = u"";
    // Attributes come as null-terminated name/value pairs. The last "Text" or "Color" attribute
    // gives the text.
    for (int i = 0; attributes[i]; i += 2) {
        raw.emplace_back(attributes[i], attributes[i + 1]);
        if (StringsEqual(attributes[i], u"Text") || StringsEqual(attributes[i], u"Color")) text = attributes[i + 1];
    }
    std::u16string key = id.c_str();
    switch (kind) {
        case MarkupResourceKind::Defaults: {
            // Carries the parser and the holder through the callback's void pointer, so bases
            // named by a Defaults resource resolve the way ApplyDefaults resolves ids.
            struct Lookup {
                SUIParserImp* parser;
                SUIBaseElement* element;
            } lookup{this, holder};
            SUIDefaults* made = resources_->BuildDefaults(
                key, raw,
                [](void* context, const std::u16string& base) {
                    auto* l = static_cast<Lookup*>(context);
                    return l->parser->FindDefaults(l->element, base);
                },
                &lookup);
            // Adopt takes the reference BuildDefaults returned.
            holder->AddMarkupResource(u"Defaults", key, SUIRef<NSObject>::Adopt(made));
            break;
        }
        case MarkupResourceKind::Color:
            holder->AddMarkupResource(u"Color", key, SUIRef<NSObject>(SUIPropertyParser::globalParser()->parseColor(text)));
            break;
        case MarkupResourceKind::String: holder->AddMarkupResource(u"String", key, SUIRef<NSObject>(SUIMakeNSString(text))); break;
        case MarkupResourceKind::Bitmap: {
            // Kept whole (its ResourceId or Base64Data) for the images that name it ("*Name").
            NSMutableDictionary* bitmap = NSMutableDictionary::dictionary();
            for (const auto& [property, value] : raw)
                if (property != u"Id") bitmap->setObject(SUIMakeNSString(value.c_str()), SUIMakeNSString(property.c_str()));
            holder->AddMarkupResource(u"Bitmap", key, SUIRef<NSObject>(bitmap));
            break;
        }
    }
    std::u16string local = name;
    // find_last_of gives npos when there is no '.' or ':', and npos + 1 is 0, so "Color" stays
    // whole and "x:Color" gives "Color".
    local = local.substr(local.find_last_of(u".:") + 1);
    if (observer_) observer_->Declaration(element, "resource " + SUIUtf8(local.c_str()) + SUIAttributesText(attributes));
}

void SUIParserImp::DeclareProperty(MarkupReader& reader, void* element, const char16_t** attributes) {
    PropertyDeclaration declaration;
    SuiString error;
    // A malformed declaration is reported before its position is checked.
    if (!declaration.Build(attributes, error)) {
        reader.Problem(error.c_str());
        return;
    }
    Open* open = OpenOf(element);
    // A Property declared before the root exists, or outside an open element, is reported and
    // dropped.
    if (!reader.IsRootStarted() || !open) {
        reader.Problem(u"urn:schemas:sable-net:sui:expressions:Property cannot be the root element.");
        return;
    }
    // A typed value the element provides to its own and its descendants' bindings.
    const ExpressionValue& value = declaration.GetValue();
    // A value of any other type leaves typed null, and null is what gets passed on.
    NSObject* typed = nullptr;
    switch (value.GetType()) {
        case ExpressionValueType::String: typed = SUIMakeNSString(value.GetText()); break;
        case ExpressionValueType::Number: typed = NSNumber::numberWithInt(value.GetNumber()); break;
        case ExpressionValueType::Boolean: typed = NSNumber::numberWithBool(value.GetBoolean()); break;
        default: break;
    }
    open->element->setValueForBinding(typed, declaration.GetName());
    if (observer_) observer_->Declaration(element, "property" + SUIAttributesText(attributes));
}

// ---- Includes -------------------------------------------------------------------------------------

SuiString SUIParserImp::DocumentKey(const char16_t* identifier) {
    // Without a host the URL is null, and the key is built from whatever path SUIPathOfURL gives
    // for it.
    CFURLRef url = host_ ? host_->resourceFileWithName(SUIMakeNSString(identifier)) : nullptr;
    std::string path = SUIPathOfURL(url);
    SuiString key;
    key.AssignUtf8(path.c_str());
    return key;
}

bool SUIParserImp::Include(MarkupReader& reader, void* element, const char16_t* identifier, SuiString& error) {
    // Finishing first places the included elements after all of the including element's
    // attributes.
    Finish(element);
    CFURLRef url = host_ ? host_->resourceFileWithName(SUIMakeNSString(identifier)) : nullptr;
    std::string path = SUIPathOfURL(url);
    std::string bytes;
    // No host, an unresolved name and an unreadable file all give the same missing-resource error.
    if (path.empty() || !SUIReadFile(path, bytes)) {
        FormatResourceLoadError(kSuiResourceMissing, identifier, error);
        return false;
    }
    SuiString key;
    key.AssignUtf8(path.c_str());
    MarkupReader included(*this);
    files_.push_back(FileName(path));
    // A separate reader uses the including element as the parent of what it reads, and the file is
    // pushed so reports name the included file.
    bool read = included.Read(bytes.data(), bytes.size(), false, element, key.c_str());
    files_.pop_back();
    if (read) return true;
    (void)reader;
    // The included reader's error text goes back to the caller, which reports it.
    error.Assign(included.GetErrorText());
    return false;
}
