#pragma once
// Texts of byte counts, with the locale's digit grouping and decimal separator (CorePlatform.h).
#include <cstdint>

#include "sui/core/SuiString.h"

// The count in bytes, KB, MB or GB, in the patterns given ("#" the number, "##" a literal "#";
// empty patterns are "# bytes", "# KB", "# MB" and "# GB").
bool FormatByteCountText(uint32_t locale, uint64_t count, const SuiString (&patterns)[4], SuiString& out);
// The count divided by the unit with two decimals below 10, one below 100 and none above; a zero
// fraction is left out.
bool FormatScaledByteCount(uint32_t locale, uint64_t count, uint64_t unit, SuiString& out);
