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
#include <cstddef>
#include <vector>

#include "host/win/types.h"
#include "sui/win/core/SuiString.h"

struct XML_ParserStruct;

class SuiXmlParserBase {
public:
    SuiXmlParserBase() = default;
    SuiXmlParserBase(const SuiXmlParserBase&) = delete;
    SuiXmlParserBase& operator=(const SuiXmlParserBase&) = delete;
    virtual ~SuiXmlParserBase();

    bool HasError() const { return error_; }
    // The first error's text; "Out of memory." once the parse stopped for want of memory.
    const WCHAR* GetErrorText() const;
    // Records the first error (later ones are dropped), positioned while expat runs.
    void ReportError(const WCHAR* text);
    // The parse stops as out of memory.
    void StopWithError();
    int GetVersion() const { return version_; }

protected:
    // Attributes arrive as a null-terminated list of name and value texts in document order.
    virtual void OnStartElement(const WCHAR* name, const WCHAR** attributes) = 0;
    virtual void OnEndElement(const WCHAR* name) = 0;
    virtual void OnCharacterData(const WCHAR* text, int length) = 0;
    // Instructions with a target beginning "Sui" other than "Sui" itself; the default ignores them.
    virtual void OnProcessingInstruction(const WCHAR* target, const WCHAR** attributes);

    void Reset();
    // Reads the bytes (expat decides the encoding: byte-order mark, declaration, else UTF-8;
    // `utf16` reads them as UTF-16LE text). False on error.
    bool Parse(const void* bytes, size_t length, bool utf16 = false);
    // Loads the markup resource of the identifier and reads it.
    bool ParseResource(const WCHAR* identifier);
    bool IsRootStarted() const { return rootStarted_; }
    bool IsRunning() const { return reader_ != nullptr; }

private:
    friend struct SuiXmlHandlers;
    void HandleProcessingInstruction(const WCHAR* target, const WCHAR* data);
    void HandleVersion(const WCHAR** attributes);

    int version_ = 0;
    XML_ParserStruct* reader_ = nullptr;
    bool rootStarted_ = false;
    bool error_ = false;
    bool outOfMemory_ = false;
    SuiString errorText_;
};

// Reads the pseudo-attributes of a processing instruction's data into `pairs` (name, value, name,
// value...); false with the message in `error`.
bool ParsePseudoAttributes(const WCHAR* data, std::vector<SuiString>& pairs, SuiString& error);

// The message of a failed resource load (codes 11 to 13 with the identifier, else the code's text).
void FormatResourceLoadError(int code, const WCHAR* identifier, SuiString& text);
