/*
 * Turns Win32 error codes into HRESULT values and into the system's message text in a chosen
 * language.
 */
#include "setup/win/WinErrors.h"

#include "sxi/core/Locale.h"
#include "sxi/core/System.h"

int32_t HresultFromWin32(int32_t error) {
    if (error <= 0) return error;
    return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

Sxi::String GetWin32ErrorText(uint32_t error, uint32_t languageId) {
    return Sxi::System::SystemErrorText(error, Sxi::Locale(languageId));
}
