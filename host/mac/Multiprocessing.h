#pragma once
// Multiprocessing Services semaphores: counting semaphores with a maximum, shared by the threads
// of a program (host/sim/MacSemaphores.h keeps them per machine).
// Kept from the platform: MPSignalSemaphore at the maximum answers kMPInsufficientResourcesErr;
// MPWaitOnSemaphore waits on the machine's clock for up to the duration (milliseconds;
// kDurationForever without limit, kDurationImmediate not at all) and answers kMPTimeoutErr when
// it ran out, kMPDeletedErr when the semaphore was deleted meanwhile.
// Failure switch "MPCreateSemaphore": the armed status.
#include "host/mac/types.h"

#include "host/mac/MacTypes.h"

struct OpaqueMPSemaphoreID;
using MPSemaphoreID = OpaqueMPSemaphoreID*;
using MPSemaphoreCount = ItemCount;
using Duration = SInt32;
constexpr Duration kDurationImmediate = 0;
constexpr Duration kDurationForever = 0x7FFFFFFF;
constexpr OSStatus kMPInsufficientResourcesErr = -29460;
constexpr OSStatus kMPTimeoutErr = -29275;
constexpr OSStatus kMPDeletedErr = -29276;
constexpr OSStatus kMPInvalidIDErr = -29299;

OSStatus MPCreateSemaphore(MPSemaphoreCount maximum, MPSemaphoreCount initial, MPSemaphoreID* semaphore);
OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore);
OSStatus MPSignalSemaphore(MPSemaphoreID semaphore);
OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout);
