#pragma once
// Code pages of the Windows stand-in: conversions between wide (UTF-16) text and the multi-byte
// texts of UTF-8 and the ANSI code pages that the locale table names (874, 932, 936, 949, 950 and
// 1250 to 1258), plus the test whether bytes look like UTF-16 text.
//
// Kept from the platform: the size protocol (a count of -1 converts the NUL too; an output size of
// 0 answers the size needed; a short buffer fails with ERROR_INSUFFICIENT_BUFFER); CP_ACP is the
// ANSI code page of the machine's system locale, CP_THREAD_ACP that of its user locale; UTF-8
// refuses a default character and any flag but the error flag (ERROR_INVALID_PARAMETER,
// ERROR_INVALID_FLAGS); with MB_ERR_INVALID_CHARS or WC_ERR_INVALID_CHARS bad input fails with
// ERROR_NO_UNICODE_TRANSLATION, otherwise bad UTF-8 and unpaired surrogates become U+FFFD.
// Not kept: best-fit mapping (a character an ANSI code page lacks always becomes the default
// character, '?' unless given, as with WC_NO_BEST_FIT_CHARS); the OEM, Mac and other code pages
// (ERROR_INVALID_PARAMETER). An undefined byte of a single-byte code page becomes the character of
// the same value (U+0080..U+00FF), an undefined sequence of a double-byte one U+FFFD.
// Failure switches: "MultiByteToWideChar", "WideCharToMultiByte".
#include "host/win/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// The ANSI code page of the machine's system locale (1252 for a locale without one).
UINT GetACP();
BOOL IsValidCodePage(UINT codePage);

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide, int cchWide);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWide, LPSTR multiByte, int cbMultiByte,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

// ---- Whether bytes are UTF-16 text ------------------------------------------------------------
constexpr int IS_TEXT_UNICODE_ASCII16 = 0x0001;
constexpr int IS_TEXT_UNICODE_REVERSE_ASCII16 = 0x0010;
constexpr int IS_TEXT_UNICODE_STATISTICS = 0x0002;
constexpr int IS_TEXT_UNICODE_REVERSE_STATISTICS = 0x0020;
constexpr int IS_TEXT_UNICODE_CONTROLS = 0x0004;
constexpr int IS_TEXT_UNICODE_SIGNATURE = 0x0008;
constexpr int IS_TEXT_UNICODE_REVERSE_SIGNATURE = 0x0080;
constexpr int IS_TEXT_UNICODE_ILLEGAL_CHARS = 0x0100;
constexpr int IS_TEXT_UNICODE_ODD_LENGTH = 0x0200;
constexpr int IS_TEXT_UNICODE_NULL_BYTES = 0x1000;

// Runs the tests asked for in *result (every test for a null result) over `size` bytes read as
// little-endian 16-bit units and leaves in *result those that hold. The stand-in's tests are
// deterministic:
// - ASCII16: an even size of at least 2 and every unit in U+0001..U+007F;
// - REVERSE_ASCII16: the same for big-endian units;
// - STATISTICS: an even size of at least 2 and the text varies mostly in its low bytes, as written
//   UTF-16 does: the sum of the differences between the low bytes of neighbouring units is above
//   twice that of the high bytes (for a single unit: a zero high byte and a non-zero low byte);
// - REVERSE_STATISTICS: the same with the bytes of each unit swapped;
// - CONTROLS: a unit U+0009, U+000A or U+000D (or any unit below U+0020);
// - SIGNATURE / REVERSE_SIGNATURE: the bytes start FF FE / FE FF;
// - ILLEGAL_CHARS: a unit that text never holds: U+FFFE or U+FFFF, a CR LF pair of 8-bit text read
//   as one unit (0x0A0D), or a zero unit before the last one;
// - ODD_LENGTH: an odd size; NULL_BYTES: any zero byte.
// Answers TRUE when the asked tests found no illegal character and one of the asked ASCII16,
// STATISTICS or SIGNATURE holds. Fewer than 2 bytes: FALSE and *result 0.
BOOL IsTextUnicode(const void* buffer, int size, int* result);
