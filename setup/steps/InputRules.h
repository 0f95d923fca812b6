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
