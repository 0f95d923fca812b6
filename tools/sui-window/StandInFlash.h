#pragma once
// A stand-in for the Flash player control, for pictures of pages that hold a FlashPlayer (the
// machine has none): it takes the properties its container passes and shows the movie's name on
// the background colour in a window of its own, in place where the container activates it. It
// plays nothing.

namespace suiwindow {

// The class registered on the current machine while the object lives.
class ScopedStandInFlash {
public:
    ScopedStandInFlash();
    ~ScopedStandInFlash();
    ScopedStandInFlash(const ScopedStandInFlash&) = delete;
    ScopedStandInFlash& operator=(const ScopedStandInFlash&) = delete;
};

}  // namespace suiwindow
