#pragma once
// The Mac forms of the shared values: a Guid from a CFUUID (its bytes in order, byte 0 first), and
// through CFHolder.h the texts and bytes of CFString and CFData.
#include "host/mac/CFUUID.h"
#include "sxi/core/Guid.h"
#include "sxi/mac/system/CFHolder.h"

namespace Sxi::MacOsX {

// The null Guid for a null reference.
Guid GuidFromCFUUID(CFUUIDRef uuid);

}  // namespace Sxi::MacOsX
