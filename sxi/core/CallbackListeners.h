#pragma once
// Between the callback manager's shared registry and its platform half (not for other callers).
// The platform half builds and tears down the listeners of each kind of event (the manager calls
// these under its lock, on the initialising thread) and reports each event with FireCallbacks.
#include <cstdint>

#include "sxi/core/PowerSource.h"
#include "sxi/core/String.h"

namespace Sxi {

namespace CallbackListeners {

// The calling thread, as the platform numbers its threads.
uint64_t CurrentThread();
// What the kind's callbacks need (on demand: called when the kind's first callback comes); false
// when it cannot be built.
bool Build(uint32_t kind);
// Drops what only the kind needed (called when its last callback went); false when that failed.
bool TearDown(uint32_t kind);
// Drops every listener.
bool TearDownAll();

}  // namespace CallbackListeners

// Tells each callback of a kind, in registration order, of an event (a power state with the power
// kind, a drive root with the drive kinds); nothing while the manager is not initialised.
void FireCallbacks(uint32_t kind, PowerSource* source = nullptr, const String* root = nullptr);

}  // namespace Sxi
