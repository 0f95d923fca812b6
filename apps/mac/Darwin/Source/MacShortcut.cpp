/*
 * Puts the service shortcut in place for the finishing step. CurrentShortcutPlaces gathers the
 * folders. CreateMacShortcut first copies the icon and the web location file from the bundle's
 * resources into the user application folder, then copies that shortcut on to the Desktop and the
 * Applications folder. Every copy goes through CopyIfAbsent, so nothing already there is replaced.
 * The icon is set only on a shortcut this call made, through the setter that SetCustomIconSetter
 * stored under a mutex or, when none is stored, through SetWorkspaceIcon.
 */
#include "apps/mac/Darwin/Source/MacShortcut.h"

#include <mutex>

#include "apps/mac/Darwin/Source/MacSettings.h"
#include "host/mac/Folders.h"
#include "host/mac/NSImage.h"
#include "host/mac/NSWorkspace.h"
#include "host/mac/posix_paths.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacPaths.h"

namespace macsetup {

namespace {

// Owner may read, write and execute; group and others may only read and execute.
constexpr mode_t kShortcutMode = 0755;

std::mutex g_iconSetterMutex;
// Empty until SetCustomIconSetter stores one; it is read and written only under g_iconSetterMutex.
SetCustomIconFunction g_iconSetter;

// A copy that never replaces: the target must not exist and its folder must.
bool CopyIfAbsent(const Sxi::String& from, const Sxi::String& to) {
    if (from.IsEmpty() || to.IsEmpty() || Sxi::File::Exists(to)) return false;
    if (!Sxi::FileSystem::IsDirectory(Sxi::Path::Directory(to))) return false;
    return Sxi::FileSystem::CopyFile(from, to);
}

Sxi::String ShortcutFolderPath(int16_t domain, OSType type) {
    FSRef folder{};
    // With kDontCreateFolder a missing folder gives an empty path, never a new folder.
    if (FSFindFolder(domain, type, kDontCreateFolder, &folder) != noErr) return {};
    return Sxi::MacOsX::PathOfRef(folder);
}

}  // namespace

ShortcutPlaces CurrentShortcutPlaces(const Sxi::String& resources) {
    ShortcutPlaces places;
    places.resources = resources;
    places.userApp = GetUserAppFolder();
    places.desktop = ShortcutFolderPath(Sxi::MacOsX::kUserDomain, kDesktopFolderType);
    places.applications = ShortcutFolderPath(Sxi::MacOsX::kLocalDomain, kApplicationsFolderType);
    return places;
}

bool SetWorkspaceIcon(const Sxi::String& iconPath, const Sxi::String& filePath) {
    Sxi::MacOsX::ScopedPool pool;
    const Sxi::MacOsX::CFHolder iconText = Sxi::MacOsX::CFStringOf(iconPath);
    const Sxi::MacOsX::CFHolder fileText = Sxi::MacOsX::CFStringOf(filePath);
    NSImage* image = NSImage::initWithContentsOfFile(iconText.As<CFStringRef>());
    if (!image) return false;
    const bool set = NSWorkspace::sharedWorkspace()->setIcon(image, fileText.As<CFStringRef>(), 0) == YES;
    // The image from init is owned here and released after setIcon, whatever setIcon answered.
    image->release();
    return set;
}

void SetCustomIconSetter(SetCustomIconFunction setter) {
    std::lock_guard lock(g_iconSetterMutex);
    g_iconSetter = std::move(setter);
}

void CreateMacShortcut(const ShortcutPlaces& places) {
    // The icon and the shortcut are first laid out in the user application folder, which a first
    // start that recorded nothing has not made yet: without it no shortcut would reach the Desktop.
    if (!places.userApp.IsEmpty() && !Sxi::FileSystem::IsDirectory(places.userApp) &&
        !Sxi::FileSystem::CreateDirectoryPath(places.userApp))
        Sxi::Trace(0, "FinalizeSetupWorker::CreateShortcut - could not create the folder %1", places.userApp);
    const Sxi::String iconName(kShortcutIconName), shortcutName(kShortcutName);
    const Sxi::String icon = Sxi::Path::Combine(places.userApp, iconName);
    const Sxi::String shortcut = Sxi::Path::Combine(places.userApp, shortcutName);
    CopyIfAbsent(Sxi::Path::Combine(Sxi::Path::Combine(places.resources, Sxi::String("images")), iconName), icon);
    const bool made = CopyIfAbsent(Sxi::Path::Combine(places.resources, Sxi::String(kShortcutResourceName)), shortcut);
    if (made) {
        Sxi::FileSystem::SetAttributes(shortcut, 0);  // unlocked
        const std::string path = Sxi::MacOsX::Chars(Sxi::MacOsX::SystemPath(shortcut));
        posix::chmod(path.c_str(), kShortcutMode);
        SetCustomIconFunction setter;
        {
            std::lock_guard lock(g_iconSetterMutex);
            // The setter is copied out under the lock and called outside it, so a slow setter, or
            // one that calls SetCustomIconSetter, neither holds nor deadlocks on the mutex.
            setter = g_iconSetter;
        }
        if (!(setter ? setter(icon, shortcut) : SetWorkspaceIcon(icon, shortcut)))
            Sxi::Trace(0, "FinalizeSetupWorker::CreateShortcut - failed to set the icon image");
    }
    // An existing shortcut that this call did not make still goes on to the Desktop and
    // Applications, but its icon is not set again.
    if (!Sxi::File::Exists(shortcut)) return;
    CopyIfAbsent(shortcut, Sxi::Path::Combine(places.desktop, shortcutName));
    CopyIfAbsent(shortcut, Sxi::Path::Combine(places.applications, shortcutName));
}

}  // namespace macsetup
