// Any text as the PEM text of a signing key (the update key a build is configured with, or a
// development machine's debug list hands over): the key is read or nothing is; a key read goes
// through OpenSSL's key reader as a signature is checked or made with it, and written back as PEM it
// reads back the same.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/FileSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::Check;
    using namespace Sxi::Crypto;
    if (size > (1 << 16)) return 0;
    const Sxi::String text = Sxi::String::FromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));

    const Sxi::ByteArray publicKey = PublicKeyFromPemText(text);
    if (publicKey.Size() > 0) {
        Check(PublicKeyFromPemText(PublicKeyToPem(publicKey)) == publicKey);
        const Sxi::ByteArray message(reinterpret_cast<const uint8_t*>("archive"), 7);
        const Sxi::ByteArray signature(data, static_cast<int32_t>(size < 256 ? size : 256));
        (void)VerifyBytesSha256(message, signature, publicKey);
    }
    const Sxi::ByteArray privateKey = PrivateKeyFromPemText(text);
    if (privateKey.Size() > 0) {
        Check(PrivateKeyFromPemText(PrivateKeyToPem(privateKey)) == privateKey);
        (void)SignBytesSha256(Sxi::ByteArray(data, static_cast<int32_t>(size)), privateKey);
    }
    return 0;
}
