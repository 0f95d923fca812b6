/*
 * Parses resource identifiers of the form [file:][module#]name[?parameters] and loads the bytes
 * they name. The parameters are split off first, then the file prefix, then the module part, which
 * a file identifier may not have. A valid reference holds a resolved file path, or a module and
 * resource name, or both when file resources are allowed. LoadResourceData tries a registered data
 * provider first, then the file, then the module's resource.
 */
#include "sui/win/core/ResourceReference.h"

#include <cstdlib>

#include "host/win/library.h"
#include "host/win/resources.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Properties.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WholeFile.h"

namespace {

SuiString Trimmed(const WCHAR* text, int count) {
    SuiString s(text, count);
    s.Trim();
    return s;
}

// A path that starts with a slash or backslash, or with a drive letter and colon such as "C:x", is
// absolute. Any other path is relative.
bool IsRelativePath(const WCHAR* path) {
    if (path[0] == u'\\' || path[0] == u'/') return false;
    return !(path[0] && path[1] == u':');
}

// folder + "\" + name, the backslash only when neither side supplies one.
bool JoinFolder(const WCHAR* folder, const WCHAR* name, SuiString& path) {
    // For example, "res" and "a.xml" give "res\a.xml", and so do "res\" and "a.xml".
    if (IsNullOrEmpty(folder)) return path.Assign(name);
    if (!path.Assign(folder)) return false;
    bool folderEnds = path.EndsWith(u"\\") || path.EndsWith(u"/");
    if (!folderEnds && name[0] != u'\\' && name[0] != u'/' && !path.Append(u"\\")) return false;
    return path.Append(name);
}

}  // namespace

bool ParseResourceParameters(const WCHAR* text, std::vector<ResourceReference::Parameter>& parameters) {
    parameters.clear();
    if (IsNullOrEmpty(text)) return true;
    const WCHAR* cursor = text;
    for (;;) {
        int length = FindChar(cursor, u',');
        bool last = length < 0;
        if (last) length = TextLength(cursor);
        SuiString entry(cursor, length);
        int equals = FindChar(entry.c_str(), u'=');
        ResourceReference::Parameter parameter;
        if (equals < 0) {
            parameter.name = Trimmed(entry.c_str(), entry.GetLength());
            // A bare entry such as "b" becomes a parameter named b with the value b.
            parameter.value = parameter.name;
            if (parameter.name.IsEmpty()) {
                if (last) return true;  // a trailing empty entry ("a=1,") is dropped
                // An empty entry in the middle, as in "a,,b", makes the whole list invalid.
                return false;
            }
        } else {
            parameter.name = Trimmed(entry.c_str(), equals);
            parameter.value = Trimmed(entry.c_str() + equals + 1, entry.GetLength() - equals - 1);
            // A value containing a second '=', as in "a=b=c", is refused.
            if (parameter.name.IsEmpty() || FindChar(parameter.value.c_str(), u'=') >= 0) return false;
            // A trailing "a=" is dropped, while "a=,b" keeps a with an empty value.
            if (parameter.value.IsEmpty() && last) return true;
        }
        parameters.push_back(std::move(parameter));
        if (last) return true;
        cursor += length + 1;
    }
}

bool ResolveResourceFilePath(const WCHAR* name, SuiString& path) {
    // Absolute names are used as they stand. A relative name is joined to the folder the path
    // resolver gives, or to the resource folder when there is no resolver or it declines.
    if (!IsRelativePath(name)) return path.Assign(name);
    if (SuiPathResolver resolver = SuiGetPathResolver()) {
        SuiString folder;
        if (resolver(name, folder, SuiGetPathResolverArgument())) return JoinFolder(folder.c_str(), name, path);
    }
    return JoinFolder(SuiGetResourceFolder(), name, path);
}

ResourceReference::ResourceReference(const WCHAR* identifier) {
    identifier_.Assign(identifier);
    valid_ = Parse(identifier);
    // Parse may have filled some fields before it failed. Clearing them leaves an invalid
    // reference holding only its identifier.
    if (!valid_) {
        name_.Empty();
        path_.Empty();
        module_ = nullptr;
        parameters_.clear();
    }
}

bool ResourceReference::Parse(const WCHAR* identifier) {
    if (!identifier) return false;
    SuiString text(identifier);
    text.Trim();
    int question = FindChar(text.c_str(), u'?');
    if (question >= 0) {
        if (!ParseResourceParameters(text.c_str() + question + 1, parameters_)) return false;
        text.Truncate(question);
    }
    bool fileIdentifier = text.StartsWith(u"file:");
    if (fileIdentifier) text.RemoveLeading(5);

    SuiString modulePath;
    int hash = FindChar(text.c_str(), u'#');
    if (hash >= 0) {
        // A file identifier cannot also name a module.
        if (fileIdentifier) return false;
        SuiString module = Trimmed(text.c_str(), hash);
        if (module.IsEmpty()) return false;
        if (IsRelativePath(module.c_str())) {
            if (!JoinFolder(SuiGetResourceFolder(), module.c_str(), modulePath)) return false;
        } else {
            modulePath = std::move(module);
        }
        text.RemoveLeading(hash + 1);
    }
    text.Trim();
    // Only one '#' is allowed in an identifier.
    if (text.IsEmpty() || FindChar(text.c_str(), u'#') >= 0) return false;

    bool allowFiles = SuiGetAllowFileResources();
    // A path resolver with file resources not allowed makes every identifier invalid.
    if (SuiGetPathResolver() && !allowFiles) return false;
    // With file resources allowed every identifier may name a file, one with a module part too:
    // the file of its name comes before the module's resource.
    if (fileIdentifier || allowFiles) {
        if (!ResolveResourceFilePath(text.c_str(), path_)) return false;
    }
    if (!fileIdentifier) {
        if (modulePath.IsEmpty()) {
            module_ = SuiGetResourceModule();
        } else {
            // Mapped for its resources only and kept, as identifiers may be parsed at any time.
            module_ = LoadLibraryExW(modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
            if (!module_) return false;
        }
        name_ = std::move(text);
    }
    return true;
}

const WCHAR* ResourceReference::GetParameter(const WCHAR* name) const {
    for (const Parameter& parameter : parameters_)
        if (StringsEqual(parameter.name.c_str(), name)) return parameter.value.c_str();
    // A missing parameter reads the same as one with an empty value.
    return u"";
}

bool ResourceReference::NamesSameAs(const ResourceReference& other) const {
    if (!valid_ || !other.valid_) return false;
    // A file is read first whenever there is one; a resource name counts only without a file.
    if (HasPath() && other.HasPath()) return StringsEqualNoCase(path_.c_str(), other.path_.c_str());
    // A file reference never matches a reference to a resource only.
    if (HasPath() != other.HasPath()) return false;
    return module_ == other.module_ && StringsEqualNoCase(name_.c_str(), other.name_.c_str());
}

void ResourceData::Free() {
    if (free && data) free(const_cast<void*>(data));
    // Every field is reset, so a second call to Free does nothing.
    data = nullptr;
    size = 0;
    free = nullptr;
}

ResourceData LoadResourceData(const ResourceReference& reference, WORD resourceType) {
    static const uint8_t kNoBytes = 0;
    ResourceData result;
    if (!reference.IsValid()) {
        result.result = kSuiInvalidResourceId;
        return result;
    }
    if (SuiResourceDataProvider provider = SuiGetResourceDataProvider()) {
        const void* data = nullptr;
        DWORD size = 0;
        HANDLE handle = nullptr;
        if (provider(reference.GetIdentifier().c_str(), MAKEINTRESOURCEW(resourceType), &data, &size, &handle)) {
            // A provider that answers true with no bytes counts as a missing file. A provider that
            // returns false lets the file and the module be tried.
            if (data && size > 0) {
                result.data = data;  // the provider keeps its data
                result.size = size;
            } else {
                result.result = kSuiResourceFileMissing;
            }
            return result;
        }
    }
    if (reference.HasPath()) {
        uint8_t* bytes = nullptr;
        DWORD size = 0;
        if (ReadWholeFile(reference.GetPath().c_str(), &bytes, &size)) {
            // An empty file may come back without a buffer. kNoBytes keeps data non-null for size
            // 0, and nothing is freed for it.
            result.data = bytes ? static_cast<const void*>(bytes) : &kNoBytes;
            result.size = size;
            if (bytes) result.free = [](void* block) { FreeWholeFile(static_cast<uint8_t*>(block)); };
            return result;
        }
        // When the reference also has a resource name, a file that cannot be read falls back to
        // the module's resource.
        if (!reference.HasResourceName()) {
            result.result = kSuiResourceFileMissing;
            return result;
        }
    }
    HMODULE module = reference.GetModule();
    // Looked up in the UI language. A reference without a module finds nothing.
    HRSRC found = module ? FindResourceExW(module, MAKEINTRESOURCEW(resourceType), reference.GetResourceName().c_str(),
                                           SuiGetUiLanguage())
                         : nullptr;
    const void* bytes = found ? LockResource(LoadResource(module, found)) : nullptr;
    if (!bytes) {
        result.result = kSuiResourceMissing;
        return result;
    }
    // Module resource memory is not freed here, because free stays null.
    result.data = bytes;
    result.size = SizeofResource(module, found);
    return result;
}
