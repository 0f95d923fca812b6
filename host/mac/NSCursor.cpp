/*
 * Keeps one shared object per named cursor shape, plus a current cursor for each machine. Each
 * constant accessor builds its cursor once in a function-local static and answers that same
 * pointer on every call. set stores the pointer in the machine's CurrentCursor state, and
 * currentCursor reads it back under the same mutex, falling back to the arrow while nothing was
 * set.
 */
#include "host/mac/NSCursor.h"

#include <mutex>

#include "host/mac/world.h"

namespace {

// The current cursor of one machine.
struct CurrentCursor {
    std::mutex mutex;
    const NSCursor* cursor = nullptr;
};

}  // namespace

#define SXI_NSCURSOR_CONSTANT(selector)                        \
    NSCursor* NSCursor::selector() {                           \
        static NSCursor* cursor = new NSCursor(#selector);     \
        return cursor;                                         \
    }

SXI_NSCURSOR_CONSTANT(arrowCursor)
SXI_NSCURSOR_CONSTANT(IBeamCursor)
SXI_NSCURSOR_CONSTANT(pointingHandCursor)
SXI_NSCURSOR_CONSTANT(crosshairCursor)
SXI_NSCURSOR_CONSTANT(resizeUpCursor)
SXI_NSCURSOR_CONSTANT(resizeUpDownCursor)
SXI_NSCURSOR_CONSTANT(resizeLeftRightCursor)
SXI_NSCURSOR_CONSTANT(operationNotAllowedCursor)
SXI_NSCURSOR_CONSTANT(closedHandCursor)
SXI_NSCURSOR_CONSTANT(openHandCursor)

#undef SXI_NSCURSOR_CONSTANT

NSCursor* NSCursor::currentCursor() {
    CurrentCursor& current = hostmac::CurrentMachine().State<CurrentCursor>();
    std::lock_guard lock(current.mutex);
    // The const_cast is needed because set is a const member and stores a const pointer.
    return const_cast<NSCursor*>(current.cursor ? current.cursor : arrowCursor());
}

void NSCursor::set() const {
    CurrentCursor& current = hostmac::CurrentMachine().State<CurrentCursor>();
    std::lock_guard lock(current.mutex);
    current.cursor = this;
}
