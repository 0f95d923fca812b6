#pragma once
// The locale table of the Windows stand-in: one row per locale it knows. Internal to host/win;
// callers use the Windows functions of host/win/nls.h.
//
// To add a locale, add a row to host/win/nls.table.cpp (its LCID, name and sorting); every
// function of the stand-in then knows it.
#include "host/win/types.h"

namespace hostwin::nls {

// A letter, or a pair of letters (lower case), that a locale sorts as a letter of its own, right
// after the base letter `after` (or after an earlier such letter with the same `after`).
struct OwnLetter {
    const char16_t* letters;
    char16_t after;
};

struct LocaleRow {
    LCID lcid;
    const char16_t* name;  // LOCALE_SNAME, such as "en-US"
    // Sorting: the letters this locale sorts on their own, ending with a null entry (null: none).
    const OwnLetter* ownLetters;
};

// The row of a locale identifier; the default identifiers resolve through the simulated machine.
// Null for an identifier the table does not hold.
const LocaleRow* FindLocale(LCID locale);

}  // namespace hostwin::nls
