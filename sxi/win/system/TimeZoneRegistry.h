#pragma once
// The system's time-zone database in the registry (HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows
// NT\CurrentVersion\Time Zones"): the names of the zones it holds and one zone by name. These are
// the registry operations of Sxi::TimeZone; both read the registry on every call.
#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/TimeZone.h"

namespace Sxi::TimeZoneRegistry {

// The zones' key names in the registry's order; empty when the key cannot be read.
Array<String> RegistryNames();
// The zone from the 44-byte "TZI" value of its key (bias, standard and daylight bias, the two
// transition dates); the names stay empty. The null zone when the value is missing or of another
// size.
TimeZone FromRegistry(const String& name);

}  // namespace Sxi::TimeZoneRegistry
