#pragma once
// Setup --present: the simulated computer's windows shown on the X11 display (DISPLAY), and the
// hands of the scripted person, which act either straight into the machine's input stream or,
// on a presented run, through the X server as a person at that display would (xdotool), so that
// the input takes the presenter's way back into the machine.
#include <memory>
#include <string>

#include "host/win/types.h"

namespace sim {
class Machine;
}
namespace scripted {
class ScriptedUser;
}

namespace setupapp {

class PersonHands {
public:
    virtual ~PersonHands() = default;
    // Clicks at a screen point (after a person's pause: never taken as a double click).
    virtual void Click(POINT at) = 0;
    virtual void DoubleClick(POINT at) = 0;
    // Presses and releases a virtual key `times` times.
    virtual void Press(int virtualKey, int times = 1) = 0;
    virtual void Type(const std::u16string& text) = 0;
    // Until what was done has been taken in and handled; false at the user's timeout.
    virtual bool Settle() = 0;
};

// Hands that queue into the machine's input stream through the scripted user.
std::unique_ptr<PersonHands> StreamHands(sim::Machine& machine, scripted::ScriptedUser& user);
// Hands that act through the X server of DISPLAY with xdotool; `error` says why not (no DISPLAY,
// no xdotool).
std::unique_ptr<PersonHands> XHands(scripted::ScriptedUser& user, std::string& error);

// Asks the current machine for the X11 presenter and starts it; it runs while the answer lives.
// Null, with the reason, when this build has no presenter or the display cannot be reached.
std::shared_ptr<void> StartPresenting(sim::Machine& machine, std::string& error);

}  // namespace setupapp
