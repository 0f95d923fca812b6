#pragma once
// A network name (SSID) as the air carries it, 0 to 32 bytes that need not be text, and as the
// Wi-Fi model holds it, a Sxi::String; and the name its profile is stored under.
//
// Every byte string has exactly one text: its characters where the bytes are well-formed UTF-8 of
// a character a String holds, and every other byte b as the private-use character U+EF00 + b
// (a String holds no NUL, lone surrogate or non-character, and the 256 characters of that block
// are themselves kept as their bytes, so nothing is ambiguous). SsidBytes gives the same bytes
// back, so names that are not text are joined, stored and matched by their bytes.
#include <cstddef>
#include <string>

#include "sxi/core/String.h"

namespace Sxi::Networking {

String SsidFromBytes(const void* bytes, size_t length);
inline String SsidFromBytes(const std::string& bytes) { return SsidFromBytes(bytes.data(), bytes.size()); }
// The bytes of an SSID text: UTF-8, with each of U+EF00..U+EFFF standing for the byte it holds.
std::string SsidBytes(const String& ssid);

// The name a profile of the SSID is stored, connected and placed under: the SSID with each
// character a profile document cannot carry as the SSID's own bytes replaced by U+FFFD (control
// characters other than tab and line feed, carriage return, which a reader turns into a line feed,
// and the bytes that are not text). When it differs from the SSID, the document gives the exact
// bytes in hexadecimal beside it.
String ProfileNameOfSsid(const String& ssid);

}  // namespace Sxi::Networking
