#pragma once
// The shortcut that the finalize step leaves on the desktop and in the Start menu.
#include <cstdint>

#include "sxi/core/String.h"

// Saves a shell link at linkPath whose target is a path or an address, with the icon (its first
// image) and the description when they are not empty, replacing an existing link. 0, or the
// failing system call's HRESULT. On Windows the calling thread must have initialised COM.
int32_t CreateShellLink(const Sxi::String& linkPath, const Sxi::String& target, const Sxi::String& iconPath,
                        const Sxi::String& description);
