#pragma once
// The simulated machine's keyboard and mouse buttons as the user holds them: which keys (by the
// platform's virtual-key number, mouse buttons included) are down, and the toggle state that each
// press flips (Caps Lock and the like). Tests set it; the Windows stand-in's key-state functions
// read it. Attach it with machine.State<sim::Keyboard>().
#include <array>
#include <cstdint>
#include <mutex>

#include "host/sim/InputStream.h"

namespace sim {

class Keyboard {
public:
    // A key goes down (flipping its toggle state) or up.
    void SetDown(int key, bool down);
    bool IsDown(int key) const;
    bool IsToggled(int key) const;
    // Every key up (toggle states stay).
    void ReleaseAll();
    // How a held key repeats on this machine (the user's keyboard settings).
    KeyRepeat Repeat() const;
    void SetRepeat(KeyRepeat repeat);

private:
    mutable std::mutex mutex_;
    std::array<bool, 256> down_{};
    std::array<bool, 256> toggled_{};
    KeyRepeat repeat_;
};

}  // namespace sim
