// The wizard's saved window position, read back from the registry where any program of the user
// may have written anything: a window that remembers its place opens over a value of the fuzzer's
// bytes, on one of a few screen layouts. What must hold: a record is either refused (the window
// opens where a first run puts it) or read as a sound rectangle that writes back as the same bytes;
// and the window opens with a part on a work area, never larger than the screen allows.
//
// Input: the first byte chooses the layout (bit 0: the window can be resized; bits 1-2: one screen,
// a second right of it, a second left of it at negative coordinates, a second above it; bit 3: the
// taskbar on the left; bit 4: the value is stored as a number, not as bytes); the rest is the value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/registry.h"
#include "host/win/user.position.h"
#include "sui/win/core/Registry.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/SuiElements.h"

namespace {

using fuzzsupport::Check;

constexpr const WCHAR* kPlacementKey = u"HKEY_CURRENT_USER\\Software\\Corvane\\Fuzz\\\\Position";
constexpr const WCHAR* kPlacementPath = u"Software\\Corvane\\Fuzz";
constexpr int kPlacementWidth = 400, kPlacementHeight = 300;

sim::DisplaySettings PlacementLayout(uint8_t flags) {
    sim::DisplaySettings settings;
    const sim::DisplayRect primary{0, 0, 1280, 800};
    settings.taskbarEdge = flags & 8 ? sim::TaskbarEdge::Left : sim::TaskbarEdge::Bottom;
    settings.monitors = {{primary, sim::WorkAreaWithTaskbar(primary, settings.taskbarEdge, 40)}};
    const sim::DisplayRect second[] = {{1280, 0, 2304, 768}, {-1024, 100, 0, 868}, {200, -600, 1000, 0}};
    if (int which = (flags >> 1) & 3; which > 0) settings.monitors.push_back({second[which - 1], second[which - 1]});
    return settings;
}

// The window of the input's layout, opened and measured, then closed again.
RECT OpenPlacedWindow(bool resizable) {
    Window window;
    window.SetProperty(u"PreferredWidth", u"@400");
    window.SetProperty(u"PreferredHeight", u"@300");
    window.SetInitialPositionRegKey(kPlacementKey);
    window.SetCanResize(resizable);
    window.Create(nullptr, false, false);
    Check(window.GetHwnd() != nullptr);
    RECT placed{};
    GetWindowRect(window.GetHwnd(), &placed);
    DestroyWindow(window.GetHwnd());
    return placed;
}

bool Overlaps(const RECT& a, const sim::DisplayRect& b) {
    return std::max(a.left, LONG{b.left}) < std::min(a.right, LONG{b.right}) &&
           std::max(a.top, LONG{b.top}) < std::min(a.bottom, LONG{b.bottom});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool started = SuiInitialize(false) && RegisterSuiElements();
    static std::map<uint8_t, RECT> firstRunPlaces;  // where a window without a record opens, by layout
    Check(started);
    if (size == 0 || size > 64) return 0;
    const uint8_t flags = data[0] & 0x1F;
    const std::vector<uint8_t> value(data + 1, data + size);

    // Read alone, a record is refused or a sound rectangle that is written as it was read.
    RECT decoded{};
    if (Window::DecodePosition(value.data(), value.size(), decoded)) {
        for (LONG v : {decoded.left, decoded.top, decoded.right, decoded.bottom}) Check(v >= -32768 && v <= 32767);
        Check(decoded.right > decoded.left && decoded.bottom > decoded.top);
        Window::PositionRecord again = Window::EncodePosition(decoded);
        Check(value.size() == again.size() && std::memcmp(value.data(), again.data(), again.size()) == 0);
    }

    const sim::DisplaySettings layout = PlacementLayout(flags);
    (*machine)->State<sim::Display>().Change([&](sim::DisplaySettings& s) {
        s.monitors = layout.monitors;
        s.taskbarEdge = layout.taskbarEdge;
    });
    const bool resizable = flags & 1;
    const uint8_t firstRunKey = flags & 0x0F;
    if (!firstRunPlaces.count(firstRunKey)) {
        DeleteRegistryValue(HKEY_CURRENT_USER, kPlacementPath, u"Position");
        firstRunPlaces[firstRunKey] = OpenPlacedWindow(resizable);
    }
    const bool asNumber = flags & 0x10;
    HKEY key = nullptr;
    Check(RegCreateKeyExW(HKEY_CURRENT_USER, kPlacementPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
          ERROR_SUCCESS);
    RegSetValueExW(key, u"Position", 0, asNumber ? REG_DWORD : REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
    RegCloseKey(key);

    const RECT placed = OpenPlacedWindow(resizable);
    if (asNumber || !Window::DecodePosition(value.data(), value.size(), decoded)) {
        const RECT& first = firstRunPlaces[firstRunKey];
        Check(std::memcmp(&placed, &first, sizeof placed) == 0);
        return 0;
    }
    Check(placed.right > placed.left && placed.bottom > placed.top);
    int widest = kPlacementWidth, tallest = kPlacementHeight;
    bool onAWorkArea = false;
    for (const sim::Monitor& monitor : layout.monitors) {
        widest = std::max(widest, monitor.work.Width());
        tallest = std::max(tallest, monitor.work.Height());
        onAWorkArea = onAWorkArea || Overlaps(placed, monitor.work);
    }
    Check(onAWorkArea);
    Check(placed.right - placed.left <= widest && placed.bottom - placed.top <= tallest);
    return 0;
}
