/*
 * Records a caption animation on the simulated display, then blocks the caller for its length on
 * the simulated clock, so a test can see both the rectangles and the time spent. A child window's
 * rectangles are first moved by its parent's client origin.
 */
#include "host/win/user.animate.h"

#include "host/sim/Clock.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/user.internal.h"

namespace {

// Adds the same offset to all four edges; {10, 10, 50, 30} moved by {100, 200} gives {110, 210,
// 150, 230}.
sim::DisplayRect Offset(const RECT& rect, POINT by) {
    return sim::DisplayRect{rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

}  // namespace

BOOL DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to) {
    // IDANI_CAPTION is the only animation accepted.
    if (animation != IDANI_CAPTION || !from || !to) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
    POINT origin{0, 0};
    // With a null window the rectangles are recorded as given.
    if (window) {
        auto data = hostwin::Data();
        std::lock_guard lock(data->mutex);
        const hostwin::WindowRecord* record = data->FindOrFail(window);
        // The window table's lock is released when this block ends, so it is not held during the
        // sleep below.
        if (!record) return FALSE;
        // A child's animation is clipped to its parent, in whose client area its rectangles lie.
        if (record->Child()) origin = data->ClientOrigin(record->parent);
    }
    sim::Machine& machine = sim::Machine::Current();
    sim::DisplayAnimation drawn;
    drawn.window = reinterpret_cast<uintptr_t>(window);
    drawn.from = Offset(*from, origin);
    drawn.to = Offset(*to, origin);
    // startMs is read before the sleep, so the recorded animation covers exactly the simulated
    // time the caller waits.
    drawn.startMs = machine.clock().TickCountMs();
    drawn.durationMs = kCaptionAnimationMs;
    machine.State<sim::Display>().RecordAnimation(drawn);
    // Returns only after kCaptionAnimationMs of simulated time has passed, so with a stopped clock
    // the call blocks until the test advances it.
    machine.clock().Sleep(kCaptionAnimationMs);
    return TRUE;
}
