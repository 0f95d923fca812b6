/*
 * Locates resource files under a bundle's resources folder and loads the localized string table
 * through that search. FindResourceFile builds candidate paths and answers the first one that
 * names an existing regular file, rejecting names with a slash or "..". MacStringTable::Lookup
 * uses it to find Strings.sus and keeps the loaded table until a different LCID is asked for. A
 * process-wide atomic flag makes the language-folder trace appear once.
 */
#include "apps/mac/Darwin/Source/MacResources.h"

#include <atomic>

#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/Trace.h"

namespace macsetup {

namespace {

constexpr uint32_t kEnglishUs = 1033;
// Spanish with the modern sort keeps its documents under the traditional sort's number.
constexpr uint32_t kSpanishModern = 3082, kSpanishTraditional = 1034;

std::atomic<bool> g_languageFolderLogged{false};

// A directory with the resource's name does not count as the resource.
bool MacResourceExists(const Sxi::String& path) { return Sxi::File::Exists(path) && !Sxi::FileSystem::IsDirectory(path); }

}  // namespace

Sxi::String BundleResourcesFolder(const Sxi::String& bundlePath) {
    return Sxi::Path::Combine(Sxi::Path::Combine(bundlePath, Sxi::String("Contents")), Sxi::String("Resources"));
}

Sxi::String LanguageFolder(const Sxi::String& resources, Sxi::Locale locale) {
    uint32_t lcid = locale.Lcid();
    if (lcid == kSpanishModern) lcid = kSpanishTraditional;
    return Sxi::Path::Combine(Sxi::Path::Combine(resources, Sxi::String("lcid")),
                              Sxi::String::Number(static_cast<int32_t>(lcid)));
}

Sxi::String FindResourceFile(const Sxi::String& resources, Sxi::Locale locale, const Sxi::String& name,
                             const Sxi::String& extension) {
    const Sxi::String fileName = extension.IsEmpty() ? name : name + "." + extension;
    // Only an empty name with an empty extension ends up here; an empty name with extension "png"
    // searches for ".png".
    if (fileName.IsEmpty()) return {};
    const Sxi::String filePrefix("file:");
    if (fileName.StartsWith(filePrefix)) {
        const Sxi::String path = fileName.Mid(filePrefix.Length());
        return MacResourceExists(path) ? path : Sxi::String();
    }
    // A name that climbs out of its folder is no resource.
    if (fileName.IndexOf(u'/', 0) >= 0 || fileName == Sxi::String("..")) return {};
    // A null locale skips straight to the fallback places.
    if (!locale.IsNull()) {
        const Sxi::String folder = LanguageFolder(resources, locale);
        // exchange(true) lets only the first caller that finds an existing language folder write
        // the trace, across all threads.
        if (Sxi::FileSystem::IsDirectory(folder) && !g_languageFolderLogged.exchange(true))
            Sxi::Trace(2, "Loading resources from loc'd path: %1", folder);
        const Sxi::String path = Sxi::Path::Combine(folder, fileName);
        if (MacResourceExists(path)) return path;
    }
    // For an English (US) locale, the first place repeats the path already tried above.
    const Sxi::String places[] = {
        Sxi::Path::Combine(LanguageFolder(resources, Sxi::Locale::FromLcid(kEnglishUs)), fileName),
        Sxi::Path::Combine(Sxi::Path::Combine(resources, Sxi::String("images")), fileName),
        Sxi::Path::Combine(resources, fileName),
    };
    for (const Sxi::String& path : places)
        if (MacResourceExists(path)) return path;
    return {};
}

std::optional<Sxi::String> MacStringTable::Lookup(Sxi::Locale locale, const Sxi::String& id) {
    // loaded_ forces the first load even when the default locale_ has the same LCID. A failed
    // search is kept too: the table stays null, and a file added later is not seen until the
    // language changes.
    if (!loaded_ || locale.Lcid() != locale_.Lcid()) {
        loaded_ = true;
        locale_ = locale;
        table_ = SUSFile::FromFile(FindResourceFile(resources_, locale, Sxi::String("Strings"), Sxi::String("sus")));
    }
    // With no table, every id answers nothing.
    if (!table_) return std::nullopt;
    return table_->LocalizedStringForName(id);
}

}  // namespace macsetup
