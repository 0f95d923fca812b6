// The key is a build setting (SXI_DAEMON_COMMAND_KEY), checked when the build is configured.
#include "apps/daemon/protocol/DaemonProtocol.h"


static_assert(sizeof(SXI_DAEMON_COMMAND_KEY) == 57, "the daemon command key has 56 characters");

Sxi::ByteArray DaemonCommandKey() {
    return Sxi::ByteArray(SXI_DAEMON_COMMAND_KEY, 56);
}

Sxi::Crypto::Blowfish DaemonCipher() { return Sxi::Crypto::Blowfish(DaemonCommandKey(), Sxi::Crypto::Blowfish::ChainValue{}); }
