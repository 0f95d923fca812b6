#pragma once
// The public key that software update archives are signed with.
//
// The engine's own: the key compiled into the program from the PEM file that the build names (CMake
// variable SXI_UPDATE_SIGNING_PUBLIC_KEY). A build configured without one has no key, and its
// program refuses every update.
//
// The program's, defined by each platform's half in a library of its own (setup_win_update_key,
// setup_mac_update_key): the compiled-in key; in a development build (CMake option
// SXI_DEVELOPMENT_BUILD) without one, the development key an administrator of the computer names,
// where no one else can put a key: on Windows the string "UpdateSigningPublicKey" of the debug key
// under HKEY_LOCAL_MACHINE (only an elevated administrator writes there), on the Mac the same value
// of the property list kMachineDebugPlist, read only when the opened file is owned by root and
// writable by no one else. A key that whoever can write one of the user's files could choose would
// choose what an update may install, and an update's installer runs as root. Each of those
// libraries is built twice, as configured and as a default build (NAME_default), so that the
// tests show both.
#include "sxi/core/ByteArray.h"

// DER bytes (SubjectPublicKeyInfo), for Sxi::Crypto::VerifyBytesSha256; empty without a key.
Sxi::ByteArray ConfiguredUpdateSigningPublicKey();

// The key this program checks an update with (see above); empty when there is none, and then no
// update is looked for.
Sxi::ByteArray PlatformUpdateSigningPublicKey();
// Whether this program is a development build, which may take its key from outside the build.
bool IsDevelopmentBuild();

// Where a development Mac's administrator names the development key.
inline constexpr char kMachineDebugPlist[] = "/Library/Application Support/Corvane/Corvane Connect Setup/debug.plist";
// The value of the development key (its PEM text) on both platforms.
inline constexpr char kUpdateSigningKeyValue[] = "UpdateSigningPublicKey";
