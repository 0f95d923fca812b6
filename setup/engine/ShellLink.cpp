/*
 * Passes the shortcut request unchanged to the shell library's CreateLink and returns its result.
 */
#include "setup/engine/ShellLink.h"

#include "sxi/core/Shell.h"

int32_t CreateShellLink(const Sxi::String& linkPath, const Sxi::String& target, const Sxi::String& iconPath,
                        const Sxi::String& description) {
    return Sxi::Shell::CreateLink(linkPath, target, iconPath, description);
}
