#pragma once
// Free functions on terminated UTF-16 texts. A null pointer counts as the empty text unless a
// function says otherwise. Character classes, case mapping and collation are the platform's
// (CorePlatform.h): on Windows the C runtime's, whose locale the program selects at start.
#include <cstdint>


// Inline: the markup reader and the property tables compare names by the thousand, most of them
// differing in their first unit.
inline bool StringsEqual(const char16_t* a, const char16_t* b) {
    if (a == b) return true;
    if (!a) a = u"";
    if (!b) b = u"";
    for (; *a == *b; ++a, ++b)
        if (*a == 0) return true;
    return false;
}
bool StringsEqualNoCase(const char16_t* a, const char16_t* b);
// 0 for the same pointer or two null-or-empty texts; a null-or-empty text sorts first; otherwise
// the C runtime's collation (-1, 0 or 1).
int CompareStrings(const char16_t* a, const char16_t* b);
int CompareStringsNoCase(const char16_t* a, const char16_t* b);

int TextLength(const char16_t* text);
int TextLengthBounded(const char16_t* text, int max);
int AnsiLengthBounded(const char* bytes, int max);
bool IsNullOrEmpty(const char16_t* text);
bool IsNullOrWhitespace(const char16_t* text);

bool IsWhitespaceChar(char16_t c);
bool IsAlphaChar(char16_t c);
bool IsDigitChar(char16_t c);
bool IsHexDigitChar(char16_t c);
bool IsPunctuationChar(char16_t c);
bool IsPrintableChar(char16_t c);
bool IsControlChar(char16_t c);
// A letter, a digit or one of "^&'@{}[],$=!-#()%.+~_ " (the last is a space).
bool IsFileNameChar(char16_t c);
bool IsDigits(const char16_t* text);
bool IsHexDigits(const char16_t* text);
bool IsInteger(const char16_t* text);
bool IsLatin1Char(char16_t c);
bool IsAsciiChar(char16_t c);
// Every one of `count` characters (-1: up to the terminator) passes the character test.
bool IsLatin1Text(const char16_t* text, int count);
bool IsAsciiText(const char16_t* text, int count);

// Case-sensitive comparison of the prefix's characters; no null checks. Inline: the readers test
// names against constant namespaces, which the compiler then compares unit by unit in place.
inline bool PrefixMatches(const char16_t* text, const char16_t* prefix) {
    for (; *prefix; ++prefix, ++text)
        if (*text != *prefix) return false;
    return true;
}
bool StartsWith(const char16_t* text, const char16_t* prefix);
bool StartsWithNoCase(const char16_t* text, const char16_t* prefix);
bool EndsWith(const char16_t* text, const char16_t* suffix);
bool EndsWithNoCase(const char16_t* text, const char16_t* suffix);
int FindText(const char16_t* text, const char16_t* find);
int FindTextNoCase(const char16_t* text, const char16_t* find);
int FindChar(const char16_t* text, char16_t c);
int FindWhitespace(const char16_t* text);
int FindNonWhitespace(const char16_t* text);
const char16_t* SkipWhitespace(const char16_t* text);
const char16_t* SkipToWhitespace(const char16_t* text);
// Copies at most size-1 characters and always terminates; answers the number copied.
int CopyText(char16_t* destination, const char16_t* source, int size);
// The upper-cased character after the first single "&" ("&&" is a literal ampersand); 0 for none.
char16_t FindMnemonic(const char16_t* text);
char16_t ToUpperChar(char16_t c);
char16_t ToLowerChar(char16_t c);

// The string table's hash of `count` characters (-1: up to the terminator). Reproduced exactly
// by every writer of string tables; the position after the last character counts as 0.
uint32_t HashText(const char16_t* text, int count);
