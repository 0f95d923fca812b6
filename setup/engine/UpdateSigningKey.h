#pragma once
// The public key that software update archives are signed with, compiled into the program from
// the PEM file that the build names (CMake variable SXI_UPDATE_SIGNING_PUBLIC_KEY). A build
// configured without one has no key, and its program refuses every update.
#include "sxi/core/ByteArray.h"

// DER bytes (SubjectPublicKeyInfo), for Sxi::Crypto::VerifyBytesSha256; empty without a key.
Sxi::ByteArray ConfiguredUpdateSigningPublicKey();
