#pragma once
// Character rules for names the setup reads from routers.
#include "sxi/core/String.h"

// Every character is an upper-case ASCII letter A to Z or a decimal digit 0 to 9 (true for the
// empty text). A router in its factory state names its network after its serial number in this form.
bool IsAlphanumeric(const Sxi::String& text);
