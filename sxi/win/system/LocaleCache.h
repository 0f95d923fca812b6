#pragma once
// The process-wide locale caches behind Sxi::Locale (not for other callers): the installed-locale
// list and the name table. Each is built once, on first use, under its own critical section (test,
// lock, test again); a built cache is read without a lock. The name table's build reads the list,
// so the list's lock may be taken inside the table's, never the other way round.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

namespace Sxi::LocaleCache {

// Every installed locale that is valid and has a country code, ordered by Name (ordinal), one
// entry per LCID. The cache itself: callers hand out copies.
Array<Locale> Installed();
// The LCID the name table holds for a name (exact comparison), or 0.
uint32_t LcidOfName(const String& name);

// Forgets both caches, so that the next use builds them again (tests that switch the simulated
// system between releases). Not safe while other threads read the caches.
void Reset();

}  // namespace Sxi::LocaleCache
