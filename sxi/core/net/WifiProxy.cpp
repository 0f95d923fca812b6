#include "sxi/core/net/WifiProxy.h"

namespace Sxi::Networking {

NullWifiProxy* NullWifiProxy::Instance() {
    // Made once, thread-safely, on first use; destroyed only at exit.
    static NullWifiProxy instance;
    return &instance;
}

}  // namespace Sxi::Networking
