// Where the Windows build keeps the cipher's configured default key: the setup's settings key.
#include "host/win/registry.h"
#include "sxi/core/System.h"
#include "sxi/win/system/Registry.h"

namespace Sxi::System {

String CipherDefaultKeySetting() {
    return Registry::ReadString(HKEY_LOCAL_MACHINE, String(u"Software\\Corvane\\Corvane Connect Setup"),
                                String(u"CipherDefaultKey"));
}

}  // namespace Sxi::System
