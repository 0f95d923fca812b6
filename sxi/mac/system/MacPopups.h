#pragma once
// The Mac's one pop-up key, "AJMF": the Wi-Fi join-mode fallback of every Wi-Fi interface, kept in
// the system's network preferences under "JoinModeFallback" (an array of one string). Its values
// are "Prompt", "DoNothing", "Automatic", "JoinOpen" and "KeepLooking", exactly.
#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"
#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace Sxi::OsPopups {

// The value under "JoinModeFallback" of an interface configuration (the first element of an array);
// null unless it is a string. Not retained.
CFStringRef GetJoinModeFallback(CFDictionaryRef configuration);
bool IsValidJoinMode(const String& value);
// The current network set's services, in its order, whose interface is Wi-Fi.
Array<String> WifiServiceIds();
// "Prompt" when any interface asks to be prompted, else the last value other than "DoNothing"
// ("DoNothing" without any); empty when it cannot be read or is no known value.
String GetAirPortJoinMode();
// Writes the value to every Wi-Fi interface (each committed and applied on its own); true only when
// every interface took it. A value outside the five is refused before the preferences open.
bool SetAirPortJoinMode(const String& value);

}  // namespace Sxi::OsPopups
