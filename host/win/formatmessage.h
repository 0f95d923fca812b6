#pragma once
// System message texts (FormatMessageW). The stand-in carries the US-English texts of the system
// error codes our callers meet, each ending in CR LF as in the system's table. Other installed
// user-interface languages answer with the English text; a language that is not installed fails
// as on the system.
#include <cstdarg>

#include "host/win/types.h"

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is an LPWSTR* that receives a LocalAlloc block.
// Inserts (%1 ... %99) are texts, or take a printf conversion between exclamation marks
// ("%1!d!", "%2!08X!", "%1!.2u!", "%3!-10s!", "%1!I64u!"); their values come from an argument array
// (FORMAT_MESSAGE_ARGUMENT_ARRAY: one DWORD_PTR per number, a pointer for a text) or from a
// va_list, read in number order, each value with the type of the first insert of its number (a
// pointer for s and S, long long for I64 and ll, else int); with FORMAT_MESSAGE_IGNORE_INSERTS they
// are passed through. As on the platform the caller must supply every number the text uses: the
// function cannot know how many arguments there are. Floating-point and '*' conversions and a
// conversion without its closing '!' fail with ERROR_INVALID_PARAMETER, as do inserts without
// arguments. The escapes: "%0" ends the text, "%n" CR LF, "%r" CR, "%t" TAB, "%b" a space, and '%'
// before any other character gives that character. Returns the units written without the NUL;
// 0 on failure (ERROR_MR_MID_NOT_FOUND for an unknown message).
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);
