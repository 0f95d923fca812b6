#pragma once
// Detached RSA signatures (PKCS #1 v1.5, as OpenSSL signs them): over whole files with MD5, the
// form the file-signature callers share, and over bytes in memory with SHA-256, the form the
// software update is signed in; and the PEM text form of the keys. Keys travel as DER bytes: a private key as OpenSSL reads it
// (the PEM helpers here use the PKCS #1 RSA private-key form), a public key as a
// SubjectPublicKeyInfo. Nothing traces or throws: failures give an empty value or false.
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi::Crypto {

// The signature of the file's bytes; empty on any failure (file, key, OpenSSL, or a signature
// longer than 2048 bytes).
ByteArray SignFile(const String& path, const ByteArray& privateKeyDer);
// True only when OpenSSL confirms the signature of the file's bytes under the key.
bool VerifyFile(const String& path, const ByteArray& signature, const ByteArray& publicKeyDer);

// SHA-256 with RSA over the bytes themselves (`openssl dgst -sha256 -sign/-verify`): the caller
// verifies exactly the bytes it goes on to use. Empty or false on any failure, as above.
ByteArray SignBytesSha256(const ByteArray& bytes, const ByteArray& privateKeyDer);
bool VerifyBytesSha256(const ByteArray& bytes, const ByteArray& signature, const ByteArray& publicKeyDer);

// DER bytes of the key in a PEM file or text, or empty. The text forms take the first opening
// boundary line of the kind, the closing one after it, and strict Base64 between them (CR, LF
// and '=' are skipped; anything else outside the alphabet fails).
ByteArray ReadPublicKeyPem(const String& path);
ByteArray ReadPrivateKeyPem(const String& path);
ByteArray PublicKeyFromPemText(const String& text);
ByteArray PrivateKeyFromPemText(const String& text);

// PEM text: boundary line, Base64 in lines of 64 characters, boundary line, all ended by CR LF.
// Empty for empty input.
String PublicKeyToPem(const ByteArray& der);
String PrivateKeyToPem(const ByteArray& der);
// The same for an X.509 certificate ("CERTIFICATE" boundary lines), the form TLS libraries take
// their trusted authorities in.
String CertificateToPem(const ByteArray& der);

}  // namespace Sxi::Crypto
