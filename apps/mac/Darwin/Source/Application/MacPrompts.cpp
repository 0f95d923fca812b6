// Placeholder prompts until the sheets exist: nothing is shown and each answers as a dismissed
// prompt would (no confirmation).
#include "apps/mac/Darwin/Source/Application/MacPrompts.h"

bool MacRunCancelSheet() { return false; }
Sxi::String MacRunSimpleSheet(const Sxi::String&) { return Sxi::String(); }
void MacRunEulaSheet() {}
void MacRunCustomerSupportSheet() {}
void MacRunErrorDetailsSheet() {}
void MacAbortRunningSheet() {}
