#pragma once
// The Mach absolute clock of the Mac stand-in, over the simulated machine's tick count: the clock
// for measuring time that passes, which setting the date does not move.
// Kept from the platform: mach_absolute_time counts from the machine's start and never goes back,
// whatever happens to the wall clock; mach_timebase_info gives the ratio of its units to
// nanoseconds (numer / denom, here 1 / 1 as on an Intel Mac) and fails with KERN_INVALID_ARGUMENT
// for a null record.
// Not kept: standing still while the machine sleeps.
#include "host/mac/types.h"

#include <cstdint>

using kern_return_t = int;

struct mach_timebase_info_data_t {
    uint32_t numer;
    uint32_t denom;
};
using mach_timebase_info_t = mach_timebase_info_data_t*;

uint64_t mach_absolute_time();
kern_return_t mach_timebase_info(mach_timebase_info_t info);
