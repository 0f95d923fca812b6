#pragma once
// The cloud service's shortcut that the finishing step leaves for the user on the Mac: the web
// location file "Corvane Skyport.webloc" (a property list holding the service's address under
// "URL") on the Desktop and in the Applications folder, with the icon "vudo.icns" beside a copy in
// the user application folder.
//
// The user application folder is made (with the folders above it) when it is missing: this is the
// program's one write into it, and reading settings never makes it. Each copy is made only when its
// target does not exist yet, so an earlier shortcut or icon is left as it is; a missing Desktop or
// Applications folder just leaves that copy out. The shortcut is made unlocked with mode 0755 (not
// writable by the group).
#include <functional>

#include "sxi/core/String.h"

namespace macsetup {

inline constexpr char kShortcutResourceName[] = "CorvaneSkyport.webloc";
inline constexpr char kShortcutName[] = "Corvane Skyport.webloc";
inline constexpr char kShortcutIconName[] = "vudo.icns";

struct ShortcutPlaces {
    Sxi::String resources;   // the bundle's Contents/Resources (the icon is in its "images")
    Sxi::String userApp;     // the user application folder (GetUserAppFolder)
    Sxi::String desktop;     // the user's Desktop
    Sxi::String applications;  // the local Applications folder
};
// The places of the running user and bundle.
ShortcutPlaces CurrentShortcutPlaces(const Sxi::String& resources);

// Gives a file its custom icon from an icon file; false when that failed. The workspace's
// setIcon:forFile:options: with the icon file's image, unless a test puts another in place (null:
// the workspace again).
using SetCustomIconFunction = std::function<bool(const Sxi::String& iconPath, const Sxi::String& filePath)>;
void SetCustomIconSetter(SetCustomIconFunction setter);
bool SetWorkspaceIcon(const Sxi::String& iconPath, const Sxi::String& filePath);

// Lays the shortcut out; every step is tried, and the finishing step goes on whatever happened.
void CreateMacShortcut(const ShortcutPlaces& places);

}  // namespace macsetup
