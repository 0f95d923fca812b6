#pragma once
// The certificate authorities the operating system trusts, for programs that verify TLS peers
// against the system's own list instead of a file of their own (a file in a folder the user may
// write to could be changed to trust anyone). Implemented by each platform (Windows: the "ROOT"
// system store; the Mac: the Security framework's anchor certificates).
#include "sxi/core/ByteArray.h"

namespace Sxi::Crypto {

// Every trusted root certificate as PEM text, one block after the other (the form libcurl takes
// in memory). Empty when the store cannot be read completely or holds no certificate; the reason
// is traced.
ByteArray TrustedRootCertificatesPem();

}  // namespace Sxi::Crypto
