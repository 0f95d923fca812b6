// The Mac half of the shared Sxi services that is not built yet. Each section below stands for one
// shared header and answers every call with that service's quiet failure value: the null or empty
// value, 0, false, the invalid instant. Nothing here touches the machine or traces, except where
// the service itself traces its failure (a library that does not load).
//
// When a service's Mac half is written, its section moves out of this file into the service's own
// file in this folder (DateTime.cpp, File.cpp, ...), whole: a section defines every operation of
// its header that the shared code in sxi/core does not. The tests that need the real service are
// listed in tests/mac-pending.txt; take them off the list with the section.
#include <cstdint>
#include <functional>

#include "sxi/core/DateTime.h"
#include "sxi/core/DynLib.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Locale.h"
#include "sxi/core/NamedMutex.h"
#include "sxi/core/Path.h"
#include "sxi/core/Random.h"
#include "sxi/core/Semaphore.h"
#include "sxi/core/String.h"
#include "sxi/core/System.h"
#include "sxi/core/SystemProcesses.h"
#include "sxi/core/Task.h"
#include "sxi/core/TimeZone.h"
#include "sxi/core/Trace.h"
#include "sxi/core/Version.h"

namespace Sxi {
}  // namespace Sxi
