#pragma once
// The random values the LAN step proposes: passwords drawn from an alphabet that avoids look-alike
// characters, and easy-to-type names made of two words from the UI language's word lists. Every
// random choice takes bytes from the system's cryptographic source; when it fails, or a list holds
// no word, the result is empty, so that nothing predictable becomes a key. The values themselves
// are never logged: they become the network's keys.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"

// 54 characters without i, l, I, O, S, 0, 1 and 5.
extern const char kPasswordAlphabet[];

// `length` characters (an 8-bit count), each the alphabet's character at one random byte modulo
// the alphabet's length. Empty when the random source fails or the alphabet is empty.
Sxi::String GenerateRandomPassword(int32_t length, const Sxi::String& alphabet);

// The lines of a word list (a text file starting with a byte-order mark; lines end with LF, CR or
// CR LF and are kept as they stand, empty ones included). Empty when the file is missing,
// unreadable or has no byte-order mark.
Sxi::Array<Sxi::String> ReadWordList(const Sxi::String& path);

// Two words drawn from two lists, the second straight after the first: one random byte per list
// picks a line (so only a list's first 256 lines can be chosen), drawing again while either is an
// empty line. Empty when the random source fails or a list has no word it could pick.
Sxi::String DrawWordCombination(const Sxi::Array<Sxi::String>& first, const Sxi::Array<Sxi::String>& second);

// DrawWordCombination over two lists of the UI language's resource folder.
Sxi::String GenerateRandomWordCombination(const Sxi::String& firstFile, const Sxi::String& secondFile);
