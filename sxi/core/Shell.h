#pragma once
// Sxi::Shell: what the user's desktop shell does for a program: hand an address or a document to
// the program the user opens it with, save a shortcut, and tell the desktop about a new file.
#include <cstdint>

#include "sxi/core/String.h"

namespace Sxi::Shell {

// Hands an address (the web browser opens http and https addresses) or a file to the program the
// system opens it with. True when the shell took it.
bool Open(const String& urlOrPath);

// Saves a shortcut at linkPath whose target is a path or an address, with an icon (its first
// image) and a description when they are not empty, replacing an existing shortcut. 0, or the
// failing system call's code (an HRESULT on Windows, whose thread must have initialised COM; an
// errno value on the Mac, whose shortcut is a web-location file that keeps only its target).
int32_t CreateLink(const String& linkPath, const String& target, const String& iconPath, const String& description);

// Tells the desktop that a file was created: open windows are told that settings changed, and a
// window showing the file's folder lists it.
void AnnounceCreatedFile(const String& path);

}  // namespace Sxi::Shell
