#pragma once
// A run-loop source that the stand-in's system services feed from any thread: a call posted to it
// is queued, the source is signalled and the run loops it is scheduled in are woken; the run loop
// performs the queued calls in order, on its own thread. The services that deliver notifications
// through a run loop (power sources, system power, disk arbitration) are built on it.
// For the stand-in's own files; product code never includes it.
#include "host/mac/types.h"

#include <functional>
#include <memory>

#include "host/mac/CFRunLoop.h"

namespace hostmac {

class PostQueue;

// A new source (one reference, the caller's) and the queue that feeds it. When the source's last
// reference goes, later posts are dropped and `gone` runs (on that thread).
CFRunLoopSourceRef MakePostedSource(std::shared_ptr<PostQueue>& queue, std::function<void()> gone = {});
// Queues a call for the source's run loop; nothing once the source is gone.
void Post(const std::shared_ptr<PostQueue>& queue, std::function<void()> call);

}  // namespace hostmac
