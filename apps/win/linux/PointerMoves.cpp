/*
 * Returns xdotool's mousemove words for a new point, and nothing when the pointer already stands
 * there.
 */
#include "apps/win/linux/PointerMoves.h"

namespace setupapp {

std::vector<std::string> PointerMoves::To(POINT at) {
    if (at_ && at_->x == at.x && at_->y == at.y) return {};
    at_ = at;
    return {"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)};
}

}  // namespace setupapp
