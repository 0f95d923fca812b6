#include "sui/win/core/LengthScaling.h"

#include <algorithm>
#include <array>
#include <climits>

#include "sui/win/core/FrameworkChanges.h"
#include "sui/win/core/PixelArithmetic.h"
#include "sui/win/core/ScreenMetrics.h"

namespace {

struct DpiScaling {
    bool on = false;
    int override = 0;
    int screen = 0;  // read once from the screen
    int effective = 96;
    std::array<int32_t, 257> table{};
};

DpiScaling g_dpi;

// A scaled length that passes the pixel range stops one below "no limit", so that a longer length
// never gives fewer pixels than a shorter one and never turns into no limit.
int32_t Scale(int64_t n, int dpi) {
    return static_cast<int32_t>(std::clamp<int64_t>(n * dpi / 96, 0, kMaxPixels));
}

void RebuildTable() {
    if (g_dpi.screen == 0) g_dpi.screen = GetScreenDpi();
    g_dpi.effective = g_dpi.override != 0 && g_dpi.override != g_dpi.screen ? g_dpi.override : g_dpi.screen;
    for (int n = 1; n <= 256; ++n) g_dpi.table[static_cast<size_t>(n)] = Scale(n, g_dpi.effective);
}

void RebuildScaling() {
    RebuildTable();
    NotifyFrameworkChange(FrameworkChange::Settings);
}

}  // namespace

void SetDpiScaling(bool on) {
    if (g_dpi.on == on) return;
    g_dpi.on = on;
    RebuildScaling();
}

void SetDpiOverride(int dpi) {
    dpi = dpi < 0 ? 0 : dpi;
    if (g_dpi.override == dpi) return;
    g_dpi.override = dpi;
    RebuildScaling();
}

void ForgetScreenDpi() { g_dpi.screen = 0; }

int32_t LengthToPixels(Length value) {
    if (value == 0 || value == kNoLimit) return value;
    if (value < 0) return value == INT32_MIN ? INT32_MAX : -value;
    if (g_dpi.on && g_dpi.screen == 0) RebuildTable();  // the screen changed since the table was made
    if (!g_dpi.on || g_dpi.effective == 96) return value;
    return value <= 256 ? g_dpi.table[static_cast<size_t>(value)] : Scale(value, g_dpi.effective);
}


int GetFrameworkDpi() {
    if (!g_dpi.on) return 96;
    if (g_dpi.screen == 0) RebuildTable();
    return g_dpi.effective;
}
