// The Windows program's update signing key: the build's own, or in a development build the one the
// machine's debug key names.
#include "setup/engine/UpdateSigningKey.h"

#include "sxi/core/FileSignature.h"
#include "sxi/core/String.h"
#include "sxi/win/system/Registry.h"

namespace {

// Under HKEY_LOCAL_MACHINE, which only an elevated administrator can write.
constexpr char kDebugKeyPath[] = "Software\\Corvane\\Corvane Connect Setup Debug";

}  // namespace

bool IsDevelopmentBuild() { return SXI_DEVELOPMENT_BUILD != 0; }

Sxi::ByteArray PlatformUpdateSigningPublicKey() {
    const Sxi::ByteArray built = ConfiguredUpdateSigningPublicKey();
    if (!built.IsNull() || !IsDevelopmentBuild()) return built;
    const Sxi::String pem = Sxi::Registry::ReadString(HKEY_LOCAL_MACHINE, Sxi::String(kDebugKeyPath),
                                                      Sxi::String(kUpdateSigningKeyValue), Sxi::String());
    return pem.IsEmpty() ? Sxi::ByteArray() : Sxi::Crypto::PublicKeyFromPemText(pem);
}
