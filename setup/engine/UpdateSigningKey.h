#pragma once
// The public key that software update archives are signed with, compiled into the program from
// the PEM file that the build names (CMake variable SXI_UPDATE_SIGNING_PUBLIC_KEY).
#include "sxi/core/ByteArray.h"

// DER bytes (SubjectPublicKeyInfo), for Sxi::Crypto::VerifyFile.
Sxi::ByteArray UpdateSigningPublicKey();
