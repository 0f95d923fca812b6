#pragma once
// Window animations of the Windows stand-in (USER). DrawAnimatedRects shows nothing: it records the
// animation on the machine's display (sim::Display::Animations, screen coordinates) and, as the
// real call returns only when the animation is over, takes the animation's time on the machine's
// clock (no real delay on a manual clock that advances on sleep).
#include "host/win/geometry.h"
#include "host/win/types.h"

constexpr int IDANI_OPEN = 1;
constexpr int IDANI_CAPTION = 3;

// How long a caption animation lasts on the machine's clock.
constexpr DWORD kCaptionAnimationMs = 200;

// The caption of `window` flies from `from` to `to`: screen coordinates for a top-level window (or
// none), its parent's client coordinates for a child window. Only IDANI_CAPTION is drawn; any other
// kind, a missing rectangle (ERROR_INVALID_PARAMETER) or a window that does not exist
// (ERROR_INVALID_WINDOW_HANDLE) fails.
BOOL DrawAnimatedRects(HWND window, int animation, const RECT* from, const RECT* to);
