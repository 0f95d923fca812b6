#pragma once
// Resource identifiers: the one way the framework names documents, images and other data. An
// identifier names a file ("Page.sui", "file:Page.sui"), a resource of the framework's resource
// module ("Page.sui" when no file is allowed or found) or a resource of another module
// ("other.dll#PAGE"; the file PAGE first when file resources are allowed), optionally followed by
// "?" and comma-separated name=value parameters ("Logo.gif?Width=16,Height=16").
// LoadResourceData fetches the bytes behind one.
//
// Another module is mapped for its resources only (as an image resource): naming a module in
// markup never runs its code.
#include <cstdint>
#include <vector>

#include "host/win/types.h"
#include "sui/core/SuiString.h"

// The markup documents' resource type (a type given by number).
constexpr WORD kMarkupResourceType = 3000;

class ResourceReference {
public:
    struct Parameter {
        SuiString name;
        SuiString value;
    };

    ResourceReference() = default;
    explicit ResourceReference(const WCHAR* identifier);

    bool IsValid() const { return valid_; }
    // The identifier as given (what the resource-data provider is asked with).
    const SuiString& GetIdentifier() const { return identifier_; }
    const SuiString& GetPath() const { return path_; }
    bool HasPath() const { return !path_.IsEmpty(); }
    const SuiString& GetResourceName() const { return name_; }
    bool HasResourceName() const { return !name_.IsEmpty(); }
    HMODULE GetModule() const { return module_; }
    // The value of the first parameter of that name (exact comparison), else the empty text.
    const WCHAR* GetParameter(const WCHAR* name) const;
    const std::vector<Parameter>& GetParameters() const { return parameters_; }
    // Whether two references name the same data: the same file when both name one, else the same
    // resource of the same module.
    bool NamesSameAs(const ResourceReference& other) const;

private:
    bool Parse(const WCHAR* identifier);

    SuiString identifier_;
    SuiString name_;
    SuiString path_;
    HMODULE module_ = nullptr;
    std::vector<Parameter> parameters_;
    bool valid_ = false;
};

// Splits the parameter text of an identifier into `parameters` (text order); false on a syntax
// error (an entry with an empty name, a value holding "="). An entry without "=" is a parameter
// whose name and value are both the entry's text.
bool ParseResourceParameters(const WCHAR* text, std::vector<ResourceReference::Parameter>& parameters);

// A resource file path: a relative path gets the folder that the path resolver answers for it, or
// else the resource folder, in front.
bool ResolveResourceFilePath(const WCHAR* name, SuiString& path);

// The bytes behind an identifier. Module resources need no freeing (free routine null).
struct ResourceData {
    const void* data = nullptr;
    DWORD size = 0;
    void (*free)(void*) = nullptr;
    int result = 0;  // 0, or 11 (invalid identifier), 12 (file missing), 13 (resource missing)

    void Free();
};

// In this order: the resource-data provider when one is installed and takes the reference, the
// file when the reference has a path, the resource of its module in the UI language. An empty
// file is data of size 0.
ResourceData LoadResourceData(const ResourceReference& reference, WORD resourceType);
