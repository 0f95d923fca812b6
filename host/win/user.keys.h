#pragma once
// Inside of the Windows stand-in's keyboard (not for product code): the US layout's scan codes and
// characters that key messages carry and TranslateMessage makes.
#include <optional>

#include "host/win/types.h"

namespace hostwin {

// The lParam of a key message: repeat count 1, the key's scan code (bits 16-23), the extended-key
// bit 24, Alt in bit 29, the previous state in bit 30 and the transition (up) in bit 31.
LPARAM KeyParam(int key, bool down, bool wasDown, bool alt);

// The character the US layout gives for a virtual key with the modifiers held; none for keys
// without one.
std::optional<char16_t> UsLayoutCharacter(int key, bool shift, bool capsLock, bool control);

}  // namespace hostwin
