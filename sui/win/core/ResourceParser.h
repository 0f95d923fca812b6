#pragma once
// The reader of resource files: a root Resources (in the resources namespace; plain "Resources"
// only in documents without a version) holding resource elements, which are published in one
// batch when the whole file parsed and destroyed when it did not, so a failed file publishes
// nothing. The application loads its theme this way.
#include <vector>

#include "host/win/types.h"
#include "sui/core/SuiXmlParser.h"

class ElementResource;

class ResourceParser : public SuiXmlParserBase {
public:
    ResourceParser() = default;
    ~ResourceParser() override;

    // Each resets (destroying what an earlier parse left), parses, then publishes or discards;
    // true on success.
    bool ParseResource(const WCHAR* identifier);
    bool ParseBuffer(const void* bytes, size_t length);
    bool ParseText(const WCHAR* text);
    bool ParseUtf8(const char* text);

    // Keeps the parsed resources instead of publishing them (a checking tool lists them).
    void SetPublish(bool publish) { publish_ = publish; }
    const std::vector<ElementResource*>& GetParsedResources() const { return resources_; }

protected:
    void OnStartElement(const WCHAR* name, const WCHAR** attributes) override;
    void OnEndElement(const WCHAR* name) override;
    void OnCharacterData(const WCHAR* text, int length) override;

private:
    void Begin();
    bool Finish();
    void DiscardResources();

    int depth_ = 0;
    std::vector<ElementResource*> resources_;
    bool publish_ = true;
};

// Parses the resource file and publishes its resources; on failure `errorText` (optional) receives
// the reader's message. The text is emptied first.
bool LoadResourcesFile(const WCHAR* identifier, SuiString* errorText);
