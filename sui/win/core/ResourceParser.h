#pragma once
// The Windows reader of resource files (over the shared ResourceFileReader): the resource
// elements are made as the element parser makes them and are published in one batch when the
// whole file parsed, and destroyed when it did not, so a failed file publishes nothing. The
// application loads its theme this way.
#include <vector>

#include "host/win/types.h"
#include "sui/core/ResourceFileReader.h"

class ElementResource;

class ResourceParser : public ResourceFileReader {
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
    void OnResource(const WCHAR* name, const WCHAR** attributes) override;

private:
    void Begin();
    bool Finish();
    void DiscardResources();

    std::vector<ElementResource*> resources_;
    bool publish_ = true;
};

// Parses the resource file and publishes its resources; on failure `errorText` (optional) receives
// the reader's message. The text is emptied first.
bool LoadResourcesFile(const WCHAR* identifier, SuiString* errorText);
