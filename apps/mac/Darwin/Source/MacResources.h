#pragma once
// Where the Mac program finds its resource files (markup, themes, images, documents, the string
// table) and the texts of its string table.
//
// FindResourceFile looks in this order and answers the first file that exists: the UI language's
// folder (Resources/lcid/<LCID>, 3082 named 1034), the "en_US" folder (lcid/1033), the "images"
// folder, then the top of the bundle's resources. A name "file:PATH" is an absolute path, taken
// only when the file exists. The first time a language folder is found it is logged.
#include <memory>
#include <optional>

#include "apps/mac/Darwin/Source/SUSFile.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

namespace macsetup {

// The bundle's Contents/Resources folder of a bundle path ("/Applications/Setup.app").
Sxi::String BundleResourcesFolder(const Sxi::String& bundlePath);
// The language folder of a locale under a resources folder.
Sxi::String LanguageFolder(const Sxi::String& resources, Sxi::Locale locale);

// The path of the resource "name.extension" (extension empty: the name alone); empty when none
// of the places has it.
Sxi::String FindResourceFile(const Sxi::String& resources, Sxi::Locale locale, const Sxi::String& name,
                             const Sxi::String& extension);

// The string table of the current UI language: loaded ("Strings.sus" by FindResourceFile) the first
// time a text is asked for in a language, and again when the language changed since.
class MacStringTable {
public:
    explicit MacStringTable(Sxi::String resources) : resources_(std::move(resources)) {}
    // The text of the id in that language; nothing when the table or the id is missing.
    std::optional<Sxi::String> Lookup(Sxi::Locale locale, const Sxi::String& id);
    // Whether a table was found for the language last asked for.
    bool HasTable() const { return table_ != nullptr; }

private:
    Sxi::String resources_;
    bool loaded_ = false;
    Sxi::Locale locale_;
    std::unique_ptr<SUSFile> table_;
};

}  // namespace macsetup
