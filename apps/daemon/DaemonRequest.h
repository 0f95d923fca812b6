#pragma once
// A request as the daemon reads it: hexadecimal text, deciphered under the command key, trailing
// zero bytes dropped, decoded as UTF-8 and split at U+000B (empty fields kept). The first field
// names the command (a canonical decimal number of 0 to 12, read after lower-casing its ASCII
// letters). Bad hexadecimal text, a length that is no whole number of blocks or blocks that
// decipher to nothing give an empty command text, which names no command.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/Blowfish.h"
#include "sxi/core/String.h"

struct DaemonRequest {
    int32_t hexLength = 0;
    Sxi::String firstField;  // lower-cased
    int32_t command = -1;    // -1: no command
    Sxi::Array<Sxi::String> arguments;
};

DaemonRequest DecodeDaemonRequest(const Sxi::Crypto::Blowfish& cipher, const char* hex, int32_t length);
