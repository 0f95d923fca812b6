#pragma once
// The system's small elevation shield, for controls that start something that needs
// administrator rights. Windows Vista and later only; loaded through comctl32's
// LoadIconWithScaleDown at the small-icon size and kept until the next settings refresh.
#include "host/win/cursors.h"

// Null before Vista, without the function, or when the icon cannot be had.
HICON GetShieldIcon();
// Forgets the kept icon; the next GetShieldIcon loads it again.
void ResetShieldIcon();
