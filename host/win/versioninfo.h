#pragma once
// Version resources of executable files: the stand-in reads the version resource of a Windows
// image (PE32 or PE32+) on the simulated disk, as the system does, and walks its blocks.
#include <string>

#include "host/win/types.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the system's fixed file information");

// The size of the version information block of a file; 0 when it has none (ERROR_BAD_EXE_FORMAT
// for a file that is not an image, ERROR_RESOURCE_TYPE_NOT_FOUND for one without a version).
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle);
// Copies the block (at most `length` bytes).
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// "\" gives the fixed file information; "\VarFileInfo\Translation" and
// "\StringFileInfo\<lang-codepage>\<name>" give those values (texts: `length` in units with NUL).
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);

namespace hostwin {
// The version resource inside image bytes; empty with the error code when there is none.
std::string VersionResourceOfImage(const std::string& image, DWORD& error);
}  // namespace hostwin
