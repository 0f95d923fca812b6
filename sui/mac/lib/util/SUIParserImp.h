#pragma once
// The Mac's markup reader: the builder of the shared MarkupReader that makes Mac element trees.
// An element is made by its registered class (an unregistered type is a ColoredBlock); its
// attributes, typed for their properties (a "~" value is a binding of the element), become the
// first set of its defaults, with its Defaults ids' sets behind them (later ids first; ids declared
// in markup, from the element up, before the resources') and its class defaults last; text runs
// are added to its text (an element whose text stands for a child, a link's Text, gets that child
// instead, from its Text attribute and from each run); a Property declaration is a value the element provides to bindings; an
// include is read in place through the host's resourceFileWithName; at its end tag the element's
// text goes through the localizer and the element joins its parent (a ToolTip as its tooltip).
//
// Every problem of a document is read past (what it concerns is left out) and logged once as a
// warning: "FILE: Line L, character C: MESSAGE (ELEMENT)"; malformed XML and more than 256 open
// elements give no root.
#include <map>
#include <string>
#include <vector>

#include "sui/core/MarkupReader.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/elements/SUIElementClasses.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/util/SUIResourcesImp.h"

class SUIParserImp : public SUIParser, private MarkupBuilder {
public:
    // A new parser (one reference) of the host: its resources read the host's resourcesURLs.
    static SUIParserImp* MakeWithHost(SUIHost* host);

    SUIElement* loadFile(CFURLRef url) override;
    // Reads a document's bytes (named `file` in the log).
    SUIElement* LoadBytes(const std::string& bytes, const std::string& file, const std::string& key);
    SUIElement* createElement(const char16_t* name) override;
    void setLocalizer(Localizer* localizer) override { localizer_ = localizer; }
    SUIResourcesImp* resources() const { return resources_.get(); }
    void SetObserver(SUIReadingObserver* observer);
    SUIReadingObserver* observer() const { return observer_; }
    Localizer* localizer() const { return localizer_; }
    // The parser reading a document on this thread (the innermost), or null: an element that
    // reads another document while it is made (Include) reads it with the same observer and
    // localizer.
    static SUIParserImp* currentlyReading();

    // ---- The process-wide registry of element classes ----
    static void registerClassForElement(const SUIElementClass* cls, const char16_t* name);
    // The registered class, or the unknown element's (a ColoredBlock).
    static const SUIElementClass& classForElement(const char16_t* name);
    static bool elementIsRegistered(const char16_t* name);
    static void unregisterAllElements();

private:
    explicit SUIParserImp(SUIHost* host);
    ~SUIParserImp() override;

    // ---- The reader's builder ----
    void* StartElement(MarkupReader& reader, void* parent, const char16_t* type, bool isRoot) override;
    void ApplyDefaults(MarkupReader& reader, void* element, const char16_t* id) override;
    void SetValue(MarkupReader& reader, void* element, const char16_t* name, const char16_t* value) override;
    void Bind(MarkupReader& reader, void* element, const char16_t* name, const char16_t* expression) override;
    void AddText(MarkupReader& reader, void* element, const char16_t* text) override;
    void EndElement(MarkupReader& reader, void* element, void* parent) override;
    void DeclareResource(MarkupReader& reader, void* element, const char16_t* name, const char16_t** attributes) override;
    void DeclareProperty(MarkupReader& reader, void* element, const char16_t** attributes) override;
    SuiString DocumentKey(const char16_t* identifier) override;
    bool Include(MarkupReader& reader, void* element, const char16_t* identifier, SuiString& error) override;
    bool ReadPast(MarkupReader& reader, const char16_t* positioned, const char16_t* tag) override;

    // An element the reader holds: its defaults are still being made.
    struct Open {
        SUIRef<SUIBaseElement> element;
        SUIRef<SUIDefaults> defaults;
        SUIRef<SUIDefaults> resourceDefaults;
        bool finished = false;
    };
    Open* OpenOf(void* element);
    // Gives the element its defaults and lets its class finish it, once, before its content.
    void Finish(void* element);
    SUIBaseElement* Make(const char16_t* type);
    // The Defaults of an id as the element sees it: declared in markup up from it, else the resources'.
    SUIDefaults* FindDefaults(SUIBaseElement* element, const std::u16string& id);
    // Tells the observer what the reader did with the element; the note is made only when there is
    // one to tell (a screen sets hundreds of values).
    template <class MakeNote>
    void Note(void* element, MakeNote makeNote) {
        if (observer_) observer_->Note(element, makeNote());
    }
    // Parses a binding of the markup; a bad one is reported once, by the reader.
    bool ParseBinding(MarkupReader& reader, SUIBinding* binding, const char16_t* name);
    // Whether a property of the element is its text standing for a child (a link's Text).
    static bool StandsForText(const Open& open, const char16_t* name);
    enum class TextSource { Attribute, Binding, Content };
    // The child that stands for the element's text (its class's embeddedTextEquivalent), made at
    // once from its Text attribute, a binding of it (named `property` in a report) or a run of
    // its content: the element itself keeps no text of its own.
    void AddTextEquivalent(MarkupReader& reader, Open& open, const char16_t* text, TextSource source,
                           const char16_t* property = u"Text");
    // The element's text through the localizer, when there is one.
    void Localize(SUIBaseElement* element);
    // False after reporting why the owner refused the child.
    bool AddChildOrReport(MarkupReader& reader, SUIBaseElement* owner, SUIBaseElement* child);

    SUIHost* host_;
    SUIRef<SUIResourcesImp> resources_;
    SUIRef<SUIPropertyParser> parser_;
    SUIRef<SUIBaseElement> root_;
    Localizer* localizer_ = nullptr;
    SUIReadingObserver* observer_ = nullptr;
    std::map<void*, Open> open_;
    // The documents being read, innermost last, for the log.
    std::vector<std::string> files_;
};
