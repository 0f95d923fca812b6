#pragma once
// New identifiers of the Windows stand-in.
#include "host/win/types.h"

// Fills *guid with a new random identifier (version 4, RFC 4122 variant). E_INVALIDARG for a null
// pointer. A failure armed for "CoCreateGuid" is answered as its HRESULT (a system error code is
// turned into one), leaving *guid untouched.
HRESULT CoCreateGuid(GUID* guid);
