#pragma once
// The common reader of the framework's XML documents (screens, resource files, string tables), on
// expat with namespace processing: a namespaced name reaches the handlers as the namespace text,
// ":" and the local name. The whole buffer is read as one final piece. The first error freezes the
// parse: later events are ignored and the error text keeps the first message only; errors raised
// while expat runs carry "Line L, character C: " (expat's line from 1, column from 0, of the event
// being handled) in front.
//
// External entities and DTDs are never fetched; expat's protection against entity amplification
// stays on.
//
// Processing instructions whose target begins with "Sui" carry pseudo-attributes (name="value"
// pairs); the target "Sui" gives the document's format version (only 1, or none: version 0) and
// must precede the root element.
//
// A reader may read past the document's problems (ReadPastProblem): a problem then costs only what
// it concerns (a version instruction that does not read gives version 1), and the XML itself must
// still be well-formed. The reader decides per problem; by default every problem ends the parse.
#include <cstddef>
#include <vector>

#include "sui/core/SuiString.h"

struct XML_ParserStruct;

class SuiXmlParserBase {
public:
    SuiXmlParserBase() = default;
    SuiXmlParserBase(const SuiXmlParserBase&) = delete;
    SuiXmlParserBase& operator=(const SuiXmlParserBase&) = delete;
    virtual ~SuiXmlParserBase();

    bool HasError() const { return error_; }
    // The first error's text; "Out of memory." once the parse stopped for want of memory.
    const char16_t* GetErrorText() const;
    // Records the first error (later ones are dropped), positioned while expat runs.
    void ReportError(const char16_t* text);
    // The parse stops as out of memory.
    void StopWithError();
    // A problem of the document: false (the parse failed with it) unless the reader reads past it
    // (true: the caller leaves out what the problem concerns).
    bool Problem(const char16_t* text);
    int GetVersion() const { return version_; }
    // "Line L, character C: " and the text while expat runs, else the text alone.
    bool FormatPositioned(const char16_t* text, SuiString& out) const;

protected:
    // Attributes arrive as a null-terminated list of name and value texts in document order.
    virtual void OnStartElement(const char16_t* name, const char16_t** attributes) = 0;
    virtual void OnEndElement(const char16_t* name) = 0;
    virtual void OnCharacterData(const char16_t* text, int length) = 0;
    // Instructions with a target beginning "Sui" other than "Sui" itself; the default ignores them.
    virtual void OnProcessingInstruction(const char16_t* target, const char16_t** attributes);
    // Asked before character data is converted (expat's UTF-8): true when the reader would do
    // nothing with it, so that it is not converted; by default every text is handed on. It only
    // looks (no error, no exception): it is asked outside the handlers' guard.
    virtual bool IgnoresText(const char* /*utf8*/, int /*length*/) noexcept { return false; }
    // Asked for each problem with its positioned text: true reads past it.
    virtual bool ReadPastProblem(const char16_t* /*positioned*/) { return false; }

    void Reset();
    // Reads the bytes (expat decides the encoding: byte-order mark, declaration, else UTF-8;
    // `utf16` reads them as UTF-16LE text). False on error.
    bool Parse(const void* bytes, size_t length, bool utf16 = false);
    bool IsRootStarted() const { return rootStarted_; }
    bool IsRunning() const { return reader_ != nullptr; }
    // A reader that does not look at its end tags' names says so, and then gets "" for them: the
    // names of the open elements are then not kept.
    void SetEndNamesWanted(bool wanted) { endNamesWanted_ = wanted; }

private:
    friend struct SuiXmlHandlers;
    void HandleProcessingInstruction(const char16_t* target, const char16_t* data);
    void HandleVersion(const char16_t** attributes);

    // Expat's texts of the event being handled, as UTF-16: terminated texts one after another at
    // the start of `text_`, with the pointer list the handlers receive and the texts' lengths in
    // bytes; reused from event to event (the buffer only grows).
    std::vector<char16_t> text_;
    std::vector<size_t> lengths_;
    std::vector<const char16_t*> pointers_;
    // The names of the elements open now, for their end tags: terminated texts one after another,
    // and where each begins.
    std::vector<char16_t> openNames_;
    std::vector<size_t> openNameStarts_;

    int version_ = 0;
    XML_ParserStruct* reader_ = nullptr;
    bool rootStarted_ = false;
    bool error_ = false;
    bool outOfMemory_ = false;
    bool endNamesWanted_ = true;
    SuiString errorText_;
};

// Reads the pseudo-attributes of a processing instruction's data into `pairs` (name, value, name,
// value...); false with the message in `error`.
bool ParsePseudoAttributes(const char16_t* data, std::vector<SuiString>& pairs, SuiString& error);

// The message of a failed resource load (codes 11 to 13 with the identifier, else the code's text).
void FormatResourceLoadError(int code, const char16_t* identifier, SuiString& text);
