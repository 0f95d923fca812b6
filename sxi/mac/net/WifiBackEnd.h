#pragma once
// Which Wi-Fi back end the Mac build gives a wireless adapter: by the CoreWLAN generation its
// framework reports and the OS release. Mac-only.
#include "sxi/core/String.h"
#include "sxi/mac/net/CoreWlanLibrary.h"

namespace Sxi::Networking {

class WifiProxy;

enum class MacWifiBackEnd { None, CoreWlan2, CoreWlan1, MacOs10_5 };

// "MacCoreWLan2Proxy", "MacCoreWLan1Proxy", "Mac10_5WifiProxy" or "NullWifiProxy".
const char* MacWifiBackEndName(MacWifiBackEnd backEnd);

// The rule: no id or no library record, none; a version of 2xx, CoreWLAN 2; 1xx, CoreWLAN 1;
// version 0 on Mac OS X 10.5 (release code 5), the 10.5 back end; anything else (3xx and later, or
// no CoreWLAN outside 10.5), none.
MacWifiBackEnd ChooseWifiBackEnd(const String& adapterId, const CoreWlanLibrary* library, int osRelease);

// The back end the rule chooses for the adapter: a new one, owned by the adapter's record; the null
// back end (never owned by the adapter) when there is none.
WifiProxy* SelectWifiProxy(const String& adapterId, CoreWlanLibrary* library);

}  // namespace Sxi::Networking
