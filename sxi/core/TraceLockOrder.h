#pragma once
// Inside of the trace and log code (not for other callers): how many log-file locks the calling
// thread holds, so that a free trace from under one (the reverse of the lock order) is caught in
// builds with assertions.
namespace Sxi::TraceLockOrder {

extern thread_local int logLocksHeld;

}  // namespace Sxi::TraceLockOrder
