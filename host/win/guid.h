#pragma once
// New identifiers of the Windows stand-in.
#include "host/win/types.h"

// Fills *guid with a new random identifier (version 4, RFC 4122 variant). E_INVALIDARG for a null
// pointer. A failure armed for "CoCreateGuid" is answered as its HRESULT (a system error code is
// turned into one), leaving *guid untouched.
HRESULT CoCreateGuid(GUID* guid);

// Writes the braced, upper-case text of an identifier ("{8-4-4-4-12}", 38 characters and a NUL)
// and answers 39; 0 when the buffer holds fewer than 39 units (nothing is written then).
int StringFromGUID2(const GUID& guid, WCHAR* text, int cchMax);
