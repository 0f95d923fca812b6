/*
 * Reads the program's property lists from a folder under the user's Application Support into
 * settings stores held in memory. PlistSettingsStore::Load copies each string, number or boolean
 * value into a map keyed by the name's UTF-16 units. Every later read, write or delete goes to
 * that map under its mutex, so changes vanish with the store. MacDebugStore instead reopens
 * debug.plist at each read and answers only the names it was given. The loaders join a folder with
 * fixed file names, and an empty folder gives empty stores.
 */
#include "apps/mac/Darwin/Source/MacSettings.h"

#include <algorithm>

#include "host/mac/CoreFoundation.h"
#include "host/mac/Folders.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacPaths.h"
#include "sxi/mac/system/PropertyList.h"

namespace macsetup {

namespace {

// Keys are the string's code units, so lookups are exact and case-sensitive.
std::u16string MacSettingsName(const Sxi::String& name) { return std::u16string(name.Units(), static_cast<size_t>(name.Length())); }

// An empty path is rejected before the file system is asked, which is how an empty folder yields
// an empty store.
bool MacSettingsFileExists(const Sxi::String& path) {
    return !path.IsEmpty() && Sxi::File::Exists(path) && !Sxi::FileSystem::IsDirectory(path);
}

}  // namespace

Sxi::String GetUserAppFolder() {
    FSRef folder{};
    // Only found, never made: reading the settings creates nothing.
    if (FSFindFolder(Sxi::MacOsX::kUserDomain, kApplicationSupportFolderType, kDontCreateFolder, &folder) != noErr)
        return {};
    Sxi::String support = Sxi::MacOsX::PathOfRef(folder);
    while (support.Length() > 1 && support.EndsWith(Sxi::String("/"))) support = support.Mid(0, support.Length() - 1);
    if (support.IsEmpty()) return {};
    // Two fixed subfolder names are appended under Application Support.
    return Sxi::Path::Combine(Sxi::Path::Combine(support, Sxi::String("Corvane")), Sxi::String("Corvane Connect Setup"));
}

std::shared_ptr<PlistSettingsStore> PlistSettingsStore::Load(const Sxi::String& path) {
    auto store = std::make_shared<PlistSettingsStore>();
    if (!MacSettingsFileExists(path)) return store;
    const Sxi::MacOsX::PropertyListFile file = Sxi::MacOsX::PropertyListFile::Load(path, /*create=*/false);
    if (file.IsNull()) return store;
    for (const Sxi::String& key : file.Keys()) {
        CFTypeRef value = file.GetValue(key);
        if (!value) continue;
        Value entry;
        if (CFGetTypeID(value) == CFStringGetTypeID()) {
            entry.text = Sxi::MacOsX::FromCFString(static_cast<CFStringRef>(value));
        } else if (CFGetTypeID(value) == CFNumberGetTypeID() || CFGetTypeID(value) == CFBooleanGetTypeID()) {
            entry.isNumber = true;
            // Numbers and booleans both go through GetInt with a default of 0 and are cast to
            // uint32_t, so a negative value wraps: -1 reads as 4294967295.
            entry.number = static_cast<uint32_t>(file.GetInt(key, 0));
        } else {
            continue;  // dates, data and collections are nothing the program reads
        }
        store->values_[MacSettingsName(key)] = entry;
    }
    return store;
}

Sxi::String PlistSettingsStore::ReadString(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(MacSettingsName(name));
    // A name stored as a number reads as an empty text, and in ReadNumber a text reads as 0, so a
    // missing value looks the same as an empty one.
    return found == values_.end() || found->second.isNumber ? Sxi::String() : found->second.text;
}

uint32_t PlistSettingsStore::ReadNumber(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(MacSettingsName(name));
    return found == values_.end() || !found->second.isNumber ? 0 : found->second.number;
}

bool PlistSettingsStore::WriteString(const Sxi::String& name, const Sxi::String& value) {
    std::lock_guard lock(mutex_);
    Value entry;
    entry.text = value;
    // The whole entry is replaced, so writing a text over a number turns the value into a text.
    values_[MacSettingsName(name)] = entry;
    // Always succeeds, since nothing is written to disk.
    return true;
}

bool PlistSettingsStore::WriteNumber(const Sxi::String& name, uint32_t value) {
    std::lock_guard lock(mutex_);
    Value entry;
    entry.isNumber = true;
    entry.number = value;
    values_[MacSettingsName(name)] = entry;
    return true;
}

bool PlistSettingsStore::DeleteValue(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    values_.erase(MacSettingsName(name));
    return true;
}

bool PlistSettingsStore::DeleteKey() {
    std::lock_guard lock(mutex_);
    values_.clear();
    return true;
}

Sxi::String MacDebugStore::ReadString(const Sxi::String& name) {
    // The name filter comes first, so names that are not listed never touch the disk. The file is
    // reopened at each read, so edits between reads are seen.
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) return {};
    const Sxi::String path = Sxi::Path::Combine(folder_, Sxi::String(kDebugPlistName));
    if (folder_.IsEmpty() || !MacSettingsFileExists(path)) return {};
    return Sxi::MacOsX::PropertyListFile::Load(path, /*create=*/false).GetString(name);
}

MacSettingsStores LoadSettingsPlists(const Sxi::String& folder) {
    MacSettingsStores stores;
    stores.settings = PlistSettingsStore::Load(
        folder.IsEmpty() ? Sxi::String() : Sxi::Path::Combine(folder, Sxi::String(kSettingsPlistName)));
    // The debug store keeps only the folder and reads from it later.
    stores.debug = std::make_shared<MacDebugStore>(folder);
    return stores;
}

std::shared_ptr<PlistSettingsStore> LoadMetricsPlist(const Sxi::String& folder) {
    // Each call gives a separate store, so writes made to one are not seen by another.
    return PlistSettingsStore::Load(folder.IsEmpty() ? Sxi::String()
                                                     : Sxi::Path::Combine(folder, Sxi::String(kMetricsPlistName)));
}

Sxi::String GetMacRedirDomain(const Sxi::String& folder) {
    // A temporary store with the default name list, which allows "RedirDomainOverride"; an empty
    // or missing text falls back to the default host.
    const Sxi::String override = MacDebugStore(folder).ReadString(Sxi::String("RedirDomainOverride"));
    return override.IsEmpty() ? Sxi::String(kDefaultRedirDomain) : override;
}

}  // namespace macsetup
