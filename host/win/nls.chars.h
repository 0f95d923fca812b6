#pragma once
// Character data of the Windows locale stand-in (sorting and case mapping), from the Unicode
// character database. Internal to host/win.
#include <cstdint>

namespace hostwin::nls {

// The simple one-to-one case mappings; code points without one map to themselves.
uint32_t SimpleLower(uint32_t c);
uint32_t SimpleUpper(uint32_t c);
// The full mapping of a character whose mapping needs more than one unit (ß to "SS", İ to
// "i" and a combining dot), or null.
const char16_t* FullUpper(uint32_t c);
const char16_t* FullLower(uint32_t c);
// A lower-case accented letter (Latin, Greek, Cyrillic): its base letter and combining marks
// (U+0300..U+036F, 0 for none). False for every other code point.
bool Decompose(uint32_t lower, uint32_t& base, uint32_t& firstMark, uint32_t& secondMark);

}  // namespace hostwin::nls
