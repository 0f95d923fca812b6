#pragma once
// Win32 errors as the program reports them: as HRESULT values and as the system's message text.
#include <cstdint>

#include "sxi/core/String.h"

// 0x80070000 with the low 16 bits of a positive Win32 error; 0 and negative values (already
// HRESULTs) unchanged.
int32_t HresultFromWin32(int32_t error);

// The system's message text of a Win32 error in a language (1033: US English), trimmed; empty when
// the system has none.
Sxi::String GetWin32ErrorText(uint32_t error, uint32_t languageId);
