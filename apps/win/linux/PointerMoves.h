#pragma once
// The xdotool words that bring the X pointer to a point before the person's click. xdotool's
// --sync waits until the pointer has moved; asked again for the point where the pointer stood over
// the presented wizard, it polled for a move that never came (about 17 s, until it gave up), so
// every second click on the same button (each page's Next) stalled a presented run: the whole run
// took 88 s instead of 12. Only these hands move the pointer on the run's own X server, so after
// the first move where it stands is known.
#include <optional>
#include <string>
#include <vector>

#include "host/win/types.h"

namespace setupapp {

class PointerMoves {
public:
    // The words that move the pointer to `at` and wait until it got there; none when it is there.
    std::vector<std::string> To(POINT at);

private:
    std::optional<POINT> at_;
};

}  // namespace setupapp
