#pragma once
// compareNatural: two texts compared ignoring case, runs of digits by their numeric value, so
// that "2 - Text" sorts before "10 - Text".
#include <string>

// Negative, zero or positive as `left` sorts before, with or after `right`.
int SUICompareNatural(const std::u16string& left, const std::u16string& right);
