/*
 * Reports the machine's millisecond tick count in nanoseconds, so the timebase is one to one.
 */
#include "host/mac/mach_time.h"

#include "host/mac/world.h"

uint64_t mach_absolute_time() { return hostmac::CurrentMachine().clock().TickCountMs() * 1000000u; }

kern_return_t mach_timebase_info(mach_timebase_info_t info) {
    if (!info) return 4;  // KERN_INVALID_ARGUMENT
    info->numer = 1;
    info->denom = 1;
    return 0;
}
