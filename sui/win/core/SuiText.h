#pragma once
// Free functions on terminated wide texts. A null pointer counts as the empty text unless a
// function says otherwise. Character classes, case mapping and collation are the C runtime's
// (its locale decides them; the program selects the user's locale at start).
#include <cstdint>

#include "host/win/types.h"

bool StringsEqual(const WCHAR* a, const WCHAR* b);
bool StringsEqualNoCase(const WCHAR* a, const WCHAR* b);
// 0 for the same pointer or two null-or-empty texts; a null-or-empty text sorts first; otherwise
// the C runtime's collation (-1, 0 or 1).
int CompareStrings(const WCHAR* a, const WCHAR* b);
int CompareStringsNoCase(const WCHAR* a, const WCHAR* b);

int TextLength(const WCHAR* text);
int TextLengthBounded(const WCHAR* text, int max);
int AnsiLengthBounded(const char* bytes, int max);
bool IsNullOrEmpty(const WCHAR* text);
bool IsNullOrWhitespace(const WCHAR* text);

bool IsWhitespaceChar(WCHAR c);
bool IsAlphaChar(WCHAR c);
bool IsDigitChar(WCHAR c);
bool IsHexDigitChar(WCHAR c);
bool IsPunctuationChar(WCHAR c);
bool IsPrintableChar(WCHAR c);
bool IsControlChar(WCHAR c);
// A letter, a digit or one of "^&'@{}[],$=!-#()%.+~_ " (the last is a space).
bool IsFileNameChar(WCHAR c);
bool IsDigits(const WCHAR* text);
bool IsHexDigits(const WCHAR* text);
bool IsInteger(const WCHAR* text);
bool IsLatin1Char(WCHAR c);
bool IsAsciiChar(WCHAR c);
// Every one of `count` characters (-1: up to the terminator) passes the character test.
bool IsLatin1Text(const WCHAR* text, int count);
bool IsAsciiText(const WCHAR* text, int count);

// Case-sensitive comparison of the prefix's characters; no null checks.
bool PrefixMatches(const WCHAR* text, const WCHAR* prefix);
bool StartsWith(const WCHAR* text, const WCHAR* prefix);
bool StartsWithNoCase(const WCHAR* text, const WCHAR* prefix);
bool EndsWith(const WCHAR* text, const WCHAR* suffix);
bool EndsWithNoCase(const WCHAR* text, const WCHAR* suffix);
int FindText(const WCHAR* text, const WCHAR* find);
int FindTextNoCase(const WCHAR* text, const WCHAR* find);
int FindChar(const WCHAR* text, WCHAR c);
int FindWhitespace(const WCHAR* text);
int FindNonWhitespace(const WCHAR* text);
const WCHAR* SkipWhitespace(const WCHAR* text);
const WCHAR* SkipToWhitespace(const WCHAR* text);
// Copies at most size-1 characters and always terminates; answers the number copied.
int CopyText(WCHAR* destination, const WCHAR* source, int size);
// The upper-cased character after the first single "&" ("&&" is a literal ampersand); 0 for none.
WCHAR FindMnemonic(const WCHAR* text);
WCHAR ToUpperChar(WCHAR c);
WCHAR ToLowerChar(WCHAR c);

// The string table's hash of `count` characters (-1: up to the terminator). Reproduced exactly
// by every writer of string tables; the position after the last character counts as 0.
uint32_t HashText(const WCHAR* text, int count);

// Puts the text (-1: up to the terminator) on the clipboard as CF_UNICODETEXT and CF_TEXT.
bool PutTextOnClipboard(HWND window, const WCHAR* text, int count);

// Saves the text (-1: up to the terminator) in one of SuiString's encodings (ANSI, UTF-8 or
// UTF-16LE with their byte-order marks). The bytes go to a new file beside the target, which
// replaces the target only once every write (and the flush, when asked for) succeeded, keeping
// the target's hidden and system attributes; on failure the old file is untouched.
bool SaveTextFile(const WCHAR* path, const WCHAR* text, int count, int encoding, bool flush);
