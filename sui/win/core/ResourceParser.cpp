/*
 * Reads a resource file as XML into ElementResource objects, one per child of the root, and at the
 * end either publishes them or destroys them. Every Parse entry point runs Begin, then the base
 * parser's Parse, then Finish. The start-element handler tracks nesting depth to tell the root
 * from the resources and to refuse anything deeper.
 */
#include "sui/win/core/ResourceParser.h"

#include <cstring>
#include <new>

#include "sui/core/SuiText.h"
#include "sui/win/core/ResourceElements.h"
#include "sui/win/core/ResourceReference.h"

ResourceParser::~ResourceParser() { DiscardResources(); }

void ResourceParser::DiscardResources() {
    for (ElementResource* resource : resources_) delete resource;
    resources_.clear();
}

void ResourceParser::Begin() {
    Reset();
    DiscardResources();
    depth_ = 0;
}

bool ResourceParser::Finish() {
    // Any reported error discards everything parsed so far, so a failed file publishes nothing.
    if (HasError()) {
        DiscardResources();
        return false;
    }
    // PublishResources empties resources_. With publishing off, the parser keeps them until the
    // next parse or its own destruction.
    if (publish_) PublishResources(resources_);
    return true;
}

bool ResourceParser::ParseResource(const WCHAR* identifier) {
    Begin();
    const WCHAR* id = identifier ? identifier : u"";
    ResourceData data = LoadResourceData(ResourceReference(id), kMarkupResourceType);
    if (data.result != kSuiOk) {
        SuiString message;
        FormatResourceLoadError(data.result, id, message);
        // A load failure that has no message text stops the parse without one.
        if (message.IsEmpty()) StopWithError();
        else ReportError(message.c_str());
    } else {
        Parse(data.data, data.size);
        data.Free();
    }
    return Finish();
}

bool ResourceParser::ParseBuffer(const void* bytes, size_t length) {
    Begin();
    Parse(bytes, length);
    return Finish();
}

bool ResourceParser::ParseText(const WCHAR* text) {
    Begin();
    const WCHAR* t = text ? text : u"";
    // The length passed here is in bytes, not characters.
    Parse(t, static_cast<size_t>(TextLength(t)) * sizeof(WCHAR), true);
    return Finish();
}

bool ResourceParser::ParseUtf8(const char* text) {
    Begin();
    const char* t = text ? text : "";
    Parse(t, std::strlen(t));
    return Finish();
}

void ResourceParser::OnStartElement(const WCHAR* name, const WCHAR** attributes) {
    // Incremented before any early return, so OnEndElement's decrement stays balanced even for
    // refused elements.
    int depth = depth_++;
    SuiString message;
    if (depth == 0) {
        bool plain = StringsEqual(name, u"Resources");
        if (plain && GetVersion() > 0)
            return ReportError(u"Resources need to be declared in the 'urn:schemas:sable-net:sui:resources' namespace.");
        if (!plain && !StringsEqual(name, u"urn:schemas:sable-net:sui:resources:Resources"))
            return ReportError(u"The root element must be Resources.");
        if (attributes[0]) {
            message.Format(u"Resources does not have a '%1' property.", attributes[0]);
            return ReportError(message.c_str());
        }
        return;
    }
    // Depth 1 holds the resources, and anything nested below them is refused.
    if (depth >= 2) return ReportError(u"Resource elements cannot have children.");
    ElementResource* resource = CreateResourceElement(name, attributes, GetVersion(), message);
    if (!resource) return message.IsEmpty() ? StopWithError() : ReportError(message.c_str());
    // A later resource of the same kind and Id replaces an earlier one.
    for (size_t i = 0; i < resources_.size(); ++i) {
        ElementResource* earlier = resources_[i];
        if (earlier->GetKind() == resource->GetKind() && StringsEqual(earlier->GetId(), resource->GetId())) {
            // The replacement is appended to the end of the list rather than taking the earlier
            // one's place.
            resources_.erase(resources_.begin() + static_cast<std::ptrdiff_t>(i));
            delete earlier;
            break;
        }
    }
    try {
        resources_.push_back(resource);
    } catch (const std::bad_alloc&) {
        delete resource;
        return StopWithError();
    }
    // Marked only after it is stored. From then on a Color resource refuses further changes.
    resource->MarkAdded();
}

void ResourceParser::OnEndElement(const WCHAR*) { --depth_; }

void ResourceParser::OnCharacterData(const WCHAR* text, int length) {
    // Whitespace between elements is allowed. Any other character is refused.
    for (int i = 0; i < length; ++i)
        if (!IsWhitespaceChar(text[i])) return ReportError(u"Resource elements cannot contain text.");
}

bool LoadResourcesFile(const WCHAR* identifier, SuiString* errorText) {
    if (errorText) errorText->Empty();
    ResourceParser parser;
    if (parser.ParseResource(identifier)) return true;
    if (errorText) errorText->Assign(parser.GetErrorText());
    return false;
}
