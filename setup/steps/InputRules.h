#pragma once
// The rules every page of the setup applies to what the user types. A printable character is a
// UTF-16 unit from 0x20 to 0x7E; lengths count UTF-16 units. The pages check trimmed texts.
#include <cstdint>

#include "sxi/core/String.h"

// A Wi-Fi network name: 1 to 32 printable characters.
bool IsValidSsidLength(int32_t length);
bool IsValidSsid(const Sxi::String& text);

// A Wi-Fi key: 8 to 63 printable characters, none of '<', '>' and '/' (which the router's own pages
// cannot carry).
bool IsValidWirelessPasswordLength(int32_t length);
bool IsValidWirelessPassword(const Sxi::String& text);

// The router's administrator password: 1 to 63 printable characters.
bool IsValidRouterPasswordLength(int32_t length);
bool IsValidRouterPassword(const Sxi::String& text);

// At least one ASCII letter (a to z, A to Z); at least one digit 0 to 9. Pages show them as advice.
bool ContainsLetter(const Sxi::String& text);
bool ContainsDigit(const Sxi::String& text);
