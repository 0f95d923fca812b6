#include "host/win/user.input.h"

#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/recordlog.h"

namespace {

sim::Keyboard& Keys() { return sim::Machine::Current().State<sim::Keyboard>(); }

}  // namespace

SHORT GetKeyState(int key) {
    sim::Keyboard& keys = Keys();
    int state = (keys.IsDown(key) ? 0x8000 : 0) | (keys.IsToggled(key) ? 1 : 0);
    return static_cast<SHORT>(static_cast<uint16_t>(state));
}

SHORT GetAsyncKeyState(int key) { return static_cast<SHORT>(static_cast<uint16_t>(Keys().IsDown(key) ? 0x8000 : 0)); }

void NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId) {
    hostwin::RecordLog<hostwin::WinEventRecord>::Current().Add({event, window, objectId, childId});
}

std::vector<hostwin::WinEventRecord> hostwin::WinEvents() {
    return RecordLog<WinEventRecord>::Current().All();
}
